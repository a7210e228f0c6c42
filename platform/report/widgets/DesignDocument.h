#pragma once

#include "ItemEdits.h"
#include "ReportTemplate.h"

#include <QObject>
#include <QUndoStack>

// The template under design. Every change goes through its undo stack, so that each move, resize,
// property change, addition and deletion can be undone and redone; the signals tell the views
// which item changed, came or went.
class DesignDocument : public QObject
{
    Q_OBJECT

public:
    explicit DesignDocument(ReportTemplate report, QObject* parent = nullptr);

    const ReportTemplate& report() const { return m_report; }
    int count() const { return int(m_report.items.size()); }
    const TemplateItem& item(int index) const { return m_report.items[index]; }

    QUndoStack* undoStack() { return &m_undo; }
    // Changed since it was opened or last saved.
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // Moves or resizes the items: each gets its new rectangle. Items already there are left out;
    // with none left nothing is recorded.
    void setRects(const QList<int>& indices, const QList<QRect>& rects, const QString& what);
    // Sets the property on the items as withProperty does: a position moves them together, any
    // other property is set on those that have it. Each value makes a step of its own, except that
    // the keys typed into a text or a font's name for the same items make one step until endTyping.
    void setProperty(const QList<int>& indices, ItemProperty property, const QVariant& value);
    // The typing of a text or a font's name is over: the next key typed starts a new step.
    void endTyping() { ++m_typingRun; }
    // Adds the item and returns its index: a picture under all others, so that the form's boxes and
    // lines lie over a scan of the paper, any other item on top of them.
    int add(const TemplateItem& item);
    void remove(const QList<int>& indices);

    enum class Stacking { Top, Bottom };
    // Puts the items over all others (置于顶层) or under them (置于底层), in their own order. The
    // order of the items is the template's drawing order.
    void restack(const QList<int>& indices, Stacking where);

signals:
    void itemChanged(int index);
    void itemInserted(int index);
    void itemRemoved(int index);
    // The items came into a new order: the item now at each index was at order[index] before.
    void itemsReordered(const QList<int>& order);

private:
    friend class DocumentCommand;

    void change(const QList<int>& indices, const QList<TemplateItem>& items, const QString& what, int mergeId);
    void replaceAt(int index, const TemplateItem& item);
    void insertAt(int index, const TemplateItem& item);
    void removeAt(int index);
    void reorder(const QList<int>& order);
    // The merge identifier of a step that sets the property: one for each run of typing.
    int mergeId(ItemProperty property) const;

    ReportTemplate m_report;
    QUndoStack m_undo;
    int m_typingRun = 0;
};
