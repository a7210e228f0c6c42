#pragma once

#include <QDialog>

class QLineEdit;
class ReportPreview;

// The preview's find dialog, beside the preview and not modal: Enter in its edit finds the next
// match of the text on the prepared pages, from the page shown on and once around; the preview
// then shows the page of the match, marks its text and scrolls it into view. No match:
// "没有找到“<text>”。". Esc closes it. It first stands at the top-right of the pages in view, and
// moves to another corner of them where it would cover the marked text.
class PreviewFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewFindDialog(ReportPreview& preview);

    // Shows the dialog in front with its text selected.
    void start();
    void findNext();

private:
    // Moves the dialog to the first corner of the pages in view (top-right, bottom-right, top-left,
    // bottom-left) where it leaves the area uncovered.
    void standClearOf(const QRect& area);

    ReportPreview& m_preview;
    bool m_placed = false;
    QLineEdit* m_text;
    // The text of the match the preview marks: the next find of the same text goes on after it.
    QString m_matchedText;
};
