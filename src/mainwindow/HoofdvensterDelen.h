#pragma once
// The parts of the main window that other parts of the program supply: the
// assembled person, the person pages, the person-list frame, the side windows'
// refresh, the application-wide windows, the opening of a tree and the idle
// work of the online matching and the update dialog. Each is an entry of the
// main window's services (mainwindow/HoofdvensterDiensten.h), which the parts
// that build them fill at start-up; while one is missing the main window skips
// what it would do with it.

#include "mainwindow/SchermStanden.h"
#include "ui/Zweven.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class PERSOON_REC;
class Stamboom;
class TFrmPersoon;
class BoomVoortgang;
enum class OnderhoudAfloop : int;

// A relative in a list of the shown person: number and sex code (0 female,
// 1 male, 2 not stated).
struct Verwant
{
    std::uint32_t nummer = 0;
    std::uint8_t geslacht = 2;
    friend bool operator==(const Verwant&, const Verwant&) = default;
};

// The person shown in the main window (the assembled person).
class GetoondePersoon
{
public:
    virtual ~GetoondePersoon() = default;
    virtual std::uint32_t Nummer() const = 0;
    // Reads the person again from the tree.
    virtual void Laad(bool wisLevensloop) = 0;
    // The person's data that the enabling rules read (lists, media, flags, sex).
    virtual void VulToestand(Scherm::PersoonToestand& toestand) const = 0;
    // The lists the family buttons go through, in the person's order; the
    // siblings hold the person too. Empty while the person model gives none.
    virtual std::vector<Verwant> Ouders() const { return {}; }
    virtual std::vector<Verwant> Partners() const { return {}; }
    virtual std::vector<Verwant> Kinderen() const { return {}; }
    virtual std::vector<Verwant> Gezin() const { return {}; }
};

// The person pages of the main window.
class PersoonPaginas
{
public:
    virtual ~PersoonPaginas() = default;
    // Stores the field being edited.
    virtual void VeldGewijzigd(QWidget* actief) = 0;
    // Fills the field controls and the overview grids from the shown person.
    virtual void VeldenKoppelen(const GetoondePersoon& persoon) = 0;
    virtual void VulOverzichten(const GetoondePersoon& persoon) = 0;
    virtual void RefreshInterface(bool wisLevensloop, bool materiaal, bool zijvensters) = 0;
    // Refills the parents, partners, children and siblings grids alone.
    virtual void VulFamilieGrids() {}
    // The pages' own part of the enabling state (bookmark tab, active page,
    // family popups, check boxes, display-order position, history stacks).
    virtual void VulToestand(Scherm::PersoonToestand& toestand) const = 0;
    // No key held: the hint of the parents, partners or children grid under the cursor.
    virtual void ZetGridHint(QPoint cursor) = 0;
    // CONTROL held: the group or person row under the cursor, none elsewhere.
    virtual std::optional<ZweefDoel> DoelOnder(QPoint cursor) const = 0;
};

// The person-list frame in the main window's left panel.
class PersonenlijstKader
{
public:
    virtual ~PersonenlijstKader() = default;
    virtual void ZetStamboom(Stamboom* boom) = 0;
    virtual void Vernieuw(std::uint32_t persoon) = 0;
    // The grid's selection moved to a row (row 1 is the first person of the
    // display order); the main window goes to that person.
    virtual void ZetRijKeuze(std::function<void(int rij)> keuze) { (void)keuze; }
};

// A side window that follows the shown person (persons list, calendar, material).
class ZijvensterVolgt
{
public:
    virtual ~ZijvensterVolgt() = default;
    virtual void VolgPersoon(std::uint32_t persoon) = 0;
};

