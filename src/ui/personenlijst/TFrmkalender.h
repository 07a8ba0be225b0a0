#pragma once
// The calendar window (window kind 4): a tool window around the calendar frame,
// at the place the program settings' "Calendar" section remembers. F9 brings
// up the window list, F1 the help of the active control.

#include "ui/StirwenForm.h"

class Stamboom;
class TcmpKalender;

class TFrmkalender : public StirwenForm
{
    Q_OBJECT

public:
    TFrmkalender(QWidget* owner, Stamboom* boom);

    TcmpKalender* Kader() const { return m_kader; }

    void ApplyEnabled() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BewaarPlaats();

    Stamboom* m_boom = nullptr;
    TcmpKalender* m_kader = nullptr;
};
