#include "MasterDataPage.h"
#include "Passwords.h"
#include "datagrid.h"
#include "dl.h"
#include "entryfixture.h"
#include "shell.h"
#include "testsupport.h"
#include "widgets.h"
#include "xzjkdw.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

// The master-data page: payer units through the add-payer dialog, collection items, operators with
// their passwords, the grids' own keys, and the hidden delete button of the items box.
class TestMasterData : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;
    std::unique_ptr<shell::Script> script;

    MasterDataPage& page() const { return *Formmain->masterData; }

    // The texts of one column of a table, in the order of its rows.
    QString column(const QString& name, const QString& table) const
    {
        Query q(DemoDM->democnn, QStringLiteral("test"));
        q.addSql(QStringLiteral("select %1 from %2 order by iid").arg(name, table));
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << (q.fieldByName(name).isNull() ? QStringLiteral("<null>") : q.fieldByName(name).asString());
        return values.join(QLatin1Char(','));
    }

    // The texts of one field of a list, in its order.
    static QString listed(const Query& list, const QString& field)
    {
        QStringList values;
        for (int row = 0; row < list.recordCount(); ++row)
            values << list.field(row, list.fieldIndex(field)).asString();
        return values.join(QLatin1Char(','));
    }

    void addItem(const QString& bh, const QString& dw)
    {
        f->folder.exec(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,'',:dw)"), {{"bh", bh}, {"dw", dw}});
    }

    void addOperator(const QString& code, const QString& name, const QString& storedPassword)
    {
        f->folder.exec(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,:mm)"),
                       {{"py", code}, {"zgxm", name}, {"mm", storedPassword}});
    }

    // Whether the login dialog lets the operator in with the password; a refusal is said.
    bool logsIn(const QString& code, const QString& password)
    {
        TFormdl login;
        login.ComboBox1->setEditText(code);
        login.Edit1->setText(password);
        script->clear();
        login.BitBtn1Click();
        const bool in = login.result() == QDialog::Accepted;
        const QStringList said = in ? QStringList() : QStringList{QStringLiteral("用户编号或密码不对！")};
        return script->texts() == said && in;
    }

    void showPage() { Formmain->pg1->setCurrentWidget(Formmain->TabSheet4); }

    void saveOperator(const QString& code, const QString& name, const QString& password)
    {
        page().Edit19->setText(code);
        page().Edit20->setText(name);
        page().Edit21->setText(password);
        page().BitBtn14->click();
    }

