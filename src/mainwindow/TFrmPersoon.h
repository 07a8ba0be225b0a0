#pragma once
// The main window: the person window that hosts the person list, the person
// pages and the menus, and keeps them in step with the program's state. It is
// made first of the application-wide windows and lives until the program ends.
//
// The refresh routines every command calls after a change: ToonPersoon (read the
// shown person again and rebuild), VensterOpbouwen (rebuild around the shown
// person) and VerversScherm (enable, show and hide the commands and panels, by
// the rules of mainwindow/SchermStanden.h). The idle handler runs only while this
// window is the active window.

#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/SchermStanden.h"
#include "groups/PersonenInGroep.h"
#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stack>
#include <vector>

class QAction;
enum class OnderhoudAfloop : int;
class TFrmZoeker;
class QFrame;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QPainter;
class QProgressBar;
class QRect;
class QTabBar;
class StwThread;
class QTabWidget;
class QToolBar;
class QToolButton;
class Stamboom;
class TDlgBackup;
class ThreadQuarn;
class OnlineResultaatKnop;
class OnlineTabblad;
class TDlgFeit;
class TDlgGroepSelectie;
class TFrmPersoonPaginas;
struct HoofdvensterDiensten;
struct NieuwPersoon;
struct VerwantenStaat;
class Levensloop;
class objVerwantenLijst;
struct PluginVersies;
namespace Werkbalken {
class Wachter;
}
enum class BackupAfloop;

class TFrmPersoon : public StirwenForm
{
    Q_OBJECT

public:
    // The services come from the program (Programma::InstalleerHooks) or a
    // test; none: every entry empty.
    explicit TFrmPersoon(std::shared_ptr<const HoofdvensterDiensten> diensten, QWidget* owner = nullptr);
    ~TFrmPersoon() override;
    const HoofdvensterDiensten& Diensten() const { return *m_diensten; }

    // True while the window rebuilds; the field handlers of the person pages
    // ignore their events meanwhile.
    static inline std::atomic<bool> Vullen{false};
    // A newer version was listed by the update worker; the idle pass shows the
    // update dialog once.
    static inline std::atomic<bool> UpdateKlaar{false};
    // Set by the save-and-close step from the moment the tree's windows close,
    // cleared when the tree is closed and when a file is opened; a backup made
    // meanwhile makes the main thread wait for it.
    static inline std::atomic<bool> Sluiten{false};

    // The start-up: false ends the program.
    bool Opstarten(const QString& staart);
    // True from creation until the end of start-up: closing then ends the
    // program at once.
    bool Starten() const { return m_starten; }

    // ---- the tree and the shown person
    Stamboom* Boom() const { return m_boom.get(); }
    // The opening routine hands the opened tree over (none: no tree).
    void ZetStamboom(std::unique_ptr<Stamboom> boom);
    std::unique_ptr<Stamboom> NeemStamboom();

    // ---- the New command (TFrmPersoonNieuw.cpp): the location dialog, the free
    // space, the new tree file and its opening. The free bytes of a path's drive
    // (-1 unknown) come from the services' VrijeRuimteNieuw, else DiskFreeBytes.
    void MenuBestandNieuwClick();
    // Makes the shown person of a number (none for 0 or without a person model).
    void ZetPersoon(std::uint32_t nummer);
    const GetoondePersoon* Persoon() const { return m_persoon.get(); }
    std::stack<std::uint32_t>& Terug() { return m_terug; }
    std::stack<std::uint32_t>& Vooruit() { return m_vooruit; }
    // Opens a file through the opening routine; false when no tree is open after it.
    bool OpenBestand(const QString& pad, bool vragen);
    // "Zoek Stirwen-bestanden...": shows a new tree finder window.
    TFrmZoeker* ZoekStambomen();
    // The caption's part before the shown person: "[" + profile + "] " + tree path.
    void ZetBoomTitel(const QString& titel);
    QString BoomTitel() const { return m_boomTitel; }
    // The person-list frame, none until the lists supply one.
    PersonenlijstKader* Kader() const;

    // ---- the workers that fill lists of the shown person
    enum class Werker
    {
        Verwanten,
        PersonenInGroep
    };
    // Takes over a running worker; a worker of that kind still held is stopped
    // first. The worker is entered among the open tree's readers: the tree's
    // mode switch and its close stop it.
    void ZetWerker(Werker soort, std::unique_ptr<StwThread> werker);
    bool HeeftWerker(Werker soort) const;
    // The worker of that kind held now (none: none).
    const StwThread* HuidigeWerker(Werker soort) const;
    // Asks the worker to end, waits for it (serving its synchronised calls) and
    // deletes it.
    void StopWerker(Werker soort);

