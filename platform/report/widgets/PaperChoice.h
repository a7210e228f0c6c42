#pragma once

#include <QObject>
#include <QPageLayout>

class QPrintDialog;

// Qt's page setup widgets, in the page setup dialog and behind the print dialog's "属性", open on
// the printer's default paper whatever paper the printer holds, and OK there puts that paper on the
// printer. These make them open on a layout instead: its paper (a custom size as 自定义 with its
// width and height), orientation and margins, so that OK without a change keeps the layout.
void showPageLayout(QWidget* pageSetup, const QPageLayout& layout);

// Watches a print dialog for the operator's own choice of paper. Its printer properties show the
// paper the printer was laid out for when they open; a paper counts as chosen only once the
// operator has accepted them, and a printer picked afterwards undoes it. Without a choice the
// printer gets back the layout it had before the dialog, whatever default the dialog put on it.
class PaperChoice : public QObject
{
public:
    PaperChoice(QPrintDialog& dialog, const QPageLayout& laid);

    bool chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPageLayout m_laid;
    bool m_chosen = false;
};
