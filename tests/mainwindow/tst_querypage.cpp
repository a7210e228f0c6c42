#include "DBGridEh.h"
#include "QueryPage.h"
#include "entryfixture.h"
#include "environment.h"
#include "shell.h"
#include "testsupport.h"
#include "textrecorder.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

namespace {

// The stored forms of the finds: payer, initials, manual number, date and total. Today is 2026-03-05.
struct StoredForm
{
    int xh;
    const char* jkdw;
    const char* pyzjh;
    const char* sddh;
    QDate drq;
    double hjje;
};
const StoredForm kForms[] = {
    {1, "长沙市财政局", "cssczj", "A1", QDate(2026, 2, 10), 100},
    {2, "株洲市工商局", "zzsgsj", "A12", QDate(2026, 3, 5), 234.5},
    {3, "中国银行", "zgyh", "", QDate(2026, 3, 6), 12.25},
    {4, "中国工商银行", "zggsyh", "B7", QDate(2025, 12, 1), 0.1},
    {5, "zg测试单位", "zgcsdw", "", QDate(2026, 1, 10), 1e6},
};

}

// The query page: the finds with their filters and the sum, change, delete, the page switch with
// its date window, the start-up texts, and the list in the grid with its row numbers.
class TestQueryPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<shell::Script> script;

    QueryPage& page() const { return *Formmain->records; }

    void addForms()
    {
        for (const StoredForm& form : kForms)
            f->addDocument(form.xh, {{"jkdw", QString::fromUtf8(form.jkdw)}, {"pyzjh", QLatin1String(form.pyzjh)},
                                     {"sddh", QLatin1String(form.sddh)}, {"drq", QDateTime(form.drq, QTime(0, 0))},
                                     {"hjje", form.hjje}, {"bh1", "工本费"}, {"je1", form.hjje}});
    }

    // The numbers xh of the list, in its order; "closed" for a closed list.
    static QString listed()
    {
        const Query& list = DemoDM->qwycx;
        if (!list.active())
            return QStringLiteral("closed");
        QStringList numbers;
        for (int row = 0; row < list.recordCount(); ++row)
            numbers << list.field(row, list.fieldIndex(QStringLiteral("xh"))).asString();
        return numbers.join(QLatin1Char(','));
    }

    void setFilters(const QString& payer, const QString& manual, const QString& from, const QString& to)
    {
        page().Edit15->setText(payer);
        page().Edit16->setText(manual);
        page().Edit17->setText(from);
        page().Edit18->setText(to);
    }

    void switchTo(QWidget* sheet) { Formmain->pg1->setCurrentWidget(sheet); }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        script = std::make_unique<shell::Script>();
        page().StartUp();
        addForms();
    }
    void cleanup()
    {
        script.reset();
        f.reset();
    }

    void startUpTextsAndClosedList()
    {
        QCOMPARE(page().Edit15->text(), QString());
        QCOMPARE(page().Edit16->text(), QString());
        QCOMPARE(page().Edit17->text(), QStringLiteral("2026-02-03"));
        QCOMPARE(page().Edit18->text(), QStringLiteral("2026-03-05"));
        QCOMPARE(listed(), QStringLiteral("closed"));
        QCOMPARE(page().SumPanel->text(), QString());
    }

    // The ">>>" of "从" picks into its field and moves on to "到"; that of "到" stays. A picked
    // date changes no list.
    void datePickers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("从") << "BitBtn18" << "Edit17" << "Edit18";
        QTest::newRow("到") << "BitBtn19" << "Edit18" << "Edit18";
    }
    void datePickers()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, focusAfter);
        Formmain->showPage(Formmain->TabSheet2);
        auto* field = f->widget<QLineEdit>(edit);
        field->setText(QStringLiteral("2020-01-01"));
        field->setFocus();
        QVERIFY(f->widget(button)->isVisible());
        whenModal([](QWidget* picker) { QMetaObject::invokeMethod(picker, "accept"); });
        f->widget<QPushButton>(button)->click();
        QCOMPARE(field->text(), QStringLiteral("2026-03-05"));
        QCOMPARE(f->focused(), f->widget(focusAfter));
        QCOMPARE(listed(), QStringLiteral("closed"));
    }

    void findSelectsByEveryFilter_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sum");
        QTest::newRow("nothing typed: every form") << "" << "" << "" << "" << "1,2,3,4,5" << "1000346.85";
        QTest::newRow("initials prefix, name prefix too") << "zg" << "" << "" << "" << "3,4,5" << "1000012.35";
        QTest::newRow("initials prefix ignores case") << "ZG" << "" << "" << "" << "3,4,5" << "1000012.35";
        QTest::newRow("name prefix") << "长沙" << "" << "" << "" << "1" << "100";
        QTest::newRow("not inside the name") << "财政" << "" << "" << "" << "" << "0";
        QTest::newRow("percent is a wildcard") << "c%j" << "" << "" << "" << "1" << "100";
        QTest::newRow("underscore is a wildcard") << "z_s" << "" << "" << "" << "2" << "234.5";
        QTest::newRow("manual number whole") << "" << "A1" << "" << "" << "1" << "100";
        QTest::newRow("dates inclusive") << "" << "" << "2026-02-10" << "2026-03-05" << "1,2" << "334.5";
        QTest::newRow("no upper bound") << "" << "" << "2026-02-10" << "" << "1,2,3" << "346.75";
        QTest::newRow("no lower bound") << "" << "" << "" << "2026-01-10" << "4,5" << "1000000.1";
        QTest::newRow("all combined") << "z" << "A12" << "2026-03-05" << "2026-03-05" << "2" << "234.5";
        QTest::newRow("a quote is only text") << "' or '1'='1" << "" << "" << "" << "" << "0";
        QTest::newRow("blanks are a filter") << "" << " " << "" << "" << "" << "0";
    }
    void findSelectsByEveryFilter()
    {
        QFETCH(QString, payer);
        QFETCH(QString, manual);
        QFETCH(QString, from);
        QFETCH(QString, to);
        setFilters(payer, manual, from, to);
        page().BitBtn6->click();
        QCOMPARE(script->texts(), QStringList());
        QTEST(listed(), "list");
        QTEST(page().SumPanel->text(), "sum");
        QVERIFY(!DemoDM->qsum.active());
        QCOMPARE(f->count(QStringLiteral("wy_djb")), 5);
    }

    // A date field that is no date ends the find in the error box with the list closed and the sum
    // of the last find kept.
    void findWithABadDate_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc" << "2026-03-05" << "'abc' is not a valid date and time";
        QTest::newRow("thirteenth month") << "2026-02-01" << "2026-13-01" << "'2026-13-01' is not a valid date and time";
    }
    void findWithABadDate()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        setFilters({}, {}, from, to);
        page().BitBtn6->click();
        QCOMPARE(script->texts(), QStringList{message});
        QCOMPARE(script->boxes().first().kind, shell::Box::Error);
        QCOMPARE(listed(), QStringLiteral("closed"));
        QCOMPARE(page().SumPanel->text(), QStringLiteral("1000346.85"));
        QCOMPARE(page().DBGrid1->model()->rowCount(), 0);

        // Change, delete and export then do nothing.
        script->clear();
        page().BitBtn7->click();
        page().BitBtn34->click();
        page().BitBtn8->click();
        QCOMPARE(script->boxes().size(), 0);
        QCOMPARE(script->fileDialogs().size(), 0);
        QCOMPARE(Formmain->pg1->currentWidget(), Formmain->TabSheet1);
    }

    // The first visit lists 60 days back from the "到" date (the "从" date minus 30 days), whatever
    // the payer and manual number say; a find right after lists the 30 days.
    void pageSwitchListsTheDateWindow()
    {
        switchTo(Formmain->TabSheet2);
        QCOMPARE(listed(), QStringLiteral("1,2,5"));
        QCOMPARE(page().Edit17->text(), QStringLiteral("2026-02-03"));
        QCOMPARE(page().SumPanel->text(), QString());
        page().BitBtn6->click();
        QCOMPARE(listed(), QStringLiteral("1,2"));
        QCOMPARE(page().SumPanel->text(), QStringLiteral("334.5"));

        // Back again after a find by payer: the date fields alone, the sum kept.
        page().Edit15->setText(QStringLiteral("cs"));
        page().BitBtn6->click();
        QCOMPARE(listed(), QStringLiteral("1"));
        switchTo(Formmain->TabSheet3);
        switchTo(Formmain->TabSheet2);
        QCOMPARE(listed(), QStringLiteral("1,2,5"));
        QCOMPARE(page().SumPanel->text(), QStringLiteral("100"));
        QCOMPARE(script->texts(), QStringList());
    }

    // A bad "从" leaves the list as it was; a bad or empty "到" leaves it closed.
    void pageSwitchWithBadDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("list");
        QTest::newRow("empty from") << "" << "2026-03-05" << "'' is not a valid date and time" << "1";
        QTest::newRow("bad from") << "2026-02-30" << "2026-03-05" << "'2026-02-30' is not a valid date and time" << "1";
        QTest::newRow("empty to") << "2026-02-03" << "" << "'' is not a valid date and time" << "closed";
    }
    void pageSwitchWithBadDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        setFilters(QStringLiteral("cs"), {}, {}, {});
        page().BitBtn6->click();
        setFilters({}, {}, from, to);
        switchTo(Formmain->TabSheet2);
        QTEST(script->texts().value(0), "message");
        QTEST(listed(), "list");
    }

    // The entry page by its tab starts a new document; the master-data page reads its three lists.
    void pageSwitchToTheOtherPages()
    {
        f->form().Edit14.setText(QStringLiteral("未保存"));
        switchTo(Formmain->TabSheet4);
        for (Query* list : {&DemoDM->qdwf, &DemoDM->qc, &DemoDM->qwpcx})
            QVERIFY2(list->active(), qPrintable(list->objectName()));
        QCOMPARE(DemoDM->qc.recordCount(), 1);
        switchTo(Formmain->TabSheet1);
        QCOMPARE(f->text(QStringLiteral("Edit14")), QString());
        QCOMPARE(script->texts(), QStringList());
    }

    // 修改 shows the entry page, by code, holding the current form of the list.
    void changeLoadsTheCurrentForm()
    {
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        DemoDM->qwycx.setRecNo(1);
        page().BitBtn7->click();
        QCOMPARE(Formmain->pg1->currentWidget(), Formmain->TabSheet1);
        QCOMPARE(f->text(QStringLiteral("Edit13")), QStringLiteral("2"));
        QCOMPARE(f->text(QStringLiteral("ComboBox1")), QStringLiteral("株洲市工商局"));
        QCOMPARE(f->text(QStringLiteral("Edit2")), QStringLiteral("A12"));
        QCOMPARE(f->text(QStringLiteral("Edit8")), QStringLiteral("234.5"));
        QCOMPARE(listed(), QStringLiteral("1,2,3,4,5"));
    }

    // 删除 asks first; Yes deletes the current form and finds again with the filters as they stand.
    void deleteAsksThenFindsAgain()
    {
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        DemoDM->qwycx.setRecNo(2);
        script->answer(shell::No);
        page().BitBtn34->click();
        QCOMPARE(script->boxes().size(), 1);
        QCOMPARE(script->boxes().first().caption, QStringLiteral("询问"));
        QCOMPARE(script->boxes().first().text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
        QCOMPARE(f->count(QStringLiteral("wy_djb")), 5);
        QCOMPARE(DemoDM->qwycx.recNo(), 2);

        page().Edit17->setText(QStringLiteral("2026-01-01"));
        page().BitBtn34->click();
        QCOMPARE(f->count(QStringLiteral("wy_djb")), 4);
        QCOMPARE(f->folder.value(QStringLiteral("select count(*) from wy_djb where xh=3")), QStringLiteral("0"));
        QCOMPARE(listed(), QStringLiteral("1,2,5"));
        QCOMPARE(page().SumPanel->text(), QStringLiteral("1000334.5"));
        QCOMPARE(DemoDM->qwycx.recNo(), 0);
    }

    // Ctrl+Del in the grid deletes the current row and leaves the sum as it was.
    void gridDeleteLeavesTheSum()
    {
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        page().DBGrid1->setCurrentIndex(page().DBGrid1->model()->index(0, 2));
        QTest::keyClick(page().DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script->texts(), QStringList{QStringLiteral("Delete record?")});
        QCOMPARE(listed(), QStringLiteral("2,3,4,5"));
        QCOMPARE(f->count(QStringLiteral("wy_djb")), 4);
        QCOMPARE(page().SumPanel->text(), QStringLiteral("1000346.85"));
    }

    // The grid shows the forms' fields in their columns: amounts in the general form, dates as text.
    void gridShowsTheColumns()
    {
        setFilters(QStringLiteral("株洲"), {}, {}, {});
        page().BitBtn6->click();
        const QAbstractItemModel* model = page().DBGrid1->model();
        QCOMPARE(model->columnCount(), 17);
        const QStringList titles{"自动编号", "手工单号", "交款单位", "征收项目1", "金额1", "征收项目2", "金额2", "征收项目3", "金额3",
                                 "征收项目4", "金额4", "征收项目5", "金额5", "合计金额", "备注", "收款人", "交款日期"};
        const QList<int> widths{80, 128, 159, 80, 99, 115, 72, 82, 99, 90, 90, 70, 133, 130, 99, 99, 99};
        for (int column = 0; column < 17; ++column) {
            QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
            QCOMPARE(page().DBGrid1->columnWidth(column), widths[column]);
        }
        auto cell = [model](int column) { return model->index(0, column).data().toString(); };
        QCOMPARE(cell(0), QStringLiteral("2"));
        QCOMPARE(cell(1), QStringLiteral("A12"));
        QCOMPARE(cell(3), QStringLiteral("工本费"));
        QCOMPARE(cell(4), QStringLiteral("234.5"));
        QCOMPARE(cell(6), QStringLiteral("0"));
        QCOMPARE(cell(16), QStringLiteral("2026-03-05"));
    }

    // 导出Excel writes the list with the grid's 17 titles; a spreadsheet reader sees the forms.
    void exportWritesTheList()
    {
        setFilters(QStringLiteral("株洲"), {}, {}, {});
        page().BitBtn6->click();
        const QString fileName = f->folder.file(QStringLiteral("list.xls"));
        script->answerFileName(fileName);
        page().BitBtn8->click();
        QCOMPARE(script->texts(), QStringList{QStringLiteral("数据导出完毕！")});
        QCOMPARE(script->openedFolders(), QStringList{f->folder.path()});
        QJsonArray cells;
        QString error;
        QVERIFY2(readWithXlrd(fileName, cells, error), qPrintable(error));
        QStringList titles;
        QHash<int, QJsonValue> record;
        for (const QJsonValue& cell : cells) {
            const QJsonArray c = cell.toArray();
            if (c[0].toInt() == 0)
                titles << c[3].toString();
            else
                record.insert(c[1].toInt(), c[3]);
        }
        QCOMPARE(titles.size(), 17);
        QCOMPARE(titles.first(), QStringLiteral("自动编号"));
        QCOMPARE(titles.last(), QStringLiteral("交款日期"));
        QCOMPARE(record.value(0).toDouble(), 2.0); // the number of the form, an integer field
        QCOMPARE(record.value(2).toString(), QStringLiteral("株洲市工商局"));
        QCOMPARE(record.value(4).toDouble(), 234.5);
        QCOMPARE(record.value(16).toString(), QStringLiteral("2026-03-05"));
    }

    // Each row shows its record number in the indicator column, centred left of the marks; the
    // column is as wide as the record count's digits plus the marks, and keeps its width while the
    // list is closed.
    void rowNumbers_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("scrolledBy");
        QTest::newRow("no record") << 0 << 0;
        QTest::newRow("7 records") << 7 << 0;
        QTest::newRow("120 records") << 120 << 0;
        QTest::newRow("120 records scrolled by 30") << 120 << 30;
    }
    void rowNumbers()
    {
        QFETCH(int, records);
        QFETCH(int, scrolledBy);
        f->folder.exec(QStringLiteral("delete from wy_djb"));
        for (int xh = 1; xh <= records; ++xh)
            f->addDocument(xh);
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        DBGridEh* grid = page().DBGrid1;
        Formmain->showPage(Formmain->TabSheet2);
        QApplication::processEvents();
        grid->verticalScrollBar()->setValue(scrolledBy);

        const QFontMetrics metrics(grid->font());
        const int width = metrics.horizontalAdvance(QString::number(records)) + DataGrid::kIndicatorMarks;
        QCOMPARE(grid->indicatorWidth(), width);

        QHeaderView* indicator = grid->verticalHeader();
        TextRecorder recorder(indicator->viewport()->size());
        indicator->viewport()->render(&recorder);
        const int visibleRows = qMin(records - scrolledBy, indicator->viewport()->height() / indicator->defaultSectionSize());
        QVERIFY(visibleRows > 10 || records < 10);
        QCOMPARE(recorder.texts().size() >= visibleRows, true);
        QCOMPARE(recorder.texts().size() <= visibleRows + 1, true); // a partly visible last row
        for (int i = 0; i < recorder.texts().size(); ++i) {
            const TextRecorder::Text& text = recorder.texts()[i];
            QCOMPARE(text.text, QString::number(scrolledBy + i + 1));
            const int x = (width - metrics.horizontalAdvance(text.text) - DataGrid::kIndicatorMarks) / 2;
            const int rowBottom = (i + 1) * indicator->defaultSectionSize();
            QCOMPARE(text.origin, QPointF(x, rowBottom - metrics.height() - 2 + metrics.ascent()));
        }

        // Closed after a failed find: the width stays and no number is drawn.
        page().Edit17->setText(QStringLiteral("x"));
        page().BitBtn6->click();
        QCOMPARE(grid->indicatorWidth(), width);
        TextRecorder closed(indicator->viewport()->size());
        indicator->viewport()->render(&closed);
        QCOMPARE(closed.texts().size(), 0);
    }

    // Without row numbers the indicator holds the marks alone.
    void rowNumbersSwitchedOff()
    {
        DBGridEh* grid = page().DBGrid1;
        grid->ShowSerialNo = false;
        setFilters({}, {}, {}, {});
        page().BitBtn6->click();
        QCOMPARE(grid->indicatorWidth(), DataGrid::kIndicatorMarks);
        TextRecorder recorder(grid->verticalHeader()->viewport()->size());
        grid->verticalHeader()->viewport()->render(&recorder);
        QCOMPARE(recorder.texts().size(), 0);
    }
};

QTEST_MAIN(TestQueryPage)
#include "tst_querypage.moc"
