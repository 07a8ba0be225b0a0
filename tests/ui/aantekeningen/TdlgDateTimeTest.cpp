/*
 * Checks the date dialog through Qt events and through its own widgets. The first test builds a
 * fresh dialog for each table row, aims a double-click or Enter at a day or at the month title,
 * and compares visibility, result and written date with the row. The second changes the calendar
 * and the date field in turn and then rejects the dialog. Both hand the dialog a pointer to a
 * local QDate and read the outcome from there.
 */
#include "ui/aantekeningen/TdlgDateTime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCursor>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Plek
{
    Titel, // the month title with its arrows
    Dag,   // a day of the month grid
};

enum class Handeling
{
    Dubbelklik,
    Enter,
};

struct Geval
{
    const char* naam;
    Plek plek;
    Handeling handeling;
    bool sluit;
};

// Finds Qt's own child by its internal object name. A Qt that names it otherwise gives null, which
// the caller asserts on before use.
QWidget* Titelbalk(QCalendarWidget* kalender)
{
    return kalender->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
}

QAbstractItemView* Dagen(QCalendarWidget* kalender)
{
    return kalender->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
}

// Handling one event can post others, so several rounds let showing and closing settle before the
// test looks.
void Verwerk()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(TdlgDateTimeTest, DoubleClickAndEnterCloseOnADayButNotOverTheMonthTitle)
{
    const Geval gevallen[] = {
        {"double-click on a day", Plek::Dag, Handeling::Dubbelklik, true},
        {"double-click on the month title", Plek::Titel, Handeling::Dubbelklik, false},
        {"Enter with the pointer on a day", Plek::Dag, Handeling::Enter, true},
        {"Enter with the pointer on the month title", Plek::Titel, Handeling::Enter, false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        QDate resultaat;
        TdlgDateTime dialoog(nullptr, &resultaat);
        dialoog.show();
        Verwerk();
        QWidget* balk = Titelbalk(dialoog.Calender);
        QAbstractItemView* dagen = Dagen(dialoog.Calender);
        ASSERT_NE(balk, nullptr);
        ASSERT_NE(dagen, nullptr);
        // The 15th is always in the grid's middle rows.
        QWidget* doel = nullptr;
        QPoint punt;
        if (g.plek == Plek::Titel) {
            // Between the arrows and the month's name: the title bar itself (its
            // buttons open menus).
            doel = balk;
            // Walks left from the middle until no child widget covers the pixel. The loop ends
            // before x reaches 0, so a found point is never (0,0) and a null point means nothing
            // was free.
            for (int x = balk->width() / 2; x > 0; --x)
                if (!balk->childAt(x, balk->height() / 2)) {
                    punt = QPoint(x, balk->height() / 2);
                    break;
                }
            ASSERT_FALSE(punt.isNull()) << "no free place in the title";
        } else {
            doel = dagen->viewport();
            punt = dagen->visualRect(dagen->model()->index(3, 3)).center();
        }
        const QPoint globaal = doel->mapToGlobal(punt);
        // Tested apart from the events, so a wrong hit test shows up separately from wrong event
        // handling.
        EXPECT_EQ(dialoog.BovenTitel(globaal), g.plek == Plek::Titel);
        if (g.handeling == Handeling::Dubbelklik) {
            // Qt delivers a double-click as press, release, then the double-click event. Sent
            // events get no such lead-in by themselves, so the test sends the whole series.
            QMouseEvent druk(QEvent::MouseButtonPress, punt, globaal, Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(doel, &druk);
            QMouseEvent los(QEvent::MouseButtonRelease, punt, globaal, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
            QApplication::sendEvent(doel, &los);
            QMouseEvent dubbel(QEvent::MouseButtonDblClick, punt, globaal, Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(doel, &dubbel);
        } else {
            // A key event carries no position, so the pointer itself has to be on the spot first.
            QCursor::setPos(globaal);
            ASSERT_EQ(QCursor::pos(), globaal) << "the platform keeps no pointer position";
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&dialoog, &enter);
        }
        Verwerk();
        EXPECT_EQ(dialoog.isVisible(), !g.sluit);
        if (g.sluit) {
            EXPECT_EQ(dialoog.result(), 1);
            EXPECT_EQ(resultaat, dialoog.Calender->selectedDate());
        }
    }
}

TEST(TdlgDateTimeTest, CalendarAndDateFieldFollowEachOtherAndACancelStillWritesTheDate)
{
    QDate resultaat;
    auto dialoog = std::make_unique<TdlgDateTime>(nullptr, &resultaat);
    EXPECT_EQ(dialoog->Calender->selectedDate(), QDate::currentDate());
    EXPECT_EQ(dialoog->DateTimePicker->date(), QDate::currentDate());
    dialoog->DateTimePicker->setDate(QDate(1999, 12, 31));
    EXPECT_EQ(dialoog->Calender->selectedDate(), QDate(1999, 12, 31));
    dialoog->Calender->setSelectedDate(QDate(2004, 2, 29));
    EXPECT_EQ(dialoog->DateTimePicker->date(), QDate(2004, 2, 29));
    EXPECT_EQ(dialoog->Calender->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    dialoog->show();
    // Cancelling gives result 0 but still writes the date: a caller must look at the result, not
    // at the date, to know of a cancel.
    dialoog->reject();
    EXPECT_EQ(dialoog->result(), 0);
    EXPECT_EQ(resultaat, QDate(2004, 2, 29));
}

} // namespace
