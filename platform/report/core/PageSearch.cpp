#include "PageSearch.h"

PagePlace findInPages(const QList<ReportPage>& pages, const QString& text, PagePlace from)
{
    const int count = int(pages.size());
    if (text.isEmpty() || count == 0)
        return {};
    from.page = qBound(0, from.page, count - 1);
    from.item = qMax(0, from.item);
    // The start page is visited twice: from the place on, and at the end of the wrap up to it.
    for (int step = 0; step <= count; ++step) {
        const int page = (from.page + step) % count;
        const ReportPage& onPage = pages[page];
        const int first = step == 0 ? from.item : 0;
        const int end = step == count ? qMin(from.item, int(onPage.count())) : int(onPage.count());
        for (int item = first; item < end; ++item)
            if (onPage.text(item).contains(text, Qt::CaseInsensitive) && onPage.item(item).kind == TemplateItem::Kind::Text)
                return {page, item};
    }
    return {};
}
