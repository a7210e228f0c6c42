#pragma once

#include <QDate>
#include <QDialog>
#include <QObject>
#include <functional>

class QAbstractButton;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

// The date picker "选择日期": a modal month calendar that opens on today's date. OK returns the
// picked date through SelectedDate; 关闭 and Esc return nothing.
class TBrDateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBrDateForm(QWidget* owner);

    QDate SelectedDate() const;

    // Handlers of the dialog.
    void FormShow();
    void FormActivate();
    void CalendarChange();
    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void CalendarDblClick();
    void cancelBtnClick();
    void FormKeyPress(QChar& key);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MonthCalendar;

    void placeControls();
    void connectHandlers();
    void calendarKeyPress(QChar& key);
    void calendarDoubleClickAt(QPoint point);

    QLabel* nf;                 // year of the calendar's date
    QLabel* yf;                 // month
    QLabel* rq;                 // day
    MonthCalendar* Calendar;
    QPushButton* prioryear;     // 上年
    QPushButton* nextyear;      // 下年
    QPushButton* PrevMonthBtn;  // 上月
    QPushButton* NextMonthBtn;  // 下月
    QPushButton* OKBtn;         // 确定
    QPushButton* cancelBtn;     // 关闭
};

// The picker that a ">>>" button click has open, for the time of that click.
extern TBrDateForm* BrDateForm;

// The calling protocol of a date edit and its ">>>" button: the button shows whenever the edit has
// the focus of its window, however the focus came (Tab, a click, back from a dialog), and while the
// button itself has it; a click picks a date into the edit.
class DateEditPicker : public QObject
{
    Q_OBJECT

public:
    // setText assigns the edit's text the way the page assigns texts; nextFocus (optional) takes
    // the focus after OK. The protocol lives as a child of the edit.
    DateEditPicker(QLineEdit* edit, QAbstractButton* button, std::function<void(const QString&)> setText,
                   QWidget* nextFocus = nullptr);

    void buttonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickDate();
    void endUse();
    void showButtonWithFocus();

    QLineEdit* m_edit;
    QAbstractButton* m_button;
    std::function<void(const QString&)> m_setText;
    QWidget* m_nextFocus;
};
