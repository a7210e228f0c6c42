#include "MasterDataPage.h"
#include "entryfixture.h"
#include "formmain.h"
#include "shell.h"
#include "windowcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The main window's client area on a 1024 x 768 screen, after the window manager's frame and a
// panel have taken theirs.
constexpr QSize kSmallScreenClient(1000, 700);

// A payer's name of 85 characters.
const QString kLongPayer = QStringLiteral("长沙市岳麓区财政局非税收入管理中心").repeated(5);

// The controls an operator works with: buttons, edits, boxes, grids and labels, not the parts
// inside a grid or a box.
bool isControl(const QWidget* widget)
{
    return !insideCompoundControl(widget)
        && (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
            || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget)
            || qobject_cast<const QLabel*>(widget));
}

}

// The main window on the smallest screen the program runs on: 1024 x 768 with a window frame and
// a panel. Every control of every page stays within reach.
class TestScreenFit : public QObject
{
    Q_OBJECT

    // Long names in every list filled from stored data, the payer's from a saved form, then the
    // program started again, its master-data lists and the query page's list filled.
    void storeLongNamesAndStartAgain()
    {
        f->page().StartUp();
        f->fillForm(kLongPayer);
        shell::Script noQuestions;
        f->page().BitBtn3->click();
        QCOMPARE(f->folder.value(QStringLiteral("select jkdw from wy_djb")), kLongPayer);
        const QString longText = QStringLiteral("城市基础设施配套费及其他行政事业性收费").repeated(3);
        f->folder.exec(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,'',:dw)"), {{"bh", longText}, {"dw", longText}});
        f->folder.exec(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,'')"),
                       {{"py", QString(60, u'7')}, {"zgxm", longText}});
        f->startAgain();
        Formmain->masterData->ReloadLists();
        Formmain->records->BitBtn6Click();
        QCOMPARE(f->page().ComboBox1->itemText(0), kLongPayer);
    }

    void showSmall()
    {
        Formmain->showNormal();
        Formmain->resize(kSmallScreenClient);
        QTest::qWait(0);
    }