namespace HoofdvensterDelen {

// Makes the assembled person of a number in the tree; none when it cannot.
using PersoonMaker = std::function<std::unique_ptr<GetoondePersoon>(Stamboom& boom, std::uint32_t nummer)>;

// Builds the person pages into the main window.
using PaginaMaker = std::function<std::unique_ptr<PersoonPaginas>(TFrmPersoon& venster)>;

// The person-list frame: a widget that is also a PersonenlijstKader.
using KaderMaker = std::function<QWidget*(QWidget* eigenaar)>;

using ZweefMaker = std::function<std::unique_ptr<ZweefVensters>(TFrmPersoon& venster)>;

// The application-wide windows besides the main window, by the name of their
// class (TFrmHint, TFrmMyHeritageMonitor, TFrmSamenvatting, TDlgRelatie,
// TDlgBronKoppelen); made in start-up order. The question form of report
// templates is no such window: each question makes a form of its own. The privacy question
// (TDlgPrivacyfilter) is made directly, right after the main window.
using VensterMaker = std::function<QWidget*(QWidget* eigenaar)>;

// Opens a file for the main window (the open command); true when a tree is
// open afterwards. vragen: the user may be asked. The program installs the
// opening of mainwindow/BestandOpenen.h (Programma::InstalleerHooks).
using BestandOpener = std::function<bool(TFrmPersoon& venster, const QString& pad, bool vragen)>;
// The progress window of an opening, by its caption (mainwindow/BestandOpenen.h).
using VoortgangMaker = std::function<std::unique_ptr<BoomVoortgang>(const QString& titel)>;

// The idle pass's online step (the next match request, or the current person's
// search), the monitor refresh and the update dialog.
using IdleWerk = std::function<void(TFrmPersoon& venster)>;

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

// Puts the persons whose match pages were opened back on the online-search
// queue, in the order given, as one offer.
using Herzoeken = std::function<void(Stamboom& boom, const std::vector<std::uint32_t>& personen)>;

// Opens a side window of a kind (the side-window commands); start-up reopens
// those that were open at the last exit.
using ZijvensterOpener = std::function<void(TFrmPersoon& venster, int soort)>;

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

// The backup of the open tree into an archive of the given full name, made on
// the backup worker while the main thread waits (the closing flag is set);
// true when the archive exists afterwards.
using KopieMaker = std::function<bool(TFrmPersoon& venster, const QString& archief)>;

// Deletes the oldest backups of the tree of that base name in the folder, so
// that at most houden remain.
using KopieenOpruimer = std::function<void(const QString& map, const QString& naam, int houden)>;

// The restore dialog's proposal and the user's choice.
struct TerugzetVoorstel
{
    QString archief;
    QString stamboom;     // the proposed tree file (full path)
    QString materiaalMap; // the proposed material folder
    bool materiaal = true;
};
struct TerugzetKeuze
{
    QString stamboom;     // the chosen tree file (full path)
    QString materiaalMap;
    bool stamboomGekozen = false; // the tree box ticked and a name filled in
    bool materiaalGekozen = false;
};

// The restore of a backup archive: the location dialog (none when the user
// did not choose OK), the preparation (folders, free space; false stops, it
// told the user), the archive's tree entry (the name of the first ".stw" or
// ".stwf" entry, empty for none) and the restore itself.
struct TerugzetStappen
{
    enum class Uitkomst { Gelukt, Mislukt, OudeGeneratie };
    std::function<std::optional<TerugzetKeuze>(TFrmPersoon& venster, const TerugzetVoorstel& voorstel)> dialoog;
    std::function<bool(const QString& archief, const TerugzetKeuze& keuze)> voorbereiden;
    std::function<QString(const QString& archief)> boomNaamInArchief;
    std::function<Uitkomst(const QString& archief, const TerugzetKeuze& keuze)> terugzetten;
    bool Compleet() const { return dialoog && voorbereiden && boomNaamInArchief && terugzetten; }
};

// Shows an HTML page in a new preview window owned by the main window.
using OverzichtTonen = std::function<void(TFrmPersoon& venster, const QString& pad)>;

// Aborts the online-search worker when a tree closes (marked closing, a
// running request cancelled and cut off, not waited for).
using OnlineAfbreken = std::function<void()>;

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

// Leads the user through entering the first persons of a tree just made with
// the New command (the relation dialog, repeated).

// The GEDCOM export ("GEDCOM...", "Exporteer GEDCOM..."): the export dialog for
// the open tree with the privacy question, shown modally; it resets the main
// thread's privacy entry itself.
using GedcomExport = std::function<void(TFrmPersoon& venster)>;
// The GEDCOM import dialog, shown modally; true when it ended with OK (the
// window then connects itself to the tree it holds).
using GedcomImport = std::function<bool(TFrmPersoon& venster)>;

// The check entries: the data-check wizard, shown modally for the open tree,
// and the clean-up (opschonen) or file check and repair dialog, made, shown and
// started for the open tree with the backup-afterwards flag; it calls gereed
// with the outcome and that flag once its worker has ended (also after Stop
// and after a failure). The dialog is answered (the main window keeps it until
// gereed), none when it could not start. beschikbaar tells which of the two
// the entry serves; none: both.
struct ControleStappen
{
    std::function<void(TFrmPersoon& venster)> gegevens;
    std::function<QWidget*(TFrmPersoon& venster, bool opschonen, bool metVeiligheidskopie,
                           std::function<void(OnderhoudAfloop afloop, bool metVeiligheidskopie)> gereed)>
        bestandsherstel;
    std::function<bool(bool opschonen)> beschikbaar;
    // "Controleer gegevens" of the Person menu: all consistency checks of one
    // person of the tree; the findings as one text, empty when there are none.
    std::function<QString(Stamboom& boom, std::uint32_t persoon)> persoon;
    // Shows the findings of one person as a row of the check-list window (not
    // modal). Without it the findings are shown as an information message.
    std::function<void(TFrmPersoon& venster, std::uint32_t persoon, const QString& bevindingen)> bevindingen;

