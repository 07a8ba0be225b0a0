#pragma once
// A progress window for a long step on the main thread that the user may stop:
// a caption, a label, a bar and "Annuleren". While it lives it is application
// modal, so no other window takes input (nothing can close the tree meanwhile);
// it repaints at most every 50 ms, so a step per person costs no round of the
// event loop per person. Escape and closing the window stop as "Annuleren" does.

#include "ui/StirwenForm.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class ModaleVoortgang : public StirwenForm
{
    Q_OBJECT

public:
    ModaleVoortgang(QWidget* owner, const QString& titel, const QString& label);
    ~ModaleVoortgang() override;

    // The bar stands at positie of aantal; false once the user stopped.
    bool Stap(int positie, int aantal);
    bool Gestopt() const { return m_gestopt; }
    // How often the window was repainted (the 50 ms rule keeps it low).
    int Getekend() const { return m_getekend; }

    QLabel* Label = nullptr;
    QProgressBar* Balk = nullptr;
    QPushButton* ButAnnuleer = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QElapsedTimer m_klok;
    bool m_gestopt = false;
    int m_getekend = 0;
};
