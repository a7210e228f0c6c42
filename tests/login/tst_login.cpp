/*
 * Drives the login dialog, held in the global Formdl, through Qt Test. init gives each test slot a
 * fresh dialog and cleanup frees it. Most slots also build a ProgramFolder for a temporary program
 * folder and a shell::Script, from which the checks read the message boxes, texts, beeps and
 * termination requests. Operators are added as rows of zgxxb, and typeAndEnter types and submits
 * as an operator would. The slots cover the code list, which code and password pairs get in,
 * settings-file write failures, key handling, and LoginAndConnect ending the program when nobody
 * logs in or the database does not open.
 */
#include "DataMod.h"
#include "Global.h"
#include "Passwords.h"
#include "dl.h"
#include "programfolder.h"
#include "shell.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Logging in: who gets in, what is said to those who don't, and that nobody passes without a login.
class TestLogin : public QObject
{
    Q_OBJECT

    void addOperator(ProgramFolder& folder, const QString& code, const QString& password)
    {
        // The code goes into both py and zgxm and the password goes in through HashPassword, so
        // the login has to match against the hash. Even the empty password of "nopw" is stored
        // hashed.
        folder.exec(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,:mm)"),
                    {{"py", code}, {"zgxm", code}, {"mm", HashPassword(password)}});
    }

    // Shows the dialog as the start-up does, types code and password, presses Enter in the password.
    static void typeAndEnter(const QString& code, const QString& password)
    {
        Formdl->ComboBox1->setEditText(code);
        Formdl->Edit1->setText(password);
        // Enter in the password box is what submits the login; Enter in the code box only moves
        // the focus, as enterInTheCodeOnlyMovesOn checks.
        QTest::keyClick(Formdl->Edit1, Qt::Key_Return);
    }

