#include "PdfExport.h"

#include "EntryForm.h"
#include "PdfImageList.h"
#include "PrintBufferRow.h"
#include "Refuse.h"
#include "Report.h"
#include "ReportOutput.h"
#include "busyinput.h"
#include "environment.h"
#include "errors.h"
#include "paths.h"
#include "shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString programSubfolder(const char* name) { return environment::programFolder() + QLatin1String(name); }

// The folder's entries of the kinds, by name.
QStringList entries(const QString& folder, QDir::Filters kinds) { return QDir(folder).entryList(kinds); }

}

QString ExportOneFolder() { return AppendBackslash(programSubfolder("Exportone")); }

QString ExportPdfFolder() { return AppendBackslash(programSubfolder("Exportpdf")); }

QString AppendBackslash(const QString& path) { return withTrailingSlash(path); }

bool IsDotOrDotDot(const QString& name) { return name == QLatin1String(".") || name == QLatin1String(".."); }

void ListFolderFiles(const QString& folder, QStringList& lbfiles2)
{
    const QString p = AppendBackslash(folder);
    // The names are kept as they are: on this file system a name differing in case is another file.
    for (const QString& name : entries(p, QDir::AllEntries | QDir::Hidden | QDir::System))
        lbfiles2.append(p + name);
    // A link to a folder is not followed: the folder it names may lie anywhere.
    for (const QString& name : entries(p, QDir::Dirs | QDir::NoSymLinks))
        if (!IsDotOrDotDot(name))
            ListFolderFiles(p + name, lbfiles2);
}

void PrepareExportFolders()
{
    const QString one = programSubfolder("Exportone");
    // Exportone is emptied at every export: made a link to a folder elsewhere, it would empty the
    // operator's folder.
    if (QFileInfo(one).isSymLink())
        throw EInOutError(QStringLiteral("导出文件夹 %1 是指向 %2 的链接，导出不会清空它，已停止。请删除这个链接后再导出。")
                              .arg(one, QFileInfo(one).symLinkTarget()));
    QDir().mkdir(one);
    shell::processMessages();
    shell::sleep(200);
    QStringList lbfiles2; // the paths found under Exportone
    ListFolderFiles(one, lbfiles2);
    for (const QString& path : std::as_const(lbfiles2))
        if (QFileInfo(path).isFile())
            QFile::remove(path); // a link goes, not the file it names
    shell::processMessages();
    shell::sleep(200);
    QDir().mkdir(programSubfolder("Exportpdf"));
}

void DeletePageImages(const QString& xh)
{
    for (const char* page : {"0001.jpg", "0002.jpg"})
        QFile::remove(ExportOneFolder() + xh + QLatin1String(page));
}

void ExportBufferToJpeg(Report& report, const QString& xh)
{
    LoadTemplate(report);
    report.PrepareReport();
    report.ExportToJpeg(ExportOneFolder() + xh + QStringLiteral(".jpg"));
    shell::sleep(50);
}

void AddPdfPage(PdfImageList& ImageEnMView4, int n, const QString& xh)
{
    ImageEnMView4.insertImage(n, ExportOneFolder() + xh + QStringLiteral("0001.jpg"), n);
    ImageEnMView4.setCompression(n, PdfCompression::Lzw);
}

void SavePdfAndShowFolder(const PdfImageList& ImageEnMView4, const QString& name)
{
    const QString path = ExportPdfFolder() + name;
    // The name comes from what the operator typed; it must not lead out of the folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || IsDotOrDotDot(name))
        throw fileError(QStringLiteral("create"), path, QStringLiteral("Invalid file name"));
    ImageEnMView4.saveAsPdf(path);
    shell::openFolder(programSubfolder("Exportpdf"));
}

void ExportFormToPdf(EntryForm& form, Report& report, PdfImageList& ImageEnMView4)
{
    RequireText(form.ComboBox1, QStringLiteral("交款单位不能为空！"));
    RequireText(form.Edit1, QStringLiteral("交款日期不能为空！"));
    form.FillEmptyAmounts();
    if (form.Edit8.isEmpty())
        form.Edit8.setText(QStringLiteral("0"));
    const BusyInputScope noInput;
    PrepareExportFolders();
    const QString xh = form.Edit13.text();
    DeletePageImages(xh);
    WritePrintRow(form);
    ExportBufferToJpeg(report, xh);
    ImageEnMView4.clear();
    AddPdfPage(ImageEnMView4, 0, xh);
    SavePdfAndShowFolder(ImageEnMView4, FormPdfName(form.ComboBox1.text(), xh));
}

QString FormPdfName(const QString& payer, const QString& xh)
{
    QString name = payer;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    const QString ending = QLatin1Char('_') + xh + QStringLiteral(".PDF");
    const qsizetype room = fileNameLimit(ExportPdfFolder()) - QFile::encodeName(ending).size();
    return cutToBytes(name, room) + ending;
}
