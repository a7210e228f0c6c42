#include "DesignItem.h"
#include "DesignScene.h"
#include "DesignView.h"
#include "ItemEdits.h"
#include "JpegFile.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "db.h"
#include "errors.h"
#include "shell.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

using Kind = TemplateItem::Kind;

TemplateItem item(Kind kind, QRect rect)
{
    TemplateItem item;
    item.kind = kind;
    item.rect = rect;
    return item;
}

QImage picture()
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            image.setPixelColor(x, y, QColor(0, 60, 200));
    return image;
}

// A form of 210 x 140 mm: a text with a field, a line, a frame, a picture and a text that does not
// print, lying close to the page's top-left corner.
ReportTemplate sampleTemplate()
{
    ReportTemplate report;
    report.pageSize = QSize(2100, 1400);
    TemplateItem payer = item(Kind::Text, QRect(100, 100, 800, 60));
    payer.text = QStringLiteral("缴款单位：[jkdw]");
    TemplateItem line = item(Kind::Line, QRect(100, 200, 1000, 0));
    TemplateItem frame = item(Kind::Rect, QRect(100, 300, 600, 300));
    frame.lineWidth = 5;
    TemplateItem image = item(Kind::Image, QRect(800, 300, 200, 100));
    image.image = picture();
    TemplateItem stamp = item(Kind::Text, QRect(3, 5, 400, 100));
    stamp.text = QStringLiteral("作废");
    stamp.printable = false;
    report.items = {payer, line, frame, image, stamp};
    return report;
}

enum { Payer, Line, Frame, Image, Stamp };

// A print buffer of two rows in a database file, a template file, and the report on them.
struct Bench
{
    explicit Bench(bool withRows = true)
    {
        db.create(dir.filePath(QStringLiteral("buffer.db")), QStringLiteral("secret"));
        db.execute("create table wy_djb_bb (xh integer, jkdw text, hjje real)");
        if (withRows)
            db.execute("insert into wy_djb_bb values (1, '长沙市财政局', 1234.5);"
                       "insert into wy_djb_bb values (2, '湖南大学', 88)");
        data.setSql(QStringLiteral("select * from wy_djb_bb"));
        file = dir.filePath(QStringLiteral("st.rmf"));
        writeTemplate(file, sampleTemplate());
        report.LoadFromFile(file);
    }

    QTemporaryDir dir;
    Connection db;
    Query data{db, QStringLiteral("qkdst")};
    Report report{data};
    QString file;
};

// The designer on the bench, shown, at one pixel per 0.1 mm.
std::unique_ptr<ReportDesigner> openDesigner(Bench& bench)
{
    auto designer = std::make_unique<ReportDesigner>(bench.report, bench.data, nullptr);
    designer->show();
    QApplication::setActiveWindow(designer.get());
    if (!QTest::qWaitForWindowActive(designer.get()))
        qWarning("the designer did not become the active window");
    designer->view()->setTransform(QTransform());
    return designer;
}

template <class Widget>
Widget* child(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void click(QWidget* parent, const char* button)
{
    child<QToolButton>(parent, button)->click();
}

// Presses the left button at one point of the page and lets it go at another, with a stop halfway.
void drag(DesignView* view, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
{
    view->centerOn(from);
    QWidget* viewport = view->viewport();
    const QPoint start = view->mapFromScene(from);
    const QPoint end = view->mapFromScene(to);
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, start);
    QTest::mouseMove(viewport, (start + end) / 2);
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, end);
}

void clickOn(DesignView* view, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    view->centerOn(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->mapFromScene(at));
}

QImage blankPage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

QImage sceneImage(DesignScene* scene, QSize size)
{
    QImage image = blankPage(size);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene->pageRect());
    return image;
}

QImage pageImage(const ReportPage& page, QSize size)
{
    QImage image = blankPage(size);
    QPainter painter(&image);
    paintPage(painter, page, QRect(QPoint(0, 0), size), PaintTarget::Screen);
    return image;
}

// Types the text into a number box as the operator would: over its whole value, then Enter.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A picture file of the size in pixels, one colour, at the resolution in dots per metre that its
// header records, or with no resolution in its header at all (0).
QByteArray pictureFile(QSize pixels, int dotsPerMeter, const char* format, QColor colour = QColor(230, 240, 250))
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(colour);
    if (dotsPerMeter > 0) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    if (dotsPerMeter > 0)
        return bytes;
    if (qstrcmp(format, "PNG") == 0) // without its pHYs chunk: length, type, 9 bytes, check sum
        return bytes.remove(bytes.indexOf("pHYs") - 4, 4 + 4 + 9 + 4);
    bytes[13] = 0; // the JFIF header's density unit: none, the density gives only the pixels' shape
    return bytes;
}

// One edit in the property panel and what it makes of the item.
struct PanelEdit
{
    int index;
    std::function<void(ReportDesigner*)> edit;
    std::function<void(TemplateItem&)> expect;
};

}