    // ---- navigation and history
    // Shows the person; with push the person shown so far enters the history.
    void GaNaarPersoon(std::uint32_t nummer, bool push);
    void ButHomeOldClick();
    void ButPrevOudClick();
    void ButNextOudClick();
    void ButGotoVaderClick();
    void ButGotoMoederClick();
    enum class Familie
    {
        Vader,
        Moeder,
        Partner,
        Kind,
        Gezin
    };
    // An item of a go-to menu: the person at that index of the list.
    void GotoLijstClick(Familie lijst, int index);
    // A mouse press on a family button: the right button opens its menu.
    void FamilieKnopIngedrukt(Familie knop, Qt::MouseButton knopMuis);
    // The previous (-1) or next (+1) person of the display order.
    void GaNaarBuur(int stap);
    // The go-to menu of a family button.
    QMenu* FamilieMenu(Familie lijst) const;

    // ---- closing the tree and ending the program
    // Saves the tree under its own name; false when it could not be saved.
    bool WijzigingenBewaren();
    // The save-and-close step; false when the tree stays open (cancelled, or
    // the save failed).
    bool WijzigingenOpslaan(bool annuleren);
    void SluitStamboom();
    void VensterIndelingBewaren();
    // The tool bars' visibility and rows into the settings, and the settings
    // file written: each time the user changes them, not only at closing.
    void WerkbalkenBewaren();
    // The name of the backup made at closing, for a tree of that base name.
    static QString KopieNaamBijSluiten(const QString& naam, std::uint32_t datum, std::uint32_t tijd);

    // ---- save, save-as and the partial copy (TFrmPersoonOpslaan.cpp)
    void MitOpslaanClick();
    // Closes the tree; unless it stays open, the next start opens no tree.
    void menuBestandSluitenClick();
    // Asks for the target (HoofdvensterDiensten::VraagLocatie) and saves as.
    void MitOpslaanAlsClick();
    // opslaan true: the open tree packed into the target, which is then opened;
    // false: the partial copy written into the target, the open tree kept.
    void OpslaanAls(const QString& doel, const QString& materiaalMap, bool opslaan);
    bool KopieerStamboom(const QString& doel, const QString& materiaalMap, bool vlag);

    // ---- the display cycle
    // onlineReden: what the rebuild offers the online queue (FillOnlineResults):
    // 1 a person shown or the pages rebuilt after a command, 3 after an edit of
    // the data a matching request carries, 0 nothing.
    void ToonPersoon(bool wisLevensloop, bool materiaal, bool zijvensters, int onlineReden = 1);
    void VensterOpbouwen(bool wisLevensloop, bool materiaal, bool zijvensters, int onlineReden = 1);
    void VerversScherm();
    void UpdateReadOnlyControls();
    // The state the refresh decides on.
    Scherm::Toestand Toestand() const;
    // The caption without a tree: "[" + profile + "] Geen stamboom open".
    static QString TitelZonderBoom();

    // ---- idle, hints, activation, read-only mode
    void AppIdle(bool& done);
    void DoHint(const QString& langeHint);
    void FormActivate();
    void FormDeactivate();
    void ActivateApp();
    void mitReadOnlyClick();
    void ApplyReadOnly(QObject* root) override;

    // A control of the window by its name (menu item, action, panel, button), none
    // when the window has none of that name.
    QObject* Control(const QString& naam) const;
    // The image shown in status-bar panel 3 (-1 for none).
    int StatusBeeld() const { return m_statusBeeld; }
    QLabel* StatusPaneel(int index) const;

    // Controls this window itself places.
    QMainWindow* Binnen = nullptr;
    QFrame* PnlLinks = nullptr;
    QFrame* PnlInvisible = nullptr;
    // The person pages: the middle column (top panel, bookmarks, pages) and the
    // column of family panels beside it.
    QFrame* PnlAlignRechts = nullptr;
    QFrame* PnlMidden = nullptr;
    QTabWidget* PageMain = nullptr;
    QTabBar* pagTabPersoon = nullptr;
    QToolButton* ButInstellingen = nullptr;
    QToolBar* TBExtra = nullptr;
    QToolBar* TBFamilie = nullptr;

