#pragma once
// The person pages of the main window: the top panel with the person's names,
// dates and places, the pages "Persoon", "Geboorte", "Huwelijk", "Overlijden"
// and "Diversen" with their field controls, and the person window's fifteen
// grids. Every field control is named by its field code ("_SURN"); entering
// it records its value, leaving it for another control commits a changed value
// to the assembled person by that code, and the window is then redisplayed
// through the environment's callbacks. Focus taken by a menu or another window
// commits nothing.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "person/Perel.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PersonComplete;
class QAbstractButton;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class MateriaalPaneel;
class Stamboom;
namespace RelatiePagina {
struct Plek;
}
namespace PersoonIndeling {
struct Overlijden;
}
namespace PersoonPaginaBeschrijving {
struct Onderdeel;
struct VeldenPagina;
} // namespace PersoonPaginaBeschrijving
class TAdvStringGrid;

class TFrmPersoonPaginas : public QWidget
{
    Q_OBJECT

public:
    // What the pages need of the main window.
    struct Omgeving
    {
        std::function<PersonComplete*()> persoon;
        std::function<Stamboom*()> boom;
        // Reads the person again and rebuilds the window (rebuild flag, material
        // flag, online-search reason).
        std::function<void(bool herbouw, bool materiaal, int reden)> toonPersoon;
        // Shows another person with a step in the history.
        std::function<void(std::uint32_t nummer)> gaNaar;
        // After a stored value: the persons-list window refreshes its list.
        std::function<void()> lijstVernieuwen;
        // The five navigation short-cuts (previous, reference, next person;
        // previous, next linked file): off while a text field is entered.
        std::function<void(bool aan)> sneltoetsen;
        // The Edit menu's six items (undo, cut, copy, paste, delete, select all).
        std::function<void(const std::array<bool, 6>& aan)> bewerkMenu;
    };

    // The colour dialog of the button "Kleur": the colour chosen, none when
    // cancelled. A test installs its own; gives back the one it replaces.
    using KleurKiezer = std::function<std::optional<QColor>(QColor huidig)>;
    static KleurKiezer ZetKleurKiezer(KleurKiezer kiezer);

    // The top panel goes into the vertical layout of boven (at its top), the
    // pages into tabs (in front of its pages).
    TFrmPersoonPaginas(QWidget* boven, QTabWidget* tabs, Omgeving omgeving);
    ~TFrmPersoonPaginas() override;

    // ---- field editing
    void VeldEnter(QObject* control);
    void VeldExit(QObject* control);
    // Stores the field of the control when it was entered and changed; true
    // when a value was stored. herbouw and zoek are set only then.
    bool VeldGewijzigd(QObject* control, bool* herbouw = nullptr, bool* zoek = nullptr);
    // Fills every field control from the person.
    void VeldenKoppelen();
    // The check boxes that store at once.
    void CheckClick(QCheckBox* box);
    // The sex label: "Man" -> "Vrouw" -> "M/V" -> "Man".
    void SexClick();
    // An item of the sex popup: its Tag 0 "Vrouw", 1 "Man", 2 "M/V".
    void MALEClick(QAction* item);
    // A flag item (burial kind, "Kinderloos", "Ongehuwd"): the model decides.
    void MenuClick(QAction* item);
    // Mouse release on a divorce-kind radio button; with Shift neither kind stays.
    void DivMouseUp(QAbstractButton* knop, bool shift);
    // The button "Kleur"; with Shift the standard colour.
    void ButKleurClick(bool shift);
    // Double click on a label of the top panel: the page of its details.
    void ControlClick(QObject* label);
    // The Edit menu from the focused control; nothing unless it is a text field.
    void EditChange();
    // The Edit menu's six items off.
    void BewerkenMenuUitschakelen();
    // The popup a mouse press on a top-panel or page label opens, none elsewhere.
    QMenu* PopupVan(QObject* control, Qt::MouseButton knop) const;