private slots:
    void init() { Formdl = new TFormdl; }
    void cleanup()
    {
        delete Formdl;
        // Nulling the global keeps a later test or LoginAndConnect from reaching a freed dialog.
        Formdl = nullptr;
    }

    void showingListsTheCodesAndPresetsTheLastOne()
    {
        ProgramFolder folder;
        addOperator(folder, QStringLiteral("007"), QStringLiteral("x"));
        DemoDM->democnn.close(); // the dialog opens the connection itself
        // 999 is not an operator in the table, so the check below shows that the last code is
        // preset even when the list lacks it.
        GlobalSettings->ss_czy = QStringLiteral("999");
        shell::Script script;
        Formdl->show();
        QVERIFY(DemoDM->democnn.connected());
        // The two items are the default operator 005 (index 0, as keysAndLook reads it) and the
        // added 007.
        QCOMPARE(Formdl->ComboBox1->count(), 2);
        QCOMPARE(Formdl->ComboBox1->itemText(1), QStringLiteral("007"));
        QCOMPARE(Formdl->ComboBox1->currentText(), QStringLiteral("999")); // not in the list, shown anyway
        QVERIFY(Formdl->Edit1->text().isEmpty());
        QVERIFY(script.boxes().isEmpty());
    }

    // A long operator code in the list leaves the dialog and its code box as they are laid out.
    void aLongCodeLeavesTheDialogAsLaidOut()
    {
        ProgramFolder folder;
        // Size and hint are taken before the 60-character code is added and shown, so equal values
        // afterwards prove the entry widened nothing.
        const QSize size = Formdl->size();
        const int boxWidth = Formdl->ComboBox1->sizeHint().width();
        addOperator(folder, QString(60, u'7'), QStringLiteral("x"));
        DemoDM->democnn.close();
        shell::Script script;
        Formdl->show();
        QCOMPARE(Formdl->ComboBox1->count(), 2);
        QCOMPARE(Formdl->size(), size);
        QCOMPARE(Formdl->ComboBox1->sizeHint().width(), boxWidth);
        QVERIFY(Formdl->rect().contains(Formdl->ComboBox1->geometry()));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("default operator") << "005" << "1" << "";
        // The code matches without regard to letter case ("AB" finds "ab"), yet ss_czy keeps it as
        // typed, per the check in outcomes.
        QTest::newRow("code in other letter case") << "AB" << "Secret" << "";
        // Case is ignored in the password as well, but only for the same letters: "SECRETS" below
        // is refused.
        QTest::newRow("password in lower case") << "ab" << "secret" << "";
        QTest::newRow("password in capitals") << "ab" << "SECRET" << "";
        QTest::newRow("password of another operator") << "ab" << "1" << "用户编号或密码不对！";
        // An operator stored with an empty password gets in with an empty one; 005, which has a
        // password, does not.
        QTest::newRow("empty password of an operator without one") << "nopw" << "" << "";
        QTest::newRow("empty password of an operator with one") << "005" << "" << "用户编号或密码不对！";
        QTest::newRow("wrong password") << "005" << "2" << "用户编号或密码不对！";
        QTest::newRow("wrong password in other letter case") << "ab" << "SECRETS" << "用户编号或密码不对！";
        // A leading blank is not trimmed off, so " 1" does not match "1".
        QTest::newRow("password not trimmed") << "005" << " 1" << "用户编号或密码不对！";
        QTest::newRow("unknown code") << "x" << "1" << "用户编号或密码不对！";
        // Only an empty code has its own message; every other refusal shares one text, so it never
        // says which half was wrong.
        QTest::newRow("empty code") << "" << "1" << "用户编号不能为空";
        // Quote characters in the code are refused with the ordinary message, like any unknown
        // code.
        QTest::newRow("sql in the code") << "' or '1'='1" << "1" << "用户编号或密码不对！";
    }
    void outcomes()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ProgramFolder folder;
        addOperator(folder, QStringLiteral("ab"), QStringLiteral("Secret"));
        addOperator(folder, QStringLiteral("nopw"), QString());
        shell::Script script;
        Formdl->open();
        typeAndEnter(code, password);
        // An empty expected message marks a row that must log in.
        if (message.isEmpty()) {
            QVERIFY(script.boxes().isEmpty());
            QCOMPARE(Formdl->result(), int(QDialog::Accepted));
            QVERIFY(!Formdl->isVisible());
            QCOMPARE(GlobalSettings->ss_czy, code); // as typed
            // The settings file is written only on a successful login; the failure branch checks
            // that it is absent.
            QVERIFY(QFile(folder.iniFile()).exists());
        } else {
            QCOMPARE(script.texts(), QStringList{message});
            QCOMPARE(script.boxes().first().caption, shell::applicationTitle());
            QVERIFY(Formdl->isVisible());
            QCOMPARE(Formdl->ComboBox1->currentText(), code);
            QCOMPARE(Formdl->Edit1->text(), password);
            // After a refusal the dialog stays open with the typed code and password kept, and the
            // program is not told to end.
            QVERIFY(!QFile(folder.iniFile()).exists());
            QVERIFY(!shell::terminateRequested());
        }
    }

    // The settings file refuses the write of the code at 确定. Held by another program, the login
    // says after the wait that the file is in use and logs in: only remembering the code has to wait,
    // and the next write stores it. A file that cannot be written keeps the dialog open; 退出 then
    // ends the program.
    void settingsFileRefusesTheCode_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held by another program") << true;
        QTest::newRow("cannot be written") << false;
    }
    void settingsFileRefusesTheCode()
    {
        QFETCH(bool, held);
        ProgramFolder folder;
        const QString ini = folder.iniFile();
        // These bytes must survive the refused write unchanged in both rows.
        const QByteArray before("[Judge]\nss_czy=007\n");
        QVERIFY(writeBytes(ini, before));
        shell::Script script;
        Formdl->open();
        if (held) {
            // The lock lives only for this block, so it is released before SaveSettings below
            // stores the code.
            const HeldLock lock(ini);
            QVERIFY(lock.held());
            typeAndEnter(QStringLiteral("005"), QStringLiteral("1"));
        } else {
            // Read-only for the owner alone makes the write fail with "Permission denied"; the
            // write bit comes back before the checks.
            QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
            typeAndEnter(QStringLiteral("005"), QStringLiteral("1"));
            QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.texts().first(), held ? inUseMessage(ini)
                                              : QStringLiteral("Unable to write to %1\nPermission denied").arg(ini));
        QCOMPARE(readBytes(ini), before);
        QCOMPARE(Formdl->isVisible(), !held);
        if (held) {
            QCOMPARE(Formdl->result(), int(QDialog::Accepted));
            // With the lock gone, the next save writes 005 where 007 was.
            GlobalSettings->SaveSettings();
            QVERIFY(readBytes(ini).startsWith("[Judge]\nss_czy=005\n"));
        } else {
            Formdl->BitBtn2->click();
            QVERIFY(shell::terminateRequested());
            QVERIFY(!Formdl->isVisible());
        }
    }

    void manyFailuresThenSuccess()
    {
        ProgramFolder folder;
        shell::Script script;
        Formdl->open();
        // Each failure gives exactly one box and sets no limit: after five bad tries the right
        // password still gets in.
        for (int i = 0; i < 5; ++i)
            typeAndEnter(QStringLiteral("005"), QStringLiteral("bad"));
        QCOMPARE(script.boxes().size(), 5);
        typeAndEnter(QStringLiteral("005"), QStringLiteral("1"));
        QCOMPARE(Formdl->result(), int(QDialog::Accepted));
    }

    void enterInTheCodeOnlyMovesOn()
    {
        ProgramFolder folder;
        shell::Script script;
        Formdl->show();
        // Waiting for the window to become active lets the focus calls and key clicks reach the
        // widgets.
        QVERIFY(QTest::qWaitForWindowActive(Formdl));
        Formdl->ComboBox1->setFocus();
        // Return in the code box moves the focus on and tries no login, so no box appears.
        QTest::keyClick(Formdl->ComboBox1, Qt::Key_Return);
        QVERIFY(Formdl->Edit1->hasFocus());
        QVERIFY(Formdl->isVisible());
        QTest::keyClick(Formdl->Edit1, Qt::Key_Escape); // Esc does nothing
        QVERIFY(Formdl->isVisible());
        QVERIFY(script.boxes().isEmpty());
    }

    // Enter on a focused button clicks it; the password shows as stars; the mouse wheel leaves an
    // unfocused code box alone.
    void keysAndLook()
    {
        ProgramFolder folder;
        shell::Script script;
        Formdl->show();
        QVERIFY(QTest::qWaitForWindowActive(Formdl));
        QCOMPARE(Formdl->windowTitle(), QStringLiteral("用户登陆"));

        Formdl->Edit1->setText(QStringLiteral("ab1"));
        // The password is echoed as one star per character, here 3.
        QCOMPARE(Formdl->Edit1->displayText(), QStringLiteral("***"));

        // A second item gives the wheel somewhere to move to, so an unchanged text proves the
        // wheel was ignored.
        Formdl->ComboBox1->addItem(QStringLiteral("007"));
        Formdl->ComboBox1->setCurrentIndex(0);
        QCOMPARE(Formdl->ComboBox1->currentText(), QStringLiteral("005"));
        Formdl->Edit1->setFocus();
        // A delta of -120 is one notch downward, sent while Edit1, not the code box, has the
        // focus.
        QWheelEvent wheel(QPointF(5, 5), Formdl->ComboBox1->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Formdl->ComboBox1, &wheel);
        QCOMPARE(Formdl->ComboBox1->currentText(), QStringLiteral("005"));

        Formdl->Edit1->setText(QStringLiteral("bad"));
        Formdl->BitBtn1->setFocus(Qt::TabFocusReason);
        // Return on the focused 确定 tries the login with "bad", giving the usual refusal.
        QTest::keyClick(Formdl->BitBtn1, Qt::Key_Return);
        QCOMPARE(script.texts(), QStringList{"用户编号或密码不对！"});
        Formdl->BitBtn2->setFocus(Qt::TabFocusReason);
        // The keypad's Enter also clicks the focused 退出, which asks the program to end and hides
        // the dialog.
        QTest::keyClick(Formdl->BitBtn2, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(shell::terminateRequested());
        QVERIFY(!Formdl->isVisible());
    }

    void leavingWithoutLoginEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byQuitButton");
        QTest::newRow("退出") << true;
        QTest::newRow("window closed") << false;
    }
    void leavingWithoutLoginEndsTheProgram()
    {
        QFETCH(bool, byQuitButton);
        ProgramFolder folder;
        shell::Script script;
        // The callback runs once LoginAndConnect shows the dialog modally, and leaves it one of
        // the two ways.
        whenModal([byQuitButton](QWidget*) {
            if (byQuitButton)
                Formdl->BitBtn2->click();
            else
                Formdl->close();
        });
        QVERIFY(LoginAndConnect()); // the connection is open: the remaining start-up goes on
        QVERIFY(shell::terminateRequested());
        // Leaving shows no message.
        QVERIFY(script.boxes().isEmpty());
    }

    void missingDatabaseSaysDataErrorTwice()
    {
        ProgramFolder folder(false);
        shell::Script script;
        QVERIFY(!LoginAndConnect());
        // LoginAndConnect opens the connection twice, and each failed attempt gives one "data
        // error".
        QCOMPARE(script.texts(), QStringList({QStringLiteral("data error"), QStringLiteral("data error")}));
        QVERIFY(shell::terminateRequested());
        QVERIFY(!Formdl->isVisible());
    }

    void wrongKeySaysDataError()
    {
        ProgramFolder folder;
        // With the connection closed, LoginAndConnect must open it with the key that the settings
        // file names.
        DemoDM->democnn.close();
        QFile ini(folder.iniFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The wrong key under [Database] Password makes both attempts fail with "data error".
        ini.write("[Database]\nPassword=not-the-key\n");
        ini.close();
        shell::Script script;
        QVERIFY(!LoginAndConnect());
        QCOMPARE(script.texts().count(QStringLiteral("data error")), 2);
    }

    // The key is read from the settings file when the dialog opens. Held there by another program,
    // the file is named in place of "data error", at both attempts, and the program ends.
    void settingsFileHeldAtOpeningIsNamed()
    {
        ProgramFolder folder;
        DemoDM->democnn.close();
        QVERIFY(writeBytes(folder.iniFile(), "[Judge]\nss_czy=005\n"));
        // The lock is held for the whole of LoginAndConnect, so both attempts meet the busy file.
        const HeldLock lock(folder.iniFile());
        QVERIFY(lock.held());
        shell::Script script;
        QVERIFY(!LoginAndConnect());
        QCOMPARE(script.texts(), QStringList(2, inUseMessage(folder.iniFile())));
        QVERIFY(shell::terminateRequested());
        QVERIFY(!Formdl->isVisible());
    }
};

// QTEST_MAIN builds the application and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
