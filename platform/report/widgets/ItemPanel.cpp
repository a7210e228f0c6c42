/*
 * Shows the selected template items' properties in a form and reports each change the user makes
 * as an edited signal carrying the property and its value. showItems fills every box from the
 * items: a shared value where they agree, an empty or partly ticked box where they differ. While
 * it runs, m_showing makes tell drop the signals that this filling sets off. typingEnded is
 * emitted when typing in the text or font box ends. setFields fills the field list, and
 * insertField writes the chosen field into the text.
 */
#include "ItemPanel.h"

#include "fonts.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kLargestCoordinate = 99999; // 0.1 mm: ten metres

// A number box that takes a value typed below its smallest at its smallest rather than going back
// to its old value without a word (a digit that would pass its largest is not taken at all), and
// tells of a typed value only once it is confirmed.
template <class Box>
Box* numberBox(const QString& name)
{
    auto* box = named(new Box, name);
    // Without keyboard tracking, valueChanged fires only once a value is confirmed, so one typed
    // number makes one edit rather than one per digit.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setKeyboardTracking(false);
    return box;
}

QSpinBox* coordinateBox(const QString& name)
{
    auto* box = numberBox<QSpinBox>(name);
    // showPosition lowers the X and Y maximums to how far the selection may go.
    box->setRange(0, kLargestCoordinate);
    box->setToolTip(QStringLiteral("单位：0.1 毫米"));
    return box;
}

QComboBox* alignmentBox(const QString& name, const QList<std::pair<QString, Qt::Alignment>>& choices)
{
    auto* box = named(new QComboBox, name);
    for (const auto& [caption, flag] : choices)
        box->addItem(caption, int(flag));
    return box;
}

template <class Widget>
void setIfDifferent(Widget* widget, const auto& value, auto get, auto set)
{
    // Setting only on a difference leaves the widget as the user has it while it already holds the
    // value; setPlainText, for one, would put the text cursor back at the start.
    if ((widget->*get)() != value)
        (widget->*set)(value);
}

// The shared value, or an empty box.
template <class Box>
void showNumber(Box* box, const QVariant& value)
{
    if (value.isValid())
        box->setValue(value.value<decltype(box->value())>());
    else
        box->clear();
}

void showChoice(QComboBox* box, const QVariant& value)
{
    // findData gives -1 for an invalid value or one not among the choices, which leaves the box
    // blank.
    box->setCurrentIndex(box->findData(value));
}

// The shared value, or partly ticked where the items that have it differ.
void showCheck(QCheckBox* box, const QVariant& value)
{
    // A disabled box, whose items lack the property, shows unchecked rather than partly ticked.
    // Tristate is on only while a difference is shown.
    const bool differ = !value.isValid() && box->isEnabled();
    box->setTristate(differ);
    box->setCheckState(differ ? Qt::PartiallyChecked : value.toBool() ? Qt::Checked : Qt::Unchecked);
}

}

ItemPanel::ItemPanel(QSize page, QWidget* parent) : QWidget(parent), m_page(page)
{
    build();
    connectEdits();
    // The panel starts with every box empty and disabled.
    showItems({});
}

