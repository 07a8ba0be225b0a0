#pragma once
// The person list frame: the persons of the open tree, one row per person in the
// tree's display order, on the generic grid frame. Every cell is made when the
// grid draws it, from the record at the row's position at that moment; nothing
// is stored per row. All person lists share the program-wide column layout and
// sort keys (ProgramSettings.PersonsList.Columns) and the one display order of
// the tree, and the registry of live lists carries a layout change to the others.
//
// What the frame cannot do itself reaches its host through the hooks: showing a
// person in the main window, picking the person for the relation dialog and the
// main window's update after persons were deleted. The main window installs the
// program-wide services (Diensten): its person shown again, the groups window,
// the online match pages and hints and the default layout.
//
// The search boxes only position the list: a pause after typing finds the first
// person at or after the typed values by the display order's binary search and
// counts the persons around it that share the first key's value.

#include "ui/grid/TFrmGenericStringGrid.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class PERSOON_REC;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class RapportIntern;
class ZweefVensters;
struct VerwantenKeuze;
struct ZweefDoel;

class TcmpPersonenlijst : public TFrmGenericStringGrid
{
    Q_OBJECT

public:
    static constexpr int Kolommen = 19;

    // The column ids.
    enum Kolom : int {
        KolTussenvoegsel = 0, KolAchternaam = 1, KolVoornaam = 2, KolRoepnaam = 3, KolGeboren = 4,
        KolGeboorteplaats = 5, KolLeeg6 = 6, KolOverleden = 7, KolOverlijdensplaats = 8, KolLeeg9 = 9,
        KolUitzoeken = 10, KolGeslacht = 11, KolCode = 12, KolSymbolen = 13, KolGewijzigd = 14,
        KolIntern = 15, KolRelatie = 16, KolGeneratie = 17, KolMatch = 18
    };

    struct Haken
    {
        // Shows the person in the main window and brings that window to the front.
        std::function<void(std::uint32_t persoon)> Toon;
        // Picking mode: the relation dialog's "Kies uit lijst".
        std::function<void()> KiesUitLijst;
        // After persons were deleted: the main window shows its person again or
        // another one.
        std::function<void()> NaVerwijderen;
    };

    // The program-wide services of the main window; each may be missing.
    struct Diensten
    {
        // The main window shows its current person again (the groups changed).
        std::function<void()> toonPersoon;
        // The groups window shown on the group.
        std::function<void(std::int32_t groep)> toonGroepen;
        // The person's online match page; the hint text of its online results.
        std::function<bool(Stamboom& boom, std::uint32_t persoon)> openMatch;
        std::function<QString(Stamboom& boom, std::uint32_t persoon)> matchHint;
        // The default column layout (the main window's command; without it the
        // list restores the layout itself).
        std::function<void()> standaardIndeling;
    };
    static void ZetDiensten(Diensten diensten);
    static const Diensten& GeefDiensten();

    // The menu tags of the column chooser's last two items.
    static constexpr int TagScheiding = 19;
    static constexpr int TagStandaard = 20;

    TcmpPersonenlijst(QWidget* host, bool kiesModus, Stamboom* stamboom);
    ~TcmpPersonenlijst() override;

    QWidget* ControlBar1 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* ButLijst = nullptr;
    QToolButton* ButLock = nullptr;
    QToolButton* ButFilter = nullptr;
    QToolButton* ButSaveAs = nullptr;
    QToolButton* ButGedcom = nullptr;
    QWidget* StatusBar = nullptr;
    QList<QLabel*> Panelen; // the four text panels of the status bar
    // The grid's popup menu, rebuilt at each opening.
    QMenu* PopupMenu = nullptr;
    // The drop-down of ButFilter.
    QMenu* PopFilter = nullptr;
    QAction* MitSelecteerPersonen = nullptr;
    QAction* Allepersonenselecteren1 = nullptr;
    QAction* N1 = nullptr;
    QAction* MitGroepNieuw = nullptr;
    QMenu* MitSelectieUitbreiden = nullptr;

    std::uint32_t BewaardePersoon = 0;
    std::int32_t BewaardeAfstand = 0;
    std::int32_t LijstFormaat = 10;
    bool VolledigMenu = false;
    bool KiesModus = false;
    Haken Haak;

    // The live person lists.
    static const std::set<TcmpPersonenlijst*>& Personenlijsten();
    // The untranslated title of a column id; empty for 6, 9 and ids outside 0..18.
    static QString Titel(int id);

