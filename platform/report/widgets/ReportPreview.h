#pragma once

#include "PageSearch.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class PreviewFindDialog;
class Report;

// One prepared page on screen: a white sheet with a shadow on a grey ground, drawn as the page
// shows (with the items that do not print) at the given scale.
class PreviewSheet : public QWidget
{
public:
    explicit PreviewSheet(QWidget* parent);

    // No page: only the ground.
    void showPage(const ReportPage* page, double pixelsPerTenth);
    // Marks a box of the page (0.1 mm) as found; an empty one marks nothing.
    void setMark(const QRect& tenths);
    // Where the mark lies on the widget; empty without one.
    QRect markRect() const;
    // Where the sheet lies on the widget.
    QRect sheetRect() const;

    // The gap of grey around the sheet, in pixels.
    static constexpr int kGap = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportPage* m_page = nullptr;
    double m_pixelsPerTenth = 1;
    QRect m_mark;
};

// The report's modal preview window. Once it has opened it prepares the pages and shows them one
// at a time: zoom, fit to the width or the whole page, page navigation, print through the print
// dialog, page setup of the report's printer, find of a text on the pages, export of the pages as
// PDF or JPEG files, save the pages to a print file and open one, whose pages it then shows and
// prints in place of the report's, close (Esc too).
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(Report& report, QWidget* owner);

    int pageCount() const { return int(m_pages.size()); }
    const QList<ReportPage>& pages() const { return m_pages; }
    // The page shown, 1 for the first; 0 while there is none.
    int currentPage() const { return m_current; }
    // The scale against the page's true size, in percent.
    double zoom() const { return m_zoom; }
    PreviewSheet* sheet() const { return m_sheet; }

    void zoomIn();
    void zoomOut();
    void fitWidth();
    void wholePage();

    // Shows the page of that number, or the nearest one there is.
    void showPage(int number);
    void firstPage() { showPage(1); }
    void previousPage() { showPage(m_current - 1); }
    void nextPage() { showPage(m_current + 1); }
    void lastPage() { showPage(pageCount()); }

    void print();
    void pageSetup();
    void savePages();
    // A file that cannot be read leaves the pages shown as they were.
    void openPages();

    // The find dialog, in front.
    void find();
    // The match of the last find, marked while its page shows; invalid when there is none.
    const PagePlace& match() const { return m_match; }
    // Shows the match's page, marks its item and scrolls the whole item into view; an invalid one
    // marks nothing.
    void showMatch(const PagePlace& match);
    // On the screen: the part of the pages in view, and the marked item (empty without one).
    QRect viewOnScreen() const;
    QRect markOnScreen() const;
    void exportPages();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { None, Width, WholePage };

    void buildToolBar();
    QAction* addTool(QToolBar* toolBar, const QString& name, const QString& caption, const QString& tip,
                     void (ReportPreview::*slot)());
    void prepare();
    // Shows these pages from the first, fitted as before.
    void showPages(const QList<ReportPage>& pages);
    void setZoom(double percent);
    void fit(Fit how);
    void refresh();
    // The size of the pages shown: the template's, or the first opened page's.
    QSize pageSize() const;

    Report& m_report;
    QList<ReportPage> m_pages;
    int m_current = 0;
    double m_zoom = 100;
    Fit m_fit = Fit::WholePage;
    bool m_opened = false;
    bool m_fromFile = false; // the pages came from a print file, not from the report

    QScrollArea* m_scroll;
    PreviewSheet* m_sheet;
    QLineEdit* m_pageNumber = nullptr;
    QLabel* m_pageTotal = nullptr;
    QList<QAction*> m_backward;
    QList<QAction*> m_forward;
    QAction* m_save = nullptr;
    PreviewFindDialog* m_findDialog = nullptr;
    PagePlace m_match;
};