    // ---- commands on the tree as a whole (TFrmPersoonBoom.cpp)
    void Eigenschappen1Click();
    void MenuSTamboomTussenvoegselsConverterenClick();
    void MenuStamboomIntegriteitClick() { BestandsControle(true, false); }
    void MenuStamboomReparatieClick() { BestandsControle(false, false); }
    // Starts the clean-up or the file check and repair; false when it did not start.
    bool BestandsControle(bool opschonen, bool metVeiligheidskopie);
    // The end of the run, on the main thread: Gelukt saves the tree, Gestopt
    // leaves it unsaved, Mislukt closes it unsaved and opens it again as saved.
    void BestandsControleGereed(OnderhoudAfloop afloop, bool metVeiligheidskopie);
    void MenuStamboomControleerClick();
    void Import1Click() { ImporteerGedcom(); }
    // The path of the tree imported into, or "0".
    QString ImporteerGedcom();
    void MitExportGedcomClick();
    QWidget* Bestandsherstel() const { return m_bestandsherstel.data(); }

private:
    void VerbindBoomOpdrachten();
    // Closes the tree without saving and opens it again from its file; false
    // when it is not open afterwards.
    bool HeropenZonderWijzigingen();
    QPointer<QWidget> m_bestandsherstel;
    bool m_leesVoorOnderhoud = false;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape does not close the main window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void MaakMenus();
    void MaakWerkbalken();
    void VerbindOpslaan();
    void MaakPanelen();
    void PasStandenToe(const Scherm::Standen& standen);
    void LayoutUitInstellingen();
    void ZetSchakelTeksten();
    void HeropenZijvensters();
    void LeegZoekWachtrij();
    void VerbergZweef();
    void Zweef();
    void MaakNavigatie();
    void MaakFamilieMenus();
    std::vector<Verwant> Lijst(Familie lijst) const;
    QString PersoonNaam(std::uint32_t nummer) const;
    void ZetPersoonTitel();
    bool SluitenToegestaan();
    void KopieBijSluiten();
    void ZijvenstersOnthouden();

    std::shared_ptr<const HoofdvensterDiensten> m_diensten;
    QHash<QString, QObject*> m_controls;
    QList<QLabel*> m_status;
    int m_statusBeeld = -1;
    bool m_starten = true;
    bool m_getoond = false;
    Werkbalken::Wachter* m_werkbalkWachter = nullptr;

    // The person-list frame in PnlLinks (none until the lists supply one).
    QPointer<QWidget> m_kader;
    std::unique_ptr<PersoonPaginas> m_paginas;
    std::unique_ptr<ZweefVensters> m_zweef;
    Zweven m_zweven{true};
    std::stack<std::uint32_t> m_terug;
    std::stack<std::uint32_t> m_vooruit;
    std::unique_ptr<GetoondePersoon> m_persoon;
    std::unique_ptr<Stamboom> m_boom;
    QString m_boomTitel;
    std::unique_ptr<StwThread> m_verwantenWerker;
    std::unique_ptr<StwThread> m_groepWerker;
    // The workers held are entered among the tree's readers (by kind).
    BoomLezers::Inschrijving m_werkerLezers[2];
    // The members of the group shown on the groups page, through the
    // controller, which enters its worker among the tree's readers.
    ThreadPersonenInGroep m_groepLeden;
    std::unique_ptr<VerwantenStaat> m_verwanten;
    QHash<int, QMenu*> m_familieMenus;
    // Per go-to list: the number of items its menu shows, and whether its
    // items are still to be made (they are made when the menu opens).
    QHash<int, int> m_familieAantallen;
    QHash<int, bool> m_familieTeVullen;
    void VulFamilieMenu(Familie lijst);

public:
    // ---- the backup command (TFrmPersoonKopie.cpp)
    // File > "Veiligheidskopie maken...": the backup settings first with SHIFT,
    // the save question, the target, then the backup (after the check and
    // repair when Reindex is on).
    void Veiligheidskopiemaken1Click(bool shift);
    // Starts a backup of the open tree into the archive; while the tree is being
    // closed (Sluiten) the backup and its end are over when it returns. True
    // when the archive was made (without waiting: when the backup started).
    bool VeiligheidskopieMaken(const QString& archief);
    // The backup window's end call: after success the tree's log starts
    // afresh, after a stop or a failure it is opened again as it was.
    void VeiligheidskopieGereed(BackupAfloop afloop);
    // Waits for a backup on request that still runs (the tree must stay open).
    void WachtOpVeiligheidskopie();
    TDlgBackup* BackupVenster() const;

public:
    // ---- family commands and the first persons of a new tree (TFrmPersoonVerwanten.cpp);
    // rows are those of the shown person's lists; geslacht the sex to preselect (4: none);
    // beweging a VerwantenKoppelen::Beweging; lijst 1 partners, 2 parents, 3 children.
    void EerstePersoonInvoeren();
    void KindNieuwClick(int geslacht, std::int32_t partnerRij = -1);
    void Oudertoevoegen1Click(int geslacht);
    void RelatieNieuwClick();
    void Ouderverwijderen1Click(std::int32_t rij);
    void KindVerwijderenClick(std::int32_t rij);
    void RelatieVerwijderenClick(std::int32_t rij);
    void ZekerheidClick(std::int16_t lijst, std::int32_t rij, std::uint32_t zekerheid);
    void HandmatigeVolgorde(bool kinderen, bool handmatig);
    void KindVerplaatsen(std::int32_t rij, int beweging);
    void PartnerVolgorde(std::int32_t rij, int beweging);