// The report designer: what it shows, how the mouse, the keys and the panel change the template,
// undo, the data view, and saving.
class TestReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    void opensModallyOnTheLoadedTemplate()
    {
        Bench bench;
        QWidget owner;
        shell::Script script;
        bool seen = false;
        whenModal([&](QWidget* dialog) {
            auto* designer = qobject_cast<ReportDesigner*>(dialog);
            seen = designer && designer->parentWidget() == &owner && designer->isModal() && designer->isMaximized()
                && designer->windowTitle().startsWith(QStringLiteral("报表设计"))
                && designer->document().report() == bench.report.reportTemplate()
                && designer->scene()->items().size() > bench.report.reportTemplate().items.size();
            // Maximized on a small screen, its last tools are still inside it.
            for (const char* name : {"Save", "Close"}) {
                const QWidget* tool = dialog->findChild<QWidget*>(QLatin1String(name));
                seen = seen && dialog->rect().contains(QRect(tool->mapTo(dialog, QPoint(0, 0)), tool->size()));
            }
            dialog->close();
        });
        bench.report.DesignReport(&owner);
        QVERIFY(seen);
        QVERIFY(script.boxes().isEmpty()); // nothing changed, nothing asked
    }

    void keysMoveAndResizeTheSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QRect>("expected");
        const Qt::KeyboardModifiers none;
        QTest::newRow("right 0.1 mm") << int(Payer) << int(Qt::Key_Right) << none << QRect(101, 100, 800, 60);
        QTest::newRow("left 0.1 mm") << int(Payer) << int(Qt::Key_Left) << none << QRect(99, 100, 800, 60);
        QTest::newRow("down 1 mm with Shift")
            << int(Payer) << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QRect(100, 110, 800, 60);
        QTest::newRow("up 1 mm with Shift")
            << int(Payer) << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QRect(100, 90, 800, 60);
        QTest::newRow("Ctrl widens")
            << int(Payer) << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier) << QRect(100, 100, 801, 60);
        QTest::newRow("Ctrl+Shift heightens by 1 mm")
            << int(Payer) << int(Qt::Key_Down) << (Qt::ControlModifier | Qt::ShiftModifier) << QRect(100, 100, 800, 70);
        QTest::newRow("Ctrl narrows a line")
            << int(Line) << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier) << QRect(100, 200, 999, 0);
        QTest::newRow("a flat line stays flat")
            << int(Line) << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << QRect(100, 200, 1000, 0);
        QTest::newRow("stops at the left edge")
            << int(Stamp) << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QRect(0, 5, 400, 100);
        QTest::newRow("stops at the top edge")
            << int(Stamp) << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QRect(3, 0, 400, 100);
        QTest::newRow("nothing selected") << -1 << int(Qt::Key_Right) << none << QRect();
    }
    void keysMoveAndResizeTheSelection()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QRect, expected);
        Bench bench;
        auto designer = openDesigner(bench);
        const ReportTemplate original = designer->document().report();
        if (index >= 0)
            designer->scene()->selectOnly(index);

        QTest::keyClick(designer->view(), Qt::Key(key), modifiers);

        QUndoStack* undo = designer->document().undoStack();
        if (index < 0 || expected == original.items[index].rect) {
            QCOMPARE(designer->document().report(), original);
            QCOMPARE(undo->count(), 0);
            return;
        }
        QCOMPARE(designer->document().item(index).rect, expected);
        QCOMPARE(designer->scene()->designItem(index)->pos(), QPointF(expected.topLeft()));
        QCOMPARE(child<QSpinBox>(designer.get(), "X")->value(), expected.x());
        QCOMPARE(child<QSpinBox>(designer.get(), "W")->value(), expected.width());
        QCOMPARE(undo->count(), 1);
        undo->undo();
        QCOMPARE(designer->document().report(), original);
        QCOMPARE(designer->scene()->designItem(index)->pos(), QPointF(original.items[index].rect.topLeft()));
        undo->redo();
        QCOMPARE(designer->document().item(index).rect, expected);
    }

    void mouseSelectsMovesAndResizes()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        DesignView* view = designer->view();
        DesignScene* scene = designer->scene();
        DesignDocument& document = designer->document();

        // A drag moves the item under the mouse, in whole 0.1 mm.
        drag(view, QPointF(300, 130), QPointF(337, 142));
        QCOMPARE(scene->selectedIndices(), QList<int>{Payer});
        QCOMPARE(document.item(Payer).rect, QRect(137, 112, 800, 60));

        // Ctrl+click adds the frame (picked by its border) to the selection; a drag moves both.
        clickOn(view, QPointF(250, 300), Qt::ControlModifier);
        QCOMPARE(scene->selectedIndices(), (QList<int>{Payer, Frame}));
        drag(view, QPointF(250, 300), QPointF(240, 320));
        QCOMPARE(document.item(Payer).rect, QRect(127, 132, 800, 60));
        QCOMPARE(document.item(Frame).rect, QRect(90, 320, 600, 300));
        QCOMPARE(document.undoStack()->count(), 2); // one step per drag

        // Inside the frame is no part of it: a click there selects nothing.
        clickOn(view, QPointF(400, 450));
        QVERIFY(scene->selectedIndices().isEmpty());

        // A rubber band around the line alone selects the line.
        drag(view, QPointF(1500, 185), QPointF(50, 230));
        QCOMPARE(scene->selectedIndices(), QList<int>{Line});

        // The handle at the bottom-right corner resizes; the top-left one stops at the page's edge.
        clickOn(view, QPointF(250, 320));
        QCOMPARE(scene->selectedIndices(), QList<int>{Frame});
        drag(view, QPointF(690, 620), QPointF(720, 635));
        QCOMPARE(document.item(Frame).rect, QRect(90, 320, 630, 315));
        drag(view, QPointF(90, 320), QPointF(-40, 300));
        QCOMPARE(document.item(Frame).rect, QRect(0, 300, 720, 335));

        // A drag past the page's edge leaves the item at the edge.
        drag(view, QPointF(300, 150), QPointF(100, 150));
        QCOMPARE(document.item(Payer).rect.topLeft(), QPoint(0, 132));

        QCOMPARE(document.undoStack()->count(), 5);
        document.undoStack()->undo();
        document.undoStack()->undo();
        QCOMPARE(document.item(Frame).rect, QRect(90, 320, 630, 315));
        QCOMPARE(scene->designItem(Frame)->shown().rect, QRect(90, 320, 630, 315));
        QCOMPARE(document.item(Payer).rect.topLeft(), QPoint(127, 132));
    }

    // A drag, the arrow keys and a typed 左 move the whole selection by one offset; where that offset
    // would take one item past its limit (the page's edge for a drag, the positions 保存 takes for
    // the keys and the boxes), it is cut for all of them, so the selection keeps its layout.
    void selectionMovesAndStopsAsOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("moved");
        // The stamp lies 3 from the page's left edge and 5 from its top; the picture, 200 x 100, ends
        // 1100 from the page's right edge and 1000 from its bottom; the page is 2100 x 1400.
        QTest::newRow("dragged past the left edge: the stamp stops them") << "drag" << QPoint(-200, 0) << QPoint(-3, 0);
        QTest::newRow("dragged past the top edge") << "drag" << QPoint(0, -300) << QPoint(0, -5);
        QTest::newRow("dragged past the right edge: the picture stops them") << "drag" << QPoint(1800, 0) << QPoint(1100, 0);
        QTest::newRow("dragged past the bottom edge") << "drag" << QPoint(30, 1500) << QPoint(30, 1000);
        QTest::newRow("dragged within the page") << "drag" << QPoint(-2, 40) << QPoint(-2, 40);
        QTest::newRow("Shift+Left") << "keys" << QPoint(-10, 0) << QPoint(-3, 0);
        QTest::newRow("左 typed as 0") << "typed" << QPoint(-3, 0) << QPoint(-3, 0);
    }
    void selectionMovesAndStopsAsOne()
    {
        QFETCH(QString, how);
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, moved);
        Bench bench;
        auto designer = openDesigner(bench);
        DesignView* view = designer->view();
        clickOn(view, QPointF(500, 130));
        clickOn(view, QPointF(900, 350), Qt::ControlModifier);
        clickOn(view, QPointF(200, 55), Qt::ControlModifier);
        const QList<int> selected{Payer, Image, Stamp};
        QCOMPARE(designer->scene()->selectedIndices(), selected);
        const ReportTemplate original = designer->document().report();

        if (how == QLatin1String("drag"))
            drag(view, QPointF(500, 130), QPointF(500, 130) + wanted);
        else if (how == QLatin1String("keys"))
            QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        else
            typeInto(child<QSpinBox>(designer.get(), "X"), QStringLiteral("0"));

        DesignDocument& document = designer->document();
        for (int index : selected) {
            QCOMPARE(document.item(index).rect, original.items[index].rect.translated(moved));
            QCOMPARE(designer->scene()->designItem(index)->pos(), QPointF(document.item(index).rect.topLeft()));
        }
        QCOMPARE(document.item(Line), original.items[Line]);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(child<QSpinBox>(designer.get(), "X")->value(), 3 + moved.x()); // the stamp's left edge
        shell::Script script;
        designer->save();
        QCOMPARE(readTemplate(bench.file), document.report());
    }

    // A scan as large as the page, or larger, passes the page's edge already: it keeps only its corner
    // on the page and does not hold back a drag of the whole form.
    void scanOfThePageMovesWithTheForm()
    {
        Bench bench;
        const QString scan = bench.dir.filePath(QStringLiteral("scan.png"));
        QVERIFY(writeBytes(scan, pictureFile(QSize(795, 530), 3780, "PNG"))); // 2103 x 1402
        auto designer = openDesigner(bench);
        designer->addImage(scan);
        const ReportTemplate original = designer->document().report();
        QTest::keyClick(designer->view(), Qt::Key_A, Qt::ControlModifier);

        drag(designer->view(), QPointF(500, 130), QPointF(520, 140));

        for (int index = 0; index < original.items.size(); ++index)
            QCOMPARE(designer->document().item(index).rect, original.items[index].rect.translated(20, 10));
    }

    // The scrollable page holds every item, also one that the keys took far beyond the page, so that
    // the mouse can reach it again.
    void pageScrollsToEveryItem()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        typeInto(child<QSpinBox>(designer.get(), "X"), QStringLiteral("9000"));
        QCOMPARE(designer->document().item(Payer).rect.x(), 9000);
        QVERIFY(designer->scene()->sceneRect().contains(designer->scene()->designItem(Payer)->sceneBoundingRect()));
        designer->document().undoStack()->undo();
        QVERIFY(designer->scene()->sceneRect().width() < 2500);
    }

    // A typed 左 or 上 moves the whole selection: its left or top edge goes to the value, each item
    // keeping its distance from the others, as one step. The boxes take no position that 保存 would
    // refuse; several items have no one width or height.
    void typedPositionMovesTheWholeSelection_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QPoint>("payerAt");
        QTest::addColumn<QPoint>("imageAt");
        QTest::newRow("左") << "X" << "1490" << QPoint(1490, 100) << QPoint(2190, 300);
        QTest::newRow("上") << "Y" << "50" << QPoint(100, 50) << QPoint(800, 250);
        // A page 2100 wide holds items that start up to 1155 mm from its left edge; the image lies
        // 70 mm right of the payer, so the edge may go to 1085 mm and 99999 is not taken whole.
        QTest::newRow("左 as far as 保存 allows") << "X" << "99999" << QPoint(9999, 100) << QPoint(10699, 300);
    }
    void typedPositionMovesTheWholeSelection()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QPoint, payerAt);
        QFETCH(QPoint, imageAt);
        Bench bench;
        auto designer = openDesigner(bench);
        const ReportTemplate original = designer->document().report();
        clickOn(designer->view(), QPointF(300, 130));
        clickOn(designer->view(), QPointF(900, 350), Qt::ControlModifier);
        QCOMPARE(designer->scene()->selectedIndices(), (QList<int>{Payer, Image}));
        auto* position = child<QSpinBox>(designer.get(), qPrintable(box));
        QCOMPARE(child<QSpinBox>(designer.get(), "X")->value(), 100);
        QCOMPARE(child<QSpinBox>(designer.get(), "X")->maximum(), 10850);
        QCOMPARE(child<QLabel>(designer.get(), "Kind")->text(), QStringLiteral("已选 2 个项目"));
        QVERIFY(!child<QSpinBox>(designer.get(), "W")->isEnabled());
        QVERIFY(!child<QSpinBox>(designer.get(), "H")->isEnabled());
        QVERIFY(child<QLabel>(designer.get(), "Unit")->isVisible());
        QVERIFY(child<QLabel>(designer.get(), "Unit")->text().contains(QStringLiteral("0.1 毫米")));

        typeInto(position, typed);

        DesignDocument& document = designer->document();
        QCOMPARE(document.item(Payer).rect, QRect(payerAt, original.items[Payer].rect.size()));
        QCOMPARE(document.item(Image).rect, QRect(imageAt, original.items[Image].rect.size()));
        QCOMPARE(position->value(), box == QLatin1String("X") ? payerAt.x() : payerAt.y());
        QCOMPARE(document.undoStack()->count(), 1);
        shell::Script script;
        click(designer.get(), "Save");
        QVERIFY(script.boxes().isEmpty());
        QCOMPARE(readTemplate(bench.file), document.report());
        click(designer.get(), "Undo");
        QCOMPARE(document.report(), original);
        QCOMPARE(position->value(), 100);
    }

    // With several items selected each field shows what all the items that have its property share,
    // and nothing where they differ or none has it; 文字 takes no typing, and a shared property goes
    // to every item that has it as one step.
    void panelShowsWhatTheSelectionShares()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        DesignScene* scene = designer->scene();
        DesignDocument& document = designer->document();
        auto* text = child<QPlainTextEdit>(designer.get(), "Text");
        auto* printable = child<QCheckBox>(designer.get(), "Printable");
        auto* points = child<QDoubleSpinBox>(designer.get(), "FontSize");
        auto* lineWidth = child<QSpinBox>(designer.get(), "LineWidth");
        const ReportTemplate original = document.report();

        // Two texts that say different things, one printed and one not.
        scene->selectOnly(Payer);
        scene->designItem(Stamp)->setSelected(true);
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(text->isReadOnly());
        QVERIFY(!child<QComboBox>(designer.get(), "Field")->isEnabled());
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Z"));
        QCOMPARE(document.report(), original);
        QCOMPARE(child<QComboBox>(designer.get(), "FontFamily")->currentText(), QStringLiteral("宋体"));
        QCOMPARE(points->value(), 10.5);
        QCOMPARE(printable->checkState(), Qt::PartiallyChecked);
        QVERIFY(!lineWidth->isEnabled());
        QVERIFY(lineWidth->cleanText().isEmpty());

        printable->click();
        QVERIFY(document.item(Payer).printable && document.item(Stamp).printable);
        QCOMPARE(printable->checkState(), Qt::Checked);
        QCOMPARE(document.undoStack()->count(), 1);

        // Sizes that differ show none; a size typed goes to every text, also the one the box kept.
        document.setProperty({Stamp}, ItemProperty::FontPoints, 12);
        scene->selectOnly(Payer);
        QCOMPARE(points->value(), 10.5);
        QTest::keyClick(designer->view(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(points->cleanText().isEmpty());
        QVERIFY(lineWidth->isEnabled()); // a line and a frame, 3 and 5 wide
        QVERIFY(lineWidth->cleanText().isEmpty());
        const int steps = document.undoStack()->count();
        typeInto(points, QStringLiteral("10.5"));
        QCOMPARE(document.item(Payer).fontPoints, 10.5);
        QCOMPARE(document.item(Stamp).fontPoints, 10.5);
        QCOMPARE(document.undoStack()->count(), steps + 1);
        QCOMPARE(points->value(), 10.5);

        // A property that the item does not have shows nothing.
        scene->selectOnly(Line);
        QVERIFY(child<QComboBox>(designer.get(), "FontFamily")->currentText().isEmpty());
        QVERIFY(points->cleanText().isEmpty());
        QCOMPARE(child<QCheckBox>(designer.get(), "Bold")->checkState(), Qt::Unchecked);
        QCOMPARE(lineWidth->value(), 3);
        scene->selectOnly(Payer);
        QVERIFY(lineWidth->cleanText().isEmpty());
        QVERIFY(!text->isReadOnly());
    }

    // Ctrl+Z and Ctrl+Y undo and redo the designer's steps also in the field that took the value, and
    // each value confirmed, with Enter or by leaving the field, is a step of its own.
    void undoKeysWorkInThePanel()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        DesignDocument& document = designer->document();
        designer->scene()->selectOnly(Payer);
        auto* x = child<QSpinBox>(designer.get(), "X");
        typeInto(x, QStringLiteral("780"));
        typeInto(x, QStringLiteral("800"));
        QCOMPARE(document.undoStack()->count(), 2);

        QTest::keyClick(x, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.item(Payer).rect.x(), 780);
        QCOMPARE(x->value(), 780);
        QTest::keyClick(x, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.item(Payer).rect.x(), 100);
        QTest::keyClick(x, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(document.item(Payer).rect.x(), 780);

        // Typing in 文字 is one step until the field is left.
        auto* text = child<QPlainTextEdit>(designer.get(), "Text");
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral("ab"));
        designer->view()->setFocus();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("c"));
        QCOMPARE(document.item(Payer).text, QStringLiteral("缴款单位：[jkdw]abc"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.item(Payer).text, QStringLiteral("缴款单位：[jkdw]ab"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.item(Payer).text, sampleTemplate().items[Payer].text);
        QCOMPARE(document.item(Payer).rect.x(), 780);
    }

    // The page has the keys when the designer opens and after Ctrl+A, wherever the focus was.
    void pageHasTheKeys()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        QCOMPARE(QApplication::focusWidget(), designer->view());

        auto* tool = child<QToolButton>(designer.get(), "ZoomIn");
        tool->setFocus();
        QTest::keyClick(tool, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), designer->view());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);

        for (int index = 0; index < sampleTemplate().items.size(); ++index)
            QCOMPARE(designer->document().item(index).rect, sampleTemplate().items[index].rect.translated(1, 0));
    }

    // The handles of the selected item take the mouse before the items that lie over them: on a
    // form nearly every box touches another.
    void handlesComeBeforeTheItemsOverThem()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        DesignDocument& document = designer->document();
        TemplateItem neighbour = item(Kind::Text, QRect(900, 100, 300, 60));
        neighbour.text = QStringLiteral("手工单号");
        const int added = document.add(neighbour); // over the payer's right edge
        designer->scene()->selectOnly(Payer);

        drag(designer->view(), QPointF(900, 130), QPointF(960, 130));

        QCOMPARE(document.item(Payer).rect, QRect(100, 100, 860, 60));
        QCOMPARE(document.item(added).rect, neighbour.rect);
        QCOMPARE(designer->scene()->selectedIndices(), QList<int>{Payer});
    }

    // 置于顶层 and 置于底层 put the selected items over or under all others, keeping their own order;
    // the order is the template file's, so it holds wherever the page is drawn.
    void orderToolsRestackTheSelection_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QList<int>>("order"); // the sample's items from the lowest up
        QTest::newRow("picture to the bottom") << QList<int>{Image} << "SendToBack" << QList<int>{Image, Payer, Line, Frame, Stamp};
        QTest::newRow("two to the top") << QList<int>{Payer, Frame} << "BringToFront" << QList<int>{Line, Image, Stamp, Payer, Frame};
        QTest::newRow("two to the bottom") << QList<int>{Frame, Stamp} << "SendToBack" << QList<int>{Frame, Stamp, Payer, Line, Image};
        QTest::newRow("the lowest already") << QList<int>{Payer} << "SendToBack" << QList<int>{Payer, Line, Frame, Image, Stamp};
    }
    void orderToolsRestackTheSelection()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, tool);
        QFETCH(QList<int>, order);
        Bench bench;
        auto designer = openDesigner(bench);
        const ReportTemplate original = designer->document().report();
        for (int index : selected)
            designer->scene()->designItem(index)->setSelected(true);
        QCOMPARE(child<QToolButton>(designer.get(), "BringToFront")->text(), QStringLiteral("置于顶层"));
        QCOMPARE(child<QToolButton>(designer.get(), "SendToBack")->text(), QStringLiteral("置于底层"));

        click(designer.get(), qPrintable(tool));

        ReportTemplate expected = original;
        expected.items.clear();
        QList<int> nowSelected;
        for (int index : order) {
            if (selected.contains(index))
                nowSelected << int(expected.items.size());
            expected.items << original.items[index];
        }
        DesignDocument& document = designer->document();
        QCOMPARE(document.report(), expected);
        QCOMPARE(designer->scene()->selectedIndices(), nowSelected);
        for (int index = 0; index < document.count(); ++index) {
            QCOMPARE(designer->scene()->designItem(index)->item(), expected.items[index]);
            QCOMPARE(designer->scene()->designItem(index)->zValue(), double(index));
        }
        QCOMPARE(document.undoStack()->count(), expected == original ? 0 : 1);
        shell::Script script;
        click(designer.get(), "Save");
        QCOMPARE(readTemplate(bench.file), expected);
        click(designer.get(), "Undo");
        QCOMPARE(document.report(), original);
        QCOMPARE(designer->scene()->designItem(Image)->item(), original.items[Image]);
    }

    // A picture comes in under the form at the size its own resolution gives, also where that passes
    // the page (a scan of the paper lines up one to one); a file that records no resolution is taken
    // at 96 dpi.
    void picturesComeUnderTheFormAtTheirOwnSize_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("scan of 250 x 150 mm at 200 dpi") << pictureFile(QSize(1969, 1181), 7874, "PNG") << "scan.png"
                                                         << QSize(2501, 1500);
        QTest::newRow("JPEG at 300 dpi") << pictureFile(QSize(600, 300), 11811, "JPEG") << "scan.jpg" << QSize(508, 254);
        QTest::newRow("PNG without a resolution") << pictureFile(QSize(96, 48), 0, "PNG") << "screen.png" << QSize(254, 127);
        QTest::newRow("JPEG without a resolution") << pictureFile(QSize(96, 48), 0, "JPEG") << "photo.jpg" << QSize(254, 127);
    }
    void picturesComeUnderTheFormAtTheirOwnSize()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        Bench bench;
        QVERIFY(writeBytes(bench.dir.filePath(name), file));
        auto designer = openDesigner(bench);

        designer->addImage(bench.dir.filePath(name));

        const TemplateItem& picture = designer->document().item(0);
        QCOMPARE(picture.kind, Kind::Image);
        QCOMPARE(picture.rect.size(), size);
        QCOMPARE(designer->scene()->selectedIndices(), QList<int>{0});
        QCOMPARE(designer->document().item(Payer + 1), sampleTemplate().items[Payer]);
    }

    // A white picture laid over the whole page goes under the form: the exported page still shows
    // the form's lines and texts. The designer lets a drag that starts on the picture gather the
    // boxes over it; a click selects the picture, which then moves with the mouse.
    void pictureUnderThePageLeavesTheFormVisible()
    {
        Bench bench;
        const QString white = bench.dir.filePath(QStringLiteral("white.png"));
        QVERIFY(writeBytes(white, pictureFile(QSize(795, 530), 3780, "PNG", Qt::white))); // a little over 210 x 140 mm
        auto designer = openDesigner(bench);
        designer->addImage(white);
        DesignDocument& document = designer->document();
        DesignView* view = designer->view();
        DesignScene* scene = designer->scene();
        document.undoStack()->setClean(); // ready to save
        QCOMPARE(document.item(0).rect, QRect(0, 0, 2103, 1402));

        clickOn(view, QPointF(-50, -50)); // on the grey beside the page: the new picture is no longer selected
        QVERIFY(scene->selectedIndices().isEmpty());
        drag(view, QPointF(1500, 185), QPointF(50, 230)); // a band around the line alone
        QCOMPARE(scene->selectedIndices(), QList<int>{Line + 1});
        drag(view, QPointF(1500, 1000), QPointF(1400, 900)); // a band over nothing but the picture
        QVERIFY(scene->selectedIndices().isEmpty());
        QCOMPARE(document.item(0).rect.topLeft(), QPoint(0, 0));
        clickOn(view, QPointF(1500, 1000));
        QCOMPARE(scene->selectedIndices(), QList<int>{0});
        drag(view, QPointF(1500, 1000), QPointF(1510, 1020));
        QCOMPARE(document.item(0).rect.topLeft(), QPoint(10, 20));

        designer->save();
        bench.report.PrepareReport();
        const QStringList files = bench.report.ExportToJpeg(bench.dir.filePath(QStringLiteral("page.jpg")));
        QCOMPARE(files.size(), 2);
        const QImage page = readJpeg(files.first()).convertToFormat(QImage::Format_Grayscale8);
        const auto dark = [&page](const QRect& tenths) {
            const QRect area(qRound(tenths.x() * 96 / 254.0), qRound(tenths.y() * 96 / 254.0),
                             qMax(1, qRound(tenths.width() * 96 / 254.0)), qMax(1, qRound(tenths.height() * 96 / 254.0)));
            int darkest = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    darkest = qMin(darkest, int(page.pixelColor(x, y).value()));
            return darkest < 128;
        };
        QVERIFY(dark(QRect(200, 195, 800, 10)));  // the line
        QVERIFY(dark(QRect(100, 400, 10, 150)));  // the frame's left side
        QVERIFY(dark(QRect(100, 100, 400, 60)));  // the payer's text
        QVERIFY(!dark(QRect(1300, 800, 400, 300))); // nothing but the white picture
    }

    // Ctrl+A selects every item, except in a field, where it selects the field's text.
    void ctrlASelectsEveryItem()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        auto* text = child<QPlainTextEdit>(designer.get(), "Text");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(designer->scene()->selectedIndices(), QList<int>{Payer});
        QCOMPARE(text->textCursor().selectedText(), sampleTemplate().items[Payer].text);

        designer->view()->setFocus();
        QTest::keyClick(designer->view(), Qt::Key_A, Qt::ControlModifier);

        QCOMPARE(designer->scene()->selectedIndices(), (QList<int>{Payer, Line, Frame, Image, Stamp}));
        QCOMPARE(child<QLabel>(designer.get(), "Kind")->text(), QStringLiteral("已选 5 个项目"));
    }

    // A value below what an item takes is taken at the smallest it takes, and the box shows it.
    void valueBelowTheSmallestIsTakenAtTheSmallest_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("taken");
        QTest::newRow("width 0") << int(Image) << "W" << 1.0;
        QTest::newRow("height 0") << int(Payer) << "H" << 1.0;
        QTest::newRow("font size 0") << int(Payer) << "FontSize" << 1.0;
        QTest::newRow("line width 0") << int(Frame) << "LineWidth" << 1.0;
    }
    void valueBelowTheSmallestIsTakenAtTheSmallest()
    {
        QFETCH(int, index);
        QFETCH(QString, box);
        QFETCH(double, taken);
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(index);
        auto* edit = child<QAbstractSpinBox>(designer.get(), qPrintable(box));

        typeInto(edit, QStringLiteral("0"));

        const TemplateItem& changed = designer->document().item(index);
        const QMap<QString, double> values{{"W", changed.rect.width()},
                                           {"H", changed.rect.height()},
                                           {"FontSize", changed.fontPoints},
                                           {"LineWidth", changed.lineWidth}};
        QCOMPARE(values[box], taken);
        QCOMPARE(edit->property("value").toDouble(), taken);
    }

    // After 删除 the panel shows no item.
    void deletedItemLeavesThePanel()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        QCOMPARE(child<QPlainTextEdit>(designer.get(), "Text")->toPlainText(), sampleTemplate().items[Payer].text);

        click(designer.get(), "Delete");

        QVERIFY(!child<QWidget>(designer.get(), "Properties")->isEnabled());
        QVERIFY(child<QPlainTextEdit>(designer.get(), "Text")->toPlainText().isEmpty());
        QVERIFY(child<QLabel>(designer.get(), "Kind")->text().isEmpty());
        for (const char* box : {"X", "Y", "W", "H", "FontSize", "LineWidth"})
            QVERIFY2(child<QAbstractSpinBox>(designer.get(), box)->property("cleanText").toString().isEmpty(), box);
    }

    void panelEditsApplyAtOnceAsOneStep_data()
    {
        QTest::addColumn<int>("edit");
        for (int edit = 0; edit < int(panelEdits().size()); ++edit)
            QTest::newRow(qPrintable(panelEditNames()[edit])) << edit;
    }
    void panelEditsApplyAtOnceAsOneStep()
    {
        QFETCH(int, edit);
        const PanelEdit& step = panelEdits()[edit];
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(step.index);
        const ReportTemplate original = designer->document().report();
        TemplateItem expected = original.items[step.index];
        step.expect(expected);

        step.edit(designer.get());

        QCOMPARE(designer->document().item(step.index), expected);
        QCOMPARE(designer->scene()->designItem(step.index)->shown(), expected);
        QVERIFY(designer->isWindowModified());
        QCOMPARE(designer->document().undoStack()->count(), 1);
        click(designer.get(), "Undo");
        QCOMPARE(designer->document().report(), original);
        QVERIFY(!designer->isWindowModified());
        click(designer.get(), "Redo");
        QCOMPARE(designer->document().item(step.index), expected);
    }

    void panelEditsReachEverySelectedItemThatHasTheProperty()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        for (int index : {Payer, Line, Stamp})
            designer->scene()->designItem(index)->setSelected(true);
        const ReportTemplate original = designer->document().report();

        child<QDoubleSpinBox>(designer.get(), "FontSize")->setValue(20);
        child<QSpinBox>(designer.get(), "Y")->setValue(700);

        const DesignDocument& document = designer->document();
        QCOMPARE(document.item(Payer).fontPoints, 20.0);
        QCOMPARE(document.item(Stamp).fontPoints, 20.0);
        QCOMPARE(document.item(Line).fontPoints, original.items[Line].fontPoints); // lines have no font
        // 上 moves them together: the topmost, the stamp, to 700, the others keeping their distance.
        QCOMPARE(document.item(Stamp).rect.y(), 700);
        QCOMPARE(document.item(Payer).rect.y(), 795);
        QCOMPARE(document.item(Line).rect.y(), 895);
        QCOMPARE(document.item(Frame), original.items[Frame]);
        click(designer.get(), "Undo");
        click(designer.get(), "Undo");
        QCOMPARE(document.report(), original);
    }

    void designerSavesWhatItShows()
    {
        Bench bench;
        const QString png = bench.dir.filePath(QStringLiteral("seal.png"));
        const QString jpeg = bench.dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(picture().save(png));
        QVERIFY(picture().scaled(64, 32).save(jpeg, "JPEG"));
        auto designer = openDesigner(bench);
        DesignView* view = designer->view();
        DesignScene* scene = designer->scene();
        DesignDocument& document = designer->document();
        shell::Script script;

        scene->selectOnly(Payer);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        drag(view, QPointF(500, 130), QPointF(520, 100));
        clickOn(view, QPointF(250, 300));
        drag(view, QPointF(700, 600), QPointF(750, 650));
        scene->selectOnly(Payer);
        auto* text = child<QPlainTextEdit>(designer.get(), "Text");
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" sum "));
        auto* fields = child<QComboBox>(designer.get(), "Field");
        fields->setCurrentIndex(fields->findData(QStringLiteral("hjje")));
        child<QComboBox>(designer.get(), "FontFamily")->setCurrentText(QStringLiteral("黑体"));
        child<QDoubleSpinBox>(designer.get(), "FontSize")->setValue(14);
        child<QCheckBox>(designer.get(), "Bold")->click();
        child<QComboBox>(designer.get(), "HAlign")->setCurrentIndex(2);
        child<QComboBox>(designer.get(), "VAlign")->setCurrentIndex(0);
        scene->selectOnly(Stamp);
        child<QCheckBox>(designer.get(), "Printable")->click();
        scene->selectOnly(Frame);
        child<QSpinBox>(designer.get(), "LineWidth")->setValue(8);

        designer->addText();
        designer->addLine();
        designer->addRect();
        QCOMPARE(document.count(), 8);
        QCOMPARE(scene->selectedIndices(), QList<int>{7}); // the newest, ready for the keys
        scene->selectOnly(Line);
        QTest::keyClick(view, Qt::Key_Delete);
        scene->selectOnly(6); // the rectangle added, once the line has gone
        QCOMPARE(document.item(6).kind, Kind::Rect);
        click(designer.get(), "Delete");
        QCOMPARE(document.count(), 6);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); // the rectangle comes back
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier); // and the line
        // Pictures go under everything, the newest lowest.
        designer->addImage(png);
        designer->addImage(jpeg);
        QCOMPARE(document.count(), 10);
        QCOMPARE(scene->selectedIndices(), QList<int>{0});
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier); // the JPEG picture goes
        QTest::keyClick(designer.get(), Qt::Key_Y, Qt::ControlModifier); // and comes again
        click(designer.get(), "Undo");                                    // and goes for good
        QCOMPARE(document.count(), 9);
        constexpr int under = 1; // the sample's items lie one place higher, over the PNG picture
        QCOMPARE(document.item(0).image, picture());
        QCOMPARE(document.item(under + Line).kind, Kind::Line);
        QCOMPARE(document.item(8).kind, Kind::Rect);
        QCOMPARE(document.item(under + Payer).text, QStringLiteral("缴款单位：[jkdw] sum [hjje]"));
        QCOMPARE(document.item(under + Payer).rect, QRect(130, 70, 800, 60));
        QCOMPARE(document.item(under + Frame).rect, QRect(100, 300, 650, 350));
        QVERIFY(designer->isWindowModified());

        QTest::keyClick(designer.get(), Qt::Key_S, Qt::ControlModifier);

        QVERIFY(script.boxes().isEmpty());
        QVERIFY(!designer->isWindowModified());
        const ReportTemplate shown = document.report();
        QCOMPARE(readTemplate(bench.file), shown);
        QCOMPARE(bench.report.reportTemplate(), shown); // the next print uses it
        Report again(bench.data);
        QVERIFY(again.LoadFromFile(bench.file));
        QCOMPARE(again.reportTemplate(), shown);
        const TemplateItem& payer = shown.items[under + Payer];
        QCOMPARE(payer.fontFamily, QStringLiteral("黑体"));
        QCOMPARE(payer.fontPoints, 14.0);
        QVERIFY(payer.bold);
        QCOMPARE(payer.alignment, Qt::AlignRight | Qt::AlignTop);
        QVERIFY(shown.items[under + Stamp].printable);
        QCOMPARE(shown.items[under + Frame].lineWidth, 8);
    }

    // A scan of the paper at 600 dpi (40 megapixels) is taken and saved; one over the program's limit
    // of 100 megapixels is refused with its size, before it is decoded.
    void largeScansAreTakenUpToTheLimit()
    {
        Bench bench;
        const QString scan = bench.dir.filePath(QStringLiteral("scan600.png"));
        QVERIFY(writeBytes(scan, pictureFile(QSize(8000, 5000), 23622, "PNG")));
        QByteArray huge = pictureFile(QSize(16, 16), 0, "JPEG"); // a header that says 12000 x 9000
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        for (auto [at, value] : {std::pair{frame + 5, 9000}, std::pair{frame + 7, 12000}}) {
            huge[at] = char(value >> 8);
            huge[at + 1] = char(value & 0xFF);
        }
        const QString tooLarge = bench.dir.filePath(QStringLiteral("huge.jpg"));
        QVERIFY(writeBytes(tooLarge, huge));
        auto designer = openDesigner(bench);

        designer->addImage(scan);
        QCOMPARE(designer->document().item(0).rect.size(), QSize(3387, 2117));
        try {
            designer->addImage(tooLarge);
            QFAIL("a picture of 108 megapixels was taken");
        } catch (const EInOutError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("12000 × 9000 像素")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("太大")), qPrintable(error.message()));
        }
        QCOMPARE(designer->document().count(), sampleTemplate().items.size() + 1);

        designer->save();
        QCOMPARE(readTemplate(bench.file).items.first().image.size(), QSize(8000, 5000));
    }

    void unreadablePictureAddsNothing()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        const QString notAPicture = bench.dir.filePath(QStringLiteral("seal.png"));
        QVERIFY(writeBytes(notAPicture, "PNG? no"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, designer->addImage(notAPicture));
        QVERIFY_THROWS_EXCEPTION(EInOutError, designer->addImage(bench.dir.filePath(QStringLiteral("none.jpg"))));
        QCOMPARE(designer->document().report(), sampleTemplate());
        QCOMPARE(designer->document().undoStack()->count(), 0);
    }

    // The old file stays whole and the error shows in the error box; the designer stays open with
    // the changes, and closing it still asks.
    void failedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("lockedFolder");
        QTest::addColumn<bool>("limitSize");
        QTest::addColumn<bool>("farOffThePage");
        QTest::newRow("no room in the folder for a temporary copy") << true << false << false;
        QTest::newRow("the file size limit cuts the write short") << false << true << false;
        QTest::newRow("an item moved too far to open again") << false << false << true;
    }
    void failedSaveLeavesTheOldFile()
    {
        QFETCH(bool, lockedFolder);
        QFETCH(bool, limitSize);
        QFETCH(bool, farOffThePage);
        Bench bench;
        const QByteArray before = readBytes(bench.file);
        QVERIFY(!before.isEmpty());
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        if (farOffThePage) // the panel's boxes stop short of it; a move of the document's own does not
            designer->document().setRects({Payer}, {QRect(99999, 100, 800, 60)}, QStringLiteral("移动"));
        else
            QTest::keyClick(designer->view(), Qt::Key_Delete);
        shell::Script script;
        {
            std::optional<FileSizeLimit> limit;
            if (limitSize)
                limit.emplace(64);
            if (lockedFolder)
                QFile::setPermissions(bench.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            click(designer.get(), "Save");
            QFile::setPermissions(bench.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }

        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.boxes()[0].kind, shell::Box::Error);
        QVERIFY2(script.boxes()[0].text.contains(bench.file), qPrintable(script.boxes()[0].text));
        if (farOffThePage)
            QVERIFY2(script.boxes()[0].text.endsWith(QStringLiteral("不能保存：文本“缴款单位：[jkdw]”远在页面之外")),
                     qPrintable(script.boxes()[0].text));
        QCOMPARE(readBytes(bench.file), before);
        QCOMPARE(QDir(bench.dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("buffer.db"), QStringLiteral("st.rmf")}));
        QCOMPARE(bench.report.reportTemplate(), sampleTemplate());
        QVERIFY(designer->isWindowModified());

        script.clear();
        script.answer(shell::Cancel);
        click(designer.get(), "Close");
        QVERIFY(designer->isVisible());
        script.answer(shell::No);
        click(designer.get(), "Close");
        QVERIFY(!designer->isVisible());
        QCOMPARE(script.boxes().size(), 2);
        QCOMPARE(readBytes(bench.file), before);
    }

    void closingAsksToSaveChanges_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("undoIt");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::newRow("yes saves and closes") << true << false << int(shell::Yes) << true << true << true;
        QTest::newRow("no closes without saving") << true << false << int(shell::No) << true << false << true;
        QTest::newRow("cancel stays open") << true << false << int(shell::Cancel) << true << false << false;
        QTest::newRow("unchanged closes at once") << false << false << 0 << false << false << true;
        QTest::newRow("changed and undone closes at once") << true << true << 0 << false << false << true;
    }
    void closingAsksToSaveChanges()
    {
        QFETCH(bool, change);
        QFETCH(bool, undoIt);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        Bench bench;
        const QByteArray before = readBytes(bench.file);
        auto designer = openDesigner(bench);
        if (change) {
            designer->scene()->selectOnly(Image);
            QTest::keyClick(designer->view(), Qt::Key_Down);
        }
        if (undoIt)
            click(designer.get(), "Undo");
        shell::Script script;
        script.answer(answer);

        QTest::keyClick(designer.get(), Qt::Key_Escape);

        QCOMPARE(script.boxes().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(script.boxes()[0].kind, shell::Box::Question);
            QCOMPARE(script.boxes()[0].text, QStringLiteral("报表模板已修改，是否保存？"));
        }
        QCOMPARE(designer->isVisible(), !closed);
        QCOMPARE(readBytes(bench.file) != before, saved);
        if (saved)
            QCOMPARE(readTemplate(bench.file).items[Image].rect, QRect(800, 301, 200, 100));
    }

    // A designer that goes while it is still shown (the program ends with it open) goes without a
    // word, its unsaved changes dropped, while the panel's field with the focus still holds a typed
    // value that it takes on leaving.
    void designerGoesWhileShownWithAFieldBeingEdited_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("左, not yet confirmed") << "X" << "250";
        QTest::newRow("字号, not yet confirmed") << "FontSize" << "16";
        QTest::newRow("文字") << "Text" << "abc";
        QTest::newRow("字体") << "FontFamily" << "Sans";
    }
    void designerGoesWhileShownWithAFieldBeingEdited()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        Bench bench;
        const QByteArray before = readBytes(bench.file);
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        QTest::keyClick(designer->view(), Qt::Key_Down); // an unsaved change
        auto* edited = child<QWidget>(designer.get(), qPrintable(field));
        edited->setFocus();
        QTest::keyClick(edited, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edited, typed);
        QCOMPARE(QApplication::focusWidget(), edited);
        shell::Script script;

        designer.reset();

        QVERIFY(script.boxes().isEmpty());
        QCOMPARE(readBytes(bench.file), before);
        QCOMPARE(bench.report.reportTemplate(), sampleTemplate());
    }

    void dataViewShowsTheBufferRows()
    {
        Bench bench;
        QVERIFY(!bench.data.active());
        auto designer = openDesigner(bench);
        auto* showData = child<QCheckBox>(designer.get(), "ShowData");
        auto* row = child<QSpinBox>(designer.get(), "DataRow");
        const auto shownText = [&](int index) { return designer->scene()->designItem(index)->shown().text; };
        QVERIFY(showData->isEnabled());
        QCOMPARE(shownText(Payer), QStringLiteral("缴款单位：[jkdw]"));

        showData->click();
        QCOMPARE(shownText(Payer), QStringLiteral("缴款单位：长沙市财政局"));
        row->setValue(2);
        QCOMPARE(shownText(Payer), QStringLiteral("缴款单位：湖南大学"));
        QCOMPARE(shownText(Stamp), QStringLiteral("作废"));

        // Edits go on in the data view: the template keeps the field, the page shows its value.
        designer->scene()->selectOnly(Payer);
        child<QPlainTextEdit>(designer.get(), "Text")->setPlainText(QStringLiteral("[xh]/[hjje]/[nothing]"));
        QCOMPARE(shownText(Payer), QStringLiteral("2/88/[nothing]"));
        QCOMPARE(designer->document().item(Payer).text, QStringLiteral("[xh]/[hjje]/[nothing]"));

        showData->click();
        QCOMPARE(shownText(Payer), QStringLiteral("[xh]/[hjje]/[nothing]"));

        // The pick list offers the buffer's columns with the first row's values.
        auto* fields = child<QComboBox>(designer.get(), "Field");
        QCOMPARE(fields->count(), 4);
        QCOMPARE(fields->itemData(2).toString(), QStringLiteral("jkdw"));
        QVERIFY(fields->itemText(2).contains(QStringLiteral("长沙市财政局")));
        QVERIFY(fields->itemText(3).contains(QStringLiteral("1234.5")));
    }

    void dataViewNeedsRows()
    {
        Bench bench(false);
        auto designer = openDesigner(bench);
        QVERIFY(!child<QCheckBox>(designer.get(), "ShowData")->isEnabled());
        QCOMPARE(child<QComboBox>(designer.get(), "Field")->count(), 4); // the columns all the same
    }

    void pageShowsItemsAsTheyPrint_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("fields as written") << false;
        QTest::newRow("fields filled from the first row") << true;
    }
    void pageShowsItemsAsTheyPrint()
    {
        QFETCH(bool, withData);
        Bench bench;
        ReportTemplate printed = sampleTemplate();
        printed.items.removeAt(Stamp);
        TemplateItem heading = item(Kind::Text, QRect(1100, 500, 900, 200));
        heading.text = QStringLiteral("非税收入一般缴款书 [xh]");
        heading.bold = true;
        heading.fontPoints = 18;
        heading.alignment = Qt::AlignHCenter | Qt::AlignBottom;
        printed.items.append(heading);
        writeTemplate(bench.file, printed);
        bench.report.LoadFromFile(bench.file);
        auto designer = openDesigner(bench);
        designer->scene()->setShowsFrames(false);
        if (withData)
            child<QCheckBox>(designer.get(), "ShowData")->click();
        bench.report.PrepareReport();
        const ReportPage page = withData ? bench.report.pages().first() : ReportPage{printed.pageSize, printed.items};

        const QSize size(1050, 700);
        const QImage drawn = sceneImage(designer->scene(), size);
        QCOMPARE(drawn, pageImage(page, size));
        QVERIFY(drawn != blankPage(size));
    }

    void itemsThatDoNotPrintAreMarked()
    {
        Bench bench;
        auto designer = openDesigner(bench);
        designer->scene()->setShowsFrames(false);
        const QSize size(2100, 1400);
        const QImage drawn = sceneImage(designer->scene(), size);
        const QImage screen = pageImage(ReportPage{size, designer->document().report().items}, size);
        // A corner of the stamp's box without a glyph: tinted on the design page, white elsewhere.
        const QPoint corner(8, 100);
        QCOMPARE(screen.pixelColor(corner), QColor(Qt::white));
        QVERIFY(drawn.pixelColor(corner) != QColor(Qt::white));
        QCOMPARE(drawn.pixelColor(QPoint(1500, 1000)), QColor(Qt::white));
    }