private slots:
    void init()
    {
        f = std::make_unique<EntryFixture>();
        script = std::make_unique<shell::Script>();
        enterClicksFocusedButton(); // as the program does at its start
        addItem(QStringLiteral("工本费"), QStringLiteral("本"));
        addItem(QStringLiteral("证照费"), QString());
        addOperator(QStringLiteral("007"), QStringLiteral("张三"), HashPassword(QStringLiteral("x")));
        f->addPayer(QStringLiteral("长沙市财政局"), QStringLiteral("cssczj"));
        showPage();
    }
    void cleanup()
    {
        script.reset();
        f.reset();
    }

    // The page switch opens the three lists; the boxes, grids and buttons are laid out as named.
    void pageSwitchAndLayout()
    {
        QCOMPARE(Formmain->pg1->tabText(Formmain->pg1->indexOf(Formmain->TabSheet4)), QStringLiteral("基础数据管理"));
        QCOMPARE(listed(DemoDM->qdwf, QStringLiteral("jkdwmc")), QStringLiteral("长沙市财政局"));
        QCOMPARE(listed(DemoDM->qc, QStringLiteral("py")), QStringLiteral("005,007"));
        QCOMPARE(listed(DemoDM->qwpcx, QStringLiteral("bh")), QStringLiteral("工本费,证照费"));
        QCOMPARE(page().GroupBox2->title(), QStringLiteral("交款单位维护"));
        QCOMPARE(page().GroupBox8->title(), QStringLiteral("征收项目信息"));
        QCOMPARE(page().GroupBox4->title(), QStringLiteral("操作人员维护"));

        QStringList titles;
        for (DataGrid* grid : {page().DBGrid2, page().DBGrid8, page().DBGrid4}) {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QCOMPARE(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        }
        QCOMPARE(titles, QStringList({"交款单位名称", "征收项目", "单位", "用户编号", "名称"}));
        QCOMPARE(page().DBGrid2->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(page().DBGrid8->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(page().DBGrid4->selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(page().Edit21->echoMode(), QLineEdit::Password);
        for (QPushButton* button : page().findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
        // Beyond the right edge of its box, so never seen.
        QVERIFY(page().BitBtn28->geometry().left() >= page().GroupBox8->width());
    }

    // Shift+Tab from the unit edit reaches the hidden delete button; Enter and Space click it,
    // each deleting the current item without a question.
    void hiddenDeleteButtonByKeyboard()
    {
        page().Edit39->setFocus();
        QTest::keyClick(page().Edit39, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(f->focused(), page().BitBtn28);
        QTest::keyClick(page().BitBtn28, Qt::Key_Return);
        QCOMPARE(column(QStringLiteral("bh"), QStringLiteral("x_spmcb")), QStringLiteral("证照费"));
        QTest::keyClick(page().BitBtn28, Qt::Key_Space);
        QCOMPARE(column(QStringLiteral("bh"), QStringLiteral("x_spmcb")), QString());
        QCOMPARE(script->boxes().size(), 0);
        // The tab order of the items and the operators.
        // In a grid Tab moves from cell to cell.
        QList<QWidget*> reached;
        for (QWidget* start : {static_cast<QWidget*>(page().Edit39), static_cast<QWidget*>(page().Edit19)}) {
            start->setFocus();
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(f->focused(), Qt::Key_Tab);
                reached << f->focused();
            }
        }
        QCOMPARE(reached, QList<QWidget*>({page().Edit37, page().BitBtn27, page().BitBtn36, page().DBGrid4, page().Edit20,
                                           page().Edit21, page().BitBtn14, page().BitBtn15}));
    }

    // The add-payer dialog: an empty name is refused, each name typed is added as typed (twice when
    // typed twice) and shows in the payer grid behind the open dialog; 返回 closes it.
    void addPayerDialog()
    {
        QStringList seen;
        whenModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<TFormxzjkdw*>(shown);
            QVERIFY(dialog);
            seen << dialog->windowTitle() << dialog->Label1->text() << dialog->BitBtn1->text() << dialog->BitBtn2->text();
            QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            QCOMPARE(dialog->parent(), Formmain);
            dialog->BitBtn1->click();
            QCOMPARE(script->texts(), QStringList{QStringLiteral("交款单位名称不能为空！")});
            for (int i = 0; i < 2; ++i) {
                dialog->Edit1->setText(QStringLiteral(" 湘潭市税务局 "));
                dialog->BitBtn1->click();
                QCOMPARE(dialog->Edit1->text(), QString());
                QVERIFY(dialog->isVisible());
            }
            QCOMPARE(listed(DemoDM->qdwf, QStringLiteral("jkdwmc")), QStringLiteral("长沙市财政局, 湘潭市税务局 , 湘潭市税务局 "));
            QCOMPARE(page().DBGrid2->model()->rowCount(), 3);
            dialog->BitBtn2->click();
        });
        page().BitBtn37->click();
        QCOMPARE(seen, QStringList({"添加交款单位", "交款单位名称", "保存", "返回"}));
        QVERIFY(Formmain->findChildren<QDialog*>().isEmpty());
        QCOMPARE(script->boxes().size(), 1);
        QCOMPARE(column(QStringLiteral("pyzjh"), QStringLiteral("wy_jkdwb")), QStringLiteral("cssczj,<null>,<null>"));
    }

    // A payer added in the dialog is found by the entry page's lookup through a part of its name.
    void addedPayerIsFoundByTheEntryLookup()
    {
        whenModal([](QWidget* shown) {
            auto* dialog = static_cast<TFormxzjkdw*>(shown);
            dialog->Edit1->setText(QStringLiteral("株洲市工商局"));
            dialog->BitBtn1->click();
            dialog->reject();
        });
        page().BitBtn37->click();
        Formmain->showPage(Formmain->TabSheet1);
        f->type(QStringLiteral("ComboBox1"), QStringLiteral("工商"));
        QTest::keyClick(f->widget<QComboBox>(QStringLiteral("ComboBox1"))->lineEdit(), Qt::Key_Return);
        QCOMPARE(f->text(QStringLiteral("ComboBox1")), QStringLiteral("株洲市工商局"));
        QCOMPARE(script->boxes().size(), 0);
    }

    void saveItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("items");
        QTest::newRow("item and unit") << "培训费" << "人" << "" << "工本费/本/,证照费//,培训费/人/";
        QTest::newRow("empty unit") << "培训费" << "" << "" << "工本费/本/,证照费//,培训费//";
        QTest::newRow("existing item again") << "工本费" << "本" << "" << "工本费/本/,证照费//,工本费/本/";
        QTest::newRow("empty item") << "" << "人" << "编号不能为空" << "工本费/本/,证照费//";
    }
    // 保存 of the items box: the item text is required, the unit may be empty, mc is an empty text.
    void saveItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        page().Edit37->setText(item);
        page().Edit39->setText(unit);
        page().BitBtn27->click();
        QCOMPARE(script->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QTEST(column(QStringLiteral("bh || '/' || dw || '/' || ifnull(mc, 'null')"), QStringLiteral("x_spmcb")), "items");
        const bool saved = message.isEmpty();
        QCOMPARE(page().Edit37->text(), saved ? QString() : item);
        QCOMPARE(page().Edit39->text(), saved ? QString() : unit);
        QCOMPARE(DemoDM->qwpcx.recordCount(), saved ? 3 : 2);
    }

    // 删除 of the items box asks first; No keeps the item. Both deletes do nothing on an empty list.
    void deleteItems()
    {
        page().DBGrid8->setCurrentIndex(page().DBGrid8->model()->index(1, 0));
        script->answer(shell::No);
        page().BitBtn36->click();
        QCOMPARE(column(QStringLiteral("bh"), QStringLiteral("x_spmcb")), QStringLiteral("工本费,证照费"));
        page().BitBtn36->click();
        QCOMPARE(column(QStringLiteral("bh"), QStringLiteral("x_spmcb")), QStringLiteral("工本费"));
        QCOMPARE(script->boxes().size(), 2);
        const shell::Box question = script->boxes().last();
        QCOMPARE(question.text, QStringLiteral("您确定要删除些条记录吗？"));
        QCOMPARE(question.caption, QStringLiteral("询问"));
        QCOMPARE(question.icon, shell::Icon::Question);
        QCOMPARE(listed(DemoDM->qwpcx, QStringLiteral("bh")), QStringLiteral("工本费"));

        page().BitBtn28->click();
        QCOMPARE(DemoDM->qwpcx.recordCount(), 0);
        script->clear();
        page().BitBtn36->click();
        page().BitBtn28->click();
        QCOMPARE(script->boxes().size(), 0);
    }

    void saveOperatorChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty: the code first") << "" << "" << "" << "用户编号不能为空！";
        QTest::newRow("name empty before password") << "008" << "" << "" << "名称不能为空！";
        QTest::newRow("password empty") << "008" << "李四" << "" << "密码不能为空！";
    }
    // 保存 of the operators: the three checks in order; nothing stored, the edits keep their texts.
    void saveOperatorChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, password);
        saveOperator(code, name, password);
        QTEST(script->texts().join('|'), "message");
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 2);
        QCOMPARE(page().Edit19->text() + page().Edit20->text() + page().Edit21->text(), code + name + password);
    }

    // A new code is added; a code saved again changes name and password in place. The password is
    // kept as a hash, which the login checks; the edits are emptied and the focus is on the code.
    void saveOperatorAddsThenChanges()
    {
        saveOperator(QStringLiteral("008"), QStringLiteral("李四"), QStringLiteral("first"));
        QCOMPARE(column(QStringLiteral("py"), QStringLiteral("zgxxb")), QStringLiteral("005,007,008"));
        QCOMPARE(page().Edit19->text() + page().Edit20->text() + page().Edit21->text(), QString());
        QCOMPARE(f->focused(), page().Edit19);
        QVERIFY(!DemoDM->qcx.active());
        QVERIFY(logsIn(QStringLiteral("008"), QStringLiteral("first")));

        saveOperator(QStringLiteral("008"), QStringLiteral("李四四"), QStringLiteral("Second"));
        QCOMPARE(column(QStringLiteral("py || zgxm"), QStringLiteral("zgxxb")), QStringLiteral("005系统管理员,007张三,008李四四"));
        QCOMPARE(listed(DemoDM->qc, QStringLiteral("zgxm")), QStringLiteral("系统管理员,张三,李四四"));
        QVERIFY(!column(QStringLiteral("mm"), QStringLiteral("zgxxb")).contains(QStringLiteral("Second")));
        QVERIFY(!logsIn(QStringLiteral("008"), QStringLiteral("first")));
        QVERIFY(logsIn(QStringLiteral("008"), QStringLiteral("second")));

        // The built-in operator's password may be changed like any other.
        saveOperator(QStringLiteral("005"), QStringLiteral("管理员"), QStringLiteral("9"));
        QVERIFY(logsIn(QStringLiteral("005"), QStringLiteral("9")));
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 3);
    }

    // 删除 of the operators: "005" is refused before any question; another code goes after Yes,
    // every row of it; No keeps it.
    void deleteOperators()
    {
        addOperator(QStringLiteral("007"), QStringLiteral("张三二"), QString());
        showPage();
        Formmain->pg1->setCurrentWidget(Formmain->TabSheet1);
        showPage();
        page().BitBtn15->click();
        QCOMPARE(script->texts(), QStringList{QStringLiteral("系统默认超级用户不能删除！")});
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 3);

        script->clear();
        page().DBGrid4->setCurrentIndex(page().DBGrid4->model()->index(1, 0));
        script->answer(shell::No);
        page().BitBtn15->click();
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 3);
        page().BitBtn15->click();
        QCOMPARE(script->texts(), QStringList(2, QStringLiteral("您确定要删除些条记录吗？")));
        QCOMPARE(column(QStringLiteral("py"), QStringLiteral("zgxxb")), QStringLiteral("005"));
        QCOMPARE(listed(DemoDM->qc, QStringLiteral("py")), QStringLiteral("005"));
    }

    // An operator added in the grid has no password and cannot log in, with any password typed,
    // until one is saved with 保存.
    void operatorAddedInTheGridCannotLogIn()
    {
        DataGrid* grid = page().DBGrid4;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Insert);
        QVERIFY(grid->model()->setData(grid->currentIndex(), QStringLiteral("009"), Qt::EditRole));
        QVERIFY(grid->model()->setData(grid->currentIndex().siblingAtColumn(1), QStringLiteral("王五"), Qt::EditRole));
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 2);
        page().Edit19->setFocus(); // leaving the grid writes the row
        QCOMPARE(column(QStringLiteral("py"), QStringLiteral("zgxxb")), QStringLiteral("005,007,009"));
        QCOMPARE(f->folder.value(QStringLiteral("select zgxm || '/' || mm from zgxxb where py = '009'")), QStringLiteral("王五/"));
        QCOMPARE(DemoDM->qc.fieldByName(QStringLiteral("py")).asString(), QStringLiteral("009"));
        QVERIFY(!logsIn(QStringLiteral("009"), QString()));
        QVERIFY(!logsIn(QStringLiteral("009"), QStringLiteral("1")));

        // A name changed in the grid is written when the row is left.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QVERIFY(grid->model()->setData(grid->currentIndex(), QStringLiteral("张三丰"), Qt::EditRole));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(column(QStringLiteral("zgxm"), QStringLiteral("zgxxb")), QStringLiteral("系统管理员,张三丰,王五"));

        saveOperator(QStringLiteral("009"), QStringLiteral("王五"), QStringLiteral("w"));
        QVERIFY(logsIn(QStringLiteral("009"), QStringLiteral("w")));
        QCOMPARE(f->count(QStringLiteral("zgxxb")), 3);
    }

    void gridDelete_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("left");
        QTest::newRow("payers") << "DBGrid2" << "wy_jkdwb" << "jkdwmc" << 0 << "";
        QTest::newRow("items") << "DBGrid8" << "x_spmcb" << "bh" << 1 << "工本费";
        QTest::newRow("operators") << "DBGrid4" << "zgxxb" << "py" << 1 << "005";
    }
    // Ctrl+Del in each grid asks "Delete record?" and on OK deletes the current row; Cancel keeps it.
    void gridDelete()
    {
        QFETCH(QString, grid);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, row);
        auto* view = f->widget<DataGrid>(grid);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        const QString before = column(field, table);
        script->answer(shell::Cancel);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(column(field, table), before);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script->texts(), QStringList(2, QStringLiteral("Delete record?")));
        QTEST(column(field, table), "left");
    }

    // Ctrl+Del on the built-in operator is refused before any question, as 删除 refuses it.
    void gridDeleteKeepsTheFirstOperator()
    {
        DataGrid* grid = page().DBGrid4;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script->texts(), QStringList{QStringLiteral("系统默认超级用户不能删除！")});
        QCOMPARE(column(QStringLiteral("py"), QStringLiteral("zgxxb")), QStringLiteral("005,007"));
        QVERIFY(logsIn(QStringLiteral("005"), QStringLiteral("1")));
    }

    void gridEditsOfOperators_data()
    {
        QTest::addColumn<int>("row"); // -1: a new row started with Insert
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString kept = QStringLiteral("005/系统管理员,007/张三");
        QTest::newRow("005 given another code") << 0 << 0 << "006" << "系统默认超级用户不能删除！" << kept;
        QTest::newRow("005's code emptied") << 0 << 0 << "" << "系统默认超级用户不能删除！" << kept;
        QTest::newRow("005's name changed") << 0 << 1 << "管理员" << "" << "005/管理员,007/张三";
        QTest::newRow("another code emptied") << 1 << 0 << "" << "用户编号不能为空！" << kept;
        QTest::newRow("another code changed") << 1 << 0 << "008" << "" << "005/系统管理员,008/张三";
        QTest::newRow("new row without a code") << -1 << 1 << "王五" << "用户编号不能为空！" << kept;
        QTest::newRow("new row with a code") << -1 << 0 << "009" << "" << "005/系统管理员,007/张三,009/";
    }
    // A row edited in the operators grid is written when the grid is left, unless it changes the
    // built-in operator's code or leaves a code empty: then its change is dropped with the message.
    // The built-in operator can still log in, and 删除 still refuses it.
    void gridEditsOfOperators()
    {
        QFETCH(int, row);
        QFETCH(int, cell);
        QFETCH(QString, text);
        QFETCH(QString, message);
        DataGrid* grid = page().DBGrid4;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(qMax(row, 0), 0));
        if (row < 0) {
            QTest::keyClick(grid, Qt::Key_Insert);
            row = grid->currentIndex().row();
        }
        QVERIFY(grid->model()->setData(grid->model()->index(row, cell), text, Qt::EditRole));
        page().Edit19->setFocus(); // leaving the grid writes the row
        QCOMPARE(script->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QTEST(column(QStringLiteral("py || '/' || zgxm"), QStringLiteral("zgxxb")), "stored");
        QStringList shown; // the grid shows what the table holds
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 0).data().toString() + '/' + grid->model()->index(r, 1).data().toString();
        QTEST(shown.join(','), "stored");
        QVERIFY(logsIn(QStringLiteral("005"), QStringLiteral("1")));

        grid->setCurrentIndex(grid->model()->index(0, 0));
        page().BitBtn15->click();
        QCOMPARE(script->texts(), QStringList{QStringLiteral("系统默认超级用户不能删除！")});
        QCOMPARE(column(QStringLiteral("py"), QStringLiteral("zgxxb")).left(3), QStringLiteral("005"));
    }
};

QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
