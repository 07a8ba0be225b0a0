#pragma once
// The small window behind which a backup archive is written: a bar that the
// backup worker (filemaint/Backup.h) advances and a "Stop" button. It owns the
// worker; without waiting it is shown beside the main window while the worker
// runs, with waiting (a tree being closed) Start returns only when the backup
// and its end call are over. The window frees itself when closed.
//
// The end call comes once, on the main thread, after every end of the worker:
// a backup that succeeded, one stopped with the button and one that failed
// (its reason logged and shown first). The end call closes the window; it must
// not delete it. Without an end call the window closes itself.

#include "filemaint/Backup.h"
#include "ui/StirwenForm.h"

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class Stamboom;

class TDlgBackup : public StirwenForm, public BackupVoortgang
{
    Q_OBJECT

public:
    using EindeAanroep = std::function<void(BackupAfloop afloop)>;

    // Makes the worker, suspended. wachten: the closing flag (the media are
    // left out and Start waits for the end).
    TDlgBackup(QWidget* owner, bool wachten, Stamboom& boom, const QString& archief, EindeAanroep einde);
    ~TDlgBackup() override;

    // Starts the worker; with waiting, returns once it has ended, its
    // synchronised calls and the end call carried out meanwhile. While it waits
    // the window's own input is served, so that "Stop" can be pressed; the
    // window may have closed and freed itself when Start returns.
    void Start();
    // "Moment", disabled; stops the worker and waits for it. The archive the
    // worker was writing never takes the target's place, so an older archive
    // there stays; then the window closes.
    void ButStopClick();

    Veiligheidskopie& Werker() { return *m_werker; }
    const QString& Archief() const { return m_archief; }

    QFrame* Bevel = nullptr;
    QLabel* lblTotaal = nullptr;
    QProgressBar* pbTotaal = nullptr;
    QPushButton* ButStop = nullptr;

    // Shown, the window takes the owner DialogOwner chooses (ui/DialogOwner.h):
    // the main window is disabled while the backup runs.
    void setVisible(bool visible) override;

    // BackupVoortgang
    void Voortgang(std::uint32_t maximum, std::int32_t positie) override;
    void Informatie(const QString& tekst) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does not close the window: only the button stops the backup.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WerkerKlaar();

    QString m_archief;
    std::unique_ptr<Veiligheidskopie> m_werker;
    bool m_wachten;
    EindeAanroep m_einde;
};