private:
    static QStringList panelEditNames()
    {
        return {"text",        "typing merges",   "field at the cursor", "font family", "font size",
                "bold",        "right alignment", "bottom alignment",    "print flag",  "x",
                "width",       "line width"};
    }

    static const QList<PanelEdit>& panelEdits()
    {
        static const QList<PanelEdit> edits{
            {Payer,
             [](ReportDesigner* d) {
                 child<QPlainTextEdit>(d, "Text")->setPlainText(QStringLiteral("交款人：[jkdw]"));
             },
             [](TemplateItem& t) { t.text = QStringLiteral("交款人：[jkdw]"); }},
            {Payer,
             [](ReportDesigner* d) {
                 auto* text = child<QPlainTextEdit>(d, "Text");
                 text->moveCursor(QTextCursor::End);
                 QTest::keyClicks(text, QStringLiteral("abc"));
             },
             [](TemplateItem& t) { t.text += QStringLiteral("abc"); }},
            {Payer,
             [](ReportDesigner* d) {
                 auto* text = child<QPlainTextEdit>(d, "Text");
                 QTextCursor cursor = text->textCursor();
                 cursor.setPosition(5);
                 text->setTextCursor(cursor);
                 auto* fields = child<QComboBox>(d, "Field");
                 fields->setCurrentIndex(fields->findData(QStringLiteral("xh")));
                 QCOMPARE(fields->currentIndex(), 0); // ready for the next pick
             },
             [](TemplateItem& t) { t.text = QStringLiteral("缴款单位：[xh][jkdw]"); }},
            {Payer, [](ReportDesigner* d) { child<QComboBox>(d, "FontFamily")->setCurrentText(QStringLiteral("黑体")); },
             [](TemplateItem& t) { t.fontFamily = QStringLiteral("黑体"); }},
            {Payer, [](ReportDesigner* d) { child<QDoubleSpinBox>(d, "FontSize")->setValue(16); },
             [](TemplateItem& t) { t.fontPoints = 16; }},
            {Payer, [](ReportDesigner* d) { child<QCheckBox>(d, "Bold")->click(); }, [](TemplateItem& t) { t.bold = true; }},
            {Payer, [](ReportDesigner* d) { child<QComboBox>(d, "HAlign")->setCurrentIndex(2); },
             [](TemplateItem& t) { t.alignment = Qt::AlignRight | Qt::AlignVCenter; }},
            {Payer, [](ReportDesigner* d) { child<QComboBox>(d, "VAlign")->setCurrentIndex(2); },
             [](TemplateItem& t) { t.alignment = Qt::AlignLeft | Qt::AlignBottom; }},
            {Image, [](ReportDesigner* d) { child<QCheckBox>(d, "Printable")->click(); },
             [](TemplateItem& t) { t.printable = false; }},
            {Line, [](ReportDesigner* d) { child<QSpinBox>(d, "X")->setValue(250); },
             [](TemplateItem& t) { t.rect.moveLeft(250); }},
            {Image, [](ReportDesigner* d) { child<QSpinBox>(d, "W")->setValue(150); },
             [](TemplateItem& t) { t.rect.setWidth(150); }},
            {Frame, [](ReportDesigner* d) { child<QSpinBox>(d, "LineWidth")->setValue(12); },
             [](TemplateItem& t) { t.lineWidth = 12; }},
        };
        return edits;
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
