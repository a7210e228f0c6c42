#pragma once

#include <QDialog>

class QLineEdit;
class ReportPreview;

// The preview's find dialog, beside the preview and not modal: Enter in its edit finds the next
// match of the text on the prepared pages, from the page shown on and once around; the preview
// then shows the page of the match and marks its text. No match: "没有找到“<text>”。". Esc closes it.
class PreviewFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewFindDialog(ReportPreview& preview);

    // Shows the dialog in front with its text selected.
    void start();
    void findNext();

private:
    ReportPreview& m_preview;
    QLineEdit* m_text;
    // The text of the match the preview marks: the next find of the same text goes on after it.
    QString m_matchedText;
};