void ItemPanel::build()
{
    m_kind = named(new QLabel, QStringLiteral("Kind"));
    m_x = coordinateBox(QStringLiteral("X"));
    m_y = coordinateBox(QStringLiteral("Y"));
    m_width = coordinateBox(QStringLiteral("W"));
    m_height = coordinateBox(QStringLiteral("H"));
    m_text = named(new QPlainTextEdit, QStringLiteral("Text"));
    m_text->setToolTip(QStringLiteral("文字；方括号中的字段名打印该字段的值"));
    m_text->setUndoRedoEnabled(false); // the designer's undo covers typing too
    m_text->setMaximumHeight(90);
    m_fields = named(new QComboBox, QStringLiteral("Field"));
    m_fields->setToolTip(QStringLiteral("在文字的光标处插入所选字段"));
    m_font = named(new QComboBox, QStringLiteral("FontFamily"));
    m_font->setEditable(true);
    // A typed family is kept out of the list, yet still reaches the items through
    // currentTextChanged.
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_font->addItem(kSongFamily);
    // The Song family comes first and is skipped in the loop below, so it appears once.
    for (const QString& family : QFontDatabase::families())
        if (family != kSongFamily)
            m_font->addItem(family);
    m_points = numberBox<QDoubleSpinBox>(QStringLiteral("FontSize"));
    // This is the same range itemWithProperty bounds font sizes to.
    m_points->setRange(1, 200);
    m_points->setDecimals(1);
    m_points->setSingleStep(0.5);
    m_points->setSuffix(QStringLiteral(" 磅"));
    m_bold = named(new QCheckBox(QStringLiteral("粗体")), QStringLiteral("Bold"));
    m_horizontal = alignmentBox(QStringLiteral("HAlign"), {{QStringLiteral("左对齐"), Qt::AlignLeft},
                                                          {QStringLiteral("居中"), Qt::AlignHCenter},
                                                          {QStringLiteral("右对齐"), Qt::AlignRight}});
    m_vertical = alignmentBox(QStringLiteral("VAlign"), {{QStringLiteral("顶端"), Qt::AlignTop},
                                                        {QStringLiteral("居中"), Qt::AlignVCenter},
                                                        {QStringLiteral("底端"), Qt::AlignBottom}});
    m_lineWidth = numberBox<QSpinBox>(QStringLiteral("LineWidth"));
    m_lineWidth->setRange(1, 100);
    m_lineWidth->setToolTip(QStringLiteral("直线和矩形的线宽，单位：0.1 毫米"));
    m_printable = named(new QCheckBox(QStringLiteral("打印")), QStringLiteral("Printable"));
    m_printable->setToolTip(QStringLiteral("不打印的项目只在设计和预览中显示，如作底图的扫描表样"));

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    // The stretch keeps the rows at the top of a taller panel.
    column->addStretch();
    form->addRow(QStringLiteral("类型"), m_kind);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_width);
    form->addRow(QStringLiteral("高"), m_height);
    form->addRow(QString(), named(new QLabel(QStringLiteral("左、上、宽、高的单位：0.1 毫米")), QStringLiteral("Unit")));
    form->addRow(QStringLiteral("文字"), m_text);
    form->addRow(QStringLiteral("字段"), m_fields);
    form->addRow(QStringLiteral("字体"), m_font);
    form->addRow(QStringLiteral("字号"), m_points);
    form->addRow(QString(), m_bold);
    form->addRow(QStringLiteral("水平对齐"), m_horizontal);
    form->addRow(QStringLiteral("垂直对齐"), m_vertical);
    form->addRow(QStringLiteral("线宽"), m_lineWidth);
    form->addRow(QString(), m_printable);
}

void ItemPanel::connectEdits()
{
    const auto number = [this](auto* box, ItemProperty property) {
        const auto take = [this, box, property] { tell(property, box->value()); };
        // The lambda runs for both box types, so the signal is taken from the box's own class.
        connect(box, &std::remove_pointer_t<decltype(box)>::valueChanged, this, take);
        // A value typed over an empty box (items that differ) may be the one the box kept unseen.
        connect(box, &QAbstractSpinBox::editingFinished, this, [box, take] {
            // A box of differing items left empty reports nothing, so leaving it does not set them
            // all to its hidden value.
            if (!box->cleanText().isEmpty())
                take();
        });
    };
    number(m_x, ItemProperty::X);
    number(m_y, ItemProperty::Y);
    number(m_width, ItemProperty::Width);
    number(m_height, ItemProperty::Height);
    number(m_points, ItemProperty::FontPoints);
    number(m_lineWidth, ItemProperty::LineWidth);
    const auto check = [this](QCheckBox* box, ItemProperty property) {
        connect(box, &QCheckBox::stateChanged, this, [this, property](int state) {
            // Partly ticked only shows that items differ; it is no value to set.
            if (state != Qt::PartiallyChecked)
                tell(property, state == Qt::Checked);
        });
    };
    check(m_bold, ItemProperty::Bold);
    check(m_printable, ItemProperty::Printable);
    // Each keystroke reports the whole text.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { tell(ItemProperty::Text, m_text->toPlainText()); });
    m_text->installEventFilter(this);
    connect(m_fields, &QComboBox::currentIndexChanged, this, &ItemPanel::insertField);
    connect(m_font, &QComboBox::currentTextChanged, this,
            [this](const QString& family) { tell(ItemProperty::FontFamily, family); });
    // Choosing a family from the list or finishing typing both end typing, as the text box losing
    // focus does in eventFilter.
    connect(m_font, &QComboBox::textActivated, this, &ItemPanel::typingEnded);
    connect(m_font->lineEdit(), &QLineEdit::editingFinished, this, &ItemPanel::typingEnded);
    connect(m_horizontal, &QComboBox::currentIndexChanged, this,
            [this] { tell(ItemProperty::HorizontalAlignment, m_horizontal->currentData()); });
    connect(m_vertical, &QComboBox::currentIndexChanged, this,
            [this] { tell(ItemProperty::VerticalAlignment, m_vertical->currentData()); });
}

bool ItemPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::FocusOut)
        emit typingEnded();
    // The event goes on, so the text box still handles its focus change.
    return QWidget::eventFilter(watched, event);
}

void ItemPanel::setFields(const QStringList& names, const ReportRow& sample)
{
    // clear() and the first addItem change the current index, which calls insertField with an
    // entry that has no data, so nothing is inserted.
    m_fields->clear();
    m_fields->addItem(QStringLiteral("插入字段…"));
    for (const QString& name : names)
        m_fields->addItem(QStringLiteral("%1  %2").arg(name, sample.value(name.toLower())), name);
}

