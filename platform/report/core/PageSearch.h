#pragma once

#include "ReportPages.h"

#include <QMetaType>

// A place on the prepared pages: the page and the item on it, both counted from 0.
struct PagePlace
{
    int page = -1;
    int item = -1;

    bool isValid() const { return page >= 0; }
    bool operator==(const PagePlace&) const = default;
};
Q_DECLARE_METATYPE(PagePlace)

// The first text item at or after the place whose text holds the text, case ignored: through the
// rest of that page, the pages after it, then once around from the first page back to the place.
// An item number past the page's last item starts on the next page. Returns no place (invalid) for
// an empty text or when no item holds it.
PagePlace findInPages(const QList<ReportPage>& pages, const QString& text, PagePlace from);
