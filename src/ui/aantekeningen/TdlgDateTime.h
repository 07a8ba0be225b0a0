#pragma once
// The small calendar "Kalender": a month calendar with week numbers above a date
// field, kept in step with each other. A double-click or Enter accepts the date
// (result 1), except while the mouse pointer rests on the calendar's month title
// with its arrows: there a double-click only moves the month. Whatever way the
// dialog ends, the calendar's date is written to the caller's value; callers use
// it only after result 1.

#include "ui/StirwenForm.h"

#include <QDate>

class QCalendarWidget;
class QDateEdit;

class TdlgDateTime : public StirwenForm
{
    Q_OBJECT

public:
    // resultaat: the caller's value, written when the dialog ends.
    TdlgDateTime(QWidget* owner, QDate* resultaat);

    QCalendarWidget* Calender = nullptr;
    QDateEdit* DateTimePicker = nullptr;

    // Whether a point (global coordinates) lies on the month title of the calendar.
    bool BovenTitel(const QPoint& globaal) const;
    // A double-click on the calendar, or Enter, with the pointer at that point.
    void CalenderDblClick(const QPoint& globaal);

    void done(int result) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DateTimePickerChange();
    void CalenderClick();

    QDate* m_resultaat;
};
