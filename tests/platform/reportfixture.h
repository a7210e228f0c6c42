#pragma once

#include "Report.h"
#include "ReportPrinter.h"
#include "db.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// A report over a small table of payment forms in a temporary SQLCipher database, laid out by a
// template made here: a frame, the form's number, its payer in large type, and a dark block, as a
// scanned form would lie under the fields, that shows on screen but never prints. The user's
// configuration folder lies in the fixture's folder, so no page setup kept by another test holds.
class ReportFixture
{
public:
    explicit ReportFixture(const QStringList& payers = {QStringLiteral("洞庭湖区畜牧兽医局"), QStringLiteral("长沙市财政局"),
                                                        QStringLiteral("岳阳市林业局")},
                           QSize pageSize = kFormSize);

    // A landscape form, 210 x 140 mm.
    static constexpr QSize kFormSize{2100, 1400};
    // The block that does not print, in 0.1 mm; nothing else is drawn there.
    static constexpr QRect kUnprintedBlock{1500, 950, 400, 250};

    void addForm(const QString& payer);
    QString path(const QString& name) const { return dir.filePath(name); }

    // The number of the form on a page ("0001" for the first row), as printed on it.
    static QString number(int row) { return QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0')); }

    QTemporaryDir dir;
    Connection db;
    Query data;
    Report report;
    QString templateFile;

private:
    int m_rows = 0;
};

// A print dialog that answers for the operator: it points the printer at a PDF file, lets the test
// make the choices of the dialog (range, copies, collation, a layout accepted in the printer
// properties) and returns the answer; it counts how often it was asked.
struct PdfPrintDialog
{
    explicit PdfPrintDialog(QString file) : file(std::move(file)) {}

    QString file;
    bool answer = true;
    std::function<void(QPrinter&)> choose;
    std::optional<QPageLayout> chosenLayout;
    int asked = 0;

    PrintDialog dialog();
};

// Puts the report's printer on Qt's PDF printer, for a page setup whose papers and margins are the
// same on every machine: a desktop printer lists only its own papers and may keep margins clear.
void setUpOnPdfPrinter(Report& report);

// Answers the page setup dialog: picks the paper by its name in the dialog's list and the
// orientation by its button's name ("portrait", "landscape"), then OK.
void choosePaper(QWidget* pageSetupDialog, const QString& paper, const QString& orientation);

// In the page setup dialog or the printer properties: picks the paper by its name in the list, or
// types the margins (millimetres: left, top, right, bottom) into their fields as the operator does.
void pickPaper(QWidget* pageSetup, const QString& paper);
void typeMargins(QWidget* pageSetup, const QList<double>& margins);

// What the operator does in the printer properties (属性) of the desktop's print dialog on one
// opening; OK there follows unless the step closed them.
using PropertiesStep = std::function<void(QDialog& properties)>;

// Answers the desktop's own print dialog as the operator does: picks the queue of that name in its
// printer list, or without one "Print to File (PDF)" into the file; opens the printer properties
// once for each step; then 打印.
void answerPrintDialog(const QString& queue, const QString& file, const QList<PropertiesStep>& steps = {});

// A command-line tool's exit code and output; -1 when it did not run or end within a minute.
struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// What pdfinfo tells of a PDF file.
struct PdfInfo
{
    int pages = 0;
    QSizeF pageSize; // points, of the first page
};
PdfInfo pdfInfo(const QString& file);

// True when qpdf finds no fault in the file.
bool pdfIsSound(const QString& file);

// One page of a PDF file rendered by pdftoppm as a grey image; null when it cannot be rendered.
QImage renderPdfPage(const QString& file, int page, int dpi);

// The images of a PDF file as poppler decodes them (RGB888), in page order; empty when it cannot.
QList<QImage> pdfImages(const QString& file);

// The text of each page of a PDF file, as pdftotext reads it.
QStringList pdfPageTexts(const QString& file);

// The page as paper shows it, painted into a white image at the resolution.
QImage paperImage(const ReportPage& page, int dpi);

// True when two renderings of a page show the same on the area they share from their top-left
// corners: cut into blocks of 8 x 8 pixels, no block's mean grey differs by 48 or more. Blocks a
// few tenths of a character wide even out the edges of strokes, which every renderer smooths in its
// own way, and still tell one character from another.
bool showTheSame(const QImage& a, const QImage& b);

// The share of pixels in the area of a grey image darker than mid-grey.
double inkShare(const QImage& image, const QRect& area);

// The area of a page item in an image of the page at the resolution.
QRect areaAt(const QRect& tenths, int dpi);

class ReportPreview;
using PreviewStep = std::function<void(ReportPreview&)>;

// The sheet as the preview shows it now.
QImage shownSheet(const ReportPreview& preview);
// True when the preview's sheet shows the page: compared with a painting of it at the sheet's size.
bool previewShows(const ReportPreview& preview, const ReportPage& page);

// Opens the report's preview, waits for its pages, runs the steps inside it and closes it.
void inPreview(Report& report, const PreviewStep& steps);

// Triggers the preview's tool of that name.
void trigger(ReportPreview& preview, const QString& action);
