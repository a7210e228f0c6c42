#include "Pickdate.h"

#include "environment.h"
#include "guard.h"
#include "rtl.h"
#include "widgetevents.h"
#include "widgets.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <utility>

TBrDateForm* BrDateForm = nullptr;

// The month calendar of the picker: one month at a time, Sunday first, no week numbers and no
// navigation bar of its own (the dialog's buttons turn the months). Days of the neighbouring months
// stay blank and out of reach of clicks and arrow keys, because the calendar's date range is always
// the shown month.
class TBrDateForm::MonthCalendar : public QCalendarWidget
{
public:
    explicit MonthCalendar(QWidget* parent) : QCalendarWidget(parent), m_cells(findChild<QAbstractItemView*>())
    {
        setLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)); // weekday names whatever the system's locale
        setFirstDayOfWeek(Qt::Sunday);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setNavigationBarVisible(false);
        setDateEditEnabled(false);
        setGridVisible(true);
        m_cells->installEventFilter(this);
    }

    // The grid of day cells, which holds the focus and receives the keys and clicks.
    QAbstractItemView* cells() const { return m_cells; }

    // Makes the date the calendar's date, showing its month; raises one change event when the date
    // changes.
    void showDate(QDate date)
    {
        const QDate before = selectedDate();
        {
            const QSignalBlocker quiet(this);
            setDateRange(QDate(date.year(), date.month(), 1),
                         QDate(date.year(), date.month(), date.daysInMonth()));
            setSelectedDate(date);
        }
        if (selectedDate() != before)
            emit selectionChanged();
    }

    // The day of the shown month whose cell lies at the point of the grid's viewport; an invalid date
    // for the weekday row and the blank cells.
    QDate dayAt(QPoint point) const
    {
        const QModelIndex cell = m_cells->indexAt(point);
        if (!(cell.flags() & Qt::ItemIsEnabled))
            return {};
        bool isDay = false;
        const int day = cell.data().toInt(&isDay); // the weekday row holds names
        return isDay ? QDate(yearShown(), monthShown(), day) : QDate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_cells && event->type() == QEvent::KeyPress && leavesTheMonth(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QCalendarWidget::eventFilter(watched, event);
    }

    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (date.year() == yearShown() && date.month() == monthShown())
            QCalendarWidget::paintCell(painter, rect, date);
        else
            painter->fillRect(rect, palette().brush(QPalette::Base));
    }

private:
    // An arrow key that would move onto a blank cell does nothing.
    bool leavesTheMonth(int key) const
    {
        int days = 0;
        switch (key) {
        case Qt::Key_Left: days = -1; break;
        case Qt::Key_Right: days = 1; break;
        case Qt::Key_Up: days = -7; break;
        case Qt::Key_Down: days = 7; break;
        default: return false;
        }
        return selectedDate().addDays(days).month() != monthShown();
    }

    QAbstractItemView* const m_cells;
};

namespace {

const QSize FormSize(559, 398);
const QSize ButtonSize(65, 24);
const QRect BevelRect(58, 115, 337, 193);
const int ButtonColumn = 435;
const int DateLineTop = 89;

QLabel* addLabel(QWidget* line, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, line);
    label->setObjectName(QLatin1String(name));
    line->layout()->addWidget(label);
    return label;
}

// The one line across the top, "2024 年 3 月 5 日", centred over the calendar.
void addDateLine(QWidget* parent, QLabel*& year, QLabel*& month, QLabel*& day)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignCenter);
    year = addLabel(line, "nf");
    addLabel(line, "Label1", QStringLiteral("年"));
    month = addLabel(line, "yf");
    addLabel(line, "Label3", QStringLiteral("月"));
    day = addLabel(line, "rq");
    addLabel(line, "Label5", QStringLiteral("日"));
    line->setGeometry(BevelRect.left(), DateLineTop, BevelRect.width(), line->sizeHint().height()); // as tall as its font
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(QRect(QPoint(ButtonColumn, top), ButtonSize));
    button->setAutoDefault(false);
    return button;
}

// A button that only clicks, as a speed button does: it never takes the focus.
QPushButton* addSpeedButton(QWidget* parent, const char* name, const QString& text, int top)
{
    QPushButton* button = addButton(parent, name, text, top);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}

TBrDateForm::TBrDateForm(QWidget* owner) : QDialog(owner)
{
    // A dialog border with a title bar and no buttons on it.
    setUpDialog(this, {QStringLiteral("BrDateForm"), QStringLiteral("选择日期"), FormSize});
    placeControls();
    connectHandlers();
    Calendar->showDate(environment::today());
    CalendarChange(); // the date line shows the opening date even when it is the calendar's own
}

void TBrDateForm::placeControls()
{
    addDateLine(this, nf, yf, rq);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(BevelRect);
    Calendar = new MonthCalendar(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setGeometry(BevelRect.adjusted(6, 5, -6, -5));

    const int top = BevelRect.top();
    const int step = ButtonSize.height() + 6;
    prioryear = addSpeedButton(this, "prioryear", QStringLiteral("上年&P"), top);
    nextyear = addSpeedButton(this, "nextyear", QStringLiteral("下年&N"), top + step);
    PrevMonthBtn = addSpeedButton(this, "PrevMonthBtn", QStringLiteral("上月&S"), top + 2 * step);
    NextMonthBtn = addSpeedButton(this, "NextMonthBtn", QStringLiteral("下月&X"), top + 3 * step);
    // 确定 and 关闭 close the column at the bevel's bottom edge.
    const int bottom = BevelRect.bottom() + 1;
    OKBtn = addButton(this, "OKBtn", QStringLiteral("确定&Y"), bottom - ButtonSize.height() - step);
    OKBtn->setDefault(true);
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancelBtn = addButton(this, "cancelBtn", QStringLiteral("关闭&C "), bottom - ButtonSize.height());
    cancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    setTabOrder(Calendar, OKBtn);
    setTabOrder(OKBtn, cancelBtn);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, FormSize, screen()->availableGeometry()));
}

