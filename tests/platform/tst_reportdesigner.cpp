#include "DesignItem.h"
#include "DesignScene.h"
#include "DesignView.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "db.h"
#include "errors.h"
#include "shell.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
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
    explicit Bench(const QString& name = QStringLiteral("st.rmf"), bool withRows = true)
    {
        db.create(dir.filePath(QStringLiteral("buffer.db")), QStringLiteral("secret"));
        db.execute("create table wy_djb_bb (xh integer, jkdw text, hjje real)");
        if (withRows)
            db.execute("insert into wy_djb_bb values (1, '长沙市财政局', 1234.5);"
                       "insert into wy_djb_bb values (2, '湖南大学', 88)");
        data.setSql(QStringLiteral("select * from wy_djb_bb"));
        // A name with no room for a temporary file beside it can only be given to a file already made.
        file = dir.filePath(name);
        writeTemplate(dir.filePath(QStringLiteral("made.rmf")), sampleTemplate());
        QFile::rename(dir.filePath(QStringLiteral("made.rmf")), file);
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
        drag(view, QPointF(1500, 195), QPointF(50, 230));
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
        for (int index : {Payer, Line, Stamp})
            QCOMPARE(document.item(index).rect.y(), 700);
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
        designer->addImage(png);
        designer->addImage(jpeg);
        QCOMPARE(document.count(), 10);
        QCOMPARE(scene->selectedIndices(), QList<int>{9}); // the newest, ready for the keys
        scene->selectOnly(Line);
        QTest::keyClick(view, Qt::Key_Delete);
        scene->selectOnly(6); // the rectangle added, once the line has gone
        QCOMPARE(document.item(6).kind, Kind::Rect);
        click(designer.get(), "Delete");
        QCOMPARE(document.count(), 8);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); // the rectangle comes back
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier); // and the line
        QTest::keyClick(designer.get(), Qt::Key_Z, Qt::ControlModifier); // the JPEG picture goes
        QTest::keyClick(designer.get(), Qt::Key_Y, Qt::ControlModifier); // and comes again
        click(designer.get(), "Undo");                                    // and goes for good
        QCOMPARE(document.count(), 9);
        QCOMPARE(document.item(Line).kind, Kind::Line);
        QCOMPARE(document.item(7).kind, Kind::Rect);
        QCOMPARE(document.item(Payer).text, QStringLiteral("缴款单位：[jkdw] sum [hjje]"));
        QCOMPARE(document.item(Payer).rect, QRect(130, 70, 800, 60));
        QCOMPARE(document.item(Frame).rect, QRect(100, 300, 650, 350));
        QCOMPARE(document.item(8).image, picture());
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
        const TemplateItem& payer = shown.items[Payer];
        QCOMPARE(payer.fontFamily, QStringLiteral("黑体"));
        QCOMPARE(payer.fontPoints, 14.0);
        QVERIFY(payer.bold);
        QCOMPARE(payer.alignment, Qt::AlignRight | Qt::AlignTop);
        QVERIFY(shown.items[Stamp].printable);
        QCOMPARE(shown.items[Frame].lineWidth, 8);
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
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("limitSize");
        QTest::addColumn<bool>("farOffThePage");
        QTest::newRow("no room in the name for a temporary copy")
            << QStringLiteral("st") + QString(244, QLatin1Char('x')) + QStringLiteral(".rmf") << false << false;
        QTest::newRow("the file size limit cuts the write short") << QStringLiteral("st.rmf") << true << false;
        QTest::newRow("an item moved too far to open again") << QStringLiteral("st.rmf") << false << true;
    }
    void failedSaveLeavesTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, limitSize);
        QFETCH(bool, farOffThePage);
        Bench bench(name);
        const QByteArray before = readBytes(bench.file);
        QVERIFY(!before.isEmpty());
        auto designer = openDesigner(bench);
        designer->scene()->selectOnly(Payer);
        if (farOffThePage)
            child<QSpinBox>(designer.get(), "X")->setValue(99999);
        else
            QTest::keyClick(designer->view(), Qt::Key_Delete);
        shell::Script script;
        {
            std::optional<FileSizeLimit> limit;
            if (limitSize)
                limit.emplace(64);
            click(designer.get(), "Save");
        }

        QCOMPARE(script.boxes().size(), 1);
        QCOMPARE(script.boxes()[0].kind, shell::Box::Error);
        QVERIFY2(script.boxes()[0].text.contains(bench.file), qPrintable(script.boxes()[0].text));
        QCOMPARE(readBytes(bench.file), before);
        QCOMPARE(QDir(bench.dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("buffer.db"), name}));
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
        Bench bench(QStringLiteral("st.rmf"), false);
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
