/*
 * Loads the template, prepares pages from the data set's rows and exports them as JPEG.
 */
#include "Report.h"

#include "ReportPrinter.h"

#include <QFileInfo>

Report::Report(Query& data) : m_data(data) {}

Report::~Report() = default;

bool Report::LoadFromFile(const QString& fileName)
{
    QString name = fileName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".rmf");
    if (!QFileInfo::exists(name))
        return false;
    // The template is assigned before the name and the loaded flag, so a raising read leaves all
    // three as they were.
    m_template = readTemplate(name); // raises before anything changes
    m_fileName = name;
    m_loaded = true;
    return true;
}

void Report::PrepareReport()
{
    // Without a loaded template the pages are emptied, not left from an earlier preparation.
    m_pages = m_loaded ? prepareReport(m_template, reportRows(m_data)) : QList<ReportPage>();
}

QStringList Report::ExportToJpeg(const QString& fileName) const
{
    return exportPagesToJpegFile(m_pages, fileName);
}