    bool Kan(bool opschonen) const { return bestandsherstel && (!beschikbaar || beschikbaar(opschonen)); }
};

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

// The report run of the report start (TFrmPersoon::StartRapport): makes the
// report dialog (owned by the application) for the open tree with the plug-in's
// library folder (lib, may be empty), the value 11 and the privacy flag the
// report must respect, and starts it with the start person (a copy of the
// current person's record), the template path and the CONTROL and ALT states.
struct RapportOpdracht
{
    Stamboom* boom = nullptr;
    QString lib;
    int waarde = 11;
    bool privacy = false;
    const PERSOON_REC* startPersoon = nullptr;
    QString pad;
    bool ctrl = false;
    bool alt = false;
};
using RapportStarter = std::function<void(TFrmPersoon& venster, const RapportOpdracht& opdracht)>;

} // namespace HoofdvensterDelen

template <class T> class TxtFile;
class StirwenForm;

// The value-list maintenance window (side-window kind 5): a window that is also
// a Waardenlijst. It shows one text store of the tree under a label; the kind
// is the index of its list selector.
class Waardenlijst
{
public:
    virtual ~Waardenlijst() = default;
    virtual void ZetLijst(TxtFile<char16_t>* lijst, const QString& label, int soort) = 0;
    virtual QString Label() const = 0;
    // The text of the search box: the list stands on the first text from it.
    virtual void ZetZoektekst(const QString& tekst) = 0;
};

namespace HoofdvensterDelen {

using WaardenlijstMaker = std::function<StirwenForm*(TFrmPersoon& venster, Stamboom& boom)>;
// The report wizard, made with the main window as owner and shown modally.

// The offer of the bonus-reports package (the update dialog in its bonus mode,
// with this one description).
struct BonusPakket
{
    QString naam;
    QString adres;     // the download address
    QString lokaleMap; // where the package is installed
    int soort = 3;     // bonus reports
    // The SHA-256 of the package as published with it (hex); without it the
    // package is never installed.
    QByteArray sha256;
};
// Installs a downloaded package into its local folder, only when the file's
// SHA-256 equals the published one; false, with nothing changed, otherwise.
bool InstalleerBonusPakket(const QString& zip, const BonusPakket& pakket);
using BonusAanbod = std::function<void(QWidget* eigenaar, const BonusPakket& pakket)>;

} // namespace HoofdvensterDelen

class TDlgFeit;
class TDlgGroepSelectie;

namespace HoofdvensterDelen {

// A step of the main window that a later part supplies (the material buttons
// of the shown person, the restart of its relatives, its life course).
using VensterStap = std::function<void(TFrmPersoon& venster)>;

// The free bytes of a path's drive (-1 unknown), for the New command.
using VrijeRuimte = std::function<qint64(const QString& pad)>;

// The save dialog of the backup: owner, folder and proposed name; the chosen
// path or empty.
using KopieDoelKiezer = std::function<QString(QWidget* eigenaar, const QString& map, const QString& naam)>;

// The multi-file dialog of the link command (start folder, filter): the chosen
// files, none when cancelled.
using MateriaalKiezer = std::function<QStringList(const QString& map, const QString& filter)>;

// The file chooser of the open command: the chosen path, empty for Cancel.
using OpenKiezer = std::function<QString(QWidget* eigenaar, const QString& titel, const QString& map,
                                         const QString& filter)>;

// The restart of the program after a change of the font size.
using Herstarter = std::function<void()>;

// The modal run of the fact dialog (its result 1 OK, 2 cancelled, 4 next) and
// of the kinship dialog of the group commands (its result mrOk to go on).
using FeitDialoogRun = std::function<int(TDlgFeit& dialoog)>;
using GroepDialoogRun = std::function<int(TDlgGroepSelectie& dialoog)>;

// Whether the tree's online-search queue holds requests.
using WachtrijVraag = std::function<bool(const Stamboom& boom)>;

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

// A command whose part is not installed: logged, the user is told
// "<opdracht>: deze functie is niet beschikbaar.", nothing runs.
void NietBeschikbaar(const QString& opdracht);

} // namespace HoofdvensterDelen
