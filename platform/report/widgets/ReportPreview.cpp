/*
 * Shows a report's prepared pages one at a time in a modal window, with PreviewSheet drawing the
 * current page. ReportPreview keeps the pages, the shown page's number (1-based, 0 for none), a
 * zoom in percent and a fit mode. Every change of page, zoom or match ends in refresh, which hands
 * the sheet a page pointer and a pixels-per-tenth scale and updates the page field, the total and
 * which actions are enabled. Pages are prepared only after the window first shows, on a zero
 * timer. While a fit mode is set, each resize of the scroll area refits; the zoom steps clear that
 * mode.
 */
#include "ReportPreview.h"

#include "PreviewExport.h"
#include "PreviewFile.h"
#include "PreviewFind.h"
#include "Report.h"
#include "ReportPrinter.h"
#include "fonts.h"
#include "guard.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The zoom steps in percent of the page's true size.
constexpr double kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 500};

}

PreviewSheet::PreviewSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet"));
}

// The sheet keeps the pointer, not a copy, so it must stay valid until the next call; refresh
// passes one into m_pages. The minimum size is the sheet plus a gap on each side, which makes the
// resizable scroll area show scroll bars once the page outgrows the view.
void PreviewSheet::showPage(const ReportPage* page, double pixelsPerTenth)
{
    m_page = page;
    m_pixelsPerTenth = pixelsPerTenth;
    const QSize pageSize = m_page ? sheetRect().size() : QSize();
    setMinimumSize(pageSize + QSize(2 * kGap, 2 * kGap));
    update();
}

void PreviewSheet::setMark(const QRect& tenths)
{
    m_mark = tenths;
    update();
}

// Tenths become pixels from the sheet's corner, rounded outward by toAlignedRect; e.g. x 100 at
// 0.5 px per tenth with the sheet's left at 20 gives 70.
QRect PreviewSheet::markRect() const
{
    if (m_mark.isEmpty() || !m_page)
        return {};
    const QRect sheet = sheetRect();
    return QRectF(sheet.left() + m_mark.x() * m_pixelsPerTenth, sheet.top() + m_mark.y() * m_pixelsPerTenth,
                  m_mark.width() * m_pixelsPerTenth, m_mark.height() * m_pixelsPerTenth)
        .toAlignedRect();
}

// The sheet is centred across a wider widget and kept at least kGap from the left and top; e.g. a
// 630 px sheet in a 1000 px widget starts at (1000 - 630) / 2 = 185.
QRect PreviewSheet::sheetRect() const
{
    if (!m_page)
        return {};
    const QSize size(qRound(m_page->size().width() * m_pixelsPerTenth), qRound(m_page->size().height() * m_pixelsPerTenth));
    return QRect(QPoint(qMax(kGap, (width() - size.width()) / 2), kGap), size);
}

void PreviewSheet::paintEvent(QPaintEvent*)
{
    constexpr int shadow = 4;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (!m_page)
        return;
    const QRect sheet = sheetRect();
    // The shadow is filled before the sheet, so only its strips beyond the right and bottom edges
    // stay visible.
    painter.fillRect(sheet.translated(shadow, shadow), QColor(64, 64, 64));
    painter.fillRect(sheet, Qt::white);
    paintPage(painter, *m_page, sheet, PaintTarget::Screen);
    if (m_mark.isEmpty())
        return;
    // The found text stays dark on a yellow ground, within an orange frame.
    const QRectF mark = markRect();
    // Multiply turns white under the mark yellow while dark ink keeps its colour; the mode is
    // restored so the orange frame draws over it normally.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(mark, QColor(255, 240, 0));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor(255, 128, 0), 2));
    painter.drawRect(mark);
}

