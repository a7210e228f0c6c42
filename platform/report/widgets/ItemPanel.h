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

// The properties of the selected items on a page of a size: kind, position and size in 0.1 mm
// (the unit shown beside them), text with a pick list of the data's fields, font, size, bold,
// alignment, line width and print flag. Each edit is told through edited() once it is made: a
// number once it is confirmed with Enter or by leaving its box, a text or a font's name at every
// key, with typingEnded() when its field is left; the panel itself changes nothing. A value typed
// below what a box takes is taken at its smallest, and the box shows it.
class ItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPanel(QSize page, QWidget* parent = nullptr);

    // The fields that the pick list offers, each with the sample row's value beside its name.
    void setFields(const QStringList& names, const ReportRow& sample);
    // Shows the selected items: as 左 and 上 the left and top edges of them all, which move them
    // together, within the positions a template file holds; in every other field the value that
    // all the items that have its property share, and nothing where they differ (打印 and 粗体
    // partly ticked) or none has it. Several items show their number; their width, height and text
    // are edited one item at a time. Without items the panel is empty and disabled.
    void showItems(const QList<const TemplateItem*>& items);

signals:
    void edited(ItemProperty property, const QVariant& value);
    void typingEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectEdits();
    void enableFor(const QList<const TemplateItem*>& items);
    void showPosition(const QList<const TemplateItem*>& items);
    void showNothing();
    void tell(ItemProperty property, const QVariant& value);
    // Puts "[name]" into the text at the cursor.
    void insertField(int index);

    QSize m_page;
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
