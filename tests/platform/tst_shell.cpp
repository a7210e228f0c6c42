#include "shell.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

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

    // Where the desktop opens no folder, a plain box says where the files went.
    void folderThatDoesNotOpenIsNamed_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opened") << true << QStringList();
        QTest::newRow("no file manager") << false << QStringList{QStringLiteral("文件已保存到：/data/Exportpdf")};
    }
    void folderThatDoesNotOpenIsNamed()
    {
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        shell::setApplicationTitle(QStringLiteral("Quorvi非税收入一般缴款书打印软件"));
        shell::Script script;
        if (!opens)
            script.failToOpenFolders();
        shell::openFolder(QStringLiteral("/data/Exportpdf"));
        QCOMPARE(script.openedFolders(), QStringList{QStringLiteral("/data/Exportpdf")});
        QCOMPARE(script.texts(), messages);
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
        QCOMPARE(choice.type, type);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
