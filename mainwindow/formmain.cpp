/*
 * Builds the main window around the tab control pg1, with four pages, each page widget filling its
 * tab sheet. Switching tabs runs pg1Change, which refreshes the page that was chosen. showPage
 * switches tabs from code with signals blocked, so no refresh runs. FormShow logs in first and,
 * only after a successful login, starts the entry page, the query page and the entry page's
 * print-on-save set-up, in that order.
 */
#include "formmain.h"

#include "BackupPage.h"
#include "EntryPage.h"
#include "MasterDataPage.h"
#include "QueryPage.h"
#include "dl.h"
#include "guard.h"
#include "rtl.h"
#include "widgets.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

TFormmain* Formmain = nullptr;

namespace {

QWidget* addPage(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    pages->addTab(page, caption);
    return page;
}

// A page's content filling its tab sheet.
void fill(QWidget* sheet, QWidget* content)
{
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

}

TFormmain::TFormmain()
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(kApplicationTitle);
    setFont(songFont(12));

    pg1 = new QTabWidget(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    setCentralWidget(pg1);
    // The tabs are added in this order, so TabSheet4 (基础数据管理) comes before TabSheet3 (数据备份) on
    // screen.
    TabSheet1 = addPage(pg1, "TabSheet1", QStringLiteral("票据单据录入"));
    TabSheet2 = addPage(pg1, "TabSheet2", QStringLiteral("票据单据查询"));
    TabSheet4 = addPage(pg1, "TabSheet4", QStringLiteral("基础数据管理"));
    TabSheet3 = addPage(pg1, "TabSheet3", QStringLiteral("数据备份"));
    // The current page is set before currentChanged is connected below, so neither this call nor
    // the first addTab runs pg1Change.
    pg1->setCurrentWidget(TabSheet1);
    entry = new EntryPage(TabSheet1);
    fill(TabSheet1, entry);
    // The query page gets the entry page and a callback that goes back through showPage, so
    // returning to entry this way skips pg1Change and the entry page's BitBtn1Click.
    records = new QueryPage(TabSheet2, entry, [this] { showPage(TabSheet1); });
    fill(TabSheet2, records);
    masterData = new MasterDataPage(TabSheet4);
    fill(TabSheet4, masterData);
    backup = new BackupPage(TabSheet3);
    fill(TabSheet3, backup);
    connect(pg1, &QTabWidget::currentChanged, this, [this] { guarded([this] { pg1Change(); }); });
    entry->ComboBox1->setFocus(); // the first field of the form has the focus when the window opens

    // The restored size, centred on the desktop; the window opens maximized.
    resizeWithinScreen(this, QSize(1102, 628));
    centerOnScreen(this);

    // Runs last, once every page exists.
    FormCreate();
}

void TFormmain::FormCreate()
{
    // Any exception from the format switch is swallowed, so construction always finishes.
    try {
        SetDateFormats();
    } catch (...) {
    }
}

void TFormmain::SetDateFormats()
{
    rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
}

void TFormmain::FormShow()
{
    guarded([this] {
        // A failed login skips all three start-up steps.
        if (!LoginAndConnect())
            return;
        entry->StartUp();
        records->StartUp();
        entry->PrintOnSaveStartUp();
    });
}

void TFormmain::pg1Change()
{
    QWidget* page = pg1->currentWidget();
    // TabSheet3 (backup) has no action on a switch.
    if (page == TabSheet1)
        entry->BitBtn1Click();
    else if (page == TabSheet2)
        records->ShowDateWindow();
    else if (page == TabSheet4)
        masterData->ReloadLists();
}

void TFormmain::showPage(QWidget* page)
{
    // Blocks pg1's signals until the end of this scope, so currentChanged does not reach
    // pg1Change.
    const QSignalBlocker noPageSwitch(pg1);
    pg1->setCurrentWidget(page);
}
