/*
 * A modal dialog that edits a copy of the report's template held in a DesignDocument, shown by a
 * DesignScene in a DesignView next to an ItemPanel. Panel edits go to the document for every
 * selected index. Each selection change and each undo stack step redraws the panel from the
 * document. The undo stack also drives the undo and redo actions and the window's modified mark.
 * Saving writes the document to the report's template file and hands it back to the Report.
 * Construction order matters: the tools, panel and scene must exist before connectDocument wires
 * them and first shows the selection.
 */
#include "ReportDesigner.h"

#include "DesignScene.h"
#include "DesignView.h"
#include "ItemPanel.h"
#include "PictureFile.h"
#include "busyinput.h"
#include "Report.h"
#include "db.h"
#include "fonts.h"
#include "guard.h"
#include "shell.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QBoxLayout>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("报表设计");

TemplateItem newItem(TemplateItem::Kind kind, QSize size)
{
    TemplateItem item;
    item.kind = kind;
    item.rect.setSize(size);
    return item;
}

}

ReportDesigner::ReportDesigner(Report& report, Query& data, QWidget* owner)
    : QDialog(owner), m_report(report), m_document(report.reportTemplate()), m_rows(reportRows(data)),
      m_columns(data.fieldNames())
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // "[*]" is where Qt shows the modified mark that setWindowModified switches from the undo
    // stack's clean state.
    setWindowTitle(kCaption + QStringLiteral("[*]"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(songFont(12));
    setSizeGripEnabled(true);
    setMinimumSize(800, 560);
    // Opens maximized on its screen.
    resizeWithinScreen(this, QSize(1200, 820));
    setWindowState(Qt::WindowMaximized);

    m_scene = new DesignScene(m_document, this);
    m_view = named(new DesignView(m_scene), QStringLiteral("Page"));
    m_panel = named(new ItemPanel(m_document.report().pageSize), QStringLiteral("Properties"));
    // QList::value gives an empty row when the data set has none, so the pick list still lists the
    // field names.
    m_panel->setFields(m_columns, m_rows.value(0));
    auto* selectAll = new QAction(this);
    selectAll->setShortcut(QKeySequence::SelectAll); // fields take it for their own text first
    connect(selectAll, &QAction::triggered, this, [this] {
        guarded([this] {
            // The view takes the focus afterwards so that keys such as Delete act on the selection
            // rather than on a field.
            m_scene->selectAll();
            m_view->setFocus();
        });
    });
    addAction(selectAll);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_view);
    splitter->addWidget(buildPanel());
    splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // the window keeps the smallest size set here
    layout->addWidget(buildTools());
    layout->addWidget(splitter, 1);
    connectDocument();
}

ReportDesigner::~ReportDesigner()
{
    // A designer that goes while shown hides only in ~QDialog, after the document and the rows:
    // the field with the focus then still tells of its value as it loses the focus, and the undo
    // stack tells of its steps as the document clears it. The designer hears none of it any more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    m_document.undoStack()->disconnect(this);
}

QAction* ReportDesigner::addTool(QBoxLayout* row, const QString& name, const QString& caption, const QString& tip,
                                 std::function<void()> action, const QKeySequence& shortcut)
{
    // An action behind each button, so that its shortcut works at once anywhere in the window.
    auto* command = new QAction(caption, this);
    command->setToolTip(tip);
    command->setShortcut(shortcut);
    // Each command runs through guarded, so an error raised by it is handled there and does not
    // leave the handler.
    connect(command, &QAction::triggered, this, [action] { guarded(action); });
    auto* button = named(new QToolButton, name);
    button->setDefaultAction(command);
    row->addWidget(button);
    return command;
}