ReportPreview::ReportPreview(Report& report, QWidget* owner)
    : QDialog(owner), m_report(report), m_scroll(new QScrollArea(this)), m_sheet(new PreviewSheet(m_scroll))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(songFont(12));

    // The sheet was built with the scroll area as parent because m_scroll is declared, and so
    // constructed, before m_sheet.
    m_scroll->setWidget(m_sheet);
    m_scroll->setWidgetResizable(true);
    m_scroll->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar is added to the layout before the scroll area so it sits above the pages; it
    // needs the layout made at 203.
    buildToolBar();
    layout->addWidget(m_scroll, 1);

    // Large: nine tenths of the screen when restored, the whole screen as it opens.
    const QRect screen = (owner ? owner->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(screen.size() * 9 / 10);
    setWindowState(Qt::WindowMaximized);
    // No pages yet (m_current is 0): this fills the page total and disables navigation and saving
    // until prepare runs.
    refresh();
}

QAction* ReportPreview::addTool(QToolBar* toolBar, const QString& name, const QString& caption, const QString& tip,
                                void (ReportPreview::*slot)())
{
    QAction* action = toolBar->addAction(caption);
    action->setObjectName(name);
    action->setToolTip(tip);
    // Each trigger runs its member slot on this, inside guarded.
    connect(action, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    return action;
}

void ReportPreview::buildToolBar()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(toolBar);

    addTool(toolBar, QStringLiteral("zoomIn"), QStringLiteral("放大"), QStringLiteral("放大显示"), &ReportPreview::zoomIn)
        ->setShortcut(QKeySequence::ZoomIn);
    addTool(toolBar, QStringLiteral("zoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小显示"), &ReportPreview::zoomOut)
        ->setShortcut(QKeySequence::ZoomOut);
    addTool(toolBar, QStringLiteral("fitWidth"), QStringLiteral("页宽"), QStringLiteral("按页宽显示"), &ReportPreview::fitWidth);
    addTool(toolBar, QStringLiteral("wholePage"), QStringLiteral("整页"), QStringLiteral("显示整页"), &ReportPreview::wholePage);
    toolBar->addSeparator();

    m_backward << addTool(toolBar, QStringLiteral("firstPage"), QStringLiteral("首页"), QStringLiteral("第一页"),
                            &ReportPreview::firstPage);
    m_backward << addTool(toolBar, QStringLiteral("previousPage"), QStringLiteral("上一页"), QStringLiteral("上一页"),
                            &ReportPreview::previousPage);
    m_backward.last()->setShortcut(QKeySequence::MoveToPreviousPage);
    toolBar->addWidget(new QLabel(QStringLiteral(" 第 "), toolBar));
    m_pageNumber = new QLineEdit(toolBar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumber"));
    m_pageNumber->setToolTip(QStringLiteral("输入页码后按回车"));
    // QLineEdit emits returnPressed only for acceptable input, so an empty field does nothing; a
    // number past the last page is clamped by showPage.
    m_pageNumber->setValidator(new QIntValidator(1, 99999, m_pageNumber));
    m_pageNumber->setAlignment(Qt::AlignCenter);
    m_pageNumber->setFixedWidth(m_pageNumber->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    connect(m_pageNumber, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { showPage(m_pageNumber->text().toInt()); }); });
    toolBar->addWidget(m_pageNumber);
    m_pageTotal = new QLabel(toolBar);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    toolBar->addWidget(m_pageTotal);
    m_forward << addTool(toolBar, QStringLiteral("nextPage"), QStringLiteral("下一页"), QStringLiteral("下一页"),
                           &ReportPreview::nextPage);
    m_forward.last()->setShortcut(QKeySequence::MoveToNextPage);
    m_forward << addTool(toolBar, QStringLiteral("lastPage"), QStringLiteral("末页"), QStringLiteral("最后一页"),
                           &ReportPreview::lastPage);
    toolBar->addSeparator();

    addTool(toolBar, QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("打印报表"), &ReportPreview::print)
        ->setShortcut(QKeySequence::Print);
    addTool(toolBar, QStringLiteral("pageSetup"), QStringLiteral("页面设置"), QStringLiteral("设置打印纸张"),
              &ReportPreview::pageSetup);
    toolBar->addSeparator();
    addTool(toolBar, QStringLiteral("find"), QStringLiteral("查找"), QStringLiteral("在报表中查找文字"), &ReportPreview::find)
        ->setShortcut(QKeySequence::Find);
    addTool(toolBar, QStringLiteral("exportPages"), QStringLiteral("导出"), QStringLiteral("导出为 PDF 文件或 JPEG 图像"),
            &ReportPreview::exportPages);
    // The pages kept in a print file, to be shown and printed again later.
    m_save = addTool(toolBar, QStringLiteral("savePages"), QStringLiteral("保存"), QStringLiteral("把这些页面保存为打印文件"),
                     &ReportPreview::savePages);
    addTool(toolBar, QStringLiteral("openPages"), QStringLiteral("打开"), QStringLiteral("打开保存的打印文件"),
            &ReportPreview::openPages);
    toolBar->addSeparator();
    addTool(toolBar, QStringLiteral("closePreview"), QStringLiteral("关闭"), QStringLiteral("关闭预览窗口"), &ReportPreview::reject);
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_opened keeps the report from being prepared again when the window is shown a second time.
    if (m_opened)
        return;
    m_opened = true;
    // The window shows first; its pages follow on the next turn of the message loop.
    QTimer::singleShot(0, this, [this] { guarded([this] { prepare(); }); });
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only the scroll area's resizes refit, and only in a fit mode; the event still goes on to the
    // base filter.
    if (watched == m_scroll && event->type() == QEvent::Resize && m_fit != Fit::None)
        fit(m_fit);
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::prepare()
{
    m_report.PrepareReport();
    showPages(m_report.pages());
}

void ReportPreview::showPages(const QList<ReportPage>& pages)
{
    m_pages = pages;
    // The old match names a page of the old list, so it is dropped with it.
    m_match = {};
    m_current = m_pages.isEmpty() ? 0 : 1;
    if (m_fit != Fit::None)
        fit(m_fit);
    else
        refresh();
}

void ReportPreview::zoomIn()
{
    // Finds the first step more than half a percent above the zoom, so a fitted 87.3 goes to 100
    // and 99.8 to 100, while 100 goes to 125; at 500 or more it stays 500.
    const double* step = std::find_if(std::begin(kZoomSteps), std::end(kZoomSteps), [this](double s) { return s > m_zoom + 0.5; });
    setZoom(step != std::end(kZoomSteps) ? *step : kZoomSteps[std::size(kZoomSteps) - 1]);
}

void ReportPreview::zoomOut()
{
    // Mirrors zoomIn: 87.3 goes to 75, and anything at or below 10 stays at 10.
    const auto step = std::find_if(std::rbegin(kZoomSteps), std::rend(kZoomSteps), [this](double s) { return s < m_zoom - 0.5; });
    setZoom(step != std::rend(kZoomSteps) ? *step : kZoomSteps[0]);
}

void ReportPreview::fitWidth()
{
    fit(Fit::Width);
}

void ReportPreview::wholePage()
{
    fit(Fit::WholePage);
}

void ReportPreview::setZoom(double percent)
{
    m_fit = Fit::None;
    m_zoom = percent;
    refresh();
}

void ReportPreview::fit(Fit how)
{
    m_fit = how;
    // With no page the mode is only recorded; showPages fits once pages arrive.
    if (m_current == 0) {
        refresh();
        return;
    }
    // The room of the view without scroll bars; fitting the width leaves room for the vertical one.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2 * PreviewSheet::kGap, 2 * PreviewSheet::kGap);
    const QSize page = m_pages.at(m_current - 1).size();
    const double truePixelsPerTenth = logicalDpiX() / kTenthsPerInch;
    const int width = room.width() - (how == Fit::Width ? m_scroll->verticalScrollBar()->sizeHint().width() : 0);
    // The scale compares the room with the page's true pixel width; e.g. 943 px of room for a page
    // 800 px wide at true size gives 1.18, a zoom of about 118.
    double scale = double(width) / (page.width() * truePixelsPerTenth);
    // The whole page takes the smaller of the width and height ratios, so both fit.
    if (how == Fit::WholePage)
        scale = qMin(scale, double(room.height()) / (page.height() * truePixelsPerTenth));
    // The floor of 1 percent keeps a tiny or negative room from giving a zero or negative scale.
    m_zoom = qMax(1.0, 100 * scale);
    refresh();
}

void ReportPreview::showPage(int number)
{
    if (m_pages.isEmpty())
        return;
    // Out-of-range numbers go to the nearest page: 0 shows page 1, 500 of 12 shows page 12.
    m_current = qBound(1, number, pageCount());
    refresh();
}

void ReportPreview::print()
{
    // Pages read from a print file cannot be prepared again, so the printer gets the held pages;
    // otherwise the report prints itself through its dialog.
    if (m_fromFile)
        m_report.printer().printWithDialog(this, m_pages);
    else
        m_report.PrintWithDialog(this);
}

void ReportPreview::pageSetup()
{
    m_report.printer().pageSetup(this, pageSize());
}

void ReportPreview::savePages()
{
    savePrintFile(m_pages);
}

void ReportPreview::openPages()
{
    const std::optional<OpenedPrintFile> opened = openPrintFile();
    if (!opened)
        return;
    // From here on, print sends the file's pages, and the job takes the file's name.
    m_fromFile = true;
    m_report.setJobTitle(QFileInfo(opened->fileName).completeBaseName());
    showPages(opened->pages);
}

QSize ReportPreview::pageSize() const
{
    return m_pages.isEmpty() ? m_report.reportTemplate().pageSize : m_pages.first().size();
}

void ReportPreview::find()
{
    // The find dialog is made on first use and kept for later finds.
    if (!m_findDialog)
        m_findDialog = new PreviewFindDialog(*this);
    m_findDialog->start();
}

void ReportPreview::showMatch(const PagePlace& match)
{
    // The match is stored before showPage, so the refresh it triggers draws the mark.
    m_match = match;
    if (!match.isValid()) {
        refresh();
        return;
    }
    showPage(match.page + 1);
    // The sheet takes the size of its page first, so that the scroll bars reach the whole of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect mark = m_sheet->markRect();
    constexpr int room = 24; // pixels of the page around the mark
    // Asks for the mark's centre with half its size plus 24 px on each side, so the whole item and
    // a ring of page around it come into view.
    m_scroll->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + room, mark.height() / 2 + room);
}

