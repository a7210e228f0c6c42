/*
 * Undo steps that make every raw change to a DesignDocument, and the public edits that build them.
 * Each edit compares the wanted items with the current ones, then pushes a step that holds what is
 * needed both to apply the change and to take it back: items before and after, items with their
 * indices, or a new order. QUndoStack::push runs redo at once, so the document changes only
 * through the step's calls to replaceAt, insertAt, removeAt and reorder, each of which emits the
 * signal that the views follow. Keys typed into a text or a font's name merge into one step
 * through mergeId, until endTyping starts a new run.
 */
#include "DesignDocument.h"

#include <algorithm>

// A step of the undo stack; the one way to the document's raw changes.
class DocumentCommand : public QUndoCommand
{
protected:
    DocumentCommand(DesignDocument& document, const QString& what) : QUndoCommand(what), m_document(document) {}

    // DocumentCommand is the document's friend, but friendship does not pass to subclasses, so
    // these forwarders are the only way the steps below reach the document's private calls.
    void replace(int index, const TemplateItem& item) { m_document.replaceAt(index, item); }
    void insert(int index, const TemplateItem& item) { m_document.insertAt(index, item); }
    void removeAt(int index) { m_document.removeAt(index); }
    void reorder(const QList<int>& order) { m_document.reorder(order); }

private:
    DesignDocument& m_document;
};

namespace {

struct IndexedItem
{
    int index;
    TemplateItem item;
};

// Items that change in place: from what they were to what they become.
class ChangeItems : public DocumentCommand
{
public:
    ChangeItems(DesignDocument& document, QList<IndexedItem> before, QList<IndexedItem> after, const QString& what,
                int mergeId)
        : DocumentCommand(document, what), m_before(std::move(before)), m_after(std::move(after)), m_mergeId(mergeId)
    {
    }

    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }
    int id() const override { return m_mergeId; }

    // QUndoStack calls this only when both steps have the same id other than -1. Only ChangeItems
    // sets an id, so the cast holds. Merging keeps this step's before and takes the next step's
    // after, and only for the same indices in the same order.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const ChangeItems*>(other);
        if (indices(next->m_before) != indices(m_before))
            return false;
        m_after = next->m_after;
        // A run that ends where it began, such as typing "a" and erasing it, leaves a step that
        // changes nothing; marked obsolete, it is dropped from the stack.
        setObsolete(std::equal(m_before.begin(), m_before.end(), m_after.begin(),
                               [](const IndexedItem& a, const IndexedItem& b) { return a.item == b.item; }));
        return true;
    }

private:
    // Each replaced item emits itemChanged on its own.
    void apply(const QList<IndexedItem>& items)
    {
        for (const IndexedItem& entry : items)
            replace(entry.index, entry.item);
    }

    static QList<int> indices(const QList<IndexedItem>& items)
    {
        QList<int> result;
        for (const IndexedItem& entry : items)
            result.append(entry.index);
        return result;
    }

    QList<IndexedItem> m_before;
    QList<IndexedItem> m_after;
    int m_mergeId;
};

// Items that come into the template (or go, when removing) at their indices, in rising order.
class AddOrRemoveItems : public DocumentCommand
{
public:
    AddOrRemoveItems(DesignDocument& document, QList<IndexedItem> items, bool removing, const QString& what)
        : DocumentCommand(document, what), m_items(std::move(items)), m_removing(removing)
    {
    }

    // Indices rise, so put inserts lowest first, and every index is already right once the items
    // before it are in. take removes highest first, so the lower indices still point at their
    // items. For example, removing 1 and 3 takes 3 and then 1; undo inserts 1 and then 3.
    void redo() override { m_removing ? take() : put(); }
    void undo() override { m_removing ? put() : take(); }

private:
    void put()
    {
        for (const IndexedItem& entry : m_items)
            insert(entry.index, entry.item);
    }

    void take()
    {
        for (auto entry = m_items.crbegin(); entry != m_items.crend(); ++entry)
            removeAt(entry->index);
    }

    QList<IndexedItem> m_items;
    bool m_removing;
};

// The items in a new order: the item at each index comes from order[index].
class ReorderItems : public DocumentCommand
{
public:
    ReorderItems(DesignDocument& document, QList<int> order, const QString& what)
        : DocumentCommand(document, what), m_order(std::move(order))
    {
    }

