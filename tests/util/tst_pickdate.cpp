#include "Pickdate.h"

#include "environment.h"
#include "errors.h"
#include "rtl.h"
#include "shell.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QDate Today(2024, 3, 5);

QCalendarWidget* calendarOf(QWidget* form) { return form->findChild<QCalendarWidget*>(QStringLiteral("Calendar")); }
QAbstractItemView* cellsOf(QWidget* form) { return calendarOf(form)->findChild<QAbstractItemView*>(); }
QPushButton* buttonOf(QWidget* form, const QString& name) { return form->findChild<QPushButton*>(name); }
QString labelText(QWidget* form, const char* name) { return form->findChild<QLabel*>(QLatin1String(name))->text(); }

// The date line across the top, numbers and words joined: "2024年3月5日".
QString dateLine(QWidget* form)
{
    QString line;
    for (const char* name : {"nf", "Label1", "yf", "Label3", "rq", "Label5"})
        line += labelText(form, name);
    return line;
}

// The centre of the grid cell that shows the day of the shown month.
QPoint dayCell(QWidget* form, int day)
{
    QAbstractItemView* cells = cellsOf(form);
    QAbstractItemModel* model = cells->model();
    for (int row = 1; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            if ((cell.flags() & Qt::ItemIsEnabled) && cell.data().toInt() == day)
                return cells->visualRect(cell).center();
        }
    return {};
}

// The centre of a cell of the grid: row 0 holds the weekday names.
QPoint gridCell(QWidget* form, int row, int column)
{
    QAbstractItemView* cells = cellsOf(form);
    return cells->visualRect(cells->model()->index(row, column)).center();
}

// The ways to end the picker, as the user takes them.
void takeWay(QWidget* form, const QString& way)
{
    QWidget* viewport = cellsOf(form)->viewport();
    if (way == "OK")
        QTest::mouseClick(buttonOf(form, "OKBtn"), Qt::LeftButton);
    else if (way == "Enter")
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    else if (way == "double-click on the 20th")
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, dayCell(form, 20));
    else if (way == "desktop double-click on the 20th") // press, release, press, double-click, release
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(form, dayCell(form, 20)));
    else if (way == "double-click on a blank cell")
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, gridCell(form, 1, 0));
    else if (way == "double-click on the weekday row")
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, gridCell(form, 0, 3));
    else if (way == "close")
        QTest::mouseClick(buttonOf(form, "cancelBtn"), Qt::LeftButton);
    else if (way == "Esc")
        QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
    else if (way == "Enter on a focused 确定" || way == "Enter on a focused 关闭") {
        QPushButton* button = buttonOf(form, way.endsWith(u"确定") ? "OKBtn" : "cancelBtn");
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
    }
    else
        QFAIL(qPrintable("unknown way " + way));
}

// What exec() returns for a picker that the user's way did not end.
const int StillOpen = -1;

// Ends the picker the user's way; a picker that stays open ends as StillOpen rather than hanging.
void endPicker(QWidget* form, const QString& way)
{
    takeWay(form, way);
    if (form->isVisible())
        static_cast<QDialog*>(form)->done(StillOpen);
}

// A page with a date edit, its ">>>" button over the edit's right end and the edit that follows,
// shown and active with the focus in the following edit. The page assigns the edit's texts itself
// and keeps a log of them.
struct DatePage
{
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral(">>>"), &window);
    QLineEdit* next = new QLineEdit(&window);
    QStringList assigned;
    std::function<void(const QString&)> assign = [this](const QString& text) {
        assigned << text;
        edit->setText(text);
    };
    DateEditPicker* picker;

    explicit DatePage(bool hasNext)
    {
        edit->setGeometry(10, 10, 100, 20);
        button->setGeometry(87, 10, 23, 20);
        next->setGeometry(10, 40, 100, 20);
        edit->setText(QStringLiteral("2023-01-01"));
        next->setText(QStringLiteral("A-17"));
        picker = new DateEditPicker(edit, button, [this](const QString& text) { assign(text); }, hasNext ? next : nullptr);
        next->setFocus();
        activate();
    }

    // The desktop gives the page the activation, back from a dialog or another window.
    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    bool focusEdit()
    {
        edit->setFocus(Qt::MouseFocusReason);
        return edit->hasFocus();
    }
};

}

class TestPickdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
    }

    void init() { environment::setToday(Today); }
    void cleanupTestCase() { environment::setToday(QDate()); }

    // The dialog as it opens: on today, the date line without leading zeros, its controls in place.
    void opensOnToday()
    {
        TBrDateForm form(nullptr);
        QCOMPARE(form.SelectedDate(), Today);
        QCOMPARE(dateLine(&form), QStringLiteral("2024年3月5日"));
        QCOMPARE(form.windowTitle(), QStringLiteral("选择日期"));
        QCOMPARE(form.size(), QSize(559, 398));
        QVERIFY(form.windowFlags().testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint));
        QVERIFY(!(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(form.font().family(), QStringLiteral("宋体"));
        QCOMPARE(form.font().pixelSize(), 12);

        QCalendarWidget* calendar = calendarOf(&form);
        QCOMPARE(calendar->size(), QSize(325, 183));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        auto* bevel = form.findChild<QFrame*>(QStringLiteral("Bevel1"));
        QCOMPARE(bevel->size(), QSize(337, 193));
        QVERIFY(bevel->geometry().contains(calendar->geometry()));

        const QStringList column = {"prioryear", "nextyear", "PrevMonthBtn", "NextMonthBtn", "OKBtn", "cancelBtn"};
        const QStringList texts = {"上年&P", "下年&N", "上月&S", "下月&X", "确定&Y", "关闭&C "};
        for (int i = 0; i < column.size(); ++i) {
            QPushButton* button = buttonOf(&form, column[i]);
            QCOMPARE(button->text(), texts[i]);
            QCOMPARE(button->size(), QSize(65, 24));
            if (i > 0)
                QVERIFY(button->y() > buttonOf(&form, column[i - 1])->y());
        }
        QVERIFY(buttonOf(&form, "OKBtn")->isDefault());

        // The date line reads left to right on one line above the calendar.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QRect previous;
        for (const char* name : {"nf", "Label1", "yf", "Label3", "rq", "Label5"}) {
            auto* label = form.findChild<QLabel*>(QLatin1String(name));
            const QRect rect(label->mapTo(&form, QPoint(0, 0)), label->size());
            QVERIFY(rect.bottom() < bevel->y());
            if (previous.isValid()) {
                QVERIFY(rect.left() > previous.right());
                QCOMPARE(rect.center().y(), previous.center().y());
            }
            previous = rect;
        }
    }

    // The weekday row reads in Chinese from Sunday on, also where the system's locale is C.
    void weekdaysInChineseWhateverTheLocale()
    {
        const QLocale system;
        QLocale::setDefault(QLocale::c());
        const auto restore = qScopeGuard([&] { QLocale::setDefault(system); });
        TBrDateForm form(nullptr);
        QAbstractItemModel* model = cellsOf(&form)->model();
        QStringList weekdays;
        for (int column = 0; column < model->columnCount(); ++column)
            weekdays << model->index(0, column).data().toString();
        QCOMPARE(weekdays, (QStringList{"周日", "周一", "周二", "周三", "周四", "周五", "周六"}));
        QCOMPARE(dayCell(&form, 5), gridCell(&form, 2, 2)); // Tuesday of the second week
    }

    // Without a date set for it, today is the system's date.
    void opensOnTheSystemDate()
    {
        environment::setToday(QDate());
        TBrDateForm form(nullptr);
        const QDate today = QDate::currentDate();
        QCOMPARE(form.SelectedDate(), today);
        QCOMPARE(dateLine(&form), QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    }

    // The focus starts in the calendar and moves calendar, 确定, 关闭; the letters after "&" click
    // their buttons; Enter reaching the dialog itself puts the focus on 确定.
    void keyboard()
    {
        TBrDateForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* calendarFocus = form.focusWidget();
        QVERIFY(calendarOf(&form)->isAncestorOf(calendarFocus));
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), buttonOf(&form, "OKBtn"));
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), buttonOf(&form, "cancelBtn"));
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), calendarFocus);

        QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier); // a button's accelerator clicks it shortly after
        QTRY_COMPARE(form.SelectedDate(), QDate(2025, 3, 5));
        QTest::keyClick(&form, Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(form.SelectedDate(), QDate(2025, 4, 5));
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(form.SelectedDate(), QDate(2025, 3, 5));
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(form.SelectedDate(), QDate(2024, 3, 5));
        QCOMPARE(form.focusWidget(), calendarFocus);

        QChar key('a');
        form.FormKeyPress(key);
        QCOMPARE(form.focusWidget(), calendarFocus);
        key = QChar(13);
        form.FormKeyPress(key);
        QCOMPARE(key, QChar(13));
        QCOMPARE(form.focusWidget(), buttonOf(&form, "OKBtn"));
        QVERIFY(form.isVisible());

        QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(form.isHidden());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // The year and month buttons keep the day, or take the last day of a shorter month.
    void stepsKeepTheDay_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("line");

        QTest::newRow("31 Mar back, leap year") << QDate(2024, 3, 31) << "PrevMonthBtn" << QDate(2024, 2, 29) << "2024年2月29日";
        QTest::newRow("31 Mar back") << QDate(2023, 3, 31) << "PrevMonthBtn" << QDate(2023, 2, 28) << "2023年2月28日";
        QTest::newRow("31 Jan on, leap year") << QDate(2024, 1, 31) << "NextMonthBtn" << QDate(2024, 2, 29) << "2024年2月29日";
        QTest::newRow("31 Jan on") << QDate(2023, 1, 31) << "NextMonthBtn" << QDate(2023, 2, 28) << "2023年2月28日";
        QTest::newRow("31 May on") << QDate(2024, 5, 31) << "NextMonthBtn" << QDate(2024, 6, 30) << "2024年6月30日";
        QTest::newRow("15 Dec on") << QDate(2024, 12, 15) << "NextMonthBtn" << QDate(2025, 1, 15) << "2025年1月15日";
        QTest::newRow("15 Jan back") << QDate(2024, 1, 15) << "PrevMonthBtn" << QDate(2023, 12, 15) << "2023年12月15日";
        QTest::newRow("year back") << QDate(2024, 3, 5) << "prioryear" << QDate(2023, 3, 5) << "2023年3月5日";
        QTest::newRow("year on") << QDate(2024, 3, 5) << "nextyear" << QDate(2025, 3, 5) << "2025年3月5日";
        QTest::newRow("29 Feb year on") << QDate(2024, 2, 29) << "nextyear" << QDate(2025, 2, 28) << "2025年2月28日";
        QTest::newRow("29 Feb year back") << QDate(2024, 2, 29) << "prioryear" << QDate(2023, 2, 28) << "2023年2月28日";
        QTest::newRow("28 Feb into a leap year") << QDate(2023, 2, 28) << "nextyear" << QDate(2024, 2, 28) << "2024年2月28日";
    }

    void stepsKeepTheDay()
    {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QFETCH(QString, line);
        environment::setToday(start);
        TBrDateForm form(nullptr);
        QSignalSpy changes(calendarOf(&form), &QCalendarWidget::selectionChanged);
        buttonOf(&form, button)->click();
        QCOMPARE(form.SelectedDate(), expected);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(calendarOf(&form)->monthShown(), expected.month());
        QCOMPARE(dateLine(&form), line);
    }

    // Only the days of the shown month take clicks and arrow keys; the other cells are blank.
    void onlyDaysOfTheMonthArePicked()
    {
        environment::setToday(QDate(2024, 3, 1));
        TBrDateForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* viewport = cellsOf(&form)->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, gridCell(&form, 1, 0)); // 25 February
        QCOMPARE(form.SelectedDate(), QDate(2024, 3, 1));
        QTest::keyClick(cellsOf(&form), Qt::Key_Left);
        QCOMPARE(form.SelectedDate(), QDate(2024, 3, 1));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, dayCell(&form, 20));
        QCOMPARE(form.SelectedDate(), QDate(2024, 3, 20));
        QCOMPARE(dateLine(&form), QStringLiteral("2024年3月20日"));
        QTest::keyClick(cellsOf(&form), Qt::Key_Down);
        QCOMPARE(form.SelectedDate(), QDate(2024, 3, 27));
        QTest::keyClick(cellsOf(&form), Qt::Key_Down);
        QCOMPARE(form.SelectedDate(), QDate(2024, 3, 27));

        const QImage image = cellsOf(&form)->viewport()->grab().toImage();
        const QRect blank = cellsOf(&form)->visualRect(cellsOf(&form)->model()->index(1, 0)).adjusted(2, 2, -2, -2);
        const QColor background = image.pixelColor(blank.topLeft());
        for (int y = blank.top(); y <= blank.bottom(); ++y)
            for (int x = blank.left(); x <= blank.right(); ++x)
                QCOMPARE(image.pixelColor(x, y), background);
    }

    // How the dialog ends, and the date it returns.
    void endsByUsersChoice_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("result");
        QTest::addColumn<QDate>("date");

        QTest::newRow("OK") << "OK" << int(QDialog::Accepted) << QDate(2024, 4, 5);
        QTest::newRow("Enter") << "Enter" << int(QDialog::Accepted) << QDate(2024, 4, 5);
        QTest::newRow("day cell") << "double-click on the 20th" << int(QDialog::Accepted) << QDate(2024, 4, 20);
        QTest::newRow("day cell, from the desktop") << "desktop double-click on the 20th" << int(QDialog::Accepted) << QDate(2024, 4, 20);
        QTest::newRow("blank cell") << "double-click on a blank cell" << int(QDialog::Accepted) << QDate(2024, 4, 5);
        QTest::newRow("weekday row") << "double-click on the weekday row" << int(QDialog::Accepted) << QDate(2024, 4, 5);
        QTest::newRow("close") << "close" << int(QDialog::Rejected) << QDate(2024, 4, 5);
        QTest::newRow("Esc") << "Esc" << int(QDialog::Rejected) << QDate(2024, 4, 5);
        QTest::newRow("Enter on 确定") << "Enter on a focused 确定" << int(QDialog::Accepted) << QDate(2024, 4, 5);
        QTest::newRow("Enter on 关闭") << "Enter on a focused 关闭" << int(QDialog::Rejected) << QDate(2024, 4, 5);
    }

    void endsByUsersChoice()
    {
        QFETCH(QString, way);
        QFETCH(int, result);
        QFETCH(QDate, date);
        TBrDateForm form(nullptr);
        whenModal([way](QWidget* dialog) {
            buttonOf(dialog, "NextMonthBtn")->click();
            endPicker(dialog, way);
        });
        QCOMPARE(form.exec(), result);
        QCOMPARE(form.SelectedDate(), date);
    }

    // The ">>>" button shows while the edit has the focus, and stays for a click on itself and
    // while another window is active.
    void buttonFollowsTheFocus()
    {
        DatePage page(true);
        QVERIFY(page.button->isHidden());
        QVERIFY(page.focusEdit());
        QVERIFY(page.button->isVisible());
        page.next->setFocus(Qt::TabFocusReason);
        QVERIFY(page.button->isHidden());

        QVERIFY(page.focusEdit());
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(page.button->isVisible());
        page.activate();
        QVERIFY(page.edit->hasFocus());
        QVERIFY(page.button->isVisible());

        page.button->setFocus(Qt::MouseFocusReason);
        QVERIFY(page.button->isVisible());
    }

    // OK writes the picked date, opened on today and not on the edit's date, then the focus moves on
    // where the edit has a next one, its text selected for typing over, and stays with the edit
    // otherwise.
    void okWritesThePickedDate_data()
    {
        QTest::addColumn<bool>("hasNext");
        QTest::newRow("with next edit") << true;
        QTest::newRow("without") << false;
    }

    void okWritesThePickedDate()
    {
        QFETCH(bool, hasNext);
        DatePage page(hasNext);
        QVERIFY(page.focusEdit());
        QDate opened;
        whenModal([&](QWidget* dialog) {
            opened = BrDateForm->SelectedDate();
            buttonOf(dialog, "NextMonthBtn")->click();
            buttonOf(dialog, "OKBtn")->click();
        });
        QTest::mouseClick(page.button, Qt::LeftButton);
        QCOMPARE(opened, Today);
        QCOMPARE(page.assigned, QStringList{"2024-04-05"});
        QCOMPARE(page.edit->text(), QStringLiteral("2024-04-05"));
        QCOMPARE(page.button->isVisible(), !hasNext);
        QCOMPARE(BrDateForm, nullptr);
        QVERIFY(page.window.findChildren<TBrDateForm*>().isEmpty());

        page.activate();
        QCOMPARE(QApplication::focusWidget(), hasNext ? page.next : page.edit);
        QCOMPARE(page.next->selectedText(), hasNext ? QStringLiteral("A-17") : QString());
        QCOMPARE(page.button->isVisible(), !hasNext);
    }

    // A picked day is written as the date alone, also on a day whose midnight a clock change skips.
    void dateTextHasNoTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::newRow("Shanghai, 1940") << QByteArray("Asia/Shanghai") << QDate(1940, 6, 1);
        QTest::newRow("Sao Paulo, 2018") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4);
    }

    void dateTextHasNoTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        const ZoneScope inZone(zone);
        QVERIFY2(day.startOfDay().time() != QTime(0, 0), "the zone has no gap at that midnight here");
        environment::setToday(day);
        DatePage page(true);
        QVERIFY(page.focusEdit());
        whenModal([](QWidget* dialog) { buttonOf(dialog, "OKBtn")->click(); });
        QTest::mouseClick(page.button, Qt::LeftButton);
        QCOMPARE(page.assigned, QStringList{rtl::DateToStr(day)});
    }

    // 关闭 and Esc leave the edit's text and the focus as they were, and the button shown with the
    // edit's focus, also when the button does not take the focus from the edit.
    void cancelKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("buttonTakesFocus");
        QTest::newRow("close") << "close" << true;
        QTest::newRow("Esc") << "Esc" << true;
        QTest::newRow("close, button without focus") << "close" << false;
    }

    void cancelKeepsTheEdit()
    {
        QFETCH(QString, way);
        QFETCH(bool, buttonTakesFocus);
        DatePage page(true);
        if (!buttonTakesFocus)
            page.button->setFocusPolicy(Qt::NoFocus);
        QVERIFY(page.focusEdit());
        QWidget* open = nullptr;
        whenModal([&](QWidget* dialog) {
            open = dialog;
            QCOMPARE(BrDateForm, dialog);
            QCOMPARE(dialog->parentWidget(), &page.window);
            endPicker(dialog, way);
        });
        QTest::mouseClick(page.button, Qt::LeftButton);
        QVERIFY(open);
        QVERIFY(page.assigned.isEmpty());
        QCOMPARE(page.edit->text(), QStringLiteral("2023-01-01"));
        QVERIFY(page.button->isVisible());
        QCOMPARE(BrDateForm, nullptr);
        QVERIFY(page.window.findChildren<TBrDateForm*>().isEmpty());

        page.activate();
        QCOMPARE(QApplication::focusWidget(), page.edit);
        QVERIFY(page.button->isVisible());
        page.next->setFocus(Qt::TabFocusReason);
        QVERIFY(page.button->isHidden());
        QTest::mouseClick(page.edit, Qt::LeftButton);
        QVERIFY(page.button->isVisible());
    }

    // An error of the page's assignment reaches the caller; the picker is freed all the same.
    void errorStillFreesThePicker()
    {
        DatePage page(true);
        page.assign = [](const QString& text) { throw EConvertError("'" + text + "' is refused"); };
        QVERIFY(page.focusEdit());
        whenModal([](QWidget* dialog) { buttonOf(dialog, "OKBtn")->click(); });
        QVERIFY_THROWS_EXCEPTION(EConvertError, page.picker->buttonClick());
        QCOMPARE(BrDateForm, nullptr);
        QVERIFY(page.window.findChildren<TBrDateForm*>().isEmpty());
        QVERIFY(page.button->isVisible());
        page.activate();
        QCOMPARE(QApplication::focusWidget(), page.edit);

        // Clicked, the error ends in the default error box.
        shell::Script script;
        page.next->setFocus();
        QVERIFY(page.focusEdit());
        whenModal([](QWidget* dialog) { buttonOf(dialog, "OKBtn")->click(); });
        QTest::mouseClick(page.button, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{"'2024-03-05' is refused"});
        QCOMPARE(BrDateForm, nullptr);
        QCOMPARE(page.button->isVisible(), page.edit->window()->focusWidget() == page.edit);
    }
};

QTEST_MAIN(TestPickdate)
#include "tst_pickdate.moc"
