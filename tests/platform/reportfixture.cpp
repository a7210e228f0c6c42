/*
 * Sets up what the report tests share and checks what they produce. The constructor fills a small
 * `forms` table, points a query at it, and loads a template with a frame, a form number, a centred
 * payer and an image that is kept off paper. Dialog helpers queue their answer before the call
 * that opens the dialog, because that call blocks until the window closes. PDF helpers run the
 * poppler and qpdf command-line tools through `runTool`. Image helpers paint a page to paper or
 * screen and compare the result, coarsely, with what a tool rendered or what the preview shows.
 */
#include "reportfixture.h"

#include "ReportPreview.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Coordinates are in tenths of a millimetre, the unit `areaAt` converts. For example, a 2100 ×
// 2970 page gets a frame from 100,100 that is 1900 × 2770, inset 100 on every side.
ReportTemplate formTemplate(QSize pageSize)
{
    ReportTemplate form;
    form.pageSize = pageSize;

    TemplateItem frame;
    frame.kind = TemplateItem::Kind::Rect;
    frame.rect = QRect(100, 100, pageSize.width() - 200, pageSize.height() - 200);
    frame.lineWidth = 5;

    TemplateItem number;
    number.rect = QRect(200, 150, 800, 120);
    number.fontPoints = 14;
    number.text = QStringLiteral("NO. [xh]");

    TemplateItem payer;
    payer.rect = QRect(150, 400, pageSize.width() - 300, 300);
    payer.fontPoints = 18;
    payer.bold = true;
    payer.alignment = Qt::AlignCenter;
    payer.text = QStringLiteral("[jkdw]");

    // The dark 8 × 8 image fills `kUnprintedBlock` and is marked unprintable, so the block shows
    // ink on screen and stays blank on paper.
    TemplateItem scan;
    scan.kind = TemplateItem::Kind::Image;
    scan.rect = ReportFixture::kUnprintedBlock;
    scan.image = QImage(8, 8, QImage::Format_ARGB32);
    scan.image.fill(QColor(40, 40, 40));
    scan.printable = false;

    form.items = {frame, number, payer, scan};
    return form;
}

// Runs the action on the next modal window that opens over the given one.
void whenModalOver(QWidget* below, const std::function<void(QWidget*)>& action)
{
    // Polls every 50 ms and reschedules itself until some modal window other than `below` is
    // active. If none ever opens, it keeps polling.
    QTimer::singleShot(50, [below, action] {
        QWidget* shown = QApplication::activeModalWidget();
        // While only `below` is open it is itself the active modal widget, so it has to be skipped
        // to catch the window opened over it.
        if (shown && shown != below)
            action(shown);
        else
            whenModalOver(below, action);
    });
}

}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // messages as the tests read them
    // One thread: tesseract's OpenMP threads crawl when the other tests keep every core busy.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Gives the tool three minutes. A crash, a failure to start or a timeout yields an empty
    // `ToolRun` after a warning, so callers see neither the output nor a zero exit code.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << program << "did not finish:" << process.errorString();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

// `XDG_CONFIG_HOME` is set before anything reads a stored page setup. The table exists before rows
// are added, and the template is written to `templateFile` before the report loads it.
ReportFixture::ReportFixture(const QStringList& payers, QSize pageSize)
    : data(db, QStringLiteral("qkdst")), report(data), templateFile(path(QStringLiteral("form.rmf")))
{
    // The user's configuration folder, where a page setup is kept between runs, is the fixture's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    db.create(path(QStringLiteral("forms.db")), QStringLiteral("key"));
    db.execute("create table forms (iid integer primary key autoincrement, xh text not null default '', "
               "jkdw text not null default '')");
    for (const QString& payer : payers)
        addForm(payer);
    data.addSql(QStringLiteral("select xh, jkdw from forms order by iid"));
    writeTemplate(templateFile, formTemplate(pageSize));
    report.LoadFromFile(templateFile);
}

void ReportFixture::addForm(const QString& payer)
{
    Query insert(db, QStringLiteral("insert"));
    insert.addSql(QStringLiteral("insert into forms (xh, jkdw) values (:xh, :jkdw)"));
    // Form numbers come from the count of rows this fixture added, so the first form is
    // `number(1)`.
    insert.setParam(QStringLiteral("xh"), number(++m_rows));
    insert.setParam(QStringLiteral("jkdw"), payer);
    insert.execSql();
    data.close(); // the report reads the table afresh
}

