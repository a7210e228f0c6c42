#include "PaperChoice.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QPageSize>
#include <QPrintDialog>
#include <QRadioButton>
#include <tuple>

namespace {

// A widget of Qt's own dialogs, found by the object name that Qt's forms give it.
template <class Widget>
struct Part
{
    const char* name;
};

// The names as Qt 6.4.2 gives them (qt6-base-dev 6.4.2+dfsg-10; the forms qprintwidget.ui and
// qpagesetupwidget.ui). Qt keeps them private: every name that is looked up is listed in the parts
// below, which tst_reportprint finds in the real dialogs.
constexpr Part<QComboBox> kPrinterList{"printers"};
constexpr Part<QComboBox> kPaperList{"pageSizeCombo"};
constexpr Part<QComboBox> kUnitList{"unitCombo"};
constexpr Part<QDoubleSpinBox> kPageWidth{"pageWidth"};
constexpr Part<QDoubleSpinBox> kPageHeight{"pageHeight"};
constexpr Part<QDoubleSpinBox> kLeftMargin{"leftMargin"};
constexpr Part<QDoubleSpinBox> kTopMargin{"topMargin"};
constexpr Part<QDoubleSpinBox> kRightMargin{"rightMargin"};
constexpr Part<QDoubleSpinBox> kBottomMargin{"bottomMargin"};
constexpr Part<QRadioButton> kPortrait{"portrait"};
constexpr Part<QRadioButton> kLandscape{"landscape"};

constexpr std::tuple kPrintDialogParts{kPrinterList};
constexpr std::tuple kPageSetupParts{kPaperList, kUnitList,     kPageWidth, kPageHeight, kLeftMargin,
                                     kTopMargin, kRightMargin, kBottomMargin, kPortrait, kLandscape};

QString& lostPart()
{
    static QString name;
    return name;
}

template <class Widget>
Widget* part(QWidget* dialog, Part<Widget> wanted)
{
    return wanted.name == lostPart() ? nullptr : dialog->findChild<Widget*>(QLatin1String(wanted.name));
}

template <class... Widgets>
QStringList missingParts(QWidget* dialog, const std::tuple<Part<Widgets>...>& parts)
{
    QStringList missing;
    std::apply([&](auto... each) { ((part(dialog, each) ? void() : missing.append(QLatin1String(each.name))), ...); }, parts);
    return missing;
}

// True when the dialog has every part; otherwise a warning names those it lacks.
template <class... Widgets>
bool hasParts(QWidget* dialog, const std::tuple<Part<Widgets>...>& parts)
{
    const QStringList missing = missingParts(dialog, parts);
    if (!missing.isEmpty())
        qWarning("Qt's %s has no widget named %s, as Qt 6.4.2 names it: the dialog keeps Qt's own layout, and a print keeps "
                 "the paper laid out before it",
                 dialog->metaObject()->className(), qPrintable(missing.join(QLatin1String(", "))));
    return missing.isEmpty();
}

// The list's entry of the paper; -1 when it lists no paper of that size.
int paperIndex(const QComboBox& papers, const QPageSize& paper)
{
    for (int index = 0; index < papers.count(); ++index) {
        const QVariant data = papers.itemData(index);
        if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(paper))
            return index;
    }
    return -1;
}

}

bool showPageLayout(QWidget* pageSetup, const QPageLayout& layout)
{
    if (!layout.isValid() || !hasParts(pageSetup, kPageSetupParts))
        return false;
    // Qt's widget takes another unit only as the operator's choice in the list, and reads every
    // size and margin typed afterwards in it.
    QComboBox* units = part(pageSetup, kUnitList);
    if (const int millimetres = units->findData(QVariant::fromValue(QPageLayout::Millimeter)); millimetres >= 0) {
        units->setCurrentIndex(millimetres);
        emit units->activated(millimetres);
    }
    // It takes the orientation only from a click, and the printer may not hold the layout's.
    const bool lying = layout.orientation() == QPageLayout::Landscape;
    part(pageSetup, lying ? kLandscape : kPortrait)->click();
    QComboBox* papers = part(pageSetup, kPaperList);
    const int listed = paperIndex(*papers, layout.pageSize());
    // The custom entry, where the printer takes custom sizes, is the one without a paper.
    const int custom = papers->findData(QVariant());
    if (listed >= 0) {
        papers->setCurrentIndex(listed);
    } else if (custom >= 0) {
        // It takes the width and height as the page lies.
        papers->setCurrentIndex(custom);
        QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
        if (lying)
            size.transpose();
        part(pageSetup, kPageWidth)->setValue(size.width());
        part(pageSetup, kPageHeight)->setValue(size.height());
    }
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    part(pageSetup, kLeftMargin)->setValue(margins.left());
    part(pageSetup, kTopMargin)->setValue(margins.top());
    part(pageSetup, kRightMargin)->setValue(margins.right());
    part(pageSetup, kBottomMargin)->setValue(margins.bottom());
    return true;
}

QStringList missingPrintDialogParts(QWidget* printDialog)
{
    return missingParts(printDialog, kPrintDialogParts);
}

QStringList missingPageSetupParts(QWidget* pageSetup)
{
    return missingParts(pageSetup, kPageSetupParts);
}

PaperChoice::PaperChoice(QPrintDialog& dialog, const QPageLayout& laid) : QObject(&dialog), m_laid(laid)
{
    dialog.installEventFilter(this);
    m_watched = hasParts(&dialog, kPrintDialogParts);
    if (m_watched)
        connect(part(&dialog, kPrinterList), &QComboBox::currentIndexChanged, this, [this] { m_chosen = false; });
}

bool PaperChoice::eventFilter(QObject* watched, QEvent* event)
{
    // The printer properties are a dialog inside the print dialog, made when they are first needed
    // and made anew for another printer. Each opens on the laid out layout until the operator has
    // accepted it once: Cancel before that puts Qt's default paper back into it.
    constexpr const char* laidOut = "paperChoiceLaidOut";
    constexpr const char* accepted = "paperChoiceAccepted";
    if (watched == parent() && event->type() == QEvent::ChildPolished) {
        auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child());
        if (properties && !properties->property(laidOut).isValid()) {
            properties->setProperty(laidOut, false);
            properties->installEventFilter(this);
            connect(properties, &QDialog::finished, this, [this, properties](int result) {
                if (result == QDialog::Accepted && properties->property(laidOut).toBool()) {
                    properties->setProperty(accepted, true);
                    m_chosen = m_watched;
                } else if (!properties->property(accepted).toBool()) {
                    properties->setProperty(laidOut, false);
                }
            });
        }
    } else if (watched != parent() && event->type() == QEvent::Show && !watched->property(laidOut).toBool()) {
        watched->setProperty(laidOut, showPageLayout(static_cast<QWidget*>(watched), m_laid));
    }
    return QObject::eventFilter(watched, event);
}

LostDialogPartScope::LostDialogPartScope(const QString& name) : m_previous(std::exchange(lostPart(), name)) {}

LostDialogPartScope::~LostDialogPartScope()
{
    lostPart() = m_previous;
}