    // ---- the family menus (TFrmPersoonGezin.cpp)
    // "Persoon > Nieuw..." (ActPersoonNieuw): the entry of persons on their own.
    void MenuPersoonNieuwClick();
    // A family item of the main menu or of the person pages' popups, by its
    // name: an add item passes its Tag as the sex to preselect; an unlink item
    // acts on rij (an index into the shown person's list).
    void GezinItemClick(QAction* item, std::int32_t rij);
    // The selected row of the parents, partners and children grids as an index
    // into the shown person's list; a grid without a current row stands on its
    // first row (-1: no such grid).
    std::int32_t OuderRij() const;
    std::int32_t PartnerRij() const;
    std::int32_t KindRij() const;
    // The item states of the parents', children's and partners' popups (row
    // popup and panel popup alike), set as they open.
    void pupOuderPopup(QMenu* menu);
    void PupKindPopup(QMenu* menu);
    void PupPartnerPopup(QMenu* menu);

    // ---- deleting persons and the reference person (TFrmPersoonReferentie.cpp)
    // "Verwijder...": the question, the tree's delete, then the person now at the
    // deleted one's place in the display order (else the one before it, else none).
    void MenuPersoonVerwijderClick();
    // The window forgets a person the tree is deleting: the reference lifted when
    // it is that person, every entry of both histories, its bookmark tab and its
    // item of pupReferentie. The screen is refreshed once afterwards, not per person.
    void PersoonVergeten(std::uint32_t persoon);
    // The kinship of every person brought in line with the reference person (a
    // stored reference that names no person reads as none), then the shown
    // person read again and rebuilt. Every command that changes links ends with it.
    void HerlaadHuidigePersoon();
    // The kinship part of HerlaadHuidigePersoon alone.
    void ReferentieBijwerken();
    // Makes the person the reference: every person's kinship numbered from it;
    // the tree counts as changed when the reference changed.
    void ZetReferentiepersoon(const PERSOON_REC& persoon);
    void MenuPersoonMaakReferentiepersoonClick();
    void MenuStamboomReferentieOpheffenClick();
    // Lifts the reference: every person's kinship value 0, progress in panel 4.
    void ReferentieOpheffen();
    // The number of screen refreshes (VerversScherm) so far.
    int Verversingen() const { return m_verversingen; }

    // ---- material of the person (TFrmPersoonMateriaal.cpp): the material panel
    // of the person page, linking and unlinking files, their order, the publish
    // flag of a link and the picture viewer.
    void MaakMateriaalMap();
    void VerbindMateriaal(TFrmPersoonPaginas& paginas);
    void VerversTabPersoon(bool materiaal);
    void VerversMateriaal(bool materiaal);
    void MitMatToevoegenClick();
    void MitMatVerwijderenClick();
    void MitMatVooraanClick();
    void MitMatNaarvorenClick();
    void MitMatNaarachterenClick();
    void MitMatAchteraanClick();
    void ButFotoStartClick();
    void ButFotoPrevClick();
    void ButFotoNextClick();
    void ButFotoEndClick();
    void ToonVorigGekoppeldBestandClick();
    void ToonVolgendGekoppeldBestandClick();
    void TrackBarFotoChange(int positie);
    void FotoClick(Qt::KeyboardModifiers toetsen);
    void FotoDblClick(Qt::KeyboardModifiers toetsen);
    void imgKoppelingenMouseDown(QPoint plek);
    void MenuKoppelingenClick(QAction* item);
    void ToonPersoonMetMateriaal(std::uint32_t persoon, std::uint32_t materiaal);
    std::uint32_t HuidigMateriaalNummer() const;
    void ZetPubliceerVinkje(bool aan);
    void PubliceerMateriaal(std::uint32_t materiaal, bool publiceren);
    void VerversMateriaalVenster(std::uint32_t materiaal);
    // The other persons linked to the current file, rebuilt with every refresh.
    std::vector<std::uint32_t> GekoppeldePersonen;
    // True while the link command adds files: the publish box changes nothing.
    bool KoppelenBezig = false;