void TBrDateForm::connectHandlers()
{
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { guarded([this] { CalendarChange(); }); });
    onClick(prioryear, [this] { prioryearClick(); });
    onClick(nextyear, [this] { nextyearClick(); });
    onClick(PrevMonthBtn, [this] { PrevMonthBtnClick(); });
    onClick(NextMonthBtn, [this] { NextMonthBtnClick(); });
    onClick(OKBtn, [this] { accept(); });
    onClick(cancelBtn, [this] { cancelBtnClick(); });

    // The grid would take Enter for itself; here Enter and Esc answer the dialog.
    WidgetEvents::of(Calendar->cells())->keyPress = [this](QChar& key) { calendarKeyPress(key); };
    Calendar->cells()->viewport()->installEventFilter(this);
    // Keys that reach the dialog while none of its controls holds the focus.
    WidgetEvents::of(this)->keyPress = [this](QChar& key) {
        if (!focusWidget() || focusWidget() == this)
            FormKeyPress(key);
    };
}

QDate TBrDateForm::SelectedDate() const { return Calendar->selectedDate(); }

void TBrDateForm::FormShow() { Calendar->setFocus(); }

void TBrDateForm::FormActivate()
{
    const QDate date = SelectedDate();
    nf->setText(QString::number(date.year()));
    yf->setText(QString::number(date.month()));
    rq->setText(QString::number(date.day()));
}

void TBrDateForm::CalendarChange() { FormActivate(); }

// QDate's steps keep the day, or take the last day of a shorter month (29 February a year on gives
// 28 February).
void TBrDateForm::prioryearClick() { Calendar->showDate(SelectedDate().addYears(-1)); }

void TBrDateForm::nextyearClick() { Calendar->showDate(SelectedDate().addYears(1)); }

void TBrDateForm::PrevMonthBtnClick() { Calendar->showDate(SelectedDate().addMonths(-1)); }

void TBrDateForm::NextMonthBtnClick() { Calendar->showDate(SelectedDate().addMonths(1)); }

void TBrDateForm::CalendarDblClick() { OKBtn->click(); }

void TBrDateForm::cancelBtnClick() { reject(); }

void TBrDateForm::FormKeyPress(QChar& key)
{
    if (key == QChar(WidgetEvents::Enter))
        OKBtn->setFocus();
}

void TBrDateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

void TBrDateForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { FormActivate(); });
}

bool TBrDateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Calendar->cells()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        calendarDoubleClickAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TBrDateForm::calendarKeyPress(QChar& key)
{
    if (key == QChar(WidgetEvents::Enter)) {
        key = QChar();
        OKBtn->click();
    } else if (key == QChar(WidgetEvents::Escape)) {
        key = QChar();
        cancelBtn->click();
    }
}

// A double-click on a day cell first makes that day the date, as its first click would; elsewhere
// the date stays.
void TBrDateForm::calendarDoubleClickAt(QPoint point)
{
    if (const QDate day = Calendar->dayAt(point); day.isValid())
        Calendar->showDate(day);
    guarded([this] { CalendarDblClick(); });
}

DateEditPicker::DateEditPicker(QLineEdit* edit, QAbstractButton* button, std::function<void(const QString&)> setText,
                               QWidget* nextFocus)
    : QObject(edit), m_edit(edit), m_button(button), m_setText(std::move(setText)), m_nextFocus(nextFocus)
{
    m_button->hide();
    edit->installEventFilter(this);
    onClick(button, [this] { buttonClick(); });
}

bool DateEditPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showButtonWithFocus();
    return QObject::eventFilter(watched, event);
}

// The window's focus widget, not the application's: while another window (a dialog, another
// program) is active, the edit keeps the focus of its own window and the button stays.
void DateEditPicker::showButtonWithFocus()
{
    const QWidget* focus = m_edit->window()->focusWidget();
    m_button->setVisible(focus == m_edit || focus == m_button);
}

// One use of the picker: BrDateForm refers to it from creation to freeing. However the use ends,
// also by an error, which then goes on to the caller, the picker is freed and the button hidden.
void DateEditPicker::buttonClick()
{
    BrDateForm = new TBrDateForm(m_edit->window());
    try {
        pickDate();
    } catch (...) {
        endUse();
        throw;
    }
    endUse();
}

void DateEditPicker::pickDate()
{
    if (BrDateForm->exec() != QDialog::Accepted)
        return;
    m_setText(rtl::DateToStr(BrDateForm->SelectedDate()));
    if (m_nextFocus)
        focusOn(m_nextFocus);
}

void DateEditPicker::endUse()
{
    delete std::exchange(BrDateForm, nullptr);
    // A clicked button holds the focus; the edit takes it back rather than the button passing it on
    // along the tab order as it hides.
    if (m_button->window()->focusWidget() == m_button)
        m_edit->setFocus();
    showButtonWithFocus();
}