PrintDialog PdfPrintDialog::dialog()
{
    // Each call counts one request and sends the printer to a PDF at `file`. `choose` may then
    // adjust the printer, and `chosenLayout`, if set, replaces the layout. `answer` decides
    // whether printing goes on.
    return [this](QPrinter& printer, QPageLayout& layout, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        if (choose)
            choose(printer);
        if (chosenLayout)
            layout = *chosenLayout;
        return answer;
    };
}

void setUpOnPdfPrinter(Report& report)
{
    report.printer().printer().setOutputFormat(QPrinter::PdfFormat);
}

void choosePaper(QWidget* pageSetupDialog, const QString& paper, const QString& orientation)
{
    // The guard closes the dialog even when a `QVERIFY` below returns early.
    const auto closeAtEnd = qScopeGuard([pageSetupDialog] { pageSetupDialog->close(); }); // a failed check too
    auto* dialog = qobject_cast<QPageSetupDialog*>(pageSetupDialog);
    QVERIFY(dialog);
    auto* button = dialog->findChild<QRadioButton*>(orientation);
    QVERIFY(button);
    pickPaper(dialog, paper);
    button->click();
    dialog->accept();
}

void pickPaper(QWidget* pageSetup, const QString& paper)
{
    auto* papers = pageSetup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    QVERIFY(papers);
    // `findText` needs the exact paper name and gives -1 when the list lacks it.
    const int index = papers->findText(paper);
    QVERIFY2(index >= 0, qPrintable(paper));
    papers->setCurrentIndex(index);
}

void typeMargins(QWidget* pageSetup, const QList<double>& margins)
{
    const char* const fields[] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
    QCOMPARE(margins.size(), 4);
    for (int side = 0; side < 4; ++side) {
        auto* field = pageSetup->findChild<QDoubleSpinBox*>(QLatin1String(fields[side]));
        QVERIFY2(field, fields[side]);
        // The current value is selected first so that the typed digits replace it instead of being
        // added to it.
        field->selectAll();
        QTest::keyClicks(field, QString::number(margins[side]));
    }
}

void answerPrintDialog(const QString& queue, const QString& file, const QList<PropertiesStep>& steps)
{
    whenModal([=](QWidget* shown) {
        auto* dialog = qobject_cast<QPrintDialog*>(shown);
        QVERIFY(dialog);
        const auto closeAtEnd = qScopeGuard([dialog] { dialog->close(); }); // a failed check too
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        // An empty queue means printing to a file, whose name is typed in. Otherwise the named
        // queue must be listed.
        if (queue.isEmpty()) {
            printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
        } else {
            QVERIFY2(printers->findText(queue) >= 0, qPrintable(queue));
            printers->setCurrentIndex(printers->findText(queue));
        }
        auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
        QVERIFY(properties && properties->isVisible());
        for (const PropertiesStep& step : steps) {
            // The watcher is queued before the click, because the click opens the properties
            // dialog modally and does not return until it closes. If a step leaves that dialog
            // open, it is accepted.
            whenModalOver(dialog, [step](QWidget* opened) {
                auto* shownProperties = qobject_cast<QDialog*>(opened);
                QVERIFY(shownProperties);
                const auto okAtEnd = qScopeGuard([shownProperties] {
                    if (shownProperties->isVisible())
                        shownProperties->accept();
                });
                step(*shownProperties);
            });
            properties->click();
        }
        // Clicking the accept button starts the print and ends the print dialog's modal loop.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
    });
}

PdfInfo pdfInfo(const QString& file)
{
    // A tool failure leaves empty text, so both matches fail and `info` keeps its default values.
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}).output);
    PdfInfo info;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption).match(text);
    // Sizes are in points, so an A4 page reads about 595 x 842.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                            QRegularExpression::MultilineOption).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    if (size.hasMatch())
        info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

bool pdfIsSound(const QString& file)
{
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).exitCode == 0;
}

QImage renderPdfPage(const QString& file, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // `-f` and `-l` restrict output to the one page, and `-singlefile` makes the tool write
    // exactly `prefix.png` without a page suffix.
    const ToolRun run = runTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                 QStringLiteral("-l"), QString::number(page), QStringLiteral("-gray"),
                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix});
    // A failed run gives a null image, which callers can test with `isNull`.
    return run.exitCode == 0 ? QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8) : QImage();
}