    // ---- the relation form and the witnesses (TFrmPersoonGetuigen.cpp)
    // An item of the relation-form menus (_MARR ... _NORE, _MARR2 ... _NORE2;
    // its Tag the form): witnesses removed or converted as the new form asks,
    // the form written, on a failed write everything put back.
    void _MARR2Click(QAction* item);
    // The linking loop of "Getuige koppelen": the relation dialog for witness
    // kind soort (7 to 10) until it is cancelled; onthouden the remembered
    // event kind (none: 0 and nothing remembered).
    void GetuigeKoppelen(std::uint32_t relatie, std::uint32_t subject, int* onthouden, std::int16_t soort,
                         int help);
    void GetuigeGNieuwClick();
    void GetuigeHNieuwClick();
    void GetuigeOvlNieuwClick();
    // Unlinks the witness of the grid's current row after the question.
    void GetuigeVerwijderen(const QString& grid);
    // Tag 0-3: the certainty of the current row's link; from 4 on its event kind.
    void GetuigeEigenschap(const QString& grid, int tag);
    // An item of a witness popup, by its name.
    void GetuigeItemClick(QAction* item);
    // Double click in a witness grid: to the witness on "Feiten"; in
    // GrdWasGetuige: to the witnessed event.
    void GetuigeDubbelklik(const QString& grid);
    // The event kinds the next link preselects: birth, death, marriage witnesses.
    struct OnthoudenSoorten
    {
        int geboorte = 0;
        int overlijden = 0;
        int huwelijk = 0;
    };
    static OnthoudenSoorten& GetuigeSoorten();

private:
    void VerbindGezin();
    std::int32_t GridRij(const char* grid) const;
    std::uint32_t HuidigNummer() const;
    void VerbindPersoonOpdrachten();
    void GezinPopupStanden(QMenu* menu, int lijst);
    bool m_verversNaVergeten = false;
    int m_verversingen = 0;
    // The relation dialog's cycle: filled by maak, repeated after "Volgende";
    // na gets each checked result. True when the last result was OK.
    bool RelatieDialoog(int help, const std::function<NieuwPersoon()>& maak,
                        const std::function<void(NieuwPersoon&, int)>& na);

private:
    void MaakKopieCommando();
    QPointer<TDlgBackup> m_backup;
    BackupAfloop m_backupAfloop{};

public:
    // ---- bookmark tabs (TFrmPersoonBladwijzers.cpp); a tab is addressed by its index
    // in pagTabPersoon, a bookmark by its person number
    void VerbindBladwijzers();
    void BladwijzersOpbouwen();
    void BladwijzerNamenVernieuwen();
    void BladwijzerVerwijderen(std::uint32_t persoon);
    void BladwijzerBewerken(int tab);
    void MenuPersoonMaakTabClick();
    void MenuPersoonVerwijderTabClick();
    void MenuPersoonVerwijderTabNietClick();
    void MenuPersoonBewerkTabClick();
    void Alletabsverwijderen1Click();
    // The bookmark part of forgetting a deleted person: bookmark and tab go, kept or not.
    void BladwijzerVanPersoonWeg(std::uint32_t persoon);
    void pagTabPersoonChange(int index);
    void pagTabPersoonMouseMove(QPoint plek);
    void pagTabPersoonMouseDown(Qt::MouseButton knop);
    bool pagTabPersoonDragOver(const QWidget* doel) const;
    void pagTabPersoonDragDrop(const QWidget* doel, QPoint plek);
    void pagTabPersoonDrawTab(QPainter& schilder, int index, const QRect& vak, bool actief);
    void pupTabPersonPopup();
    void HintsToepassen();
    // The tab last under the pointer (-1: none, or it was deleted since).
    int TabOnderMuis() const;
    // The bookmark part of the enabling state of the shown person.
    void BladwijzerToestand(Scherm::PersoonToestand& p) const;
    QMenu* pupTabPerson = nullptr;

