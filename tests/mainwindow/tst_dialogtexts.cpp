#include "Pickdate.h"
#include "dcjkdw.h"
#include "dcwpxx.h"
#include "dl.h"
#include "entryfixture.h"
#include "qdlj.h"
#include "windowcontrols.h"
#include "xtbf.h"
#include "xzjkdw.h"
#include "zxbz.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

// The smallest screen the program runs on.
constexpr QSize kSmallScreen(1024, 768);
// What a window manager adds around a dialog: a border and a title bar (openbox's add 2 pixels
// across and 21 down; more is left for other themes).
constexpr QSize kWindowFrame(10, 40);

// Makes a dialog as the program makes it and returns the window to free afterwards: the dialog
// itself or the dialog that owns it.
using Opener = std::function<QWidget*()>;

// The room a push button has for its text and icon, and the room they take: the style's contents
// rectangle at the button's size. (Its size hint says less: the style's smallest button is wider and
// taller than many a short text needs.)
std::pair<QSize, QSize> pushButtonRoom(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QSize room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull()) {
        constexpr int iconSpacing = 4;
        needed = QSize(needed.width() + button->iconSize().width() + iconSpacing,
                       qMax(needed.height(), button->iconSize().height()));
    }
    return {room, needed};
}

// The room a control has for its text and the room its text needs. A label that wraps its text
// needs only the height of its lines at its width.
std::pair<QSize, QSize> textRoom(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return pushButtonRoom(button);
    if (const auto* label = qobject_cast<const QLabel*>(control); label && label->wordWrap())
        return {label->size(), QSize(0, label->heightForWidth(label->width()))};
    return {control->size(), control->sizeHint()};
}

bool showsText(const QWidget* control)
{
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control)
           || qobject_cast<const QGroupBox*>(control);
}

QString textOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return {};
}

// What of a control's text is cut off, in words; empty when all of it shows.
QString cutOff(const QWidget* control)
{
    const auto [room, needed] = textRoom(control);
    const QString name = QStringLiteral("%1 \"%2\"").arg(control->objectName(), textOf(control));
    if (room.width() < needed.width() || room.height() < needed.height())
        return QStringLiteral("%1 has %2 x %3 for its text, needs %4 x %5")
            .arg(name)
            .arg(room.width())
            .arg(room.height())
            .arg(needed.width())
            .arg(needed.height());
    if (!wholeInWindow(control))
        return name + QStringLiteral(" lies partly outside its window");
    return {};
}

}
Q_DECLARE_METATYPE(Opener)

// Every dialog of the program shows each of its texts whole and fits the smallest screen with its
// window frame.
class TestDialogTexts : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntryFixture> f;

private slots:
    void init() { f = std::make_unique<EntryFixture>(); }
    void cleanup() { f.reset(); }

    void textsShowWholeOnTheSmallestScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("dialog"); // its name
        QTest::newRow("login") << Opener([] { return new TFormdl; }) << "Formdl";
        QTest::newRow("payer pick list") << Opener([] { return new TFormdcjkdw(Formmain); }) << "Formdcjkdw";
        QTest::newRow("item search") << Opener([] { return new TFormdcwpxx(Formmain); }) << "Formdcwpxx";
        QTest::newRow("add payer") << Opener([] { return new TFormxzjkdw(Formmain); }) << "Formxzjkdw";
        QTest::newRow("backup") << Opener([] { return new TFormxtbf(Formmain); }) << "Formxtbf";
        QTest::newRow("folder chooser") << Opener([] {
            auto* backup = new TFormxtbf(Formmain);
            new Tqdljfm(backup, backup->Edit1);
            return backup;
        }) << "qdljfm";
        QTest::newRow("support") << Opener([] { return new TFormzxbz(Formmain); }) << "Formzxbz";
        QTest::newRow("date picker") << Opener([] { return new TBrDateForm(Formmain); }) << "BrDateForm";
    }
    void textsShowWholeOnTheSmallestScreen()
    {
        QFETCH(Opener, open);
        QFETCH(QString, dialog);
        const std::unique_ptr<QWidget> owner(open());
        auto* shown = owner->objectName() == dialog ? owner.get() : owner->findChild<QWidget*>(dialog);
        QVERIFY(shown);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));

        const QSize framed = shown->frameGeometry().size().expandedTo(shown->size() + kWindowFrame);
        QVERIFY2(framed.width() <= kSmallScreen.width() && framed.height() <= kSmallScreen.height(),
                 qPrintable(QStringLiteral("%1 x %2 with its frame").arg(framed.width()).arg(framed.height())));

        QStringList cut;
        for (const QWidget* control : shown->findChildren<QWidget*>()) {
            if (showsText(control) && control->isVisible() && !insideCompoundControl(control))
                if (const QString what = cutOff(control); !what.isEmpty())
                    cut << what;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDialogTexts)
#include "tst_dialogtexts.moc"
