#include "PreviewFind.h"

#include "PageSearch.h"
#include "ReportPreview.h"
#include "guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

PreviewFindDialog::PreviewFindDialog(ReportPreview& preview)
    : QDialog(&preview), m_preview(preview), m_text(new QLineEdit(this))
{
    setObjectName(QStringLiteral("PreviewFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("findNext"));
    next->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(next);

    connect(m_text, &QLineEdit::returnPressed, this, [this] { guarded([this] { findNext(); }); });
    onClick(next, [this] { findNext(); });
}

void PreviewFindDialog::start()
{
    show();
    if (!m_placed) {
        m_placed = true;
        standClearOf(m_preview.markOnScreen());
    }
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void PreviewFindDialog::findNext()
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    // Once a match of this text is marked on the page shown, the find goes on after it; otherwise
    // it starts at the top of the page shown.
    const PagePlace marked = m_preview.match();
    const bool goOn = marked.isValid() && marked.page == m_preview.currentPage() - 1 && text == m_matchedText;
    const PagePlace found = findInPages(m_preview.pages(), text,
                                        goOn ? PagePlace{marked.page, marked.item + 1} : PagePlace{m_preview.currentPage() - 1, 0});
    m_preview.showMatch(found);
    m_matchedText = text;
    if (!found.isValid())
        shell::showMessage(QStringLiteral("没有找到“%1”。").arg(text));
    else if (frameGeometry().intersects(m_preview.markOnScreen()))
        standClearOf(m_preview.markOnScreen());
}

void PreviewFindDialog::standClearOf(const QRect& area)
{
    constexpr int inset = 8;
    const QRect view = m_preview.viewOnScreen().adjusted(inset, inset, -inset, -inset);
    // Until the window manager has framed the dialog its frame is unknown and a move places the
    // dialog's own area: the style's title bar stands in for the frame above it.
    const bool framed = frameGeometry() != geometry();
    const QPoint frame(0, framed ? 0 : style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize size = frameGeometry().size() + QSize(0, frame.y());
    const int left = view.left();
    const int right = view.right() + 1 - size.width();
    const int top = view.top();
    const int bottom = view.bottom() + 1 - size.height();
    const QPoint corners[] = {{right, top}, {right, bottom}, {left, top}, {left, bottom}};
    for (const QPoint& corner : corners)
        if (!QRect(corner, size).intersects(area)) {
            move(corner + frame);
            return;
        }
}