private slots:
    void init() { f = std::make_unique<EntryFixture>(); }
    void cleanup() { f.reset(); }

    void smallestSizeFitsTheScreen_data()
    {
        QTest::addColumn<bool>("longNames");
        QTest::newRow("new database") << false;
        QTest::newRow("long stored names") << true;
    }
    void smallestSizeFitsTheScreen()
    {
        QFETCH(bool, longNames);
        if (longNames)
            storeLongNamesAndStartAgain();
        const QSize smallest = Formmain->minimumSizeHint().expandedTo(Formmain->minimumSize());
        QVERIFY2(smallest.width() <= kSmallScreenClient.width() && smallest.height() <= kSmallScreenClient.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    }

    void everyControlOfEveryPageWithinTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("dateEdit"); // its ">>>" shows while it has the focus
        QTest::addColumn<QStringList>("keyControls");
        QTest::addColumn<bool>("longNames");
        const QStringList entry{"ComboBox1", "Edit2", "Edit13", "BitBtn20", "Edit42", "Edit8", "Edit12", "BitBtn4", "BitBtn39", "ccbb1"};
        const QStringList query{"Edit15", "Edit17", "Edit18", "BitBtn19", "BitBtn8", "BitBtn38", "DBGrid1", "SumPanel"};
        const QStringList masterData{"BitBtn37", "DBGrid2", "Edit37", "BitBtn36", "DBGrid8", "Edit21", "BitBtn14", "BitBtn15", "DBGrid4"};
        for (const bool longNames : {false, true}) {
            const char* const names = longNames ? ", long stored names" : "";
            QTest::addRow("entry%s", names) << "TabSheet1" << "Edit1" << entry << longNames;
            QTest::addRow("query%s", names) << "TabSheet2" << "Edit18" << query << longNames;
            QTest::addRow("master data%s", names) << "TabSheet4" << QString() << masterData << longNames;
            QTest::addRow("backup%s", names) << "TabSheet3" << QString() << QStringList{"SpeedButton36", "BitBtn26"} << longNames;
        }
    }
    void everyControlOfEveryPageWithinTheWindow()
    {
        QFETCH(QString, page);
        QFETCH(QString, dateEdit);
        QFETCH(QStringList, keyControls);
        QFETCH(bool, longNames);
        if (longNames)
            storeLongNamesAndStartAgain();
        Formmain->showNormal();
        Formmain->resize(kSmallScreenClient);
        QWidget* sheet = f->widget(page);
        Formmain->showPage(sheet);
        if (!dateEdit.isEmpty())
            f->widget(dateEdit)->setFocus();
        QTest::qWait(0);
        QCOMPARE(Formmain->size(), kSmallScreenClient);

        for (const QString& name : keyControls) {
            QWidget* control = sheet->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), qPrintable(name));
            QVERIFY2(wholeInWindow(control), qPrintable(name));
        }
        for (QWidget* control : sheet->findChildren<QWidget*>()) {
            // BitBtn28 lies beyond its box by design: never drawn, only reached with Tab.
            if (control->isVisible() && isControl(control) && control->objectName() != QLatin1String("BitBtn28"))
                QVERIFY2(wholeInWindow(control), qPrintable(control->objectName() + QLatin1Char(' ') + control->metaObject()->className()));
        }
    }

    // The boxes whose lists come from stored data keep the width that the layout gives them; only
    // the list that drops down widens for a long name.
    void boxesKeepTheirWidthWhateverTheirLists()
    {
        const QStringList boxes{"ComboBox1", "ComboBox6", "ComboBox11"};
        showSmall();
        QList<int> widths;
        for (const QString& name : boxes)
            widths << f->widget(name)->width();
        storeLongNamesAndStartAgain();
        showSmall();
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(f->widget(boxes[i])->width(), widths[i]);

        QComboBox* payers = f->page().ComboBox1;
        payers->showPopup();
        const int listWidth = payers->view()->window()->width();
        payers->hidePopup();
        const int nameWidth = payers->view()->fontMetrics().horizontalAdvance(kLongPayer);
        const int screenWidth = payers->screen()->availableGeometry().width();
        QVERIFY2(listWidth >= qMin(nameWidth, screenWidth) && listWidth <= screenWidth,
                 qPrintable(QStringLiteral("list %1, name %2, screen %3").arg(listWidth).arg(nameWidth).arg(screenWidth)));
    }

    // The sum box beside 合计金额 shows all four edges of its frame against the page's ground.
    void sumBoxShowsItsWholeFrame()
    {
        Formmain->showNormal();
        Formmain->resize(kSmallScreenClient);
        Formmain->showPage(f->widget(QStringLiteral("TabSheet2")));
        QTest::qWait(0);
        QWidget* box = f->widget(QStringLiteral("SumPanel"));
        const QImage image = box->grab().toImage();
        const int ground = qGray(box->palette().window().color().rgb());
        const auto edgeShows = [&](QPoint from, QPoint step, int length) {
            int drawn = 0;
            for (QPoint at = from; length-- > 0; at += step)
                drawn += qAbs(qGray(image.pixel(at)) - ground) > 40;
            return drawn > (step.x() ? image.width() : image.height()) / 2;
        };
        const int w = image.width();
        const int h = image.height();
        QVERIFY2(edgeShows({0, 0}, {1, 0}, w), "top");
        QVERIFY2(edgeShows({0, h - 1}, {1, 0}, w), "bottom");
        QVERIFY2(edgeShows({0, 0}, {0, 1}, h), "left");
        QVERIFY2(edgeShows({w - 1, 0}, {0, 1}, h), "right");
    }

private:
    std::unique_ptr<EntryFixture> f;
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
