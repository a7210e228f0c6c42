#pragma once

#include "DesignDocument.h"
#include "ReportPages.h"

#include <QDialog>
#include <QKeySequence>
#include <functional>

class DesignScene;
class DesignView;
class ItemPanel;
class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QSpinBox;
class Query;
class Report;

// The report designer "报表设计": the report's template on a zoomable page, a property panel for
// the selected items with the tools that stack them, tools to add, delete, undo and redo, a view
// of the data set's rows in the fields, and saving to the template's file. Ctrl+A selects every
// item. The page has the keys when the designer opens and once a selection is made on it, so that
// the arrows move the selection at once; Ctrl+Z and Ctrl+Y undo and redo the designer's steps also
// in the panel's fields. Closing with unsaved changes asks whether to save; a designer that goes
// while still shown (the program ends with it open) drops them without a word.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // Reads the data set's rows and columns (opening it when it is closed) to show and offer them.
    ReportDesigner(Report& report, Query& data, QWidget* owner);
    ~ReportDesigner() override;

    DesignDocument& document() { return m_document; }
    DesignScene* scene() const { return m_scene; }
    DesignView* view() const { return m_view; }

    // The tools; each new item comes in the middle of the view, selected.
    void addText();
    void addLine();
    void addRect();
    // Embeds the picture of a PNG or JPEG file at the page's top-left corner, under every other
    // item, at the size its resolution gives (readPictureFile), selected. Raises EInOutError when
    // it cannot be read.
    void addImage(const QString& fileName);
    // Writes the template to the report's file and makes it the report's template. Raises
    // EInOutError when the file cannot be written; the file is then left as it was.
    void save();
    // Closing: with unsaved changes it asks "save?"; Yes saves first, Cancel stays open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Leaves Ctrl+Z and Ctrl+Y in the panel's fields to the designer's undo and redo.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTools();
    // A button in the row for an action, which runs guarded; returns the action behind it.
    QAction* addTool(QBoxLayout* row, const QString& name, const QString& caption, const QString& tip,
                     std::function<void()> action, const QKeySequence& shortcut = {});
    void addZoomTools(QBoxLayout* row);
    void addDataTools(QBoxLayout* row);
    // The property panel with the tools that stack the selected items beneath it.
    QWidget* buildPanel();
    void connectDocument();
    // Adds the item in the middle of the view.
    void addItem(TemplateItem item);
    // Adds the item where it lies and selects it.
    void insertItem(const TemplateItem& item);
    void chooseImage();
    void showSelection();
    void showData();
    bool mayClose();

    Report& m_report;
    DesignDocument m_document;
    QList<ReportRow> m_rows;
    QStringList m_columns;
    DesignScene* m_scene;
    DesignView* m_view;
    ItemPanel* m_panel;
    QCheckBox* m_showData;
    QSpinBox* m_dataRow;
    QLabel* m_zoom;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_toTop;
    QAction* m_toBottom;
    bool m_fitted = false;
};
