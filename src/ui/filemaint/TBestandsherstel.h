#pragma once
// The progress window of the clean-up of a tree ("Bestand opschonen", mode 1)
// and of its check and repair ("Bestandscontrole en -reparatie", mode 0): the
// part being worked on with its bar, the overall bar and "Stop". It owns the
// worker of its mode (filemaint/Bestandherstel.h, filemaint/Bestandreparatie.h):
// the worker is the store's one admitted thread with an unfiltered privacy
// entry; the window starts it, shows its counters at most 30 times a second
// and frees it after every end. The window is application-modal, so nothing
// else reads the lists the worker rebuilds; the application's idle handler
// is held from the window's making until the worker has ended (the main
// window's idle work reads those lists too) and then given back.
//
// The end call comes once, on the main thread, after every end of the worker
// (Gelukt, Gestopt by the button, Mislukt after the worker showed its message);
// it closes the window, which frees itself.

#include "filemaint/Bestandherstel.h"
#include "filemaint/Bestandreparatie.h"
#include "platform/IdleSlot.h"
#include "ui/StirwenForm.h"

#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class Stamboom;

class TBestandsherstel : public StirwenForm
{
    Q_OBJECT

public:
    using EindeAanroep = std::function<void(OnderhoudAfloop afloop, bool metVeiligheidskopie)>;

    // Makes the worker of the mode (1 the clean-up, 0 the check and repair),
    // suspended and registered. metVeiligheidskopie is handed back to the end
    // call.
    TBestandsherstel(QWidget* owner, bool metVeiligheidskopie, std::uint8_t modus, Stamboom& boom,
                     EindeAanroep einde);
    // The clean-up (mode 1).
    TBestandsherstel(QWidget* owner, bool metVeiligheidskopie, Stamboom& boom, EindeAanroep einde)
        : TBestandsherstel(owner, metVeiligheidskopie, 1, boom, std::move(einde))
    {
    }
    ~TBestandsherstel() override;

    // Sets the overall bar and starts the worker.
    void Start();
    // "Moment", disabled; stops the worker and waits for it (the end call
    // comes meanwhile).
    void ButStopClick();

    std::uint8_t Modus() const { return m_modus; }
    // The worker of the mode; the other is none.
    Bestandherstel* Werker() { return m_werker.get(); }
    Bestandreparatie* Reparatie() { return m_reparatie.get(); }
    bool MetVeiligheidskopie() const { return m_metVeiligheidskopie; }

    QFrame* Bevel = nullptr;
    QLabel* lblBestand = nullptr;
    QProgressBar* pb = nullptr;
    QLabel* lblTotaal = nullptr;
    QProgressBar* total = nullptr;
    QPushButton* butStop = nullptr;

    // How often the bars are brought up to date.
    static constexpr int kBijwerkMs = 34;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape does not close the window: only the button stops the worker.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Bijwerken();
    void WerkerKlaar();
    void IdleTerug();

    StwThread* Draad() const;
    const Bestandherstel::Voortgang* Stand() const;
    QString Opschrift() const;
    OnderhoudAfloop Afloop() const;
    void StopWerker();

    std::uint8_t m_modus;
    std::unique_ptr<Bestandherstel> m_werker;
    std::unique_ptr<Bestandreparatie> m_reparatie;
    QTimer* m_klok = nullptr;
    bool m_metVeiligheidskopie;
    bool m_stoppen = false;
    std::uint32_t m_opschriftGezien = 0;
    EindeAanroep m_einde;
    // The idle handler the window holds back during the run, and its owner.
    IdleHandler m_idleVoor;
    const void* m_idleEigenaar = nullptr;
};
