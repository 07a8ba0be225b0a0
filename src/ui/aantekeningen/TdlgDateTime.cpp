/*
 * Keeps a month calendar and a date field on one date and turns a left double-click or Enter into
 * the end of the dialog. Both controls start on today; a change in either is copied to the other
 * under one shared flag. An event filter on the calendar and its children sees clicks and Enter
 * first, and both go through CalenderDblClick to done, which hands over the calendar's date.
 */
#include "ui/aantekeningen/TdlgDateTime.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// Shared by every calendar dialog: while one control is being set from the
// other, the other's change handler copies nothing back.
bool s_bezig = false;

// Holds the flag for one scope. The destructor clears it outright instead of restoring an earlier
// value, so guards must not nest; both handlers therefore test the flag before they make one.
class Bezig
{
public:
    Bezig() { s_bezig = true; }
    ~Bezig() { s_bezig = false; }
    Bezig(const Bezig&) = delete;
    Bezig& operator=(const Bezig&) = delete;
};

} // namespace

TdlgDateTime::TdlgDateTime(QWidget* owner, QDate* resultaat) : StirwenForm(owner), m_resultaat(resultaat)
{
    setObjectName(QStringLiteral("dlgDateTime"));
    setWindowTitle(QStringLiteral("Kalender"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BorderStyle = bsToolWindow;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Calender = new QCalendarWidget(this);
    Calender->setObjectName(QStringLiteral("Calender"));
    Calender->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calender->setGridVisible(false);
    Calender->setMinimumSize(193, 137);
    // No mark on today: today looks like any other day.
    Calender->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    layout->addWidget(Calender);
    DateTimePicker = new QDateEdit(this);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
    DateTimePicker->setCalendarPopup(false);
    layout->addWidget(DateTimePicker);

    {
        const Bezig bezig;
        const QDate vandaag = QDate::currentDate();
        Calender->setSelectedDate(vandaag);
        DateTimePicker->setDate(vandaag);
    }
    // Connected only after both controls hold today, so setting the initial dates runs no handler.
    connect(DateTimePicker, &QDateEdit::dateChanged, this, [this] { DateTimePickerChange(); });
    connect(Calender, &QCalendarWidget::selectionChanged, this, [this] { CalenderClick(); });
    // Double-clicks anywhere on the calendar, its title included, come here first.
    Calender->installEventFilter(this);
    // Clicks land on the calendar's inner widgets, so the children need the filter too; a child
    // created later would not be watched.
    for (QWidget* deel : Calender->findChildren<QWidget*>())
        deel->installEventFilter(this);
    StyleForm();
}

void TdlgDateTime::DateTimePickerChange()
{
    if (s_bezig) return;
    const Bezig bezig;
    Calender->setSelectedDate(DateTimePicker->date());
}

void TdlgDateTime::CalenderClick()
{
    if (s_bezig) return;
    const Bezig bezig;
    DateTimePicker->setDate(Calender->selectedDate());
}

// Finds the title bar by the object name Qt gives it inside the calendar. If it is absent or
// hidden, no point counts as title. A bar of 180 by 20 at global (100, 50) covers x 100 to 279 and
// y 50 to 69.
bool TdlgDateTime::BovenTitel(const QPoint& globaal) const
{
    const auto* balk = Calender->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    if (!balk || !balk->isVisible()) return false;
    return QRect(balk->mapToGlobal(QPoint(0, 0)), balk->size()).contains(globaal);
}

void TdlgDateTime::CalenderDblClick(const QPoint& globaal)
{
    if (BovenTitel(globaal)) return;
    done(1);
}

bool TdlgDateTime::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto* muis = static_cast<QMouseEvent*>(event);
        if (muis->button() == Qt::LeftButton) {
            if (BovenTitel(muis->globalPosition().toPoint())) return false;
            // A day: the calendar first takes the day under the pointer.
            QMetaObject::invokeMethod(
                this, [this, p = muis->globalPosition().toPoint()] { CalenderDblClick(p); },
                Qt::QueuedConnection);
            // The event still goes on to the calendar; the queued call runs afterwards with its
            // own copy of the position, as the event no longer exists by then.
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* toets = static_cast<QKeyEvent*>(event);
        if (toets->key() == Qt::Key_Return || toets->key() == Qt::Key_Enter) {
            CalenderDblClick(QCursor::pos());
            // Enter is consumed even when the pointer is on the title and the dialog stays open.
            return true;
        }
    }
    return StirwenForm::eventFilter(object, event);
}

void TdlgDateTime::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CalenderDblClick(QCursor::pos());
        event->accept();
        return;
    }
    StirwenForm::keyPressEvent(event);
}

void TdlgDateTime::done(int result)
{
    // Written before the base class ends the dialog, whatever the result; the pointer may be null,
    // otherwise its target must outlive the dialog.
    if (m_resultaat) *m_resultaat = Calender->selectedDate();
    StirwenForm::done(result);
}
