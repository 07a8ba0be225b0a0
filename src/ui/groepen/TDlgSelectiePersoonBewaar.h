#pragma once
// "Selectie samenstellen": stores the kinship selections of a group as its
// members, with a bar per phase, a bar over the selections and "Stop". The run
// goes on the main thread; the dialog is application-modal while it runs, so
// "Stop" is the only control that takes input, and the run lets the window's
// events (and the relatives worker's calls) through as it visits persons.
// After each such wait it checks that the program still shows the tree the run
// started on; when not, the run stops.

#include "ui/StirwenForm.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class Selectie;
class Stamboom;
class VerwantenBewaar;

class TDlgSelectiePersoonBewaar : public StirwenForm
{
    Q_OBJECT

public:
    // persoon 0: every kinship selection of the group, else only those of that
    // reference person.
    TDlgSelectiePersoonBewaar(QWidget* owner, std::uint32_t persoon, Selectie& selectie, Stamboom& boom);
    ~TDlgSelectiePersoonBewaar() override;

    QLabel* lblBestand = nullptr;
    QProgressBar* pb = nullptr;
    QLabel* lblTotaal = nullptr;
    QProgressBar* total = nullptr;
    QPushButton* butStop = nullptr;

    // Shows the dialog, runs the selections and stores the members under the
    // group of the first condition; the tree is in memory mode for the run and
    // flushed back after it. True when the run was not stopped.
    bool Bewaar();
    // Asks the run to stop at its next test.
    void butStopClick();
    bool Lopend() const;

    // Called at every wait of a run (tests step in here, as a user would).
    static void ZetBijWachten(std::function<void(TDlgSelectiePersoonBewaar&)> aanroep);
    // The tree the program shows now; a run stops when the answer differs
    // from the one at its start. None installed: no such check.
    static void ZetHuidigeBoom(std::function<const Stamboom*()> bron);
    // Installs the dialog as the selection engine's storing of kinship
    // selections.
    static void Installeer();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Wacht();

    Stamboom& m_boom;
    std::uint32_t m_groep;
    std::unique_ptr<VerwantenBewaar> m_run;
    QElapsedTimer m_laatsteWacht;
    const Stamboom* m_boomBijStart = nullptr;
};
