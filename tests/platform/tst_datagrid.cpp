#include "datagrid.h"
#include "db.h"
#include "errors.h"
#include "querymodel.h"
#include "shell.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// The data grid over a query: its own keys (Ctrl+Del, Ctrl+F, Enter as Tab), its title markers and
// its column layout.
class TestDataGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Connection m_db;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<QueryModel> m_model;
    std::unique_ptr<DataGrid> m_grid;

    QStringList tableNames()
    {
        Query q(m_db, QStringLiteral("names"));
        q.addSql(QStringLiteral("select name from people order by iid"));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.fieldByName(QStringLiteral("name")).asString();
        return names;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_grid.get(), Qt::Key(key), modifiers);
    }

private slots:
    void init()
    {
        m_db.create(m_dir.filePath(QStringLiteral("g%1.db").arg(QDateTime::currentMSecsSinceEpoch())), QStringLiteral("k"));
        m_db.execute("create table people (iid integer primary key autoincrement, name text, town text);"
                     "insert into people(name, town) values('Ann', 'Changsha'), ('Bob', 'Zhuzhou'), ('Cai', '长沙'),"
                     " ('Dan', 'Changsha');");
        m_query = std::make_unique<Query>(m_db, QStringLiteral("people"));
        m_query->setSql(QStringLiteral("select * from people order by iid"));
        m_model = std::make_unique<QueryModel>(*m_query);
        m_model->setColumns({{QStringLiteral("name"), QStringLiteral("Name"), 70}, {QStringLiteral("town"), QStringLiteral("Town"), 110}});
        m_grid = std::make_unique<DataGrid>(nullptr);
        m_grid->setQueryModel(m_model.get());
        m_grid->resize(400, 300);
        m_grid->show();
        m_query->open();
    }

    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
        m_query.reset();
        m_db.close();
    }

    // Ctrl+Del asks "Delete record?": Cancel keeps the row, OK deletes it from its table and the list.
    void controlDeleteAsksThenDeletes()
    {
        shell::Script script;
        m_grid->setCurrentIndex(m_model->index(1, 0));
        script.answer(shell::Cancel);
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Delete record?")});
        QCOMPARE(tableNames().size(), 4);

        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(tableNames(), QStringList({"Ann", "Cai", "Dan"}));
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(m_query->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Cai"));
        QCOMPARE(m_model->index(1, 0).data().toString(), QStringLiteral("Cai"));
    }

    // A list that cannot delete its rows says so in the error box; nothing is deleted.
    void controlDeleteOnAListWithoutKey()
    {
        shell::Script script;
        m_query->setSql(QStringLiteral("select name, count(*) as town from people group by name"));
        m_query->open();
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script.boxes().size(), 2);
        QCOMPARE(script.boxes().last().kind, shell::Box::Error);
        QCOMPARE(tableNames().size(), 4);
    }

    // Enter moves on as Tab does: to the next cell, and from the last cell of a row to the next row.
    void enterActsAsTab()
    {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        press(Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), m_model->index(0, 1));
        press(Qt::Key_Enter);
        QCOMPARE(m_grid->currentIndex(), m_model->index(1, 0));
        QCOMPARE(m_query->recNo(), 1);
        press(Qt::Key_Tab);
        QCOMPARE(m_grid->currentIndex(), m_model->index(1, 1));
    }

    // A title click marks its column ascending, a second click turns the marker; with Ctrl the other
    // markers stay. The rows keep their order.
    void titleClicksSetAndTurnMarkers()
    {
        using M = DataGrid::SortMarker;
        QHeaderView* titles = m_grid->horizontalHeader();
        auto click = [&](int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            const QPoint at(titles->sectionViewportPosition(column) + 10, titles->height() / 2);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, modifiers, at);
        };
        click(0);
        QCOMPARE(m_grid->sortMarker(0), M::Ascending);
        click(0);
        QCOMPARE(m_grid->sortMarker(0), M::Descending);
        click(1, Qt::ControlModifier);
        QCOMPARE(m_grid->sortMarker(0), M::Descending);
        QCOMPARE(m_grid->sortMarker(1), M::Ascending);
        click(1);
        QCOMPARE(m_grid->sortMarker(0), M::None);
        QCOMPARE(m_grid->sortMarker(1), M::Descending);
        QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("Ann"));
        QCOMPARE(m_model->index(3, 0).data().toString(), QStringLiteral("Dan"));
    }

    // Ctrl+F opens the find dialog; "Find next" goes from cell to cell after the current one.
    void findMovesToTheNextMatchingCell()
    {
        shell::Script script;
        m_grid->setCurrentIndex(m_model->index(0, 0));
        bool shown = false;
        whenModal([&](QWidget* dialog) {
            shown = dialog->windowTitle() == QStringLiteral("Find");
            auto* find = static_cast<GridFindDialog*>(dialog);
            find->text->setText(QStringLiteral("changsha"));
            QList<QModelIndex> found;
            for (int click = 0; click < 3; ++click) {
                find->findNextClick();
                found << m_grid->currentIndex();
            }
            find->reject();
            QCOMPARE(found, QList<QModelIndex>({m_model->index(0, 1), m_model->index(3, 1), m_model->index(3, 1)}));
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Text not found.")});
        });
        press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(shown);

        m_grid->setCurrentIndex(m_model->index(0, 0));
        QVERIFY(!m_grid->findNext(QStringLiteral("changsha"), false, Qt::CaseSensitive));
        QVERIFY(m_grid->findNext(QStringLiteral("长沙"), true, Qt::CaseInsensitive));
        QCOMPARE(m_grid->currentIndex(), m_model->index(2, 1));
        QVERIFY(!m_grid->findNext(QStringLiteral("Da"), true, Qt::CaseInsensitive));
    }

    // The find dialog is wide enough for the whole text of every control in the program's font.
    void findDialogShowsWholeTexts()
    {
        GridFindDialog dialog(m_grid.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control))
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
        }
    }

    // Typing into a cell: the editor opens on the first key; Enter keeps the text and moves on as Tab.
    void typeIntoCell(int row, int column, const QString& text)
    {
        m_grid->setCurrentIndex(m_model->index(row, column));
        QTest::keyClicks(m_grid.get(), text.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && m_grid->isAncestorOf(editor));
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QString shownNames() const
    {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(); ++row)
            names << m_model->index(row, 0).data().toString();
        return names.join(QLatin1Char(','));
    }

    // A grid is read-only unless made editable: typing changes nothing.
    void typingIntoAReadOnlyGrid()
    {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        QTest::keyClicks(m_grid.get(), QStringLiteral("Zed"));
        press(Qt::Key_Insert);
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Cai,Dan"));
        QVERIFY(!(m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable));
    }

    // An editable grid keeps a row's changes until the row is left, then writes them into the table;
    // Esc drops them.
    void editedRowIsWrittenWhenLeft()
    {
        m_grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_grid->setEditable(true);
        typeIntoCell(1, 0, QStringLiteral("Bea"));
        QCOMPARE(m_grid->currentIndex(), m_model->index(1, 1));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bea,Cai,Dan"));
        QCOMPARE(tableNames(), QStringList({"Ann", "Bob", "Cai", "Dan"}));
        typeIntoCell(1, 1, QStringLiteral("Xiangtan"));
        QCOMPARE(m_grid->currentIndex(), m_model->index(2, 0));
        QCOMPARE(tableNames(), QStringList({"Ann", "Bea", "Cai", "Dan"}));
        QCOMPARE(m_query->field(1, m_query->fieldIndex(QStringLiteral("town"))).asString(), QStringLiteral("Xiangtan"));
        QCOMPARE(m_query->recNo(), 2);

        QVERIFY(m_model->setData(m_model->index(2, 0), QStringLiteral("Cy"), Qt::EditRole));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bea,Cy,Dan"));
        press(Qt::Key_Escape);
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bea,Cai,Dan"));
        press(Qt::Key_Up);
        QCOMPARE(tableNames(), QStringList({"Ann", "Bea", "Cai", "Dan"}));
    }

    // Insert starts a new row after the list's rows: left without a change it is dropped, with one it
    // is added to the table; Ctrl+Del on it only drops it.
    void insertStartsANewRow()
    {
        shell::Script script;
        m_grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_grid->setEditable(true);
        m_grid->setCurrentIndex(m_model->index(1, 0));
        press(Qt::Key_Insert);
        QCOMPARE(m_grid->currentIndex(), m_model->index(4, 0));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Cai,Dan,"));
        press(Qt::Key_Up);
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Cai,Dan"));

        press(Qt::Key_Insert);
        typeIntoCell(4, 0, QStringLiteral("Eve"));
        QCOMPARE(m_grid->currentIndex(), m_model->index(4, 1));
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Delete record?")});
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Cai,Dan"));
        QCOMPARE(tableNames().size(), 4);

        press(Qt::Key_Insert);
        typeIntoCell(4, 0, QStringLiteral("Eve"));
        press(Qt::Key_Up);
        QCOMPARE(tableNames(), QStringList({"Ann", "Bob", "Cai", "Dan", "Eve"}));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Cai,Dan,Eve"));
        QCOMPARE(m_query->recNo(), 3);
        m_grid->setCurrentIndex(m_model->index(4, 0));
        QCOMPARE(m_query->fieldByName(QStringLiteral("iid")).asInteger(), 5);
    }

    // The owner's checks: a refused delete asks nothing and keeps the row; a refused row write
    // drops the row's changes (a new row with it) and says the error. The post check sees the texts
    // stored and the changes.
    void checksRefuseDeleteAndWrite()
    {
        shell::Script script;
        m_grid->setEditable(true);
        m_grid->setDeleteCheck([this] {
            if (m_query->fieldByName(QStringLiteral("name")).asString() == QStringLiteral("Bob"))
                throw Exception(QStringLiteral("Bob stays"));
        });
        QList<QueryModel::RowChange> seen;
        m_grid->setPostCheck([&seen](const QueryModel::RowChange& change) {
            seen << change;
            if (change.text(QStringLiteral("name")).isEmpty())
                throw Exception(QStringLiteral("A name is needed"));
        });
        m_grid->setCurrentIndex(m_model->index(1, 0));
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Bob stays")});
        m_grid->setCurrentIndex(m_model->index(2, 0));
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(script.texts(), QStringList({"Bob stays", "Delete record?"}));
        QCOMPARE(tableNames(), QStringList({"Ann", "Bob", "Dan"}));

        script.clear();
        m_grid->setCurrentIndex(m_model->index(0, 0));
        QVERIFY(m_model->setData(m_model->index(0, 0), QString(), Qt::EditRole));
        QVERIFY(m_model->setData(m_model->index(0, 1), QStringLiteral("Xiangtan"), Qt::EditRole));
        m_grid->setCurrentIndex(m_model->index(1, 0));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("A name is needed")});
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen[0].newRow);
        QCOMPARE(seen[0].stored.value(QStringLiteral("town")), QStringLiteral("Changsha"));
        QCOMPARE(seen[0].text(QStringLiteral("town")), QStringLiteral("Xiangtan"));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bob,Dan"));
        QCOMPARE(m_model->index(0, 1).data().toString(), QStringLiteral("Changsha"));

        QVERIFY(m_model->setData(m_model->index(1, 0), QStringLiteral("Bo"), Qt::EditRole));
        m_grid->setCurrentIndex(m_model->index(2, 0));
        QCOMPARE(tableNames(), QStringList({"Ann", "Bo", "Dan"}));

        press(Qt::Key_Insert);
        QVERIFY(m_model->setData(m_model->index(3, 1), QStringLiteral("Zhuzhou"), Qt::EditRole));
        m_grid->setCurrentIndex(m_model->index(0, 0));
        QVERIFY(seen.last().newRow);
        QVERIFY(seen.last().stored.isEmpty());
        QCOMPARE(script.texts(), QStringList(2, QStringLiteral("A name is needed")));
        QCOMPARE(shownNames(), QStringLiteral("Ann,Bo,Dan"));
        QCOMPARE(tableNames().size(), 3);
    }

    // Every layout of the columns, when the list opens or closes, gives the columns their widths
    // and the indicator column the width of its marks.
    void layoutKeepsTheColumnWidths()
    {
        QCOMPARE(m_grid->columnWidth(0), 70);
        QCOMPARE(m_grid->columnWidth(1), 110);
        QCOMPARE(m_grid->indicatorWidth(), DataGrid::kIndicatorMarks);
        m_query->close();
        m_query->open();
        QCOMPARE(m_grid->columnWidth(0), 70);
        QCOMPARE(m_grid->columnWidth(1), 110);
        QCOMPARE(m_grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        QCOMPARE(m_grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
