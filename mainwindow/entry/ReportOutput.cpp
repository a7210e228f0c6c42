#include "ReportOutput.h"

#include "DataMod.h"
#include "EntryForm.h"
#include "Global.h"
#include "PrintBufferRow.h"
#include "Report.h"
#include "environment.h"
#include "errors.h"
#include "shell.h"

#include <QFileInfo>

namespace {

const QString kTemplateNotFound = QStringLiteral("报表模板没有找到！");

// The print buffer row of the form, and the report loaded to read it afresh, its print jobs titled
// after the form. The preview and the print prepare the pages themselves, once they have opened
// and after OK.
void loadWithFormRow(EntryForm& form, Report& report)
{
    WritePrintRow(form);
    LoadTemplate(report);
    report.setJobTitle(QStringLiteral("非税收入一般缴款书 NO.%1").arg(form.Edit13.text()));
}

}

QString TemplatePath() { return environment::programFolder() + QStringLiteral("report/st.rmf"); }

std::unique_ptr<Report> MakeFormReport()
{
    auto report = std::make_unique<Report>(DemoDM->qkdst);
    report->setNoTemplateMessage(kTemplateNotFound);
    return report;
}

void LoadTemplate(Report& report)
{
    DemoDM->qkdst.close();
    report.LoadFromFile(TemplatePath());
}

void PreviewForm(EntryForm& form, Report& report, QWidget* owner)
{
    loadWithFormRow(form, report);
    report.ShowReport(owner);
}

void PrintForm(EntryForm& form, Report& report, QWidget* owner)
{
    loadWithFormRow(form, report);
    report.PrintWithDialog(owner);
}

void DesignTemplate(Report& report, QWidget* owner)
{
    const QString path = TemplatePath();
    if (!QFileInfo::exists(path)) {
        shell::showMessage(kTemplateNotFound);
        Abort();
    }
    report.LoadFromFile(path);
    report.DesignReport(owner);
}

void StorePrintOnSave(bool ticked)
{
    GlobalSettings->ss_dy = ticked ? QStringLiteral("是") : QStringLiteral("否");
    GlobalSettings->SaveSettings();
}
