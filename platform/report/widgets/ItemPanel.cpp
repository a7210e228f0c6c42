#include "ItemPanel.h"

#include "fonts.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kLargestCoordinate = 99999; // 0.1 mm: ten metres

// A number box that takes a value typed below its smallest at its smallest rather than going back
// to its old value without a word. (A digit that would pass its largest is not taken at all.)
template <class Box>
Box* numberBox(const QString& name)
{
    auto* box = named(new Box, name);
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

QSpinBox* coordinateBox(const QString& name)
{
    auto* box = numberBox<QSpinBox>(name);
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
    if ((widget->*get)() != value)
        (widget->*set)(value);
}

}

ItemPanel::ItemPanel(QSize page, QWidget* parent) : QWidget(parent), m_page(page)
{
    build();
    connectEdits();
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
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_font->addItem(kSongFamily);
    for (const QString& family : QFontDatabase::families())
        if (family != kSongFamily)
            m_font->addItem(family);
    m_points = numberBox<QDoubleSpinBox>(QStringLiteral("FontSize"));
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
    const auto number = [this](QSpinBox* box, ItemProperty property) {
        connect(box, &QSpinBox::valueChanged, this, [this, property](int value) { tell(property, value); });
    };
    number(m_x, ItemProperty::X);
    number(m_y, ItemProperty::Y);
    number(m_width, ItemProperty::Width);
    number(m_height, ItemProperty::Height);
    number(m_lineWidth, ItemProperty::LineWidth);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { tell(ItemProperty::Text, m_text->toPlainText()); });
    connect(m_fields, &QComboBox::currentIndexChanged, this, &ItemPanel::insertField);
    connect(m_font, &QComboBox::currentTextChanged, this,
            [this](const QString& family) { tell(ItemProperty::FontFamily, family); });
    connect(m_points, &QDoubleSpinBox::valueChanged, this,
            [this](double points) { tell(ItemProperty::FontPoints, points); });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool bold) { tell(ItemProperty::Bold, bold); });
    connect(m_horizontal, &QComboBox::currentIndexChanged, this,
            [this] { tell(ItemProperty::HorizontalAlignment, m_horizontal->currentData()); });
    connect(m_vertical, &QComboBox::currentIndexChanged, this,
            [this] { tell(ItemProperty::VerticalAlignment, m_vertical->currentData()); });
    connect(m_printable, &QCheckBox::toggled, this, [this](bool printable) { tell(ItemProperty::Printable, printable); });
}

void ItemPanel::setFields(const QStringList& names, const ReportRow& sample)
{
    m_fields->clear();
    m_fields->addItem(QStringLiteral("插入字段…"));
    for (const QString& name : names)
        m_fields->addItem(QStringLiteral("%1  %2").arg(name, sample.value(name.toLower())), name);
}

void ItemPanel::showItems(const QList<const TemplateItem*>& items)
{
    m_showing = true;
    setEnabled(!items.isEmpty());
    if (items.isEmpty()) {
        showNothing();
        m_showing = false;
        return;
    }
    const TemplateItem& item = *items.first();
    const bool several = items.size() > 1;
    enableFor(item.kind, several);
    m_kind->setText(several ? QStringLiteral("已选 %1 个项目").arg(items.size()) : kindName(item.kind));
    QList<QRect> rects;
    for (const TemplateItem* each : items)
        rects.append(each->rect);
    const QPoint edge = edgeOf(rects);
    const QPoint farthest = farthestEdge(rects, m_page);
    m_x->setMaximum(farthest.x());
    m_y->setMaximum(farthest.y());
    m_x->setValue(edge.x());
    m_y->setValue(edge.y());
    m_width->setValue(item.rect.width());
    m_height->setValue(item.rect.height());
    if (several) {
        m_width->clear();
        m_height->clear();
    }
    setIfDifferent(m_text, item.text, &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText);
    setIfDifferent(m_font, item.fontFamily, &QComboBox::currentText, &QComboBox::setCurrentText);
    m_points->setValue(item.fontPoints);
    m_bold->setChecked(item.bold);
    m_horizontal->setCurrentIndex(m_horizontal->findData(int(item.alignment & Qt::AlignHorizontal_Mask)));
    m_vertical->setCurrentIndex(m_vertical->findData(int(item.alignment & Qt::AlignVertical_Mask)));
    m_lineWidth->setValue(item.lineWidth);
    m_printable->setChecked(item.printable);
    m_showing = false;
}

// Every box empty: no values of an item that is no longer selected, or no longer there.
void ItemPanel::showNothing()
{
    m_kind->clear();
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>())
        box->clear();
    m_text->clear();
    for (QComboBox* box : {m_font, m_horizontal, m_vertical})
        box->setCurrentIndex(-1);
    m_bold->setChecked(false);
    m_printable->setChecked(false);
}

void ItemPanel::enableFor(TemplateItem::Kind kind, bool several)
{
    for (QWidget* text : std::initializer_list<QWidget*>{m_text, m_fields, m_font, m_points, m_bold, m_horizontal, m_vertical})
        text->setEnabled(hasProperty(kind, ItemProperty::Text));
    m_lineWidth->setEnabled(hasProperty(kind, ItemProperty::LineWidth));
    m_width->setEnabled(!several);
    m_height->setEnabled(!several);
    m_width->setMinimum(::minimumSize(kind));
    m_height->setMinimum(::minimumSize(kind));
}

void ItemPanel::tell(ItemProperty property, const QVariant& value)
{
    if (!m_showing)
        emit edited(property, value);
}

void ItemPanel::insertField(int index)
{
    const QString name = m_fields->itemData(index).toString();
    m_fields->setCurrentIndex(0);
    if (name.isEmpty())
        return;
    m_text->insertPlainText(QStringLiteral("[%1]").arg(name));
    m_text->setFocus();
}