    // ---- display
    void VulOverzichten();
    // The parents, partners, children and siblings grids alone, from the
    // person's lists, each refilled without repainting in between.
    void VulFamilieGrids();
    void RefreshInterface(bool herbouw, bool materiaal);

    // ---- the relation page
    // Places the page's controls for the font size and the panel's width.
    void RelatieTabIndeling();
    // Brings the page up to date with the selected relation: the note panel,
    // the form's name, whether the page shows, the sub-pages and the note mark.
    // A page hidden while it was active comes back by itself when it shows
    // again, unless the user changed pages meanwhile.
    void RelatieTabVerversen();
    // The user chose a sub-page: remembered for the relation's form.
    void PageHuwelijkChange(int index);
    // The relation page was active when it had to be hidden.
    bool RelatiePaginaVerlaten() const { return m_relatieVerlaten; }
    void VergeetRelatiePagina() { m_relatieVerlaten = false; }
    // True while the pages change the active page themselves.
    bool PaginaZelf() const { return m_paginaZelf; }
    // ---- the top panel: its controls placed for the font size and the panel's
    // width; the death and burial lines move up when the baptism line is hidden.
    void BovenpaneelIndeling();
    // The first line of the top panel as the panel is laid out now: the code
    // box no wider than the surname box, sex, its picture and the age after it,
    // the online-result button (when the panel has one shown) ending where the
    // prefix box ends.
    void EersteRijIndeling();
    // The columns of the parents, partners, children and family grids: the
    // name column takes the grid's width.
    void FamilieKolommenIndelen();

    // ---- the family panels, stacked partners, children, parents, family
    // Keeps each panel at its least height (PersoonIndeling::FamilieHoogten);
    // runs once the panels changed height (a splitter move or a resize).
    void GezinResize();

    // ---- the page "Overlijden"
    // Places the page's controls for the font size and the upper panel's width.
    void OverlijdenIndeling();
    // The note panel by the setting (the upper panel two thirds of the person
    // list's height when it comes back), the note's colour, the note mark on the
    // tab, the burial picture beside its heading and the bold captions.
    void VerversOverlijden();
    // ---- the pages "Geboorte" and "Diversen"
    // Place the pages' controls for the font size and the page's size
    // (PersoonIndeling::GeboorteIndeling and DiversenIndeling).
    void GeboorteIndeling();
    void DiversenIndeling();
    // The birth note panel by the setting (the upper panel two thirds of the
    // person list's height when it comes back), the bold captions, the note's
    // colour and the note mark on the tab.
    void VerversGeboorte();
    // Makes a page of PageMain active by its name ("TabPersoon" ...).
    void KiesPagina(const char* pagina);
    // The caption the window shows for the person.
    QString VensterTitel() const;

    // ---- edit state
    QString HuidigVeld() const { return m_huidigVeld; }
    QString OudeTekst() const { return m_oudeTekst; }
    int OudeWaarde() const { return m_oudeWaarde; }
    bool VeldVerwerkt() const { return m_veldVerwerkt; }
    // True while the controls are filled from the person.
    static bool VensterInOpbouw;

    // A control of the pages by its name (field controls, panels, grids).
    QObject* Control(const QString& naam) const;
    TAdvStringGrid* Grid(const QString& naam) const;

