#include "formmain.h"

#include "BackupPage.h"
#include "EntryPage.h"
#include "dl.h"
#include "guard.h"
#include "rtl.h"
#include "widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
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

}

TFormmain::TFormmain()
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(kApplicationTitle);
    setFont(songFont(12));

    pg1 = new QTabWidget(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    setCentralWidget(pg1);
    TabSheet1 = addPage(pg1, "TabSheet1", QStringLiteral("票据单据录入"));
    TabSheet2 = addPage(pg1, "TabSheet2", QStringLiteral("票据单据查询"));
    TabSheet4 = addPage(pg1, "TabSheet4", QStringLiteral("基础数据管理"));
    TabSheet3 = addPage(pg1, "TabSheet3", QStringLiteral("数据备份"));
    pg1->setCurrentWidget(TabSheet1);
    entry = new EntryPage(TabSheet1);
    auto* entryLayout = new QVBoxLayout(TabSheet1);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->addWidget(entry);
    entry->ComboBox1->setFocus(); // the first field of the form has the focus when the window opens
    backup = new BackupPage(TabSheet3);
    auto* backupLayout = new QVBoxLayout(TabSheet3);
    backupLayout->setContentsMargins(0, 0, 0, 0);
    backupLayout->addWidget(backup);

    // The restored size, centred on the desktop; the window opens maximized.
    resize(1102, 628);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

void TFormmain::FormCreate()
{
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
        if (!LoginAndConnect())
            return;
        entry->StartUp();
        entry->PrintOnSaveStartUp();
    });
}
