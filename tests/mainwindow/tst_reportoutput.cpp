#include "Global.h"
#include "QueryPage.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "entryfixture.h"
#include "ini.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

// The form on paper from the entry page: 打印预览, the print of the form, 设计报表 and
// 点保存直接打印, through the shipped template in the program folder.
class TestReportOutput : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;

    // The texts of the first prepared page of the preview that the click opens, which it closes.
    QStringList previewTexts(QAbstractButton* button)
    {
        QStringList texts;
        const Report& report = f->page().rmkdst();
        whenModal([&texts, &report](QWidget* dialog) {
            auto* preview = qobject_cast<ReportPreview*>(dialog);
            QVERIFY(preview);
            QTRY_COMPARE(preview->pageCount(), 1);
            for (const TemplateItem& item : report.pages().first().items())
                texts << item.text;
            preview->close();
        });
        button->click();
        return texts;
    }

    bool iniWritten() const { return QFile::exists(f->folder.iniFile()); }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->page().StartUp();
    }
    void cleanup() { f.reset(); }

    void previewShowsTheFormOnThePage()
    {
        f->fillForm(QStringLiteral("洞庭湖区畜牧兽医局"));
        const QStringList texts = previewTexts(f->page().BitBtn2);
        QVERIFY(texts.contains(QStringLiteral("洞庭湖区畜牧兽医局")));
        QVERIFY(texts.contains(QStringLiteral("NO. 1")));
        QCOMPARE(f->count("wy_djb_bb"), 1);
    }

    // The checks of the print buffer row end the preview, the print and the export before the
    // report is touched: no window opens and the buffer stays as it was.
    void emptyPayerOpensNoPreview_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("打印预览") << "BitBtn2";
        QTest::newRow("print") << "BitBtn35";
    }
    void emptyPayerOpensNoPreview()
    {
        QFETCH(QString, button);
        f->folder.exec(QStringLiteral("insert into wy_djb_bb(xh) values(99)"));
        shell::Script script;
        f->widget<QPushButton>(button)->click();
        QCOMPARE(script.texts(), QStringList{"交款单位不能为空！"});
        QCOMPARE(f->printDialogs, 0);
        QCOMPARE(f->count("wy_djb_bb"), 1);
        QCOMPARE(f->focused(), f->widget("ComboBox1"));
    }

    // The print of the form goes through the print dialog onto the template's paper, titled after the
    // form; Cancel prints nothing.
    void printingTheForm()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        PdfPrintDialog dialog(f->folder.file(QStringLiteral("form.pdf")));
        const PrintDialogScope scope(dialog.dialog());
        QString title;
        dialog.choose = [&title](QPrinter& printer) { title = printer.docName(); };
        f->page().BitBtn35->click();
        QCOMPARE(dialog.asked, 1);
        QCOMPARE(title, QStringLiteral("非税收入一般缴款书 NO.") + f->form().Edit13.text()); // as the print queue shows it
        const PdfInfo info = pdfInfo(dialog.file);
        QCOMPARE(info.pages, 1);
        QCOMPARE(qRound(info.pageSize.width() * 25.4 / 72), 241);
        QCOMPARE(qRound(info.pageSize.height() * 25.4 / 72), 140);
        QVERIFY(showTheSame(renderPdfPage(dialog.file, 1, 96), paperImage(f->page().rmkdst().pages().first(), 96)));

        QFile::remove(dialog.file);
        dialog.answer = false;
        f->page().BitBtn35->click();
        QCOMPARE(dialog.asked, 2);
        QVERIFY(!QFile::exists(dialog.file));
    }

    // The designer opens on the template over the rows the buffer holds, and leaves them; the
    // next preview shows the form on the page again.
    void designerThenPreview()
    {
        f->fillForm(QStringLiteral("长沙市财政局"));
        QVERIFY(!previewTexts(f->page().BitBtn2).isEmpty());
        f->fillForm(QStringLiteral("岳阳市林业局"));
        bool designed = false;
        whenModal([&designed](QWidget* dialog) {
            designed = qobject_cast<ReportDesigner*>(dialog) != nullptr;
            dialog->close();
        });
        f->page().BitBtn4->click();
        QVERIFY(designed);
        QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb_bb")), QStringLiteral("长沙市财政局"));
        QVERIFY(previewTexts(f->page().BitBtn2).contains(QStringLiteral("岳阳市林业局")));
    }

    void designWithoutTemplateSaysSo()
    {
        QVERIFY(QFile::remove(f->folder.file(QStringLiteral("report/st.rmf"))));
        shell::Script script;
        f->page().BitBtn4->click();
        QCOMPARE(script.texts(), QStringList{"报表模板没有找到！"});
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // A damaged template ends the preview, the print, the designer and the export in the error
    // box that names the file and the line; no window opens and nothing is printed.
    void damagedTemplateSaysWhere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("打印预览") << "BitBtn2";
        QTest::newRow("print") << "BitBtn35";
        QTest::newRow("设计报表") << "BitBtn4";
        QTest::newRow("生成PDF文件") << "BitBtn39";
    }
    void damagedTemplateSaysWhere()
    {
        QFETCH(QString, button);
        const QString file = f->folder.file(QStringLiteral("report/st.rmf"));
        QVERIFY(writeBytes(file, "<template width=\"2410\" height=\"1400\">\n"
                                 "  <text x=\"0\" y=\"0\" w=\"900\" h=\"80\" size=\"nan\">[jkdw]</text>\n</template>\n"));
        f->fillForm(QStringLiteral("长沙市财政局"));
        shell::Script script;
        f->widget<QPushButton>(button)->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("报表模板 %1 已损坏（第 2 行）：字号“nan”无效").arg(file)});
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(f->printDialogs, 0);
    }

    // Without its template the preview shows nothing and says nothing.
    void previewWithoutTemplateIsEmpty()
    {
        QVERIFY(QFile::remove(f->folder.file(QStringLiteral("report/st.rmf"))));
        f->fillForm(QStringLiteral("长沙市财政局"));
        shell::Script script;
        int pages = -1;
        whenModal([&pages](QWidget* dialog) {
            QTest::qWait(50);
            pages = qobject_cast<ReportPreview*>(dialog)->pageCount();
            dialog->close();
        });
        f->page().BitBtn2->click();
        QCOMPARE(pages, 0);
        QVERIFY(script.boxes().isEmpty());
    }

    // Every print without its template says "报表模板没有找到！" and opens no print dialog: the
    // print on save, which still stores the form and starts the next one, and 打印 in the preview of
    // the form and in that of 批量打印.
    void printWithoutTemplateSaysSo_data()
    {
        QTest::addColumn<QString>("print");
        QTest::newRow("print on save") << "save";
        QTest::newRow("打印 of 打印预览") << "preview";
        QTest::newRow("打印 of 批量打印") << "batch";
    }
    void printWithoutTemplateSaysSo()
    {
        QFETCH(QString, print);
        QVERIFY(QFile::remove(f->folder.file(QStringLiteral("report/st.rmf"))));
        f->fillForm(QStringLiteral("长沙市财政局"));
        shell::Script script;
        bool previewed = false;
        if (print != QStringLiteral("save"))
            whenModal([&previewed](QWidget* dialog) {
                auto* preview = qobject_cast<ReportPreview*>(dialog);
                QVERIFY(preview);
                previewed = true;
                preview->print();
                preview->close();
            });
        if (print == QStringLiteral("save")) {
            const QString number = f->text(QStringLiteral("Edit13"));
            f->page().ccbb1->setChecked(true);
            f->page().BitBtn3->click();
            QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb where xh= %1").arg(number)), QStringLiteral("长沙市财政局"));
            QCOMPARE(f->text(QStringLiteral("Edit13")), QString::number(number.toInt() + 1));
        } else if (print == QStringLiteral("preview")) {
            f->page().BitBtn2->click();
            QVERIFY(previewed);
        } else {
            f->addDocument(7, {{"jkdw", "长沙市财政局"}});
            Formmain->records->StartUp();
            Formmain->records->BitBtn6Click();
            Formmain->records->MenuItem1->trigger();
            QVERIFY(previewed);
        }
        QCOMPARE(script.texts(), QStringList{"报表模板没有找到！"});
        QCOMPARE(f->printDialogs, 0);
    }

    void printOnSaveBoxStoresItsState()
    {
        QCheckBox* box = f->page().ccbb1;
        const IniFile ini(f->folder.iniFile());
        box->setChecked(true);
        QCOMPARE(GlobalSettings->ss_dy, QStringLiteral("是"));
        QCOMPARE(ini.readString(QStringLiteral("judge"), QStringLiteral("ss_dy"), QString()), QStringLiteral("是"));
        box->setChecked(false);
        QCOMPARE(GlobalSettings->ss_dy, QStringLiteral("否"));
        QCOMPARE(ini.readString(QStringLiteral("judge"), QStringLiteral("ss_dy"), QString()), QStringLiteral("否"));
    }

    // Start-up ticks the box only for "是", and only then writes the settings.
    void startUpTicksTheBox_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }
    void startUpTicksTheBox()
    {
        QFETCH(QString, setting);
        QFETCH(bool, ticked);
        GlobalSettings->ss_dy = setting;
        f->page().PrintOnSaveStartUp();
        QCOMPARE(f->page().ccbb1->isChecked(), ticked);
        QCOMPARE(iniWritten(), ticked);
        QCOMPARE(GlobalSettings->ss_dy, setting);
    }
};

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