QWidget* ReportDesigner::buildTools()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    addTool(row, QStringLiteral("AddText"), QStringLiteral("文本"), QStringLiteral("添加文本；字段名写在方括号中"),
            [this] { addText(); });
    addTool(row, QStringLiteral("AddLine"), QStringLiteral("直线"), QStringLiteral("添加直线"), [this] { addLine(); });
    addTool(row, QStringLiteral("AddRect"), QStringLiteral("矩形"), QStringLiteral("添加矩形"), [this] { addRect(); });
    addTool(row, QStringLiteral("AddImage"), QStringLiteral("图片"), QStringLiteral("添加 PNG 或 JPEG 图片，图片存入模板"),
            [this] { chooseImage(); });
    addTool(row, QStringLiteral("Delete"), QStringLiteral("删除"), QStringLiteral("删除选中的项目（Delete）"),
            [this] { m_scene->deleteSelection(); });
    row->addSpacing(12);
    // Kept so that connectDocument can follow the undo stack with them and eventFilter can compare
    // their shortcuts.
    m_undo = addTool(row, QStringLiteral("Undo"), QStringLiteral("撤销"), QStringLiteral("撤销（Ctrl+Z）"),
                     [this] { m_document.undoStack()->undo(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = addTool(row, QStringLiteral("Redo"), QStringLiteral("重做"), QStringLiteral("重做（Ctrl+Y）"),
                     [this] { m_document.undoStack()->redo(); }, QKeySequence(Qt::CTRL | Qt::Key_Y));
    row->addSpacing(12);
    addZoomTools(row);
    row->addSpacing(12);
    addDataTools(row);
    row->addStretch();
    addTool(row, QStringLiteral("Save"), QStringLiteral("保存"), QStringLiteral("保存模板（Ctrl+S）"), [this] { save(); },
            QKeySequence(Qt::CTRL | Qt::Key_S));
    addTool(row, QStringLiteral("Close"), QStringLiteral("关闭"), QStringLiteral("关闭设计窗口"), [this] { reject(); });
    return bar;
}

void ReportDesigner::addZoomTools(QBoxLayout* row)
{
    addTool(row, QStringLiteral("ZoomIn"), QStringLiteral("放大"), QStringLiteral("放大（Ctrl+滚轮）"),
            [this] { m_view->zoomIn(); });
    addTool(row, QStringLiteral("ZoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小（Ctrl+滚轮）"),
            [this] { m_view->zoomOut(); });
    addTool(row, QStringLiteral("ZoomFit"), QStringLiteral("整页"), QStringLiteral("显示整页"), [this] { m_view->fitPage(); });
    addTool(row, QStringLiteral("ZoomReal"), QStringLiteral("实际大小"), QStringLiteral("按实际大小显示"),
            [this] { m_view->setZoom(1); });
    m_zoom = named(new QLabel, QStringLiteral("Zoom"));
    row->addWidget(m_zoom);
}

void ReportDesigner::addDataTools(QBoxLayout* row)
{
    m_showData = named(new QCheckBox(QStringLiteral("显示数据")), QStringLiteral("ShowData"));
    // With no rows the box cannot be ticked, and the tooltip says why.
    m_showData->setToolTip(m_rows.isEmpty() ? QStringLiteral("数据集中没有数据")
                                            : QStringLiteral("字段显示数据集中的值，而不是字段名"));
    m_showData->setEnabled(!m_rows.isEmpty());
    row->addWidget(m_showData);
    m_dataRow = named(new QSpinBox, QStringLiteral("DataRow"));
    // At least 1, so the range stays valid for an empty data set; with 5 rows the box reads "第 3
    // 行，共 5 行".
    m_dataRow->setRange(1, qMax(1, int(m_rows.size())));
    m_dataRow->setPrefix(QStringLiteral("第 "));
    m_dataRow->setSuffix(QStringLiteral(" 行，共 %1 行").arg(m_rows.size()));
    m_dataRow->setToolTip(QStringLiteral("显示数据集中的哪一行"));
    // Stays disabled until showData finds the show-data box ticked.
    m_dataRow->setEnabled(false);
    row->addWidget(m_dataRow);
    auto* frames = named(new QCheckBox(QStringLiteral("显示边框")), QStringLiteral("ShowFrames"));
    frames->setToolTip(QStringLiteral("用虚线标出文本的范围；虚线不打印"));
    frames->setChecked(m_scene->showsFrames());
    connect(frames, &QCheckBox::toggled, this, [this](bool shows) { guarded([&] { m_scene->setShowsFrames(shows); }); });
    row->addWidget(frames);
}

QWidget* ReportDesigner::buildPanel()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    auto* order = new QHBoxLayout;
    order->setContentsMargins(9, 0, 9, 0);
    m_toTop = addTool(order, QStringLiteral("BringToFront"), QStringLiteral("置于顶层"),
                      QStringLiteral("把选中的项目放到其他项目之上"),
                      [this] { m_document.restack(m_scene->selectedIndices(), DesignDocument::Stacking::Top); });
    m_toBottom = addTool(order, QStringLiteral("SendToBack"), QStringLiteral("置于底层"),
                         QStringLiteral("把选中的项目放到其他项目之下，如作底图的扫描表样"),
                         [this] { m_document.restack(m_scene->selectedIndices(), DesignDocument::Stacking::Bottom); });
    order->addStretch();
    layout->addLayout(order);
    layout->addStretch();
    return column;
}

void ReportDesigner::connectDocument()
{
    QUndoStack* undo = m_document.undoStack();
    // The stack's signals tell only of changes, so both actions start disabled to match a stack
    // that has nothing to undo or redo.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(undo, &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);
    connect(undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    // Once a selection changes, and once for each step done, undone or redone, however many items
    // it changes.
    const auto showSelection = [this] { guarded([this] { this->showSelection(); }); };
    connect(m_scene, &QGraphicsScene::selectionChanged, this, showSelection);
    // After an undo or redo the panel shows the restored values even though the selection is
    // unchanged.
    connect(undo, &QUndoStack::indexChanged, this, showSelection);
    connect(m_panel, &ItemPanel::edited, this, [this](ItemProperty property, const QVariant& value) {
        // One edit from the panel sets that property on every selected item together.
        guarded([&] { m_document.setProperty(m_scene->selectedIndices(), property, value); });
    });
    connect(m_panel, &ItemPanel::typingEnded, &m_document, &DesignDocument::endTyping);
    // Every field in the panel is watched, so that eventFilter can keep Ctrl+Z and Ctrl+Y from the
    // field's own text undo; only widgets that exist at this point are watched.
    for (QWidget* field : m_panel->findChildren<QWidget*>())
        field->installEventFilter(this);
    connect(m_showData, &QCheckBox::toggled, this, [this] { guarded([this] { showData(); }); });
    connect(m_dataRow, &QSpinBox::valueChanged, this, [this] { guarded([this] { showData(); }); });
    connect(m_view, &DesignView::zoomChanged, this,
            [this](double zoom) { m_zoom->setText(QStringLiteral("%1%").arg(qRound(zoom * 100))); });
    // Called once at the start so the panel and the stacking buttons match an empty selection.
    showSelection();
}

void ReportDesigner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show fits the page and focuses it; a later show keeps the zoom the operator
    // chose.
    if (!m_fitted) {
        m_view->fitPage();
        m_view->setFocus();
    }
    m_fitted = true;
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event)
{
    // A field would take these keys for an undo of its own text; every value it took is a step of
    // the designer's instead.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
        if (keys == m_undo->shortcut() || keys == m_redo->shortcut()) {
            // An ignored ShortcutOverride leaves the key to the window's shortcuts, so the
            // designer's undo or redo action gets it; returning true keeps the field from taking
            // it.
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportDesigner::showSelection()
{
    QList<const TemplateItem*> selected;
    for (int index : m_scene->selectedIndices())
        selected.append(&m_document.item(index));
    m_panel->showItems(selected);
    m_toTop->setEnabled(!selected.isEmpty());
    m_toBottom->setEnabled(!selected.isEmpty());
}

void ReportDesigner::showData()
{
    m_dataRow->setEnabled(m_showData->isChecked());
    // The box counts rows from 1 and the list from 0; nullopt makes the scene show field names
    // again.
    m_scene->showRow(m_showData->isChecked() ? std::optional(m_rows.value(m_dataRow->value() - 1)) : std::nullopt);
}

void ReportDesigner::addItem(TemplateItem item)
{
    // Centres the item on the middle of the view, clamped to the page's top-left corner: centre
    // (100, 50) with a 300×60 item gives (−50, 20), placed at (0, 20).
    const QPoint middle = m_view->visibleCenter() - QPoint(item.rect.width() / 2, item.rect.height() / 2);
    item.rect.moveTopLeft(QPoint(qMax(0, middle.x()), qMax(0, middle.y())));
    insertItem(item);
}

void ReportDesigner::insertItem(const TemplateItem& item)
{
    // The new item becomes the only selection, so the panel shows it at once.
    m_scene->selectOnly(m_document.add(item));
    m_view->setFocus();
}

void ReportDesigner::addText()
{
    // 300×60 in tenths of a millimetre: 30 mm wide and 6 mm high.
    TemplateItem text = newItem(TemplateItem::Kind::Text, QSize(300, 60));
    text.text = QStringLiteral("文本");
    addItem(text);
}

void ReportDesigner::addLine()
{
    // A height of 0 makes it a horizontal line.
    addItem(newItem(TemplateItem::Kind::Line, QSize(300, 0)));
}

void ReportDesigner::addRect()
{
    addItem(newItem(TemplateItem::Kind::Rect, QSize(300, 200)));
}

void ReportDesigner::addImage(const QString& fileName)
{
    const PictureFile picture = readPictureFile(fileName);
    TemplateItem image = newItem(TemplateItem::Kind::Image, picture.size);
    image.image = picture.image;
    insertItem(image); // at the page's corner, where a scan of the paper belongs
}

void ReportDesigner::chooseImage()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                          QStringLiteral("图片 (*.png *.jpg *.jpeg)"));
    if (!fileName.isEmpty())
        addImage(fileName);
}

void ReportDesigner::save()
{
    const BusyCursor cursor; // a scanned picture makes a file of many megabytes
    // The report takes the template, and the document is marked saved, only after the write has
    // returned, so a write that fails by raising leaves both unchanged and the window still marked
    // modified.
    writeTemplate(m_report.fileName(), m_document.report());
    m_report.setTemplate(m_document.report());
    m_document.markSaved();
}

bool ReportDesigner::mayClose()
{
    if (!m_document.isModified())
        return true;
    // Yes saves and then closes, No closes without saving, and Cancel or any other answer keeps
    // the designer open.
    switch (shell::messageBox(QStringLiteral("报表模板已修改，是否保存？"), kCaption, shell::Buttons::YesNoCancel,
                              shell::Icon::Question)) {
    case shell::Yes: save(); return true;
    case shell::No: return true;
    default: return false;
    }
}

void ReportDesigner::reject()
{
    // Esc and the window's close button both reach here; if the save inside mayClose raises,
    // QDialog::reject is never reached and the dialog stays open.
    guarded([this] {
        if (mayClose())
            QDialog::reject();
    });
}

void Report::DesignReport(QWidget* owner)
{
    // The designer lives on the stack for the modal run, and its document copy goes with it; only
    // a save gives the template back to the report.
    ReportDesigner designer(*this, m_data, owner);
    designer.exec();
}