    // ---- grid events
    void GrdPersonenDblClick(TAdvStringGrid* grid);
    void GrdPartnerSelectCell(int rij);
    void GrdKindSelectCell(int rij);
    // Right click on a family grid's cell (grid row, column): the unlink item
    // and the grid's popup menu; none outside the cells or for an empty row.
    void FamilieRechtsKlik(TAdvStringGrid* grid, int rij, int kolom);
    void GrdKindKeyDown(int& toets, bool shift);
    // Mouse press in the partner grid: with AutomaticTab the relation page, or
    // back to the person page for "Geen relatie".
    void GrdPartnerMouseDown();
    // The hint of the parents, partners or children grid for the row under a
    // point of its viewport; ZetGridHint(cursor) for the grid under the cursor.
    void ZetGridHint(TAdvStringGrid* grid, QPoint plek);
    void ZetGridHint(QPoint cursor);
    // After a column of the life-events or the facts grid was resized.
    void GrdLevensloopEndColumnSize();
    void FeitKolommenIndelen();
    // After a column of GrdVerwanten, GrdVerwantenLeft or GrdVerwantenRight was
    // resized: its first column's width stored, the second takes the rest.
    void VerwantenKolomGewijzigd(const QString& grid);
    // After the splitter between the two ancestor lines moved: each grid as wide
    // as its panel, the second column taking the rest.
    void SplitVerwantschapMoved();
    // The selected life event (the grid's row minus the header row).
    int LevensloopRij() const;
    // The popup menu a family grid shows now (none: nothing).
    QMenu* Popup(TAdvStringGrid* grid) const;
    // The popup of the panel around a family grid (parents, partners,
    // children; none for the family grid). A right click in the grid outside a
    // row with a person opens it, as the panel would.
    QMenu* KopPopup(TAdvStringGrid* grid) const;

    // The links of the grids' cells: a click (the target; clear the flag to keep
    // the grid from handling it), the mouse entering and leaving a link. The
    // main window connects them.
    std::function<void(const QString& anker, bool& standaard)> AnkerKlik;
    std::function<void(const QString& anker)> AnkerIn;
    std::function<void(const QString& anker)> AnkerUit;
    // An item of the relation-form popup (its field code names the form): the
    // relation page's command connects it.
    std::function<void(QAction* item)> RelatievormKlik;
    // An item of the witness popups (PupGebGetuigen, PupHuwGetuigen,
    // PupOvlGetuigen; its Tag the certainty 0-3 or the event kind from 4 on) and
    // a double click in a witness grid or in GrdWasGetuige: the window's
    // witness commands connect them.
    std::function<void(QAction* item)> GetuigeKlik;
    std::function<void(TAdvStringGrid* grid)> GetuigeDubbelklik;
    // The states of a witness popup for its list and the grid's current row.
    void GetuigenPopup(QMenu* menu);
    // The list a witness grid shows (GrdGetuigen, GrdHuwGetuigen, GrdOvlGetuigen,
    // GrdWasGetuige), none for another grid; the relation's list is copied into kladblok.
    const PERSOON_RELATIE* GetuigenLijst(const TAdvStringGrid* grid, PERSOON_RELATIE& kladblok) const;
    // The index into its list of a witness grid's current row (-1: no grid).
    static int GetuigeRij(const TAdvStringGrid* grid);
    // The grid row of a list index.
    static int GetuigeGridRij(int index) { return index + 1; }

    // A family item: the add items of the panels' popups (their Tag the sex to
    // preselect) with row -1, the unlink items of the row popups with the row
    // clicked (an index into the person's list). The main window connects it.
    std::function<void(QAction* item, int rij)> FamilieKlik;

