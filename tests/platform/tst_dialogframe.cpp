/*
 * Checks through Qt Test's data rows that a dialog given a fixed frame by setUpDialog and then
 * passed to growToContents ends up wider or taller than the frame only where its labels or buttons
 * call for it. Each row pairs a frame size with a Fill that builds the controls and the growth
 * expected in each direction. The test fills the layout, grows the dialog, shows it, then
 * compares.
 */
#include "widgets.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Fills a dialog's layout with its controls.
using Fill = std::function<void(QDialog*, QVBoxLayout*)>;

}
// Registering Fill as a metatype lets the std::function be a column in QTest::addColumn and be
// read back by QFETCH.
Q_DECLARE_METATYPE(Fill)

// A dialog of a fixed frame grows just where its texts would not show whole in it.
class TestDialogFrame : public QObject
{
    Q_OBJECT

private slots:
    void growsOnlyForItsTexts_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<bool>("taller");
        QTest::newRow("texts within the frame") << QSize(300, 120) << Fill([](QDialog* dialog, QVBoxLayout* layout) {
            layout->addWidget(new QLabel(QStringLiteral("交款单位名称"), dialog));
        }) << false << false;
        QTest::newRow("a long label") << QSize(120, 120) << Fill([](QDialog* dialog, QVBoxLayout* layout) {
            layout->addWidget(new QLabel(QStringLiteral("提示：双击左边的目录选择备份的目录！"), dialog));
        }) << true << false;
        QTest::newRow("a column of buttons") << QSize(300, 50) << Fill([](QDialog* dialog, QVBoxLayout* layout) {
            for (const char* text : {"上年", "下年", "上月", "下月"})
                layout->addWidget(new QPushButton(QString::fromUtf8(text), dialog));
        }) << false << true;
        // A list would like more room than the frame gives; it shows its items in less.
        QTest::newRow("a list beside a text") << QSize(200, 150) << Fill([](QDialog* dialog, QVBoxLayout* layout) {
            layout->addWidget(new QListWidget(dialog));
            layout->addWidget(new QLabel(QStringLiteral("文件"), dialog));
        }) << false << false;
    }
    void growsOnlyForItsTexts()
    {
        QFETCH(QSize, frame);
        QFETCH(Fill, fill);
        QFETCH(bool, wider);
        QFETCH(bool, taller);
        QDialog dialog;
        setUpDialog(&dialog, {QStringLiteral("dialog"), QStringLiteral("Dialog"), frame});
        // The layout gets the dialog as its parent, so it becomes the dialog's layout; each Fill
        // also parents its controls to the dialog.
        fill(&dialog, new QVBoxLayout(&dialog));
        growToContents(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Growth is a strict comparison, so a dialog exactly at its frame's width counts as not
        // wider.
        QCOMPARE(dialog.width() > frame.width(), wider);
        QCOMPARE(dialog.height() > frame.height(), taller);
        // Equal minimum and maximum sizes show that growing kept the dialog fixed rather than
        // making it resizable.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize()); // still of a fixed size
        for (const QWidget* control : dialog.findChildren<QWidget*>()) {
            // Only labels and buttons must reach their size hint, so the list in the last row may
            // stay smaller than its hint.
            if (qobject_cast<const QLabel*>(control) || qobject_cast<const QPushButton*>(control)) {
                const QSize needed = control->sizeHint();
                QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
                         qPrintable(control->metaObject()->className()));
            }
        }
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogframe.moc"
