#pragma once

#include <QString>
#include <memory>

class EntryForm;
class Report;
class QWidget;

// The form on paper: the print buffer row of the form on the page, laid out by the form template
// of the program folder. A refusal or an error of the print buffer row ends each of them before
// the report is touched.

// The form template, in the program folder; its path is built anew for every use.
QString TemplatePath();

// The report component of the form over the print buffer. A print without a template (on save,
// from a preview) says "报表模板没有找到！" and opens no print dialog.
std::unique_ptr<Report> MakeFormReport();

// The report made ready to read the print buffer afresh: its data set closed and the template
// loaded again; a missing file keeps the template held before.
void LoadTemplate(Report& report);

// 打印预览: the form's print buffer row, then the preview of the report.
void PreviewForm(EntryForm& form, Report& report, QWidget* owner);

// Prints the form through the print dialog; Cancel prints nothing.
void PrintForm(EntryForm& form, Report& report, QWidget* owner);

// 设计报表: the designer on the template, over the rows that the print buffer holds. Without a
// template file: "报表模板没有找到！".
void DesignTemplate(Report& report, QWidget* owner);

// 点保存直接打印: stores "是" when ticked, "否" when not, and writes the settings.
void StorePrintOnSave(bool ticked);
