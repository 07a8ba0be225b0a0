#pragma once
// The check wizard "Controleren gegevens": three pages without tabs (the checks
// to run, the action of the age check, the run), then the run over the whole
// tree on a worker (checks/ControleRun.h). The bar follows the worker's count
// by timer; "Annuleer" during the run is the one stop path: it sets the stop
// request and waits for the worker, whose end closes the wizard.
//
// After a run that proposes markings as deceased the user is asked once; on
// "Ja" the preparation (saving the changes, a backup) runs first and the persons
// are written only when it succeeded.

#include "ui/StirwenForm.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ControleBron;
class ControleDraad;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class Stamboom;
struct CONTROLE_REGEL;
enum class ControleAfloop;

class TdlgWizControle : public StirwenForm
{
    Q_OBJECT

public:
    TdlgWizControle(QWidget* owner, Stamboom& boom);
    ~TdlgWizControle() override;

    // Saves unsaved changes (asking first) and makes a backup; true when both
    // succeeded and the markings may be written.
    using Voorbereiding = std::function<bool()>;
    void ZetVoorbereiding(Voorbereiding voorbereiding) { m_voorbereiding = std::move(voorbereiding); }

    void LeesOpties();
    void BewaarOpties();

    void ChkFeitClick();
    void ChkDataClick();
    void ChkLeeftijdClick();
    // With SHIFT held, every visible box of the page's panel takes the clicked
    // box's state (their click handlers run).
    void ChkGRMouseUp(QCheckBox* box, bool shift);
    void ButVolgendeClick();
    void ButVorigeClick();
    void ButOKClick();

    // The age limit when EdtLeeftijd holds a whole number from 0 to 999.
    bool LeeftijdGeldig(std::uint32_t* jaren = nullptr) const;

    static int ControleerOuderRelatiecodes(const ControleBron& bron, std::uint32_t persoon, std::int32_t subsoort);
    static QString RelatiecodeTekst(int soort);

    // The page shown (0, 1, 2); the pages "Volgende" and "Vorige" show.
    int Pagina() const;
    int VolgendePagina = 1;
    int VorigePagina = -1;
    bool Bezig() const { return m_bezig; }
    // The worker of the run, none before it or after the wizard ended it.
    ControleDraad* Draad() const { return m_draad.get(); }
    // How the last run ended; Bezig before.
    ControleAfloop Afloop() const;
    // Handed to the run when it starts (ControleRun::FaseHaak); for tests.
    std::function<void(int fase)> FaseHaak;
    // Waits for a running worker (its end runs meanwhile); for tests and the stop path.
    void WachtOpRun();

    QStackedWidget* PageControl = nullptr;
    QWidget* TabStap1 = nullptr;
    QWidget* TabStap2 = nullptr;
    QWidget* TabStap4 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* ButVorige = nullptr;
    QPushButton* ButVolgende = nullptr;
    QPushButton* ButOK = nullptr;
    QCheckBox* ChkGR = nullptr;
    QCheckBox* ChkDubbel = nullptr;
    QCheckBox* ChkInconsistentie = nullptr;
    QCheckBox* ChkLeeftijd = nullptr;
    QCheckBox* ChkGeslacht = nullptr;
    QCheckBox* ChkLevenloos = nullptr;
    QCheckBox* ChkData = nullptr;
    QCheckBox* ChkPersoon = nullptr;
    QCheckBox* ChkPartner = nullptr;
    QCheckBox* ChkKinderen = nullptr;
    QCheckBox* ChkOuders = nullptr;
    QCheckBox* ChkFeit = nullptr;
    QCheckBox* ChkUitgesloten = nullptr;
    QLineEdit* EdtLeeftijd = nullptr;
    QCheckBox* ChkActieOverleden = nullptr;
    QLabel* LblBestand = nullptr;
    QProgressBar* PB = nullptr;

    // How often the bar follows the worker.
    static constexpr int kBijwerkMs = 100;
    static constexpr int kHelpKeuze = 11513000;
    static constexpr int kHelpActie = 11513100;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void ToonPagina(int pagina);
    void StartRun();
    void Bijwerken();
    void RunKlaar();
    void Knoppen();

    Stamboom& m_boom;
    Voorbereiding m_voorbereiding;
    std::unique_ptr<ControleDraad> m_draad;
    QTimer* m_klok = nullptr;
    bool m_bezig = false;
    bool m_gestart = false;
    bool m_klaar = false;
    int m_afloop = 0;
};