void ItemPanel::showItems(const QList<const TemplateItem*>& items)
{
    // Every signal the boxes emit while they are filled reaches tell and stops there; each way out
    // must set this back to false.
    m_showing = true;
    // This comes first so showCheck, through isEnabled, sees the whole panel disabled when nothing
    // is selected.
    setEnabled(!items.isEmpty());
    if (items.isEmpty()) {
        showNothing();
        m_showing = false;
        return;
    }
    // Enabling runs before the values, so showCheck sees which check boxes are disabled.
    enableFor(items);
    m_kind->setText(items.size() > 1 ? QStringLiteral("已选 %1 个项目").arg(items.size()) : kindName(items.first()->kind));
    showPosition(items);
    const auto shared = [&items](ItemProperty property) { return sharedValue(items, property); };
    showNumber(m_width, shared(ItemProperty::Width));
    showNumber(m_height, shared(ItemProperty::Height));
    // Differing texts give an invalid value and so an empty text, over which the placeholder set
    // by enableFor shows.
    setIfDifferent(m_text, shared(ItemProperty::Text).toString(), &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText);
    const QVariant family = shared(ItemProperty::FontFamily);
    if (family.isValid())
        setIfDifferent(m_font, family.toString(), &QComboBox::currentText, &QComboBox::setCurrentText);
    else
        m_font->setCurrentIndex(-1);
    showNumber(m_points, shared(ItemProperty::FontPoints));
    showCheck(m_bold, shared(ItemProperty::Bold));
    showChoice(m_horizontal, shared(ItemProperty::HorizontalAlignment));
    showChoice(m_vertical, shared(ItemProperty::VerticalAlignment));
    showNumber(m_lineWidth, shared(ItemProperty::LineWidth));
    showCheck(m_printable, shared(ItemProperty::Printable));
    m_showing = false;
}

void ItemPanel::showPosition(const QList<const TemplateItem*>& items)
{
    QList<QRect> rects;
    for (const TemplateItem* item : items)
        rects.append(item->rect);
    const QPoint edge = edgeOf(rects);
    const QPoint farthest = farthestEdge(rects, fileReach(m_page));
    // Maximums are set before values, since setValue clamps to the range in force. Items at x 100
    // and 1500 with a reach of 1600 allow X up to 200, and X shows 100.
    m_x->setMaximum(farthest.x());
    m_y->setMaximum(farthest.y());
    m_x->setValue(edge.x());
    m_y->setValue(edge.y());
}

// Every box empty: no values of an item that is no longer selected, or no longer there.
void ItemPanel::showNothing()
{
    m_kind->clear();
    // This reaches every number box, including ones added later.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>())
        box->clear();
    m_text->clear();
    for (QComboBox* box : {m_font, m_horizontal, m_vertical})
        box->setCurrentIndex(-1);
    showCheck(m_bold, {});
    showCheck(m_printable, {});
}

// A field takes input where a selected item has its property; several items take no width,
// height or text, which belong to one item.
void ItemPanel::enableFor(const QList<const TemplateItem*>& items)
{
    const bool several = items.size() > 1;
    const bool texts = anyHasProperty(items, ItemProperty::Text);
    for (QWidget* text : std::initializer_list<QWidget*>{m_text, m_font, m_points, m_bold, m_horizontal, m_vertical})
        text->setEnabled(texts);
    m_text->setReadOnly(several);
    m_text->setPlaceholderText(several && texts ? QStringLiteral("选中多个项目时，文字逐个修改") : QString());
    m_fields->setEnabled(texts && !several);
    m_lineWidth->setEnabled(anyHasProperty(items, ItemProperty::LineWidth));
    m_width->setEnabled(!several);
    m_height->setEnabled(!several);
    // The leading :: finds the free function rather than QWidget::minimumSize. With several items
    // the boxes take no input, so the first item's kind serves.
    m_width->setMinimum(::minimumSize(items.first()->kind));
    m_height->setMinimum(::minimumSize(items.first()->kind));
}

void ItemPanel::tell(ItemProperty property, const QVariant& value)
{
    // Only the user's own changes become edited signals.
    if (!m_showing)
        emit edited(property, value);
}

void ItemPanel::insertField(int index)
{
    const QString name = m_fields->itemData(index).toString();
    // Going back to the prompt lets the same field be chosen again; the nested call for index 0
    // finds no name and returns.
    m_fields->setCurrentIndex(0);
    if (name.isEmpty())
        return;
    // Brackets are the form in which the text prints a field's value.
    m_text->insertPlainText(QStringLiteral("[%1]").arg(name));
    m_text->setFocus();
}
