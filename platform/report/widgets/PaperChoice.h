#pragma once

#include <QObject>
#include <QPageLayout>
#include <QStringList>

class QPrintDialog;

// Qt's page setup widgets, in the page setup dialog and behind the print dialog's "属性", open on
// the printer's default paper whatever paper the printer holds, and OK there puts that paper on the
// printer. These make them open on a layout instead: its paper (a custom size as 自定义 with its
// width and height), orientation and margins, in millimetres, so that OK without a change keeps the
// layout. False, and the widget left as Qt set it, where a part of it is missing.
bool showPageLayout(QWidget* pageSetup, const QPageLayout& layout);

// Watches a print dialog for the operator's own choice of layout. The printer properties of every
// printer in it show the laid out layout when they open; what they show counts as chosen (paper,
// orientation and margins) only once the operator has accepted them, and a printer picked
// afterwards undoes it. Without a choice the print keeps the laid out layout, whatever default the
// dialog put on the printer. Where a part of the dialog is missing, no choice counts.
class PaperChoice : public QObject
{
public:
    PaperChoice(QPrintDialog& dialog, const QPageLayout& laid);

    bool chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPageLayout m_laid;
    bool m_watched = false; // the printer list was found, so a change of printer is seen
    bool m_chosen = false;
};

// The names of Qt's own widgets that the paper choice looks up and does not find, as widgets of the
// kind it takes them for, in a print dialog, or in a page setup dialog or printer properties.
QStringList missingPrintDialogParts(QWidget* printDialog);
QStringList missingPageSetupParts(QWidget* pageSetup);

// For the life of this object the lookup of Qt's widget of that name finds nothing, as under a Qt
// that names it otherwise, so that a test can show what printing does then.
class LostDialogPartScope
{
public:
    explicit LostDialogPartScope(const QString& name);
    ~LostDialogPartScope();
    LostDialogPartScope(const LostDialogPartScope&) = delete;
    LostDialogPartScope& operator=(const LostDialogPartScope&) = delete;

private:
    QString m_previous;
};
