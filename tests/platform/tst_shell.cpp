#include "shell.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// Questions with a Cancel button: what the real box returns for each way out, and what a script
// answers when it has no answer queued.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void yesNoCancelBoxAnswers_data()
    {
        QTest::addColumn<QString>("button"); // empty: the Escape key
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << QStringLiteral("是(&Y)") << int(shell::Yes);
        QTest::newRow("no") << QStringLiteral("否(&N)") << int(shell::No);
        QTest::newRow("cancel") << QStringLiteral("取消") << int(shell::Cancel);
        QTest::newRow("escape") << QString() << int(shell::Cancel);
    }
    void yesNoCancelBoxAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QStringList captions;
        whenModal([&](QWidget* box) {
            for (QAbstractButton* each : box->findChildren<QAbstractButton*>())
                captions << each->text();
            if (button.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* each : box->findChildren<QAbstractButton*>())
                if (each->text() == button)
                    each->click();
        });
        QCOMPARE(shell::messageBox(QStringLiteral("保存？"), QStringLiteral("报表设计"), shell::Buttons::YesNoCancel,
                                   shell::Icon::Question),
                 answer);
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("取消"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    }

    // The folder goes to the desktop's opener; where the opener fails, crashes or cannot be started,
    // a plain box says where the files went. An opener that keeps running is taken to have opened
    // the folder, and the program does not wait for it to end.
    void folderThatDoesNotOpenIsNamed_data()
    {
        QTest::addColumn<QByteArray>("opener"); // the opener's script; empty: there is no opener
        QTest::addColumn<bool>("named");
        QTest::newRow("opens and ends") << QByteArray("exit 0") << false;
        QTest::newRow("no method available")
            << QByteArray("echo 'xdg-open: no method available for opening' >&2; exit 3") << true;
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << true;
        QTest::newRow("keeps running with the file manager")
            << QByteArray("exec sleep 600 </dev/null >/dev/null 2>&1") << false;
        QTest::newRow("cannot be started") << QByteArray() << true;
    }
    void folderThatDoesNotOpenIsNamed()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("xdg-open"));
        const QString given = dir.filePath(QStringLiteral("folder given"));
        const QString pid = dir.filePath(QStringLiteral("pid"));
        if (!opener.isEmpty()) {
            const QByteArray script = "#!/bin/sh\nprintf %s \"$1\" > '" + QFile::encodeName(given) + "'\necho $$ > '"
                + QFile::encodeName(pid) + "'\n" + opener + "\n";
            QVERIFY(writeBytes(program, script));
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        shell::setApplicationTitle(QStringLiteral("Quorvi非税收入一般缴款书打印软件"));
        shell::Script script;
        script.openFoldersWith(program);

        shell::openFolder(QStringLiteral("/data/导出 pdf"));

        if (QFile::exists(pid)) // the opener that keeps running ends with the test
            ::kill(readBytes(pid).trimmed().toInt(), SIGTERM);
        QCOMPARE(script.openedFolders(), QStringList{QStringLiteral("/data/导出 pdf")});
        if (!opener.isEmpty())
            QCOMPARE(QString::fromUtf8(readBytes(given)), QStringLiteral("/data/导出 pdf"));
        QCOMPARE(script.texts(), named ? QStringList{QStringLiteral("文件已保存到：/data/导出 pdf")} : QStringList());
        for (const shell::Box& box : script.boxes()) {
            QCOMPARE(box.kind, shell::Box::Message);
            QCOMPARE(box.caption, QStringLiteral("Quorvi非税收入一般缴款书打印软件"));
        }
    }

    // A box with a short text is still wide enough for its whole caption beside the title bar's
    // buttons.
    void boxIsWideEnoughForItsCaption()
    {
        const QString caption = QStringLiteral("Quorvi非税收入一般缴款书打印软件");
        shell::setApplicationTitle(caption);
        int width = 0;
        QFont font;
        whenModal([&](QWidget* box) {
            width = box->width();
            font = box->font();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        shell::showMessage(QStringLiteral("好"));
        font.setBold(true);
        QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(caption) + 100, qPrintable(QString::number(width)));
    }

    void scriptRecordsTheQuestionAndAnswersYes()
    {
        shell::Script script;
        QCOMPARE(shell::messageBox(QStringLiteral("保存？"), QStringLiteral("报表设计"), shell::Buttons::YesNoCancel,
                                   shell::Icon::Question),
                 int(shell::Yes));
        script.answer(shell::Cancel);
        QCOMPARE(shell::messageBox(QStringLiteral("保存？"), QStringLiteral("报表设计"), shell::Buttons::YesNoCancel,
                                   shell::Icon::Question),
                 int(shell::Cancel));
        QCOMPARE(script.boxes().size(), 2);
        QCOMPARE(script.boxes()[0].kind, shell::Box::Question);
        QCOMPARE(script.boxes()[0].caption, QStringLiteral("报表设计"));
    }

    // The save dialog of several types: a bare name gets the extension of the type chosen, and the
    // type comes back with the name.
    void saveDialogOfTypesGivesTheChosenTypeAndItsExtension_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("first type") << 0 << "单位" << "单位.pdf";
        QTest::newRow("second type") << 1 << "单位" << "单位.jpg";
        QTest::newRow("name with its extension") << 1 << "单位.jpg" << "单位.jpg";
        QTest::newRow("name with the other type's extension") << 0 << "单位.jpg" << "单位.jpg";
    }
    void saveDialogOfTypesGivesTheChosenTypeAndItsExtension()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const QStringList types{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("JPEG 图像 (*.jpg)")};
        QTemporaryDir dir;
        whenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            QVERIFY(dialog);
            QCOMPARE(dialog->nameFilters(), types);
            dialog->setDirectory(dir.path());
            auto* typeList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(typeList);
            for (int step = 0; step < type; ++step)
                QTest::keyClick(typeList, Qt::Key_Down); // the operator picks the type
            dialog->selectFile(typed);
            static_cast<QDialog*>(dialog)->accept();
        });
        const shell::SaveChoice choice = shell::saveFileAs(types);
        QCOMPARE(choice.fileName, QDir(dir.path()).filePath(name));
        QCOMPARE(choice.type, name.endsWith(QLatin1String(".jpg")) ? 1 : 0);
    }

    // The real save dialog asks before it takes a name that would replace a file: No keeps the dialog
    // open for another name, Yes takes the name. A name that replaces nothing is taken at once.
    void saveDialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("taken");
        QTest::newRow("no, then another name") << QStringLiteral("否(&N)") << QStringLiteral("新单位.qrp");
        QTest::newRow("yes") << QStringLiteral("是(&Y)") << QStringLiteral("单位.qrp");
    }
    void saveDialogAsksBeforeReplacing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, taken);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("单位.qrp")), "the operator's pages"));
        QStringList seen;
        whenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            whenQuestion([&](QWidget* question) {
                seen << question->windowTitle() + QLatin1Char('|') + question->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
                for (QAbstractButton* button : question->findChildren<QAbstractButton*>())
                    if (button->text() == answer)
                        button->click();
            });
            dialog->selectFile(QStringLiteral("单位"));
            static_cast<QDialog*>(dialog)->accept(); // returns once the question is answered
            if (dialog->isVisible()) {
                seen << QStringLiteral("still open");
                dialog->selectFile(QStringLiteral("新单位"));
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        QCOMPARE(shell::saveFileName(QStringLiteral("打印文件 (*.qrp) | *.qrp"), QStringLiteral("qrp"), shell::existingFile),
                 dir.filePath(taken));
        QStringList expected{QStringLiteral("询问|单位.qrp 已存在。\n要替换它吗？")};
        if (taken != QStringLiteral("单位.qrp"))
            expected << QStringLiteral("still open");
        QCOMPARE(seen, expected);
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("单位.qrp"))), QByteArray("the operator's pages"));
    }

private:
    // Runs the action on the next message box that opens over a dialog.
    static void whenQuestion(const std::function<void(QWidget*)>& action)
    {
        QTimer::singleShot(10, [action] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                action(box);
            else
                whenQuestion(action);
        });
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
