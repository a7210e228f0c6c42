#include "JpegFile.h"
#include "QueryPage.h"
#include "ReportPreview.h"
#include "entryfixture.h"
#include "environment.h"
#include "reportfixture.h"
#include "shell.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The stored forms, listed in this order (their row keys), which is not the order of their numbers.
struct StoredForm
{
    int xh;
    const char* jkdw;
    double je1;
};
const StoredForm kForms[] = {{7, "长沙市财政局", 100}, {3, "株洲市工商局", 234.5}, {5, "岳阳市林业局", 12.25}};

}

// 批量打印 and 批量生成PDF on the query page: every listed form through the entry page into one
// preview or one PDF file, in list order, and how the page, the list and the print buffer are left.
class TestBatchOutput : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<shell::Script> script;
    QStringList progress; // the messages of the status bar during a batch

    QueryPage& page() const { return *Formmain->records; }

    void addForms(QList<StoredForm> forms)
    {
        for (const StoredForm& form : forms)
            f->addDocument(form.xh, {{"jkdw", QString::fromUtf8(form.jkdw)}, {"bh1", "工本费"}, {"je1", form.je1},
                                     {"hjje", form.je1}, {"jffs", "现金"}});
    }

    // The list of every stored form, as 查询 with no filter finds it.
    void listAll()
    {
        page().BitBtn6Click();
        QCOMPARE(DemoDM->qwycx.recordCount(), int(f->count("wy_djb")));
    }

    QString bufferedNumbers() const
    {
        Query rows(DemoDM->democnn, QStringLiteral("test"));
        rows.addSql(QStringLiteral("select xh from wy_djb_bb order by rowid"));
        rows.open();
        QStringList numbers;
        for (rows.first(); !rows.eof(); rows.next())
            numbers << rows.fieldByName(QStringLiteral("xh")).asString();
        return numbers.join(QLatin1Char(','));
    }

    QString batchPdf(const QDate& day) const
    {
        return f->folder.file(QStringLiteral("Exportpdf/批量生成PDF_%1.PDF").arg(day.toString(Qt::ISODate)));
    }

    // The numbers printed on the pages of the preview that batch print opens, once it has prepared
    // the pages expected, which it closes.
    QStringList batchPrintPreview(int pages)
    {
        QStringList numbers;
        const Report& report = f->page().rmkdst();
        whenModal([&numbers, &report, pages](QWidget* dialog) {
            auto* preview = qobject_cast<ReportPreview*>(dialog);
            QVERIFY(preview);
            QTRY_COMPARE(preview->pageCount(), pages);
            for (const ReportPage& page : report.pages())
                for (const TemplateItem& item : page.items())
                    if (item.text.startsWith(QStringLiteral("NO. ")))
                        numbers << item.text.mid(4);
            preview->close();
        });
        page().MenuItem1->trigger();
        return numbers;
    }

    void checkEntryShowsLastListed()
    {
        QCOMPARE(f->text(QStringLiteral("Edit13")), QStringLiteral("5"));
        QCOMPARE(f->text(QStringLiteral("ComboBox1")), QStringLiteral("岳阳市林业局"));
        QCOMPARE(DemoDM->qwycx.recNo(), 0);
    }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        f->startUpPages();
        script = std::make_unique<shell::Script>();
        progress.clear();
        connect(page().ssbb2, &QStatusBar::messageChanged, this, [this](const QString& text) { progress << text; });
        addForms({std::begin(kForms), std::end(kForms)});
    }
    void cleanup()
    {
        script.reset();
        f.reset();
    }

    void menuItems()
    {
        const QList<QAction*> items = page().popdy->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], page().MenuItem1);
        QCOMPARE(items[0]->text(), QStringLiteral("批量打印"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], page().MenuItem3);
        QCOMPARE(items[2]->text(), QStringLiteral("批量生成PDF"));
    }

    // The menu opens where the mouse cursor is, also when the button is pressed with a key while
    // the cursor is elsewhere.
    void menuOpensAtTheCursor_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("mouse") << false;
        QTest::newRow("key") << true;
    }
    void menuOpensAtTheCursor()
    {
        QFETCH(bool, byKey);
        Formmain->showPage(Formmain->TabSheet2);
        QPushButton* button = page().BitBtn38;
        QCursor::setPos(QPoint(200, 150));
        if (byKey) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(page().popdy->isVisible());
        QCOMPARE(page().popdy->pos(), QCursor::pos());
        if (byKey)
            QCOMPARE(QCursor::pos(), QPoint(200, 150));
        page().popdy->hide();
    }

    // A press of the button that arrives while batch PDF lets pending events run (as it prepares
    // the folders) opens no menu inside the batch.
    void menuHeldBackWhileABatchRuns()
    {
        Formmain->showPage(Formmain->TabSheet2);
        listAll();
        QMetaObject::invokeMethod(page().BitBtn38, &QPushButton::click, Qt::QueuedConnection);
        page().MenuItem3->trigger();
        QVERIFY(!page().popdy->isVisible());
        QCOMPARE(pdfInfo(batchPdf(environment::today())).pages, 3);
    }

    // Batch PDF lets pending events run while it prepares its folders. A click on 查询 then (with
    // a date that does not convert, which would close the list) is dropped and every listed form is
    // written; a list closed or found anew under the batch ends it without a PDF: an older one
    // stays, no folder opens, nothing is said.
    void listChangedUnderBatchPdf_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<int>("pages"); // 0: no PDF written
        QTest::newRow("click on 查询") << "click" << 3;
        QTest::newRow("list closed") << "close" << 0;
        QTest::newRow("list found anew") << "find" << 0;
    }
    void listChangedUnderBatchPdf()
    {
        QFETCH(QString, during);
        QFETCH(int, pages);
        Formmain->showPage(Formmain->TabSheet2);
        listAll();
        const QString pdf = batchPdf(environment::today());
        QVERIFY(QDir().mkpath(QFileInfo(pdf).path()));
        QVERIFY(writeBytes(pdf, "the older file"));
        int acted = 0;
        script->onWait([&](int) {
            if (acted++ > 0)
                return;
            if (during == QStringLiteral("click")) {
                page().Edit17->setText(QStringLiteral("2024-13-01"));
                QTest::mouseClick(page().BitBtn6, Qt::LeftButton);
            } else if (during == QStringLiteral("close")) {
                DemoDM->qwycx.close();
            } else {
                page().BitBtn6Click();
            }
        });
        page().MenuItem3->trigger();
        QVERIFY(acted > 0);
        QVERIFY(script->boxes().isEmpty());
        if (pages > 0) {
            QCOMPARE(pdfInfo(pdf).pages, pages);
            QCOMPARE(script->openedFolders().size(), 1);
        } else {
            QCOMPARE(readBytes(pdf), QByteArray("the older file"));
            QVERIFY(script->openedFolders().isEmpty());
        }
    }

    void batchPrintPreviewsEveryFormInListOrder()
    {
        listAll();
        DemoDM->qwycx.setRecNo(2);
        f->folder.exec(QStringLiteral("insert into wy_djb_bb(xh) values(99)"));
        QCOMPARE(batchPrintPreview(3), (QStringList{"7", "3", "5"}));
        QCOMPARE(f->page().rmkdst().printer().printer().docName(), QStringLiteral("批量打印 2026-03-05")); // the job's title
        QCOMPARE(bufferedNumbers(), QStringLiteral("7,3,5"));
        QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb_bb where xh=3")), QStringLiteral("株洲市工商局"));
        checkEntryShowsLastListed();
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(progress, (QStringList{"批量打印：第 1 份，共 3 份（自动编号 7）",
                                        "批量打印：第 2 份，共 3 份（自动编号 3）",
                                        "批量打印：第 3 份，共 3 份（自动编号 5）", ""}));
    }

    // One page per listed form, in list order, each the form's first page image; the buffer holds
    // the last form alone.
    void batchPdfHasAPagePerFormInListOrder()
    {
        listAll();
        page().MenuItem3->trigger();
        QCOMPARE(script->texts(), QStringList());
        const QString pdf = batchPdf(environment::today());
        QVERIFY(pdfIsSound(pdf));
        QCOMPARE(pdfInfo(pdf).pages, 3);
        const QList<QImage> pages = pdfImages(pdf);
        QCOMPARE(pages.size(), 3);
        const char* images[] = {"Exportone/70001.jpg", "Exportone/30001.jpg", "Exportone/50001.jpg"};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(pages[i] == readJpeg(f->folder.file(QLatin1String(images[i]))), images[i]);
        QCOMPARE(QDir(f->folder.file(QStringLiteral("Exportone"))).entryList(QDir::Files),
                 (QStringList{"30001.jpg", "50001.jpg", "70001.jpg"}));
        QCOMPARE(bufferedNumbers(), QStringLiteral("5"));
        checkEntryShowsLastListed();
        QCOMPARE(script->waits(), (QList<int>{200, 200, 50, 50, 50}));
        QCOMPARE(script->openedFolders(), QStringList{f->folder.file(QStringLiteral("Exportpdf"))});
        QCOMPARE(progress.size(), 4);
        QCOMPARE(progress[1], QStringLiteral("批量生成PDF：第 2 份，共 3 份（自动编号 3）"));
    }

    // A second batch of the same day replaces its file; another day adds one.
    void batchPdfOfTheDay()
    {
        listAll();
        page().MenuItem3->trigger();
        f->folder.exec(QStringLiteral("delete from wy_djb where xh=3"));
        listAll();
        page().MenuItem3->trigger();
        const QDate today = environment::today();
        QCOMPARE(pdfInfo(batchPdf(today)).pages, 2);
        environment::setToday(today.addDays(1));
        page().MenuItem3->trigger();
        QCOMPARE(pdfInfo(batchPdf(today)).pages, 2);
        QCOMPARE(pdfInfo(batchPdf(today.addDays(1))).pages, 2);
        environment::setToday(today);
    }

    // Without a list, or with an empty one, neither batch does anything.
    void noListNoBatch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("find");
        QTest::newRow("print, list closed") << "MenuItem1" << false;
        QTest::newRow("print, nothing found") << "MenuItem1" << true;
        QTest::newRow("PDF, list closed") << "MenuItem3" << false;
        QTest::newRow("PDF, nothing found") << "MenuItem3" << true;
    }
    void noListNoBatch()
    {
        QFETCH(QString, item);
        QFETCH(bool, find);
        if (find) {
            page().Edit15->setText(QStringLiteral("无此单位"));
            page().BitBtn6Click();
        }
        f->folder.exec(QStringLiteral("insert into wy_djb_bb(xh) values(99)"));
        const QString number = f->text(QStringLiteral("Edit13"));
        page().findChild<QAction*>(item)->trigger();
        QCOMPARE(bufferedNumbers(), QStringLiteral("99"));
        QCOMPARE(f->text(QStringLiteral("Edit13")), number);
        QVERIFY(script->boxes().isEmpty());
        QVERIFY(script->waits().isEmpty());
        QVERIFY(!QFileInfo::exists(f->folder.file(QStringLiteral("Exportone"))));
        QVERIFY(progress.isEmpty());
    }

    // A form that the print buffer refuses ends the batch at that form: no preview, no PDF; what
    // was done before it stays (batch PDF empties the buffer before each form), and the list
    // stands on it.
    void refusedFormEndsTheBatch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("buffered");
        QTest::addColumn<QStringList>("images");
        QTest::newRow("print") << "MenuItem1" << "7" << QStringList();
        QTest::newRow("PDF") << "MenuItem3" << "" << QStringList{"70001.jpg"};
    }
    void refusedFormEndsTheBatch()
    {
        QFETCH(QString, item);
        QFETCH(QString, buffered);
        QFETCH(QStringList, images);
        f->folder.exec(QStringLiteral("update wy_djb set je1=10000000, hjje=10000000 where xh=3"));
        listAll();
        bool previewed = false;
        QTimer::singleShot(0, [&previewed] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                previewed = true;
                dialog->close();
            }
        });
        page().findChild<QAction*>(item)->trigger();
        QCOMPARE(script->texts(), QStringList{"金额 10000000 超出票据所能打印的最大金额 999999.99！"});
        QCoreApplication::processEvents();
        QVERIFY(!previewed);
        QCOMPARE(bufferedNumbers(), buffered);
        QCOMPARE(QDir(f->folder.file(QStringLiteral("Exportone"))).entryList(QDir::Files), images);
        QCOMPARE(DemoDM->qwycx.recNo(), 1);
        QCOMPARE(f->text(QStringLiteral("Edit13")), QStringLiteral("3"));
        QCOMPARE(progress.last(), QString());
        QVERIFY(script->openedFolders().isEmpty());
        QVERIFY(!QFileInfo::exists(batchPdf(environment::today())));
    }
};

QTEST_MAIN(TestBatchOutput)
#include "tst_batchoutput.moc"