    // ---- side windows (TFrmPersoonZijvensters.cpp)
    void VerbindZijvensters();
    // The window of a kind from Zijvensters, else made by the kind's maker and
    // registered; none without a maker.
    StirwenForm* ZoekOfMaakZijvenster(int soort);
    void ToonZijvenster(int soort);
    void MenuVensterPersonenlijstClick();
    void Kalender1Click();
    void MenuExtraNotitiesClick();
    void MitVerwantschapClick();
    void ToonGroepVenster(std::int32_t groep);
    void Rapporten1Click();
    void MitMateriaalClick();
    void MitFeitenClick();
    void MitBronnenClick() {}
    void ToonPersonenlijstSelectie(int rij);

private:
    std::uint32_t m_tabOnderMuis = 0; // the tag of the remembered tab
    bool m_tabZetten = false;         // the strip's current tab is set by the window itself
public:
    // ---- report and template menus, the report start (TFrmPersoonRapporten.cpp)
    // Report kinds (RapportSoort, settings/ReportFilePath.h) held in a menu item's "Tag" (the recent
    // position in "HelpContext").
    void RapportMenuOpbouwen();
    static void VulRapportMenu(QMenu* ouder, const QString& map, int soort,
                               const std::function<void(QAction*)>& klik);
    static QString RapportPad(const QAction* item);
    void MenuRapportClick(QAction* item);
    void ButRapportenMouseDown(Qt::MouseButton knop);
    void StartRapport(const QString& pad, bool ctrl, bool shift, bool alt);
    void Nageslacht2Click();
    void Voorgeslacht3Click();
    static QString PluginLibMap(const QString& pad);
    // ---- language, support, person check and overview commands (TFrmPersoonTaal.cpp)
    // Rebuilds "Taal" from the tables of the language folder; "Taal" and its
    // separator show only with at least one table.
    void MenuTaalClick();
    // Switches to the item's language; an unreadable table keeps the current one.
    void MenuTaalNederlandsClick(QAction* item);
    void MenuHelpOnlineSupportClick();
    void MenuPersoonControleerClick();
    // "Open bestaand overzicht..." (hidden): the file dialog, then the page.
    void Openbestaandoverzicht1Click();
    void ToonBestaandOverzicht(const QString& pad);
    // The end of the start-up update check: with an offer due, the next idle
    // pass shows the update dialog (mainwindow/UpdateAanbod.h).
    void UpdateControleKlaar(const std::vector<PluginVersies>& plugins);
    // ---- settings profiles and applying preferences (TFrmPersoonProfielen.cpp)
    void MitVoorkeurenClick();
    void InstellingenToepassen(int oudeLettergrootte, bool browserGewijzigd, bool opnieuwTonen);
    void ProfielMenuOpbouwen();
    void pupIniFileClick(QAction* item);
    void pupIniFileVerwijderenClick();
    static void ZetBrowserEmulatie(int modus);
    // ---- value-list and overview menus (TFrmPersoonMenus.cpp)
    void Voorenroepnaam1Click(QAction* item);
    void SjabloonWizard1Click();
    void MenuOverzichtenTekstPersoonskaartClick();
    void MenuOverzichtenTekstGenealogieClick(int tag);
    void Kwartierstaat1Click(int tag);
    // ---- the clean-up of an older installation (TFrmPersoonOpruimen.cpp)
    void OpruimenOudeInstallatie();
    void BonusRapportenOvernemen(QWidget* eigenaar);

private:
    void MaakRapportMenus();
    void MaakProfielMenu();
    void MaakWaardenlijstMenus();
    void MaakTaalOpdrachten();
    QMenu* m_pupIniFile = nullptr;

public:
    // ---- online, plug-in and test-build commands, About box, donation item
    // (TFrmPersoonOnline.cpp; the entries of the other subsystems: OnlineDelen.h)
    // Chooses the online service state, the endpoint and the online column;
    // clears the online controller's closing mark first.
    void QuarnServer();
    // The online worker's controller, one for the window's life.
    ThreadQuarn& QuarnController() { return *m_quarn; }
    void MitPauzeerMatchesClick();
    void MitDropMatchesClick();
    void MitPrivacyFilterMHClick();
    void MenuExtraClick();
    void MenuPersoonOnlineZoekresultaatClick();
    void BtnQuarnResultClick();
    // ---- the online result of the shown person (TFrmPersoonOnline.cpp): the
    // result button, the menu command and the tab "Online informatie", filled
    // from the person's match record; with a reason the person and its close
    // family are offered to the online queue after the button is set up.
    void FillOnlineResults(int reden);
    // A request for the person started or ended: the tab of the shown person
    // is filled again, the relation grids when the person is shown there.
    void RefreshOnlineFor(std::uint32_t persoon);
    void ButOnlineResultClick();
    void ButOnlineResultMouseEnter(QPoint plek);
    void ButOnlineResultMouseLeave();
    void ButQuarnMatchClick(bool shift);
    void TimerQuarnTimer();
    // The result button and the menu command show (set by FillOnlineResults).
    bool OnlineResultZichtbaar() const { return m_onlineZichtbaar; }
    // Refreshes the person-list, kinship and search-result windows (the online tab's refresh).
    void VensterlijstVerversen();
    void MitPluginBeheerClick() { Versiebeheer(1); }
    void MitPluginNieuwClick() { Versiebeheer(2); }
    void MitMyHeritageMonitorClick();
    void mitLogClick();
    void DumpnaarCodeSite1Click();
    void MenuHelpInformatieClick();
    void MitDoneerAanStirwenClick();
    void TimerDoneerknopTimer();
    // The links of the person window's grids; standaard is cleared, so that the
    // grid never opens a link itself.
    void GridAnchorClick(const QString& anker, bool& standaard);
    void GridAnchorEnter(const QString& anker, QPoint plek);
    void GridAnchorExit();
    // Empties the grid's hint while an online summary shows.
    void GridHint(QString& hint) const;
    bool GridHintsToegestaan() const { return m_gridHints; }

private:
    void MaakOnline();
    // The result button in the top panel of the person pages, made when missing.
    OnlineResultaatKnop* OnlineKnop();
    OnlineResultaatKnop* m_onlineKnop = nullptr;
    OnlineTabblad* m_onlineTab = nullptr;
    bool m_onlineZichtbaar = false;
    void Versiebeheer(int modus);
    void DonatieStart();
    bool m_gridHints = true;
    std::unique_ptr<ThreadQuarn> m_quarn;

public:
    // ---- Edit menu, keyboard, toolbars and layout (TFrmPersoonBewerken.cpp)
    void MenuBewerkenOngedaanMakenClick();
    void MenuBewerkenKnipClick();
    void MenuBewerkenKopieClick();
    void MenuBewerkenPlakClick();
    void MenuBewerkenVerwijderClick();
    void MenuBewerkenAllesSelecterenClick();
    void BewerkenMenuUitschakelen();
    void MenuHelpDocumentatieClick();
    void Venster1Click();
    // The window's key handler (the keys no shortcut took); true when the key
    // is used up.
    bool FormKeyDown(int vk, bool shift, bool control);
    // Enter outside a memo moves to the next control; true when dropped.
    bool FormKeyPress(QChar teken);
    void PupTBPopup();
    // Whether a tool bar shows its overflowing buttons under its "»" button.
    bool UitgeklapteWerkbalk() const;
    void MitTBBestandClick(int tag);
    void SplitLeftRightMoved();
    void StandaardformaatHoofdschermClick();
    void MitToonLeeftijdoverzichtClick();
    void MitToonMateriaalClick();
    void MitToonNotitieClick();

private:
    void MaakBewerken();
    QAction* NieuweActie(const char* naam, const char* tekst, const char* menu);
    bool ToetsVanVenster(QObject* watched, QEvent* event);

public:
    // ---- layout, colours, style and page switching (TFrmPersoonIndeling.cpp)
    // Hides the right-hand panel, lays out the top panel, the pages "Geboorte",
    // "Huwelijk", "Overlijden" and "Diversen" in that order, and gives the panel
    // back its visibility.
    void ApplyStyle() override;
    // The main window keeps its size whatever the font size.
    void ScaleClientSize() override {}
    void StijlBovenpaneel();
    void StijlOverlijden();
    // The widths that follow the panels and the geometry keys of MainScreen.
    void SchikIndeling();
    void ZetVeldKleuren();
    // Empties every edit box and memo that eigenaar owns; the fields of a frame
    // or window of its own inside it are not visited.
    static void WisVelden(QObject* eigenaar);
    void VerversOverlijden();
    // Keeps the four family panels at their least heights.
    void dpGezinResize();
    void PageMainChange(int index);