QRect ReportPreview::viewOnScreen() const
{
    const QWidget* view = m_scroll->viewport();
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

QRect ReportPreview::markOnScreen() const
{
    const QRect mark = m_sheet->markRect();
    // The mark is clipped to the view on screen, so a part scrolled out of sight is left out.
    return mark.isEmpty() ? QRect() : QRect(m_sheet->mapToGlobal(mark.topLeft()), mark.size()).intersected(viewOnScreen());
}

void ReportPreview::exportPages()
{
    exportPreviewPages(m_pages);
}

void ReportPreview::refresh()
{
    // At 100 % the page shows at its true size for the screen's logical DPI: zoom / 100 × DPI /
    // tenths per inch pixels per tenth.
    m_sheet->showPage(m_current ? &m_pages.at(m_current - 1) : nullptr, m_zoom / 100 * logicalDpiX() / kTenthsPerInch);
    // m_match.page counts from 0 while m_current counts from 1.
    const bool marked = m_match.isValid() && m_match.page == m_current - 1;
    m_sheet->setMark(marked ? m_pages.at(m_current - 1).item(m_match.item).rect : QRect());
    m_pageNumber->setText(m_current ? QString::number(m_current) : QString());
    m_pageTotal->setText(QStringLiteral(" 页 / 共 %1 页 ").arg(pageCount()));
    // Back actions are disabled on page 1 or with no page; forward ones on the last page, and with
    // none since 0 < 0 fails.
    for (QAction* action : std::as_const(m_backward))
        action->setEnabled(m_current > 1);
    for (QAction* action : std::as_const(m_forward))
        action->setEnabled(m_current < pageCount());
    m_save->setEnabled(!m_pages.isEmpty());
}

void Report::ShowReport(QWidget* owner)
{
    // The preview lives on the stack and goes once the modal exec returns.
    ReportPreview preview(*this, owner);
    preview.exec();
}
