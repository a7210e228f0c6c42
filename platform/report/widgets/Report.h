#pragma once

#include "JpegExport.h"

#include <QString>
#include <memory>

class Query;
class QWidget;
class ReportPrinter;

// The report component of a window: the template loaded from its file, the data set it reads its
// rows from (the print buffer), and the pages prepared from the two. Preview, printing and the
// designer work on it.
class Report
{
public:
    explicit Report(Query& data);
    ~Report();

    // Loads the template file; a name without an extension gets ".rmf". A missing file returns
    // false and leaves the template held before (none at first). A file that is no valid template
    // raises ETemplateError and also leaves the template held before.
    bool LoadFromFile(const QString& fileName);
    bool hasTemplate() const { return m_loaded; }
    const ReportTemplate& reportTemplate() const { return m_template; }
    // The file the template was last loaded from, where the designer saves it.
    const QString& fileName() const { return m_fileName; }

    // Prepares one page per row of the data set, opening it when it is closed. Without a template
    // there are no pages.
    void PrepareReport();
    const QList<ReportPage>& pages() const { return m_pages; }

    // The JPEG export of the prepared pages to a file name: one file per page in the file's folder,
    // named by the file's name without its extension, the page number in four digits and ".jpg"
    // ("/x/12.jpg" gives "/x/120001.jpg", ...). Returns the files written; see exportPagesToJpeg.
    QStringList ExportToJpeg(const QString& fileName) const;

    // The modal preview window; it prepares the pages itself once it has opened.
    void ShowReport(QWidget* owner);
    // The print dialog; after OK the pages are prepared again and printed. Cancel prints nothing.
    // Without a template it says the no-template message instead and prints nothing.
    void PrintWithDialog(QWidget* owner);
    // The words of a print without a template, in the program's own language.
    void setNoTemplateMessage(const QString& text) { m_noTemplateMessage = text; }
    // The printer of every print from this report, made on first use; it keeps the page setup.
    ReportPrinter& printer();
    // The title of the print jobs from now on, after what they print.
    void setJobTitle(const QString& title);
    // The modal designer on the loaded template; it saves to the template's file.
    void DesignReport(QWidget* owner);

    // A template that the designer saved becomes the one held.
    void setTemplate(const ReportTemplate& report) { m_template = report; }

private:
    Query& m_data;
    ReportTemplate m_template;
    QString m_fileName;
    bool m_loaded = false;
    QString m_noTemplateMessage = QStringLiteral("There is no report template to print");
    QList<ReportPage> m_pages;
    std::unique_ptr<ReportPrinter> m_printer;
};
