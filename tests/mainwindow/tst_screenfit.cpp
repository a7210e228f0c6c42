#include "entryfixture.h"
#include "formmain.h"
#include "windowcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

namespace {

// The main window's client area on a 1024 x 768 screen, after the window manager's frame and a
// panel have taken theirs.
constexpr QSize kSmallScreenClient(1000, 700);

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

private slots:
    void init() { f = std::make_unique<EntryFixture>(); }
    void cleanup() { f.reset(); }

    void smallestSizeFitsTheScreen()
    {
        const QSize smallest = Formmain->minimumSizeHint().expandedTo(Formmain->minimumSize());
        QVERIFY2(smallest.width() <= kSmallScreenClient.width() && smallest.height() <= kSmallScreenClient.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    }

    void everyControlOfEveryPageWithinTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("dateEdit"); // its ">>>" shows while it has the focus
        QTest::addColumn<QStringList>("keyControls");
        QTest::newRow("entry") << "TabSheet1" << "Edit1"
                               << QStringList{"ComboBox1", "Edit2", "Edit13", "BitBtn20", "Edit42", "Edit8", "Edit12",
                                              "BitBtn4", "BitBtn39", "ccbb1"};
        QTest::newRow("query") << "TabSheet2" << "Edit18"
                               << QStringList{"Edit15", "Edit17", "Edit18", "BitBtn19", "BitBtn8", "BitBtn38", "DBGrid1",
                                              "SumPanel"};
        QTest::newRow("master data") << "TabSheet4" << QString()
                                     << QStringList{"BitBtn37", "DBGrid2", "Edit37", "BitBtn36", "DBGrid8", "Edit21",
                                                    "BitBtn14", "BitBtn15", "DBGrid4"};
        QTest::newRow("backup") << "TabSheet3" << QString() << QStringList{"SpeedButton36", "BitBtn26"};
    }
    void everyControlOfEveryPageWithinTheWindow()
    {
        QFETCH(QString, page);
        QFETCH(QString, dateEdit);
        QFETCH(QStringList, keyControls);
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