    // ---- status bar and the popup of earlier persons (TFrmPersoonStatus.cpp)
    void VulStatusbalk();
    void ZetVoortgangKleuren();
    void StatusVoortgangAan();
    void StatusVoortgangUit();
    QProgressBar* StatusVoortgang() const { return m_voortgang; }
    void pupReferentiePopup();
    // The item of pupReferentie for the person, none when it has none.
    QAction* ZoekReferentieItem(std::uint32_t persoon) const;
    // The first bookmark tab of the person, -1 when there is none.
    int ZoekBladwijzerTab(std::uint32_t persoon) const;
    QMenu* pupReferentie = nullptr;

    // ---- go-to menus (TFrmPersoonNavigatie.cpp): one item per relative of the
    // list whose sex is filter (2: every relative), worded by mode, its Tag the
    // list position, klik called with that Tag.
    void VulGaNaarPopup(QMenu* menu, const std::vector<Verwant>& lijst, const std::function<void(int)>& klik,
                        int modus, int filter);
    void VulGaNaarMenu(QMenu* item, const std::vector<Verwant>& lijst, const std::function<void(int)>& klik,
                       int modus, int filter);
    // The go-to menus of the shown person, as each display renews them: the
    // counts the enabling reads at once, the items when a menu opens (each
    // relative's caption made once for its popup and its submenu).
    void VulFamilieMenus();
    // The number of items the go-to menu of the list shows.
    int FamilieAantal(Familie lijst) const { return m_familieAantallen.value(static_cast<int>(lijst)); }

private:
    void MaakStatusbalk();
    QProgressBar* m_voortgang = nullptr;

public:
    // ---- the relatives tab and the life course (TFrmPersoonVerwantschap.cpp)
    // Restarts the relatives of the person: the worker held as Werker::Verwanten
    // is stopped, the tab and the life course emptied and, for a person (number
    // not 0), a new worker started that collects, completes and orders them.
    void VerwantenLijst(const PERSOON_REC& persoon);
    // The same for the shown person (none: the tab emptied).
    void VerwantenHerstarten();
    // The worker's progress, on the main thread.
    void VerwantenVoortgang(int maximum, int positie);
    // The end: the received list and life course shown.
    void VerwantenGereed();
    // Rebuilds the life course from the relatives at hand (after a change of a
    // relation form); while the relatives are still being collected they are
    // collected anew.
    void BouwLevensloop();
    // The relationship line of the selected relative.
    void Verwantschapslijn();
    // The index in the relatives list of the selected row of GrdVerwanten.
    int VerwantRij() const;
    // The relative of that row; 0 when the list is empty.
    std::uint32_t GekozenVerwant() const;
    // The relatives as the tab shows them, and the two ancestor lines'
    // person numbers from the start person up.
    const objVerwantenLijst& Verwanten() const;
    std::vector<std::uint32_t> Voorouderlijn(int lijn) const;

private:
    void VerbindVerwanten();
    // Starts the worker for the person; voltooien: lijst is the list at hand,
    // completed without collecting; otherwise lijst is the old list to free.
    void StartVerwantenWerker(const PERSOON_REC& persoon, objVerwantenLijst lijst, bool voltooien);
    std::vector<Levensloop>* LevensloopVanPersoon() const;

public:
    // ---- the tree search and the summary window (TFrmPersoonZoeken.cpp)
    void VerbindZoeken();
    // "Zoeken...": the rule asked in the selection dialog, every person of the
    // display order tested, the persons found shown in a results window.
    void ActStamboomZoekenExecute();
    // "Samenvatting...": a summary window of the current person.
    void MenuVensterSamenvattingClick();
    // The rule the next search starts from; the default at every opened tree.
    const ConditieRegel& ZoekRegel() const { return m_zoekRegel; }

private:
    ConditieRegel m_zoekRegel;

public:
    // ---- the pages "Feiten" and "Groepen", the kinship-group menus and the
    // current-field value list (TFrmPersoonFeiten.cpp, TFrmPersoonGroepen.cpp,
    // TFrmPersoonMenus.cpp)
    // "Huidige veld...": a new value-list window on the list that serves the
    // focused field, with the field's text as its search text.
    void Onderhoud1Click();
    // The selected fact: an index into the shown person's facts (grid row - 1).
    std::int32_t FeitRij() const;
    // "Feit toevoegen": the fact dialog in a loop; each fact also added to the
    // relatives its four boxes name, each with its own number.
    void Feittoevoegen1Click();
    void FeitWijzigenClick();
    void FeitVerwijderenClick();
    void PupFeitPopup(QMenu* menu);
    // The kinship-group submenu of "Persoon > Groep", rebuilt as the menu opens.
    void MenuPersoonClick();
    // An item of a kinship-group submenu (its Tag the group number): the
    // kinship dialog, then the condition around the shown person.
    void GroepKiezen(QAction* item);
    // "Toevoegen aan nieuwe groep...".
    void MitSelectieAanNieuweGroepClick();
    // The groups page: the selected group row, the members of one group
    // collected by the window's PersonenInGroep worker (GroepPersonenKlaar on
    // the main thread when it ends by itself), and the members grid's actions,
    // which act only once the list is complete.
    std::int32_t GroepRij() const;
    std::int32_t GroepPersoonRij() const;
    void GroepGekozen();
    void GroepPersonenTonen(std::uint32_t groep);
    void GroepPersonenKlaar(std::uint64_t opdracht, std::vector<std::uint32_t>&& leden);
    bool GroepLedenKlaar() const { return m_groepLedenKlaar; }
    std::uint32_t GetoondeGroep() const { return m_getoondeGroep; }
    void GrdGroepDblClick();
    void PupGroepPopup(QMenu* menu);
    void MitGroepVerversenClick();
    void GrdGroepPersonenGetDisplText(int kolom, int rij, QString& tekst) const;
    void GrdGroepPersonenDblClick();
    // A key released in the members grid (a Qt key code).
    void GroepPersoonToets(int toets);
    // The refresh of the pages "Feiten", "Geboorte", "Groepen" and "Diversen"
    // for the shown person (TFrmPersoonTabbladen.cpp).
    void TabFeitenVernieuwen();
    void TabGeboorteVernieuwen();
    void TabGroepenVernieuwen();
    void TabDiversenVernieuwen();

private:
    void VerbindPersoonTabbladen();
    void ZoekenNaFeit(std::int32_t reden);
    int FeitDialoog(TDlgFeit& dialoog);
    int GroepDialoog(TDlgGroepSelectie& dialoog);
    void VulVerwantengroepMenu(QMenu* menu);
    // The choice of relatives of a confirmed dialog added to the group around the shown person.
    void GroepConditieToevoegen(std::uint32_t groep, TDlgGroepSelectie& dialoog);
    void ActVensterGroepExecute();
    // The kind and category position remembered by the fact command for the run.
    std::int32_t m_feitSoort = -1;
    std::int32_t m_feitCategorie = 0;
    // The member collections so far; a hand-over of an earlier one is dropped.
    std::uint64_t m_groepOpdracht = 0;
    bool m_groepLedenKlaar = false;
    // The group whose members were shown last.
    std::uint32_t m_getoondeGroep = 0;
};