QList<QImage> pdfImages(const QString& file)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("image"));
    if (runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, prefix}).exitCode != 0)
        return {};
    QList<QImage> images;
    // Sorting by name keeps the images in the order the tool numbered them as it met them in the
    // file.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("image-*.png")}, QDir::Files, QDir::Name))
        images << QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB888);
    return images;
}

QStringList pdfPageTexts(const QString& file)
{
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).output);
    // Each page's text ends in a form feed, so splitting leaves one trailing piece that holds no
    // page.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends every page with a form feed
    return pages;
}

QImage paperImage(const ReportPage& page, int dpi)
{
    // The page size, in tenths of a millimetre, becomes pixels at `dpi`, so the image has the
    // paper's proportions.
    const QRect area = areaAt(QRect(QPoint(0, 0), page.size()), dpi);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, area, PaintTarget::Paper);
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool showTheSame(const QImage& a, const QImage& b)
{
    // Both images are shrunk to averages of 8 × 8 blocks, which absorbs anti-aliasing and
    // one-pixel shifts. Any block whose greys differ by 48 or more fails the match. For example,
    // an 800 × 600 shared area gives 100 × 75 blocks.
    constexpr int block = 8;
    constexpr int sameGrey = 48;
    // Only the overlap is compared, so images of slightly different sizes can still match.
    const QRect shared = a.rect().intersected(b.rect());
    const QSize blocks = shared.size() / block;
    const auto shrunk = [&](const QImage& image) {
        return image.copy(shared).convertToFormat(QImage::Format_Grayscale8).scaled(blocks, Qt::IgnoreAspectRatio,
                                                                                     Qt::SmoothTransformation);
    };
    const QImage first = shrunk(a);
    const QImage second = shrunk(b);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            if (qAbs(int(first.constScanLine(y)[x]) - int(second.constScanLine(y)[x])) >= sameGrey)
                return false;
    return true;
}

double inkShare(const QImage& image, const QRect& area)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    // `area` must lie inside the image. Its bottom and right edges are inclusive, and a pixel
    // counts as ink when it is darker than mid-grey.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += grey.constScanLine(y)[x] < 128;
    return double(dark) / (area.width() * area.height());
}

QRect areaAt(const QRect& tenths, int dpi)
{
    // For example, 2100 tenths at 300 dpi gives 2100 × 300 / 254 = 2480.3, which rounds to 2480
    // pixels.
    const auto pixels = [dpi](int t) { return qRound(t * dpi / 254.0); };
    return QRect(pixels(tenths.x()), pixels(tenths.y()), pixels(tenths.width()), pixels(tenths.height()));
}

QImage shownSheet(const ReportPreview& preview)
{
    // Only the sheet's own rectangle is grabbed, not the grey around it.
    return preview.sheet()->grab(preview.sheet()->sheetRect()).toImage();
}

bool previewShows(const ReportPreview& preview, const ReportPage& page)
{
    const QImage shown = shownSheet(preview);
    QImage painted(shown.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    // The page is painted for the screen at the grabbed size, so both images cover the same area
    // at the same scale before comparison.
    paintPage(painter, page, painted.rect(), PaintTarget::Screen);
    painter.end();
    return showTheSame(shown, painted);
}

void inPreview(Report& report, const PreviewStep& steps)
{
    // `ran` stays false if the preview never opened or a check in `steps` failed, so the `QVERIFY`
    // after `ShowReport` fails the calling test.
    bool ran = false;
    whenModal([&](QWidget* window) {
        const auto closeAtEnd = qScopeGuard([window] { window->close(); });
        auto* preview = qobject_cast<ReportPreview*>(window);
        QVERIFY(preview);
        // Pages are built after the window appears, so the steps wait until there is at least one
        // page.
        QTRY_VERIFY(preview->pageCount() > 0);
        steps(*preview);
        ran = !QTest::currentTestFailed();
    });
    // `ShowReport` blocks in the modal preview and returns after the queued step closes it.
    report.ShowReport(nullptr);
    QVERIFY(ran);
}

void trigger(ReportPreview& preview, const QString& action)
{
    // Actions are found by object name, and the name is reported when none matches.
    auto* found = preview.findChild<QAction*>(action);
    QVERIFY2(found, qPrintable(action));
    found->trigger();
}
