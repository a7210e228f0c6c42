#pragma once

#include <QString>
#include <QStringList>

class EntryForm;
class PdfImageList;
class Report;

// The form as JPEG page images and a PDF file. Two folders of the program folder hold them:
// "Exportone" the page images of the last export, emptied of its files at every export, and
// "Exportpdf" the PDF files, which an export of the same name replaces. The page images of form xh
// are xh + "0001.jpg", xh + "0002.jpg", ...; the first becomes the form's page of the PDF.

// The folders, each ending in "/".
QString ExportOneFolder();
QString ExportPdfFolder();

// The path with the folder separator "/" appended, unless it already ends with one.
QString AppendBackslash(const QString& path);

// True for the folder entries "." and "..".
bool IsDotOrDotDot(const QString& name);

// Appends to the list the path of every entry of the folder, hidden ones and "." and ".."
// included, each folder's own entries before those of its subfolders, then the same for every
// subfolder at any depth. Hidden subfolders and symbolic links to folders are not entered.
void ListFolderFiles(const QString& folder, QStringList& lbfiles2);

// Makes Exportone when missing and deletes every file that ListFolderFiles finds in it (the
// subfolders stay), then makes Exportpdf when missing. Pending window events run twice, each
// followed by a pause of 200 ms. A folder that cannot be made or a file that cannot be deleted is
// passed over. An Exportone that is a symbolic link is not emptied: EInOutError naming the link
// ends the export before anything is deleted.
void PrepareExportFolders();

// Deletes the page images xh + "0001.jpg" and xh + "0002.jpg" of Exportone, where they exist.
void DeletePageImages(const QString& xh);

// The print buffer laid out by the template and exported as the page images of form xh in
// Exportone, followed by a pause of 50 ms.
void ExportBufferToJpeg(Report& report, const QString& xh);

// Entry n of the list becomes the first page image of form xh, compressed with LZW.
void AddPdfPage(PdfImageList& ImageEnMView4, int n, const QString& xh);

// Writes the list as the PDF file of the name in Exportpdf, replacing an older one, and opens
// Exportpdf in the file manager. A name that is no single file name of the folder (one holding
// "/", or "." or "..") raises the file error "Cannot create file "<path>". <reason>" before
// anything is written; so does a file that cannot be written, which leaves an older one as it was.
void SavePdfAndShowFolder(const PdfImageList& ImageEnMView4, const QString& name);

// The name of form xh's PDF in Exportpdf: payer + "_" + xh + ".PDF". A "/", which no file name
// holds, becomes "_"; where the name would pass the folder's limit, the payer's part is cut to whole
// characters so that it fits.
QString FormPdfName(const QString& payer, const QString& xh);

// 生成PDF文件: the form on the page into the print buffer, its page images into Exportone, and its
// first page as the PDF FormPdfName(payer, xh) in Exportpdf. An empty payer or date is refused
// before the folders are touched; the refusals and errors of the print buffer row end the export
// after the folders were prepared. From then on the windows on screen repaint but take no input.
void ExportFormToPdf(EntryForm& form, Report& report, PdfImageList& ImageEnMView4);
