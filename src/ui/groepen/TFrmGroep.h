#pragma once
// The groups window "Groepen" (window kind 14, one per run): every group of the
// open tree on the left, with a check box each, and on the right the persons of
// a set operation over the chosen groups (the checked ones, or the selected
// rows when none is checked). The result is computed by person number and then
// sorted into name order on a worker; the persons grid shows it only once the
// worker is done. From here groups are made, changed, copied, deleted and
// recomputed, the persons shown are split off as a new tree or written to a
// GEDCOM file, and two overview pages are made.
//
// The main window is above this layer: what the window asks of it goes
// through the hooks (Haken) the program installs.

#include "groups/PersonenInGroep.h"
#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <QIcon>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class Selectie;
class Stamboom;
class TAdvStringGrid;

class TFrmGroep : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 40000000;
    static constexpr int kVensterSoort = 14;

    // What the window asks of the main window and of the dialogs it shows.
    struct Haken
    {
        // Writes a new tree of the shown person list (TFrmPersoon::OpslaanAls).
        std::function<void(const QString& pad, const QString& materiaalmap)> opslaanAls;
        // The main window shows its current person again.
        std::function<void()> toonPersoon;
        // The main window goes to the person; voorgrond brings it to the front.
        std::function<void(std::uint32_t persoon, bool voorgrond)> gaNaarPersoon;
        // The new-tree location dialog: the chosen tree file and material folder
        // (empty: none), none when cancelled. Empty: TDlgRestore.
        std::function<std::optional<std::pair<QString, QString>>(QWidget* eigenaar, Stamboom& boom,
                                                                 const QString& voorstel, const QString& materiaal)>
            splitsLocatie;
        // The GEDCOM export dialog, shown modally. Empty: TDlgExport.
        std::function<void(QWidget* eigenaar, Stamboom& boom)> gedcomDialoog;
        // The group definition dialog, shown modally: true on OK. Empty:
        // TDlgWijzigGroepnaam. groep is none for a new group; after OK on a
        // new group it holds the group the dialog made.
        std::function<bool(QWidget* eigenaar, Stamboom& boom, std::vector<Conditie<char16_t>>& condities,
                           std::optional<GROEP>& groep)>
            groepDialoog;
    };
    // Gives back the hooks it replaces.
    static Haken ZetHaken(Haken haken);
    static const Haken& Hooks();

    // The tool bars' pictures, by the number a button takes (its "ImageIndex"
    // property): 0 refresh, 1 new, 2 GEDCOM, 3 tree file, 4 properties, 5 copy,
    // 6 delete, 7 groups overview, 8 persons overview, 9 union, 10
    // intersection, 11 GEDCOM and 12 tree file under the privacy filter, 13
    // exactly one, 14 complement.
    static const QList<QIcon>& KnopPlaatjes();

    TFrmGroep(QWidget* owner, Stamboom* boom);
    ~TFrmGroep() override;

    // ---- offered to the main window and the tree
    // Re-reads the groups and selects the group of that number (0: the first).
    void LeesGroepen(std::int32_t groep);
    // LeesGroepen with the group of the current row, when there are groups.
    void ToonGroep();
    void PasInstellingenToe() { ZetKolommen(); }
    // Recomputes the group's members from its definition (see the .cpp).
    void VoerSelectieUit(std::int32_t groep);

    // ---- window state
    void SelecteerGroep(std::int32_t groep);
    void BerekenPersonen();
    void PersonenGesorteerd(std::vector<std::uint32_t>&& lijst);
    void ZetKnoppen();
    void ZetKolommen();
    void BewerkingenUit();
    void WisVinkjes();
    int AantalAangevinkt() const;
    // Row r (r >= 1) takes part in the operation.
    bool GroepGekozen(int row) const;
    bool Aangevinkt(int row) const;
    // A click on the row's box; with shift every box takes the new state and
    // the persons are computed.
    void KlikVinkje(int row, bool shift = false);
    void AppIdle(bool& done);

    // ---- commands
    void ButNieuwClick();
    void ButWijzigClick();
    void ButKopieerClick();
    void ButVerwijderClick();
    void ButRefreshClick();
    void ButSplitstClick();
    void ButGedcomClick();
    void ButLijstGroepClick();
    void ButLijstPersonenClick();
    void ButBewerkingClick(QToolButton* knop);
    void GrdPersonenDblClick();
    // Runs the field rules over every person of the tree and stores the matches
    // as members of group n, in one batch.
    void SelectieUitvoeren(const Selectie& selectie, std::uint32_t groep);
    // The shown person list becomes the persons of the result.
    void SelecteerPersonen();
    // The proposed file of the split-off tree.
    QString VoorgesteldeNaam() const;

    // ---- what the window shows
    const std::vector<GROEP>& Groepen() const { return m_groepen; }
    // The persons shown (name order once sorted); empty while sorting.
    const std::vector<std::uint32_t>& Resultaat() const { return m_resultaat; }
    bool Sorteert() const { return !m_werker.IsIdle(); }
    // How many sorts ended and were shown.
    int KeerGesorteerd() const { return m_keerGesorteerd; }
    QString GroepCel(int col, int row) const;
    QString PersoonCel(int row) const;
    QString PersonenKop() const;
    QString GroepHint(int row) const;
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);
    // Waits for a running sort (the commands that read the result).
    void WachtOpSortering();
    Stamboom* Boom() const { return m_boom; }

    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QToolBar* ToolBar4 = nullptr;
    QToolButton* ButSplitst = nullptr;
    QToolButton* ButGedcom = nullptr;
    QToolButton* ButRefresh = nullptr;
    QToolButton* ButNieuw = nullptr;
    QToolButton* ButWijzig = nullptr;
    QToolButton* ButKopieer = nullptr;
    QToolButton* ButVerwijder = nullptr;
    QToolButton* ButLijstGroep = nullptr;
    QToolButton* ButLijstPersonen = nullptr;
    QToolButton* ButVereniging = nullptr;
    QToolButton* ButDoorsnede = nullptr;
    QToolButton* ButSymmetrischVerschil = nullptr;
    QToolButton* ButComplement = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* PnlLeft = nullptr;
    QWidget* PnlRight = nullptr;
    TAdvStringGrid* GrdGroep = nullptr;
    TAdvStringGrid* GrdPersonen = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPaneel0 = nullptr;
    QLabel* StatusPaneel1 = nullptr;
    QMenu* PopGroep = nullptr;
    QAction* MitNieuw = nullptr;
    QAction* MitKopieren = nullptr;
    QAction* MitVerwijderen = nullptr;
    QAction* MitSplitst = nullptr;
    QAction* MitGedcom = nullptr;
    QAction* MitLijstGroep = nullptr;
    QAction* MitLijstPersonen = nullptr;
    QAction* MitVernieuwen = nullptr;
    QAction* MitEigenschappen = nullptr;

    void ApplyStyle() override;
    void ApplyReadOnly(QObject* root) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void ZetStatus();
    std::vector<int> GekozenRijen() const;
    // The result of the operation by person number.
    std::vector<std::uint32_t> BerekenNummers() const;
    const GROEP* GroepOpRij(int row) const;
    QString GroepNaam(const GROEP& groep) const;
    std::uint32_t Leden(const GROEP& groep) const;
    std::uint32_t PersoonOpRij(int row) const;
    void GroepSelectieGewijzigd();
    // The current row holds a group.
    bool HuidigeGroep() const;

    Stamboom* m_boom = nullptr;
    std::vector<GROEP> m_groepen;
    std::vector<char> m_vinkjes; // per data row of the groups grid
    std::vector<std::uint32_t> m_resultaat;
    ThreadPersonenInGroep m_werker;
    bool m_selectieVolgen = false;
    int m_keerGesorteerd = 0;
    std::unique_ptr<ZweefVensters> m_zweef;
};
