#pragma once

#include "ItemEdits.h"
#include "ReportPages.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

// The properties of the selected item: kind, position and size in 0.1 mm, text with a pick list
// of the data's fields, font, size, bold, alignment, line width and print flag. Each edit is told
// at once through edited(); the panel itself changes nothing.
class ItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPanel(QWidget* parent = nullptr);

    // The fields that the pick list offers, each with the sample row's value beside its name.
    void setFields(const QStringList& names, const ReportRow& sample);
    // Shows the item; without one (nullptr) the panel is empty and disabled.
    void showItem(const TemplateItem* item);

signals:
    void edited(ItemProperty property, const QVariant& value);

private:
    void build();
    void connectEdits();
    void enableFor(TemplateItem::Kind kind);
    void tell(ItemProperty property, const QVariant& value);
    // Puts "[name]" into the text at the cursor.
    void insertField(int index);

    bool m_showing = false;
    QLabel* m_kind;
    QSpinBox* m_x;
    QSpinBox* m_y;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QPlainTextEdit* m_text;
    QComboBox* m_fields;
    QComboBox* m_font;
    QDoubleSpinBox* m_points;
    QCheckBox* m_bold;
    QComboBox* m_horizontal;
    QComboBox* m_vertical;
    QSpinBox* m_lineWidth;
    QCheckBox* m_printable;
};
