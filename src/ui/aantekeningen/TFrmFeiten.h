#pragma once
// The facts window "Feiten": a side window hosting the facts frame over its whole
// client area. Frame and window hold the open tree and show nothing yet;
// opening the window again runs Vernieuw, which has nothing to refresh.

#include "ui/StirwenForm.h"

#include <QWidget>

class Stamboom;

class TCmpFeiten : public QWidget
{
    Q_OBJECT

public:
    TCmpFeiten(QWidget* owner, Stamboom* boom);
    Stamboom* Boom() const { return m_boom; }

private:
    Stamboom* m_boom;
};

class TFrmFeiten : public StirwenForm
{
    Q_OBJECT

public:
    TFrmFeiten(QWidget* owner, Stamboom* boom);

    Stamboom* Boom() const { return m_boom; }
    TCmpFeiten* Kader() const { return m_kader; }
    void Vernieuw() {}

private:
    Stamboom* m_boom;
    TCmpFeiten* m_kader;
};