    void redo() override { reorder(m_order); }
    // Builds the inverse order. For order [2,0,1], back[2]=0, back[0]=1 and back[1]=2, which gives
    // [1,2,0]; applying it returns every item to its old place.
    void undo() override
    {
        QList<int> back(m_order.size());
        for (int index = 0; index < m_order.size(); ++index)
            back[m_order[index]] = index;
        reorder(back);
    }

private:
    QList<int> m_order;
};

}

DesignDocument::DesignDocument(ReportTemplate report, QObject* parent) : QObject(parent), m_report(std::move(report))
{
}

// indices and rects are paired by position and must be the same length. Merge id -1 makes every
// move or resize a step of its own.
void DesignDocument::setRects(const QList<int>& indices, const QList<QRect>& rects, const QString& what)
{
    QList<TemplateItem> items;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        TemplateItem moved = item(indices[i]);
        moved.rect = rects[i];
        items.append(moved);
    }
    change(indices, items, what, -1);
}

void DesignDocument::setProperty(const QList<int>& indices, ItemProperty property, const QVariant& value)
{
    QList<TemplateItem> items;
    for (int index : indices)
        items.append(item(index));
    change(indices, withProperty(items, property, value, m_report.pageSize), QStringLiteral("修改属性"), mergeId(property));
}

// Text takes even ids and the font's name odd ones, so the two never merge with each other. In run
// 3, text steps are 6 and font steps 7; after endTyping, text becomes 8.
int DesignDocument::mergeId(ItemProperty property) const
{
    switch (property) {
    case ItemProperty::Text: return 2 * m_typingRun;
    case ItemProperty::FontFamily: return 2 * m_typingRun + 1;
    default: return -1; // a step of its own
    }
}

void DesignDocument::change(const QList<int>& indices, const QList<TemplateItem>& items, const QString& what,
                            int mergeId)
{
    QList<IndexedItem> before;
    QList<IndexedItem> after;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        // Items that would not change are left out of the step.
        if (items[i] == item(indices[i]))
            continue;
        before.append({indices[i], item(indices[i])});
        after.append({indices[i], items[i]});
    }
    // The old items are read before the push, because push applies the step at once.
    if (!after.isEmpty())
        m_undo.push(new ChangeItems(*this, before, after, what, mergeId));
}

int DesignDocument::add(const TemplateItem& item)
{
    // Index 0 is drawn first, so a picture goes under every item.
    const int index = item.kind == TemplateItem::Kind::Image ? 0 : count();
    m_undo.push(new AddOrRemoveItems(*this, {{index, item}}, false, QStringLiteral("添加")));
    return index;
}

void DesignDocument::restack(const QList<int>& indices, Stacking where)
{
    // Flags rather than a search, so a duplicated index counts once. With four items, {1,3} to the
    // top gives [0,2,1,3]; {2,3} to the top gives [0,1,2,3], which is sorted and pushes no step.
    QList<bool> chosen(count(), false);
    for (int index : indices)
        chosen[index] = true;
    QList<int> moved;
    QList<int> others;
    for (int index = 0; index < count(); ++index)
        (chosen[index] ? moved : others).append(index);
    const QList<int> order = where == Stacking::Top ? others + moved : moved + others;
    if (!std::is_sorted(order.begin(), order.end())) // rising: the order the items have already
        m_undo.push(new ReorderItems(*this, order, where == Stacking::Top ? QStringLiteral("置于顶层") : QStringLiteral("置于底层")));
}

void DesignDocument::remove(const QList<int>& indices)
{
    // Sorted and without duplicates, as AddOrRemoveItems needs: a repeated index would be removed
    // twice.
    QList<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<IndexedItem> items;
    for (int index : sorted)
        items.append({index, item(index)});
    if (!items.isEmpty())
        m_undo.push(new AddOrRemoveItems(*this, items, true, QStringLiteral("删除")));
}

void DesignDocument::replaceAt(int index, const TemplateItem& item)
{
    m_report.items[index] = item;
    emit itemChanged(index);
}

void DesignDocument::insertAt(int index, const TemplateItem& item)
{
    m_report.items.insert(index, item);
    emit itemInserted(index);
}

void DesignDocument::removeAt(int index)
{
    m_report.items.removeAt(index);
    emit itemRemoved(index);
}

void DesignDocument::reorder(const QList<int>& order)
{
    QList<TemplateItem> items;
    items.reserve(order.size());
    // Reads through a const list, so QList's operator[] does not detach it while the new list is
    // built.
    for (int from : order)
        items.append(std::as_const(m_report.items)[from]);
    m_report.items = items;
    emit itemsReordered(order);
}
