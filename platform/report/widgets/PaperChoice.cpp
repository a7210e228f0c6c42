#include "PaperChoice.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QPageSize>
#include <QPrintDialog>
#include <QRadioButton>

namespace {

// The names that Qt gives the page setup widgets.
const char* const kPaperList = "pageSizeCombo";
const char* const kUnitList = "unitCombo";
const char* const kPrinterList = "printers";

template <class Widget>
Widget* part(QWidget* pageSetup, const char* name)
{
    return pageSetup->findChild<Widget*>(QLatin1String(name));
}

void setValue(QWidget* pageSetup, const char* name, double value)
{
    if (auto* box = part<QDoubleSpinBox>(pageSetup, name))
        box->setValue(value);
}

void selectData(QComboBox* list, const QVariant& data)
{
    if (const int index = list ? list->findData(data) : -1; index >= 0)
        list->setCurrentIndex(index);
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

void showPageLayout(QWidget* pageSetup, const QPageLayout& layout)
{
    auto* papers = part<QComboBox>(pageSetup, kPaperList);
    if (!papers || !layout.isValid())
        return;
    selectData(part<QComboBox>(pageSetup, kUnitList), QVariant::fromValue(QPageLayout::Millimeter));
    const bool lying = layout.orientation() == QPageLayout::Landscape;
    if (auto* orientation = part<QRadioButton>(pageSetup, lying ? "landscape" : "portrait"))
        orientation->setChecked(true);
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
        setValue(pageSetup, "pageWidth", size.width());
        setValue(pageSetup, "pageHeight", size.height());
    }
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    setValue(pageSetup, "leftMargin", margins.left());
    setValue(pageSetup, "topMargin", margins.top());
    setValue(pageSetup, "rightMargin", margins.right());
    setValue(pageSetup, "bottomMargin", margins.bottom());
}

PaperChoice::PaperChoice(QPrintDialog& dialog, const QPageLayout& laid) : QObject(&dialog), m_laid(laid)
{
    dialog.installEventFilter(this);
    if (auto* printers = part<QComboBox>(&dialog, kPrinterList))
        connect(printers, &QComboBox::currentIndexChanged, this, [this] { m_chosen = false; });
}

bool PaperChoice::eventFilter(QObject* watched, QEvent* event)
{
    // The printer properties are a dialog inside the print dialog, made when they are first needed
    // and made anew for another printer. Each opens once on the laid out paper.
    constexpr const char* seen = "paperChoiceSeen";
    if (watched == parent() && event->type() == QEvent::ChildPolished) {
        auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child());
        if (properties && !properties->property(seen).isValid()) {
            properties->setProperty(seen, false);
            properties->installEventFilter(this);
            connect(properties, &QDialog::finished, this, [this](int result) { m_chosen = m_chosen || result == QDialog::Accepted; });
        }
    } else if (watched != parent() && event->type() == QEvent::Show && !watched->property(seen).toBool()) {
        watched->setProperty(seen, true);
        showPageLayout(static_cast<QWidget*>(watched), m_laid);
    }
    return QObject::eventFilter(watched, event);
}