    void ZetStamboom(Stamboom* stamboom);
    void ZetVolledigMenu(bool aan) { VolledigMenu = aan; }
    // Rebuilds the list and makes the person's row current (none: the current
    // row stays). Needs a tree.
    void Vernieuw(const PERSOON_REC* persoon);
    // The person of the current row; 0 without a tree or beyond the list.
    std::uint32_t HuidigePersoon() const;
    // The shared layout applied to every registered list except the one given.
    static void PasKolommenAan(TcmpPersonenlijst* behalve);
    // Deletes the selected persons after the question.
    void VerwijderPersonen();
    // The default layout: column order, widths and remembered widths reset, and
    // the tree's person list re-sorted when it holds persons.
    static void StandaardIndeling(Stamboom* boom);

    // ---- commands
    // The program-wide sort lock inverted.
    void ButLockClick();
    // The popup menu rebuilt for the cell under the screen position.
    void PopupMenuPopup(QPoint scherm);
    // The group drop-down prepared.
    void PopFilterPopup();
    void MitSelectAllClick();
    void MitSelectieNieuweGroepOptiesClick();
    void BestaandeGroepClick(std::uint32_t groep);
    void VoegSelectieToe(std::uint32_t groep, const VerwantenKeuze& keuze);
    void KolomMenuClick(QAction* item);
    void VerwijderMenuClick();
    // The overview of the selected rows: the privacy question, then the page
    // under a modal progress window, shown in the preview.
    void ButLijstClick();
    // The ids of the overview's columns: the shown ones in shown order, never
    // "Symbolen".
    std::vector<int> OverzichtKolommen() const;
    // A cell of the overview; data texts escaped.
    QString OverzichtCel(int id, const PERSOON_REC& persoon) const;
    // The overview's heading and table; stap(position, count) before each
    // selected row, false stops (and the answer is false).
    bool SchrijfOverzicht(RapportIntern& pagina, const std::function<bool(int, int)>& stap) const;
    void DeselecteerAlles();
    void GridSelectionChanged();
    void ToonAantalPersonen();
    // Shows the person in the main window, then takes the idle time back.
    void GaNaarPersoon(std::uint32_t nummer);
    void GridKeyUp(int& key, TShiftState shift);
    void GridAnchorClick(const QString& anker);
    void GridAnchorEnter(const QString& anker, QPoint scherm);
    void GridAnchorExit();

    // ---- the hover
    // The person a CONTROL hover summarises at a screen position: the person
    // of the row, in the "Relatie" column the partner of the line.
    std::optional<ZweefDoel> DoelOnder(QPoint scherm) const;
    // The popups the hover shows (tests replace them).
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    // ---- the search boxes
    // The text of a box as a search reads it: line breaks and blanks at the
    // ends taken off.
    static QString ZoekTekst(const QLineEdit* box);
    // The probe record the boxes describe; fouten counts the boxes of a number
    // column that hold no whole number.
    PERSOON_REC ZoekProbe(const QList<QLineEdit*>& zoekvelden, int* fouten) const;

    void CelTekst(int col, int row, QString& text);
    QString KolomTitels(int positie) const;
    // The partner's label in the Relatie column, escaped.
    QString PartnerNaam(const PERSOON_REC& partner) const;

    void KiesPersoon();
    void GridDblClick();
    void GridKeyDown(int& key, TShiftState shift);
    // Escape: the filter off, every person of the tree shown again.
    void MitFilterGeenClick();

    void BewaarPositie() override;
    void HerstelPositie() override;
    bool SorterenToegestaan() override;
    void KolommenGewijzigd() override;
    void ZoekToets(int key) override;
    int BijInactiviteit() override;
    void Sorteer() override;
    void ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden) override;
    int ZoekPositie(const QList<QLineEdit*>& zoekvelden) override;
    void AutoAanvullen(QLineEdit* zoekveld, int kolom) override;
    bool WerkbalkZichtbaar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString DataCel(int id, const PERSOON_REC& p, int row);
    std::uint32_t PersoonOpRij(int row) const;
    // The person a click or hover at a viewport point means: in the "Relatie"
    // column the partner of the line, else the row's person.
    std::uint32_t PersoonOpPlek(int col, int row, QPoint plek) const;
    // The cell under a screen position, header row 0; {-1, -1} outside.
    std::pair<int, int> CelOp(QPoint scherm) const;
    void ToonSelectie();
    void MaakGroepMenu(QMenu* menu);
    bool GroepDialoog(const QString& naam, bool nieuweGroep, std::uint32_t& groep, VerwantenKeuze& keuze);
    void NaGroep(std::uint32_t groep);
    // Panel 3's text: the label and value of the column id at the position,
    // and the count of the run of equal values around it.
    QString TelGelijken(std::uint32_t positie, int id) const;
    QPoint m_laatsteDubbelklik{-1, -1};
    std::unique_ptr<ZweefVensters> m_zweef;
};