    // ---- the person page: the age overview and the material
    // panel side by side over the note panel, each shown by its setting.
    void VerversTabPersoon();
    MateriaalPaneel* Materiaal() const { return m_materiaal; }
    // Run at the end of every refresh with its material flag: the main window
    // refreshes the person tab and its material panel.
    std::function<void(bool materiaal)> TabPersoonVerversen;
    // The publish box of the material was clicked (Shift: every link); the main
    // window connects it.
    std::function<void(bool aan, bool shift)> PubliceerKlik;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MaakBovenpaneel(QWidget* boven);
    void MaakPaginas(QTabWidget* tabs);
    void MaakGrids();
    void Veld(QObject* control);
    // The controls of the hand-laid pages: a named label kept among the
    // controls; a field's line edit (its code as name, completion list, length,
    // tooltip); a divorce kind's radio button, stored when clicked.
    QLabel* PaginaLabel(const char* naam, const QString& tekst, QWidget* ouder);
    QLineEdit* PaginaEdit(const char* code, int tag, int lengte, QWidget* ouder);
    QRadioButton* PaginaRondje(const char* code, QWidget* ouder);
    void Tweelingwijziging(const QString& code, const QString& tekst);
    void Autoaanvullen(QWidget* control);
    void RegelsBovenpaneel();
    void MaakPopups();
    // A page of fields over a note from its description; indelen places its fields.
    void MaakVeldenPagina(QWidget* pagina, const PersoonPaginaBeschrijving::VeldenPagina& p,
                          void (TFrmPersoonPaginas::*indelen)());
    // The controls of a description in ouder (a panel line: in that panel).
    void MaakOnderdelen(QWidget* ouder, const std::vector<PersoonPaginaBeschrijving::Onderdeel>& lijst);
    void MaakSubPaginas(QWidget* boven, const PersoonPaginaBeschrijving::VeldenPagina& p);
    // Places the fields of a page by its layout; its refresh (the note panel,
    // the bold captions, the note's colour and mark), false without its controls.
    void PlaatsVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p);
    bool VerversVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p);
    void MaakVerwantenPagina(QWidget* pagina);
    void MaakDiversenPagina(QWidget* pagina);
    // Places a hand-laid page: its lines, its witness panel and its tab order.
    void PlaatsPagina(QWidget* boven, const PersoonIndeling::Overlijden& indeling, const char* getuigenPaneel);
    // Places controls by their places, captions grown to their text; gives the
    // right edge of the rightmost.
    int PlaatsRegels(std::vector<RelatiePagina::Plek> plekken);
    // The places with captions grown to their text (the controls after a
    // caption on its line move along), and the right edge of the rightmost.
    std::vector<RelatiePagina::Plek> Gegroeid(std::vector<RelatiePagina::Plek> plekken) const;
    static int Rechts(const std::vector<RelatiePagina::Plek>& plekken);
    // The least height of a row in ouder: what its edit boxes need for their
    // font (0 without edit boxes).
    static int Regel(const QWidget* ouder);
    // True while another layout runs: the layout indelen then runs after it.
    bool Later(void (TFrmPersoonPaginas::*indelen)());
    void ZetTabvolgorde(const std::vector<const char*>& volgorde);
    void MaakPersoonPagina(QWidget* pagina);
    void MaakGetuigenPopups(const std::function<QAction*(QMenu*, const char*, const char*, int)>& item);
    // The window's own page change, which keeps the memory of a left relation page.
    bool ZetPaginaZelf(QWidget* pagina);
    void TitelBreedte();
    void GezinResizeLater();
    void KoppelMenus();
    PersonComplete* Persoon() const;
    bool MagBewaren() const;
    // Refuses a typed date that is impossible or unreadable, in a message.
    bool DatumGeweigerd(QObject* control, const QString& tekst);

    Omgeving m_omgeving;
    QHash<QString, QObject*> m_controls;
    QHash<TAdvStringGrid*, QMenu*> m_popups;
    QHash<TAdvStringGrid*, QMenu*> m_menus;
    QHash<TAdvStringGrid*, QMenu*> m_getuigenMenus;
    QPointer<QWidget> m_boven;
    QPointer<QTabWidget> m_tabs;
    QString m_huidigVeld;
    QString m_oudeTekst;
    int m_oudeWaarde = 0;
    bool m_veldVerwerkt = true;
    // The date field whose typed text was refused: entering it again for the
    // correction keeps the stored text as the text at entry, so that leaving
    // it with the refused text unchanged is still checked.
    QPointer<QObject> m_geweigerd;
    QString m_geweigerdOud;
    // The divorce-kind button the mouse was last released on, with Shift.
    QAbstractButton* m_losgelaten = nullptr;
    bool m_losShift = false;
    QPointer<QTabWidget> m_pageHuwelijk;
    bool m_indelen = false;
    // The family panels' rule is running or waits to run.
    bool m_gezinBezig = false;
    bool m_gezinLater = false;
    bool m_paginaZelf = false;
    bool m_relatieVerlaten = false;
    MateriaalPaneel* m_materiaal = nullptr;
    // The visibility of the age overview, material and note panels at the last refresh.
    std::array<bool, 3> m_persoonPanelen{false, false, false};
    bool m_persoonPanelenBekend = false;
};
