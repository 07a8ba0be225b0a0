#pragma once
// The tree object: the one object that stands for an open family tree. It owns
// every member file (eleven data files, four link files, eight index files and
// twenty-six text stores), the file map that reaches each of them by its file
// key, the tree record, the in-memory lists of sources, facts and materials, the
// change history, the lock on the working folder and the run-time flags.
//
// Constructing and destroying a tree that was never opened touches no disk:
// the member files have no names until the tree is created or opened. The
// destructor closes the tree (BoomSluiten): every member file is closed, the
// text stores freed, the lists emptied, the lock released and the working folder
// removed, unless a file in it is in use or it holds work that was neither
// saved nor given up by the user.
//
// The object belongs to the thread that made it; worker threads read the member
// files, which guard themselves.
//
// The member files and the lists live in a holder made by the constructor
// (tree/StamboomOpslag.h); this header only names them, so that a change of a
// store's header rebuilds the files that work with that store, not every file
// that works with the tree.

#include "store/StoredRecords.h"
#include "person/PersonenLijstBron.h"
#include "person/objPersonenLijst.h"
#include "tree/Feitenlijst.h"
#include "tree/StamboomEigenschappen.h"
#include "person/Perel.h"
#include "tree/StamboomPaden.h"
#include "tree/StamboomSleutels.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <shared_mutex>
#include <stack>
#include <vector>

class AantekeningBoom;
class AantekeningFile;
class AantekeningVenster;
class BoomVoortgang;
class DataHistorieLijst;
class RelatieIndexBestand;
class abcFile;
template <class T> class DataFile;
template <class T> class GenericList;
template <class T> class IndexFile;
template <class T> class JoinFile;
template <class T> class TxtFile;
struct ARCHIVE_KOPPELING;
struct BRON_KOPPELING;
struct FEIT_KOPPELING;
struct GROEP_KOPPELING;
struct CONDITIE_IDX;
struct GEBOORTE_IDX;
struct GROEP_IDX;
struct HUWELIJK_IDX;
struct MyHeritageMatchIndex;
struct MyHeritageValueAddIndex;
struct OVERLIJDEN_IDX;
struct TekstAanpassing;
struct TekstGebruik;

// Where a run over owners in number order stands in the fact links, and the
// buffer it reads them into (Stamboom::GetFeitenVanaf).
struct FeitenLoop
{
    std::uint32_t plek = 0;
    std::vector<FEIT_KOPPELING> links;
};

class Stamboom : public PersonenLijstBron
{
public:
    // balk: the bar that opening the member files advances, or none. direct: the
    // member files work on disk (true) or in memory until flushed (false); the
    // source and condition files work on disk either way until the mode of the
    // whole tree is changed (ZetStatus).
    Stamboom(BoomVoortgang* balk, bool direct);
    ~Stamboom() override;
    Stamboom(const Stamboom&) = delete;
    Stamboom& operator=(const Stamboom&) = delete;

    // ---- paths

    // Sets the five paths from the container's path.
    void ZetPaden(const QString& containerPath);
    const StamboomPaden& Paden() const { return m_paden; }
    QString Map() const { return m_paden.Map; }
    QString Naam() const { return m_paden.Naam; }
    QString Extensie() const { return m_paden.Extensie; }
    QString Werkmap() const { return m_paden.Werkmap; }
    // The member prefix, to which a suffix such as ".ini" or "_at.qdt" is added.
    QString BasisNaam() const { return m_paden.Prefix; }
    // The file of a member: the member prefix, its suffix and ".qdt".
    QString BestandsNaam(stwf sleutel) const;
    // The per-tree settings file.
    QString InstellingenBestand() const { return m_paden.Prefix + QStringLiteral(".ini"); }
    // The notes-tree file of this tree; boom is the arrangement to write, or none.
    AantekeningFile AantekeningBestand(const AantekeningBoom* boom = nullptr) const;

    // ---- state

    bool IsDirect() const { return m_direct; }
    bool IsOpen() const { return m_open; }
    bool OnlineZoekenAan() const { return m_onlineZoeken; }
    // The main window's choice of the online service state switches it.
    void ZetOnlineZoeken(bool aan) { m_onlineZoeken = aan; }
    // Opening ends with this, once every member file is open and the lists are
    // filled: the tree is open, its online search on, and its member files are
    // what the window list turns over at a language change (OpenBestanden).
    void MeldGeopend();
    // Whether the tree has unsaved changes: false while it is not open; else the
    // bookmarks, the tree record's changed word or any member file of the map
    // except the notes-tree texts ("_aa").
    bool IsGewijzigd();
    bool HeeftWijzigingen() { return IsGewijzigd(); }
    // Sets or clears every change mark; nothing while the tree is not open.
    void SetAllFilesDirty(bool value);
    // Switches every member file to direct or memory mode; from memory mode
    // every file is written first (flush). False when a file could not be
    // written or switched (it then keeps its mode and its changes, and the
    // reason was shown); the tree takes the new mode all the same for the files
    // that did. Memory mode is all or nothing: leaving it without flush would
    // put some changes on disk and not others (records without their index
    // entries), so ZetStatus(true, false) from memory mode answers false, writes
    // nothing and switches nothing. The ways out of memory mode are the flush
    // and VerwerpGeheugen.
    [[nodiscard]] bool ZetStatus(bool direct, bool flush);
    // Leaves memory mode without writing: every change made in memory mode is
    // given up, the member files are read again from the working folder in
    // direct mode and the lists loaded anew (a failed or stopped import; in
    // direct mode the files are read again all the same). False, with the
    // reason shown, when a file could not be read again (the tree must then be
    // closed).
    [[nodiscard]] bool VerwerpGeheugen();
    // Whether the tree was saved in this run: set only by a successful
    // BoomBewaren.
    bool IsBewaard() const { return m_bewaard; }
    // The user chose not to save the changes: closing may then remove the
    // working folder although its files carry changes.
    void WijzigingenVerworpen()
    {
        m_verworpen = true;
        m_werkBewaard = false;
    }

    // The member files of the map in key order.
    std::vector<abcFile*> Bestanden() const;
    abcFile* Bestand(stwf sleutel) const;
    // The text store of a key, none while the tree is not open.
    TxtFile<char16_t>* Tekstbestand(stwf sleutel) const;

    // The member files of the tree that is open in this run, in key order; empty
    // while none is. The window list reads them at a language change.
    static std::vector<abcFile*> OpenBestanden();

    // ---- opening helpers

    // Takes the lock file of the working folder; false when another run holds
    // it (the caller tells the user and goes on without). A tree that ran
    // without its lock runs with it once it is taken.
    bool NeemLock();
    bool HeeftLock() const { return m_lock.IsHeld(); }
    // Opened without its lock (another run held it): while this tree is open the
    // program runs read-only (nsStirwen::ReadOnlyMode forced on); closing it puts
    // the user's own choice (nsStirwen::ReadOnlyChoice) back in force.
    bool ZonderLock() const { return m_zonderLock; }
    // Makes the 26 text stores in opening order, each with its translated
    // caption and the tree's mode, loads them and enters them in the map under
    // keys 23 to 48, advancing the bar after each. False, with the reason shown
    // by the store, when one cannot be loaded; the stores made so far stay and
    // are freed by closing.
    [[nodiscard]] bool OpenTekstbestanden();
    // Opens the tree's own log beside the container (folder + name + ".log");
    // closing the tree closes it again. A tree that did not open the log leaves
    // it alone when it closes.
    void OpenLog();


    // ---- opening (StamboomOpenen.cpp)

    // Opens the tree of the container at the path: classifies it, asks where the
    // build marks do not fit (only with vragen), converts an older layout, takes
    // over or sets aside a working folder left by a crash, checks the free space,
    // unpacks and opens the member files. False, after the user was told why,
    // when it was refused or failed (a container it cannot read too); the caller
    // then destroys the object.
    [[nodiscard]] bool BoomOpenen(const QString& pad, bool vragen);
    // The crash decision for a working folder that exists: true when it was
    // removed (or set aside) and the container must be unpacked anew, false when
    // it is used as it is.
    bool OneFileContinue(const QString& werkmap);
    // Opens every member file and loads the lists; see BoomOpenen.
    bool BoomNieuwOpen();
    std::uint32_t HeaderKlasse() const { return HeaderKlassen; }
    // A working folder that a run left with unsaved work (archive marks) and
    // that no run uses is renamed aside and reported, as opening does with an
    // incomplete one, so that a new tree made over the container does not take
    // that work over as its own at its first opening. True when there was none
    // or it was set aside; false, with the reason shown, when it could not be.
    bool ZetVerlatenWerkOpzij();
    // None of _gr, _gri, _ci, _cii, _gt, _mt exists in the working folder.
    bool GroepBestandenOntbreken() const;
    // Create the files the older layouts lack, each only when missing.
    bool MaakGroepBestanden();
    bool MaakMatchBestanden();
    bool MaakBronBestand();
    // Fill one list from its data file, in blocks; false at a read failure.
    bool VulMateriaallijst();
    bool VulFeitenlijst();
    bool VulBronnenlijst();
    // Sorts the source list by the source list's sort keys of the settings.
    void SorteerBronnen();
    bool VulPersonenlijst();
    // Every checked data file has the size its record count implies.
    bool ControleerBestandsgroottes();
    // Auto-completion on or off for the stores marked for it in kTxtStores.
    void ZetTekstbestandenVlag(bool aan);
    // A copy of the person with the privacy decision of the calling thread; an
    // empty record (number 0, sex 2) when there is none.
    PERSOON_REC GeefPersoon(std::uint32_t nummer) const;

    // ---- publication privacy (StamboomPrivacy.cpp)

    // The privacy decision of the calling thread for a person record: 1 the
    // person may be shown (possibly reduced), 0 not. The reason is always
    // written into the record; with verbergen a hidden person is reduced by the
    // hiding setting (and marked, so it is never written back). Every other
    // form asks this one: MagTonen, MagDetailsTonen, the person list's copies.
    int MagPubliceren(PERSOON_REC& persoon, bool verbergen) const;
    // The bool form: MagPubliceren(persoon, verbergen) != 0.
    bool MagTonen(PERSOON_REC& persoon, bool verbergen) const { return MagPubliceren(persoon, verbergen) != 0; }
    // The date of a partner relation as the relation list gives it (the civil,
    // else church, else banns date of its relation-event record), read
    // unfiltered; 0 without a record or a date. Throws StwError when the record
    // is in the index but cannot be read.
    std::uint32_t PrivacyRelatieDatum(const RELATIE_IDX& partner) const;
    // Moves with every change of the tree's files and every (re)load of its
    // lists: what was decided or read before may be out of date once it moved.
    std::uint64_t Wijzigingsteller() const;

    objPersonenLijst& Personenlijst() { return m_personen; }
    const objPersonenLijst& Personenlijst() const { return m_personen; }

    // Writes the tree's counts to the developer log, one line each under
    // "Aantallen": the persons listed, the relation entries, and per data file
    // its slots (deleted ones included) and its links.
    void Aantallen();

    // The person list's view of the tree (unfiltered).
    QString Tekst(TekstBestand bestand, std::uint32_t nummer) const override;
    QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const override;
    void Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const override;
    PersoonSorteerTabel SorteerTabel() const override;
    PrivacyInstellingen Privacy() const override;
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const override;

    // The free-space rule of opening: the message refusing a container of
    // containerSize bytes with vrij bytes free (-1: unknown, never refused), or
    // nothing when it fits.
    static std::optional<QString> VrijeRuimteWeigering(const QString& container, qint64 containerSize, qint64 vrij);

private:
    TxtFile<char16_t>* TekstbestandVan(TekstBestand bestand) const;
    // Settles the companions of every member file in the working folder (only
    // the holder of the tree's lock calls it).
    void RegelCompagnons(const QString& werkmap);
    // Binds every data, link and index file and the text stores. False, with
    // fout naming the file that could not be bound.
    [[nodiscard]] bool BindBestanden(QString& fout);
    bool LeesIndexen(QString& fout);
    bool VulLijsten(QString& fout);
    // The fact, material and source lists' fills: on workers from the opening
    // (a list answers by number once its records are read, and waits for its
    // order), else here (VulFeitenlijst, VulMateriaallijst, VulBronnenlijst). A list is ordered by
    // Orden..., which polls stop (when given) and throws LijstVullingGestopt.
    void StartLijstVullingen();
    void OrdenFeiten(std::vector<FEIT*>& feiten, const std::atomic<bool>* stop);
    void OrdenMateriaal(std::vector<ARCHIVE*>& records, const std::atomic<bool>* stop);
    // A fill after the opening failed: told as an opening's failure (tekst),
    // and the tree is only read from then on.
    void LijstMislukt(const char* tekst, const QString& lijst);
    // The companions are settled by this session (it holds the lock).
    bool m_repareert = false;

public:
    // ---- closing

    // Closes the tree: logs "Sluit stamboom " + name, shows the closing window
    // when there is one (SluitVenster), runs the close steps, logs "===
    // STAMBOOM " + name + " IS GESLOTEN ===" and closes the tree's log. Always
    // true. Harmless on a tree that was never opened, and when called again.
    bool BoomSluiten();

    // The closing window: made for the tree's name, shown while the steps run
    // and destroyed after them; a maker that gives none shows nothing. The
    // tree's own maker when it has one, else the one the window layer installed
    // for the program (StamboomDiensten::SluitVenster); none: no window.
    using SluitVensterMaker = std::function<std::unique_ptr<BoomVoortgang>(const QString& naam)>;
    void ZetSluitVenster(SluitVensterMaker maker);
    SluitVensterMaker SluitVenster() const;

    // The steps of closing, advancing the bar five times (of 7).
    void SluitStappen(BoomVoortgang* balk);

    // ---- creating and saving (StamboomBewaren.cpp)

    // A container that a running program holds is refused first
    // (BezetteContainerMelding, shown), before anything is written.
    // Writes a new, empty tree: the tree record of a new tree, the default
    // per-tree settings (with the material folder when one is given) and every
    // member file empty, packed into the container. The files are made in a
    // fresh folder of a random name beside the container, never in a folder that
    // exists, and that folder is removed afterwards whatever the outcome. A
    // working folder left by a crash with unsaved work is first set aside
    // (ZetVerlatenWerkOpzij); when it cannot be, no tree is made. Sets the paths and opens the
    // tree's log; the tree stays closed. False, with the reason shown, when a
    // path is too long ("Padnaam is te lang", "Padnaam voor materiaal is te
    // lang") or a file could not be made or packed.
    [[nodiscard]] bool BoomNieuw(const QString& containerPath, const QString& materiaalMap);
    // Saves the tree into its container: the per-tree settings, the memory
    // images of a tree in memory mode, then the working folder packed under the
    // tree's name. On success the change marks are cleared and the tree counts
    // as saved in this run; on failure "Er is een fout opgetreden tijdens het
    // bewaren." is shown, the marks stay and the saved flag is not set.
    [[nodiscard]] bool BoomBewaren();
    // Packs the working folder into the container at another path; no change
    // mark is touched.
    [[nodiscard]] bool BoomInpakken(const QString& containerPath);
    // Writes the tree record, with the build marks of the running program, at
    // the head of the container. Only what was saved reaches it: while the tree
    // has unsaved changes, or once they were given up (WijzigingenVerworpen),
    // the record is the container's own; and the shown person is recorded only
    // when the container holds that person (else the container's one stays).
    // The person count is the one the last pack or the opening gave. Nothing is
    // written when the container already holds exactly these bytes; otherwise
    // the container is replaced as a whole (see SchrijfStamboomRecord). False
    // when the container's record cannot be read or the record not written.
    [[nodiscard]] bool SchrijfHeader();
    // Whether the container holds person nummer as saved: the person's slot of
    // the person file in the container is in use and holds that number.
    bool ContainerHoudtPersoon(std::uint32_t nummer);
    // The names of the changed member files for the developer log, in a fixed
    // order; empty for an unchanged tree.
    QString GewijzigdeBestanden();
    // The window that shows a pack of the tree: the tree's own maker when it
    // has one, else the program's (StamboomDiensten::InpakVenster); none: no
    // window.
    void ZetInpakVenster(SluitVensterMaker maker);

    // The notes window, whose changed flag the tree's change marks include
    // (StamboomDiensten.h): the tree's own when it has one, else the one the
    // window layer has while that window exists. None: the program's.
    using AantekeningVenster = ::AantekeningVenster;
    void ZetAantekeningVenster(AantekeningVenster* venster);

private:
    // The container of the tree as saving writes it: folder + name + ".stwf".
    QString BoomContainer() const;
    // The person count of the tree record: the person list's count while the
    // tree is open, else the in-use slots of the person data file.
    std::uint32_t AantalPersonen();
    // Writes the memory images of every member file; true in direct mode.
    bool SchrijfGeheugenWeg();
    bool PakIn(const QString& werkmap, const QString& containerPath);
    SluitVensterMaker InpakVenster() const;
    AantekeningVenster* HuidigAantekeningVenster() const;
    // The tree's own windows; empty: the program's.
    SluitVensterMaker m_sluitVenster;
    SluitVensterMaker m_inpakVenster;
    AantekeningVenster* m_aantekeningVenster = nullptr;

public:

    // ---- relations (StamboomRelaties.cpp)
    //
    // Every relation is stored twice, once from each person's side; the
    // operations below keep both halves in step and undo a first half whose
    // second half failed. Refusals (a read-only tree) and failed writes answer
    // false. After a change the groups of both persons are re-evaluated through
    // StamboomDiensten::GroepenNaRelatiewijziging, after which the installed
    // "groups changed" notification is given.

    // The same link seen from the other person.
    static RELATIE_IDX SpiegelRelatie(const RELATIE_IDX& entry) { return entry.Spiegel(); }
    // Adds the entry and its mirror. True when anything was written: the pair, or
    // the entry alone when only its mirror was present (completing the pair).
    // False when the entry is present already (nothing written) or when an
    // insertion failed (nothing is left of this call). hersorteer: re-sort the
    // person list when its order reads the generation key.
    [[nodiscard]] bool RelatieToevoegen(const RELATIE_IDX& entry, bool hersorteer);
    // Removes the entry and its mirror (the flag word and order number take no
    // part). True when neither is present afterwards; false when refused or a
    // rewrite failed, with both halves as they were.
    [[nodiscard]] bool RelatieVerwijderen(const RELATIE_IDX& entry, bool hersorteer);
    // Moves the pair to another type / sub-kind; the argument gets the new value.
    // When the new pair is there already, only the old one goes. False, with the
    // old pair and the argument as they were, when refused or a write failed.
    [[nodiscard]] bool RelatieSoortWijzigen(RELATIE_IDX& entry, std::int16_t soort);
    // subsoort 99: RelatieVlaggenWijzigen.
    [[nodiscard]] bool RelatieWijzigen(RELATIE_IDX& entry, std::int32_t subsoort);
    // Copies the argument's flag word into the stored entry and its mirror and
    // writes the index; false when refused or not written (nothing changed).
    [[nodiscard]] bool RelatieVlaggenWijzigen(const RELATIE_IDX& entry);
    // Leaves exactly one link of the entry's child and sub-kind, under nieuweCode.
    [[nodiscard]] bool OuderKindCodeWijzigen(const RELATIE_IDX& entry, std::uint32_t nieuweCode);

    // A copy of the person's entries in index order, taken under the index's
    // lock: what every query below walks, so workers may call them.
    std::vector<RELATIE_IDX> RelatiesVan(std::uint32_t persoon) const;
    bool HeeftKind(std::uint32_t persoon, std::uint32_t kind, std::int32_t subsoort) const;
    std::int32_t AantalKinderen(std::uint32_t persoon) const;
    std::int32_t TelRelaties(std::uint32_t persoon, std::int32_t subsoort) const;
    std::uint32_t GetOuder(std::uint32_t persoon, std::int32_t subsoort, std::uint8_t geslacht,
                           std::uint32_t kandidaat) const;
    std::uint32_t GetVader(std::uint32_t persoon) const { return GetOuder(persoon, 0, 1, 0); }
    std::uint32_t GetMoeder(std::uint32_t persoon) const { return GetOuder(persoon, 0, 0, 0); }
    std::uint32_t GetVaderVanSoort(std::uint32_t persoon, std::int32_t subsoort, std::uint32_t kandidaat) const
    {
        return GetOuder(persoon, subsoort, 1, kandidaat);
    }
    std::uint32_t GetMoederVanSoort(std::uint32_t persoon, std::int32_t subsoort, std::uint32_t kandidaat) const
    {
        return GetOuder(persoon, subsoort, 0, kandidaat);
    }
    void GetOuderRelaties(std::uint32_t persoon, PERSOON_RELATIE& lijst, std::int32_t subsoort) const;
    RELATIE_IDX ZoekRelatie(std::uint32_t persoon, std::uint32_t ander, std::int16_t soort) const;
    bool ZoekRelatieOpCode(std::uint32_t persoon, std::uint32_t code, RELATIE_IDX& uit) const;
    // The lists: false, with the list cleared, when the person has no entry.
    bool GetRelaties(std::uint32_t persoon, std::int16_t soort, bool opVolgnummer, PERSOON_RELATIE& lijst) const;
    bool GetRelatiesVoorRapport(std::uint32_t persoon, std::int16_t soort, bool opVolgnummer,
                                PERSOON_RELATIE& lijst) const
    {
        return GetRelaties(persoon, soort, opVolgnummer, lijst);
    }
    bool GetRelatiesMetCode(std::uint32_t persoon, std::int16_t soort, std::uint32_t code, PERSOON_RELATIE& lijst) const;
    bool GetRelatiesMetSubsoort(std::uint32_t persoon, std::int16_t soort, std::int32_t subsoort,
                                PERSOON_RELATIE& lijst) const;
    bool GetAlleRelaties(std::uint32_t persoon, PERSOON_RELATIE& lijst) const;
    bool GetGetuigen(std::uint32_t persoon, PERSOON_RELATIE& lijst) const;
    // The other children of the person's parents (any sub-kind), each once, in
    // the child order; half siblings included. The entry is the parent's.
    bool GetBroersZussen(std::uint32_t persoon, PERSOON_RELATIE& lijst) const;
    bool GemeenschappelijkeKinderen(std::uint32_t p, std::uint32_t q, PERSOON_RELATIE& lijst, bool opVolgnummer) const;
    bool GemeenschappelijkeKinderenBeide(std::uint32_t p, std::uint32_t q, PERSOON_RELATIE& lijstP,
                                         PERSOON_RELATIE& lijstQ, bool opVolgnummer) const;
    bool HeeftGemeenschappelijkeKinderen(std::uint32_t p, std::uint32_t q, std::uint32_t code) const;
    bool KinderenVanRelaties(const PERSOON_RELATIE& relaties, PERSOON_RELATIE& lijst, bool opVolgnummer) const;
    bool KinderenVanRelatiesGesorteerd(const PERSOON_RELATIE& relaties, PERSOON_RELATIE& lijst,
                                       bool opVolgnummer) const
    {
        return KinderenVanRelaties(relaties, lijst, opVolgnummer);
    }
    bool HeeftRelatie(std::uint32_t persoon) const;
    // Re-sorts the person list when its order reads the generation key.
    void HersorteerNaRelatiewijziging();

    // "Groups changed": given after the groups were re-evaluated for a relation
    // change; the main window connects it to re-read its groups window. Gives
    // back the one it replaces.
    using GroepenGewijzigdMelding = std::function<void(Stamboom& boom)>;
    static GroepenGewijzigdMelding ZetGroepenGewijzigdMelding(GroepenGewijzigdMelding melding);

    // ---- births, deaths and relation events (StamboomGebeurtenissen.cpp)
    //
    // The record is stored before its index entry; when the entry cannot be
    // added the new slot is marked deleted again. A person (a relation code) has
    // at most one record: writing a record where one exists stores the values
    // into that record, as the change operations do, so the three write
    // operations answer alike and no caller loses what it passed.

    // The sex byte of the person list's copy; 2 when there is no such person.
    std::uint8_t Geslacht(std::uint32_t persoon) const;
    [[nodiscard]] bool GeboorteSchrijven(const GEBOORTE& record);
    [[nodiscard]] bool OverlijdenSchrijven(const OVERLIJDEN& record);
    [[nodiscard]] bool GeboorteWijzigen(const GEBOORTE& record);
    [[nodiscard]] bool OverlijdenWijzigen(const OVERLIJDEN& record);
    // The output is left as passed when the person may not be published on the
    // calling thread or has no record.
    void LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit) const;
    void LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit) const;
    // Bulk paths (a GEDCOM import in memory mode): the records appended in one
    // write, each index ordered and written once, no person upkeep per record
    // (the caller reads the person list again). A record whose person already
    // has one is stored into it as GeboorteWijzigen does. False when a write
    // failed; what was appended before it stays (the caller gives the memory up).
    [[nodiscard]] bool GeboortesToevoegen(const std::vector<GEBOORTE>& records);
    [[nodiscard]] bool OverlijdensToevoegen(const std::vector<OVERLIJDEN>& records);
    // Facts of persons in bulk: fact i belongs to person eigenaars[i]. They are
    // numbered from VolgendFeitId on in their order, appended in one write,
    // their links added with one AddAll and listed with one sort; no person
    // upkeep per fact. False when the numbers run out or a write failed; what
    // was appended before it stays (the caller gives the memory up). Without
    // lijst the fact list is left alone (a tree closed after the write, whose
    // next opening fills it).
    [[nodiscard]] bool FeitenToevoegen(std::vector<FEIT>& feiten, const std::vector<std::uint32_t>& eigenaars,
                                       bool lijst = true);

    [[nodiscard]] bool HuwelijkSchrijven(const HUWELIJK& record);
    [[nodiscard]] bool HuwelijkWijzigen(const HUWELIJK& record);
    // The output's form becomes 5 ("onbekende relatievorm"); the record is copied
    // whole, or with privacy for a partner who may not be published only the
    // persons, code and form (PublishName or PublishText), or nothing.
    void LeesHuwelijk(std::uint32_t code, std::uint32_t persoon1, std::uint32_t persoon2, HUWELIJK& uit,
                      bool privacy) const;
    void LeesHuwelijkRecord(HUWELIJK& record) const;
    // Removes the index entry, then marks the record deleted. True when no record
    // of the code is left ("Niet gevonden" is logged for an absent one).
    [[nodiscard]] bool HuwelijkVerwijderen(std::uint32_t persoon1, std::uint32_t persoon2, std::uint32_t code);
    // A code neither in the relation-event index nor in the relation index.
    std::uint32_t NieuweRelatiecode();
    // File repair of two entries of the relation-event index with one code: the
    // poorer record is removed and reported in the log.
    [[nodiscard]] bool RepareerHuwelijk(std::int32_t a, std::int32_t b);
    // The log entry of a removed duplicate record.
    QString HuwelijkVerslag(const HUWELIJK& record) const;
    // Equality of relation-event records: every word, the form, divorce type and
    // childless bit.
    static bool HuwelijkGelijk(const HUWELIJK& a, const HUWELIJK& b);
    // The filled fields of a record (0 to 16).
    static int GevuldeVelden(const HUWELIJK& record);

    // ---- persons (StamboomPersonen.cpp)
    //
    // The person list (objPersonenLijst), the person data file and the groups
    // are kept in step: a person is written to its slot, then the list takes the
    // new record in place of the old, then the rule groups are re-evaluated.
    // A failed write leaves the list as it was.

    // Adds the person: number 0 gets the highest number plus 1; the added date
    // and time are set to now unless given or the origin is 3; origin 0 becomes
    // 1; the slot is the next slot of the person file. Answers the number, or 0
    // when the number is in use ("Intern nummer is niet uniek."), when memory
    // runs out ("Te weinig geheugen.") or when the record could not be appended
    // ("Stirwen kan record niet schrijven."); then the list is as it was. stil:
    // the failure is only logged, not shown.
    std::uint32_t PersoonToevoegen(const PERSOON_REC& record, bool stil);
    // Writes nieuw in the slot of the person oud (its number); with stempel the
    // changed date and time become now. The record keeps the person's slot.
    // False when oud has number 0, and when the write failed ("Stirwen kan het
    // record niet schrijven." is shown; list, file and groups as they were).
    [[nodiscard]] bool PersoonSchrijven(const PERSOON_REC& oud, const PERSOON_REC& nieuw, bool stempel);
    // True without writing while the tree is not open or when the records are
    // equal (PersoonGelijk); otherwise PersoonSchrijven with stempel.
    [[nodiscard]] bool PersoonSchrijvenIndienGewijzigd(const PERSOON_REC& oud, const PERSOON_REC& nieuw);
    // Deletes the person of the list with the record's number and everything
    // that hangs on it (PersoonGegevensVerwijderen). False when the person is
    // not in the list, or when the cascade could not finish (read-only tree,
    // failed write): what was removed stays removed and the rest stays.
    [[nodiscard]] bool PersoonVerwijderen(const PERSOON_REC& record);
    // The delete cascade, in this order, in one write session of the data files:
    // the person's slot, the person list, birth and death records, fact and
    // material links, the kinship conditions that name the person, group
    // memberships, witness links of the person's relations, the relations with
    // their mirrors (partners' relation-event records too), the online match.
    // False at the first step that was refused or failed.
    [[nodiscard]] bool PersoonGegevensVerwijderen(const PERSOON_REC& record);
    // Shows every person again, then takes the numbers of both sets out of the
    // shown order.
    void PersonenUitLijstVerwijderen(const std::map<std::uint32_t, PERSOON_REC>& eerste,
                                     const std::map<std::uint32_t, PERSOON_REC>& tweede);
    // The call name's text, else the first names' (first-names store, no alias).
    QString RoepnaamOfVoornaam(const PERSOON_REC& record) const;
    std::int32_t PersoonPositie(std::uint32_t nummer) const;
    std::optional<PERSOON_REC> ZoekPersoonRec(std::uint32_t nummer) const { return m_personen.Find(nummer); }
    // The privacy-filtered copy exists and carries the flag.
    bool NietPubliceren(std::uint32_t nummer) const;
    bool ToestemmingPubliceren(std::uint32_t nummer) const;

    // ---- groups, conditions and memberships (StamboomGroepen.cpp)
    //
    // A group's record is appended before its index entry (a condition's too),
    // and an index entry is removed before its record is marked deleted, so no
    // index entry leads to a missing record. Changes answer false when refused
    // (read-only) or not written, with nothing changed.

    // Gives the group the number after the last one in the index and stores it.
    [[nodiscard]] bool GroepToevoegen(GROEP& groep);
    // Writes the group into its slot when it differs from the stored record
    // (GROEP equality); false when the group is unknown or a read or write failed.
    [[nodiscard]] bool GroepSchrijven(const GROEP& groep);
    // Removes the index entry, the record, the conditions and every membership.
    [[nodiscard]] bool GroepVerwijderen(std::uint32_t nummer);
    // The stored group, or an empty record (number 0).
    GROEP LeesGroep(std::uint32_t nummer);
    // The first group in slot order with this name text, or an empty record.
    GROEP ZoekGroepOpNaam(std::uint32_t naamTekst);
    bool GroepBestaat(std::uint32_t nummer);
    // Every group in use, in index order.
    std::vector<GROEP> AlleGroepen();

    // The membership (persoon, soort, groep, 6) with its mirror; false when it
    // is there already, refused or not written.
    [[nodiscard]] bool GroepKoppelingToevoegen(std::uint32_t persoon, std::int32_t soort, std::uint32_t groep);
    // Adds the memberships (person side first) that are not there yet, with one
    // sort and one write. False when refused or not written (nothing added).
    [[nodiscard]] bool GroepKoppelingenToevoegen(const std::vector<GROEP_KOPPELING>& links);
    // Every membership of the group, both directions, one write.
    [[nodiscard]] bool GroepKoppelingenVerwijderen(std::uint32_t groep);
    bool IsGroepslid(std::uint32_t persoon, std::uint32_t groep);
    // The groups of a person that may be published, by GroepLess; empty for one
    // that may not.
    void GetGroepen(std::uint32_t persoon, std::vector<GROEP>& lijst);
    // Group order of a person's groups: name (sorting text, case ignored), then
    // fewer members first, then number; negative, 0 or positive.
    int GroepLess(const GROEP& a, const GROEP& b);
    // Group order of the groups window: name, then fewer members first.
    int GroepenVensterVolgorde(const GROEP& a, const GROEP& b);

    // Sets the condition's slot and stores it; false when refused or not written.
    [[nodiscard]] bool ConditieToevoegen(Conditie<char16_t>& conditie);
    // A kinship condition (kind 2) of the group around the person.
    [[nodiscard]] bool NieuweConditie(std::uint32_t groep, std::uint32_t persoon, const VerwantenKeuze& keuze);
    // The group's conditions in the order they were added; group 0: all groups'.
    void GetCondities(std::uint32_t groep, std::vector<Conditie<char16_t>>& lijst);
    // The group's condition in the slot; false when there is none or it could
    // not be removed.
    [[nodiscard]] bool ConditieVerwijderen(std::uint32_t groep, std::uint32_t slot);
    [[nodiscard]] bool ConditiesVerwijderen(std::uint32_t groep);

    // The kinship groups for the groups menu of a person: with persoon 0 all of
    // them, else those the person is a member of (leden) or not (!leden), by
    // lower-cased caption (ordinal); the caption is the translated name.
    struct GroepMenuKeuze
    {
        QString Titel;
        std::uint32_t Groep = 0;
    };
    std::vector<GroepMenuKeuze> GroepMenu(std::uint32_t persoon, bool leden);

    // ---- keeping rule groups in step (StamboomGroepen.cpp)
    //
    // Whether a person meets a rule group's conditions is decided by the
    // selection engine that StamboomDiensten::Selectie makes; while none is
    // installed no rule group is re-evaluated and every membership stays. After
    // a change the "groups changed" notification is given (once per call).

    // For every rule group: oud's membership against whether nieuw meets the
    // conditions; a difference adds or removes the membership (and marks the
    // group out of date when its conditions read relations). True when a
    // membership changed.
    bool HerberekenGroepen(const PERSOON_REC& oud, const PERSOON_REC& nieuw);
    // HerberekenGroepen with the record twice.
    bool NaPersoonWijziging(const PERSOON_REC& persoon);
    // The same for the person list's copy of the person (nothing for a number
    // not in the list).
    bool NaPersoonWijziging(std::uint32_t persoon);
    // The person's kinship groups are marked out of date, then the rule groups
    // re-evaluated for the person. True when something changed.
    bool GroepenNaRelatiewijziging(std::uint32_t persoon);
    // Marks out of date every group with a condition on the privacy filter
    // (field -999); after opening and a change of the privacy settings.
    bool PrivacyGroepen();
    // Marks out of date every rule group with a condition that exactly one of
    // the two texts meets.
    bool GroepenNaTekstwijziging(const QString& oud, const QString& nieuw);

private:
    void NaRelatiewijziging(std::uint32_t persoon1, std::uint32_t persoon2, bool hersorteer);
    void MeldGroepenGewijzigd();
    bool HerberekenGroepenIntern(const PERSOON_REC& oud, const PERSOON_REC& nieuw);
    // The rule groups judged again for persons, each the number its memberships
    // are stored under with the record the rules test: each group read and its
    // selection made once, the memberships that change written together, a
    // group whose rules look at relatives marked out of date. True when
    // anything was written; false too without a selection engine.
    struct Herbeoordeling
    {
        std::uint32_t nummer;
        const PERSOON_REC* persoon;
    };
    bool RegelgroepenHerbeoordelen(const std::vector<Herbeoordeling>& personen);
    bool GroepenNaRelatiewijzigingIntern(std::uint32_t persoon);
    bool MarkeerVerouderd(GROEP groep);
    std::vector<GROEP_IDX> GroepIndex();
    std::vector<CONDITIE_IDX> ConditieIndex(std::uint32_t groep);
    void PersoonFout(const QString& log, const QString& melding, bool stil);
    bool GetRelatiesIntern(std::uint32_t persoon, std::int16_t soort, bool opVolgnummer, PERSOON_RELATIE& lijst) const;
    bool Samenvoegen(const RELATIE_IDX& entry, PERSOON_RELATIE& lijst, bool ookLeeg, bool partnerGegevens) const;
    void SorteerRelaties(PERSOON_RELATIE& lijst, bool opVolgnummer) const;
    template <class Rec, class Idx> bool SchrijfRecord(DataFile<Rec>& data, IndexFile<Idx>& index, const Rec& record);
    template <class Rec, class Idx> bool WijzigRecord(DataFile<Rec>& data, IndexFile<Idx>& index, const Rec& record);
    template <class Rec, class Idx>
    bool RecordsToevoegen(DataFile<Rec>& data, IndexFile<Idx>& index, const std::vector<Rec>& records);
    template <class Rec, class Idx> void LeesRecord(DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon,
                                                    Rec& uit) const;

public:
    // ---- facts (StamboomFeiten.cpp)
    //
    // A fact is stored in the fact data file, listed in FeitenLijst (sorted by
    // FeitLess with the slot deciding) and linked to its owners in both
    // directions through FeitKoppelingen; it goes when its last link goes. Every
    // change is written before memory follows, or is undone: a failed write
    // leaves no fact without owner and no list that differs from the file. The
    // fact list is read and changed under FeitenSlot, so the report worker may
    // read facts while the window thread edits them.

    // The number for a new fact: the highest in the list plus one, 1 for an
    // empty list; 0 when no number is left.
    std::uint32_t VolgendFeitId() const;
    // Stores the fact, lists it and links it to the owner (soort 1: a person);
    // the fact gets its new number. The new number, or 0 when it was refused or
    // not written (then nothing of it is kept). stempel: the person's change
    // date and time are set when it is written again.
    [[nodiscard]] std::uint32_t FeitToevoegen(std::uint32_t eigenaar, std::int32_t soort, FEIT& feit, bool stempel);
    // Copies of the owner's facts, none when the owner may not be published on
    // the calling thread. filter -1: every kind, else that kind only. ordening:
    // by FeitLess, else by period (FeitDatumLess).
    void GetFeiten(std::uint32_t eigenaar, std::int32_t soort, std::vector<FEIT>& feiten, std::int32_t filter,
                   bool ordening) const;
    // The facts GetFeiten gives of every kind, in the order of their links (by
    // fact number), not sorted: for a run that asks owner after owner in number
    // order and needs no order within an owner. The loop carries the run's place
    // in the links from one owner to the next; a new loop, owners out of order
    // or links changed in between give the same facts, only found by a search.
    void GetFeitenVanaf(std::uint32_t eigenaar, std::int32_t soort, std::vector<FEIT>& feiten,
                        FeitenLoop& loop) const;
    // The person has a fact that GetFeiten would give.
    bool GetFeitenLijst(std::uint32_t persoon) const;
    // Writes a changed fact into its slot, then replaces the listed copy. True
    // when it was written or equal already; false, with file and list as they
    // were, when it is not listed, refused or not written.
    [[nodiscard]] bool FeitWijzigen(const FEIT& feit);
    // Removes the link of the owner to the fact, and the fact itself when no
    // owner remains. False when a write failed (the link and the fact are then
    // as they were) or the link was not there.
    bool FeitVerwijderen(std::uint32_t eigenaar, std::int32_t soort, std::uint32_t feit);
    // Equal number, kind, dates, postal code text, slot and text numbers.
    static bool FeitGelijk(const FEIT& a, const FEIT& b);

    // ---- material (StamboomMateriaal.cpp)
    //
    // One record per file in the material data file and in Materiaal (keyed by
    // number), linked to persons through MateriaalKoppelingen; a link carries
    // the person's own order, title and publish bit. Written before memory
    // follows, read under MateriaalSlot.

    // Stores the record when its number is new and links it to the person with
    // the link's order, title and flag. False when the number is 0 ("Materiaalbestand
    // heeft geen ID"), the link is refused or there already, or a write failed;
    // a record stored by this call whose link failed is taken out again.
    [[nodiscard]] bool MateriaalToevoegen(std::uint32_t persoon, std::int32_t soort, const ARCHIVE& record,
                                          const ARCHIVE_KOPPELING& koppeling);
    // The material of the owner with order, title and publish bit of each link,
    // by order number; none when the owner may not be published.
    void GetMateriaal(std::uint32_t nummer, std::int32_t soort, std::vector<ARCHIVE>& lijst) const;
    // 0: the number is not listed; 1: nothing written (equal, refused or the
    // write failed: the list then keeps the old record); 2: written.
    int MateriaalWijzigen(const ARCHIVE& record);
    bool MateriaalKoppelingVerwijderen(std::uint32_t persoon, std::int32_t soort, std::uint32_t materiaal);
    bool HeeftMateriaal(std::uint32_t persoon) const;
    // Linked items whose stored record is a picture (with its own publish bit set).
    int TelMateriaalMetVlag(std::uint32_t nummer, std::int32_t soort) const;
    int TelMateriaal(std::uint32_t persoon) const;
    // The first item with the link's publish bit, a picture named .jpg or .jpeg.
    bool EersteJpegMateriaal(std::uint32_t persoon, ARCHIVE& uit) const;

    // ---- what the windows and later libraries read of the lists, the links
    //      and the texts (StamboomLijsten.cpp)
    //
    // Copies, each taken under the list's guard where the list has one, so that
    // no caller keeps a pointer into a list or works with a store itself.

    // The number of items in the material list.
    std::uint32_t AantalMateriaal() const;
    // A copy of the item at a place of the material list; none beyond its end.
    std::optional<ARCHIVE> MateriaalOpPositie(std::uint32_t positie) const;
    // A copy of the listed item with the number; none when it is not listed.
    std::optional<ARCHIVE> ZoekMateriaal(std::uint32_t nummer) const;
    // The place in the material list of the item with the number, looked for at
    // vermoedelijk first and then along the list; -1 when it is not listed.
    std::int32_t MateriaalPositie(std::uint32_t nummer, std::int32_t vermoedelijk) const;
    // The number of sources in the source list.
    std::uint32_t AantalBronnen() const;
    // A copy of the source at a place of the source list; none beyond its end.
    std::optional<BRON> BronOpPositie(std::uint32_t positie) const;
    // A copy of the listed source with the number; an empty record when it is not listed.
    BRON LeesBron(std::uint32_t nummer) const;
    // The number of links of the group to its members.
    std::uint32_t AantalGroepsleden(std::uint32_t groep) const;
    // The persons linked to the group, in link order.
    std::vector<std::uint32_t> Groepsleden(std::uint32_t groep) const;
    // The text of a number in the text store of the key (with alias: the text
    // of its alias when that is live), and the text it sorts by; empty while the
    // tree has no such store.
    QString TekstVan(stwf sleutel, std::uint32_t nummer, bool alias = false) const;
    QString SorteerTekstVan(stwf sleutel, std::uint32_t nummer) const;
    // The number of the text in the text store of the key, the text added (and
    // the store marked changed) when it is new; 0 when the store refused it or
    // the tree has no such store.
    std::uint32_t TekstToevoegen(stwf sleutel, const QString& tekst);
    // The relation index and the relation-event index, each for the one
    // question a caller has: the order numbers of the entries written into the
    // equal stored entries as one change (RelatieIndexBestand::ZetVolgnummers);
    // whether a relation event of the code is stored; how many are; whether
    // any relation entry carries the code.
    [[nodiscard]] bool RelatieVolgnummersZetten(const std::vector<RELATIE_IDX>& entries);
    bool HeeftRelatieGebeurtenis(std::uint32_t code) const;
    std::uint32_t AantalRelatieGebeurtenissen() const;
    bool RelatiecodeGekoppeld(std::uint32_t code) const;
    // The links of a material item to persons, from the item's side; one such
    // link; how many there are. A link changed in both directions (its order,
    // description and publish bit); false when it is not there or not written.
    std::vector<ARCHIVE_KOPPELING> MateriaalKoppelingenVan(std::uint32_t materiaal) const;
    bool ZoekMateriaalKoppeling(std::uint32_t materiaal, std::uint32_t persoon, ARCHIVE_KOPPELING& uit) const;
    std::uint32_t AantalMateriaalKoppelingen(std::uint32_t materiaal) const;
    [[nodiscard]] bool MateriaalKoppelingWijzigen(const ARCHIVE_KOPPELING& link);

    // ---- what the windows and model libraries ask of the member files beyond
    //      those copies (StamboomLijsten.cpp)

    // How many records the member file of the key holds: the slots of a data
    // file (deleted ones included), the entries of a link or index file; 0 for
    // a text store.
    std::uint32_t AantalRecords(stwf sleutel) const;
    // The alias of the member file of the key, as log lines name it; empty for
    // a key without a file.
    QString BestandAlias(stwf sleutel) const;
    // Whether the tree has the text store of the key (from its opening on).
    bool HeeftTekstbestand(stwf sleutel) const { return Tekstbestand(sleutel) != nullptr; }
    // The number of the text in the text store of the key; 0 when the store
    // does not hold it or the tree has no such store.
    std::uint32_t TekstNummer(stwf sleutel, const QString& tekst) const;
    // The number of the text the store holds nearest to the text in its order;
    // 0 when the tree has no such store.
    std::uint32_t NaasteTekstNummer(stwf sleutel, const QString& tekst) const;
    // A copy of the first item of the material list, in list order, that past
    // accepts; false when none does. past is asked under the list's guard.
    bool ZoekMateriaalDat(const std::function<bool(const ARCHIVE&)>& past, ARCHIVE& uit) const;
    // The place in the material list where zoek belongs by less: the first
    // item that less does not put before zoek, else the last place; -1 for an
    // empty list.
    std::int32_t MateriaalZoekPlaats(const ARCHIVE& zoek,
                                     const std::function<bool(const ARCHIVE&, const ARCHIVE&)>& less) const;
    // Puts the material list in a new order, under its guard: volgorde gets
    // the listed items in list order and answers, place by place of the new
    // order, the item's place in the old one.
    void MateriaalHerordenen(
        const std::function<std::vector<std::uint32_t>(const std::vector<ARCHIVE*>& lijst)>& volgorde);
    // The link of the person to the material item, from the person's side;
    // false when there is none.
    bool ZoekPersoonMateriaalKoppeling(std::uint32_t persoon, std::uint32_t materiaal, ARCHIVE_KOPPELING& uit) const;
    // Whether the person's side of a link to the material item is there.
    bool PersoonMateriaalGekoppeld(std::uint32_t persoon, std::uint32_t materiaal) const;
    // Material links changed in both directions as one change (their order,
    // description and publish bit); all or nothing: false when a link is not
    // there or nothing was written.
    [[nodiscard]] bool MateriaalKoppelingenWijzigen(const std::vector<ARCHIVE_KOPPELING>& links);
    // The links of the group to its members, from the group's side in link
    // order, into links; stop (when given) is asked with argument after each
    // link. False when there is none or stop answered true (the links read so
    // far stay).
    bool GroepKoppelingenVan(std::uint32_t groep, std::vector<GROEP_KOPPELING>& links,
                             bool (*stop)(void* argument) = nullptr, void* argument = nullptr) const;
    // Every group record in use, in file order, handed to bezoek; false when
    // the file could not be read whole.
    bool DoorloopGroepRecords(const std::function<void(const GROEP&)>& bezoek) const;
    // The stored relation entry equal to the entry by the full entry order
    // (person, other person, type, sub-kind, relation code), or none.
    std::optional<RELATIE_IDX> ZoekRelatieExact(const RELATIE_IDX& entry) const;
    // The entries weg replaced by erbij in the relation index as one change
    // (both halves of a pair or neither); false, with index and file as they
    // were, when refused or not written. The caller keeps the pairs whole.
    [[nodiscard]] bool RelatiesVervangen(const std::vector<RELATIE_IDX>& weg, const std::vector<RELATIE_IDX>& erbij);

    // ---- person texts (StamboomPersoonTeksten.cpp; the ages are in
    // person/Leeftijd.h)

    // Form 1 the first names; 2 the call name, else the first names; 3 the
    // first names with the call name in brackets when it differs; 4 the first
    // names, else the call name; other forms empty.
    QString VoornaamTekst(const PERSOON& persoon, int vorm) const;
    // The one-line name: given names, prefix and surname, or with
    // achternaamEerst "surname, given names prefix".
    QString PersoonRegel(const PERSOON& persoon, int vorm, bool achternaamEerst) const;
    // Today for a living person; the death, else the burial date; else the
    // latest date that children, partners, facts and witnessed events give;
    // 0 when none does. Reads unfiltered, so the privacy decision may ask it.
    std::uint32_t LaatsteLevensdatum(const PERSOON& persoon, std::uint32_t vandaag = 0) const;

private:
    // Copies of the person's facts, unfiltered, in FeitLess order.
    std::vector<FEIT> FeitenOngefilterd(std::uint32_t eigenaar, std::int32_t soort) const;
    // Writes the person again after a change of its facts (stamped when asked),
    // which re-evaluates its groups.
    void PersoonNaFeitwijziging(std::uint32_t persoon, bool stempel);
    // The date of the event at which the person of the entry was a witness.
    std::uint32_t GetuigenisDatum(const RELATIE_IDX& entry) const;

public:
    // Guard FeitenLijst and Materiaal: shared to read, exclusive to change.
    mutable std::shared_mutex FeitenSlot;
    mutable std::shared_mutex MateriaalSlot;

public:

    // ---- generations, person cells, note texts and name prefixes
    //      (StamboomGeneraties.cpp, StamboomTeksten.cpp, StamboomVoorvoegsels.cpp)

    // The generation column of a person: ancestor and descendant depth, each cut
    // to 3 (with onbeperkt to 9998) and marked "+" beyond, padded with dots to
    // four characters and joined by a dot ("2.......1"); the translation of "GR"
    // for a person without any relation entry. The depth is the longest run of
    // parent (child) links of any sub-kind; see LangstePad.
    QString GeneratieIndicator(std::uint32_t persoon, bool onbeperkt) const;
    // The same for many persons, each person's entries read once.
    std::vector<QString> GeneratieIndicatoren(const std::vector<std::uint32_t>& personen, bool onbeperkt) const;
    // Numbers the person with nummer and its biological ancestors in the person
    // list (father 2n, mother 2n - 1, clamped at -1073741823 / -1073741824); a
    // person reached along several lines keeps the number closest to -1. False
    // when the person already held a number not below nummer.
    bool Nummering(const PERSOON_REC& persoon, std::int64_t nummer);
    // Numbers the biological descendants of the person with their generation
    // below it (children diepte + 1); a descendant reached along several lines
    // keeps its closest generation, one numbered before keeps its number. diepte
    // -1 is the reference person itself, which Nummering numbered -1 already: it
    // is not looked at. False when the person (diepte not -1) was numbered.
    bool NummeringRelaties(const PERSOON_REC& persoon, std::int64_t diepte);
    // What choosing a reference person does: every person's number cleared, then
    // Nummering(-1) and NummeringRelaties(-1) for it. The caller re-sorts.
    void NummerVanafReferentie(std::uint32_t referentie);

    // Note text for output. modus 0 drops private passages ("[*" ... "*]",
    // nested), 1 keeps their words and drops the marks, 2 leaves them; any other
    // modus gives an empty text. Then each folder macro ($MATERIAAL, $STIRWEN1 to
    // 4) becomes its folder of the per-tree settings, or nothing with
    // zonderMappen; a folder's own text is not searched again.
    QString TekstVoorUitvoer(const QString& tekst, int modus, bool zonderMappen) const;
    // The files a note names through the macros: for each macro in that order,
    // each occurrence followed by a double quote gives folder + "\" (when it has
    // none) + the text up to the quote. A name that leads out of the macro's
    // folder ("..", a drive) is left out, and so is a macro whose folder is not set.
    QStringList MacrosInvoegen(const QString& tekst) const;
    // The lines a text takes in a cell celBreedte pixels wide when every "<br />"
    // begins a line; breedte measures a piece in pixels. celBreedte must be above 0.
    static int AantalRegels(const std::function<int(const QString&)>& breedte, int celBreedte, const QString& tekst);
    // "<FONT color=\"#rrggbb\">" in the colour of the person: reference person,
    // ancestor, descendant, own colour or standard (PreferencesScreen).
    QString PersoonKleurTag(const PERSOON_REC& persoon) const;
    // The background of the match cell: "FFFFFF" for no person, "#C0DCC0" while
    // queued or without matches, "#00CF00" with matches.
    QString PersoonAchtergrond(const PERSOON_REC& persoon) const;
    // The status symbols of the person and, with metMatch and online matching not
    // switched off, its match cell.
    QString PersoonIconen(std::uint32_t persoon, bool metMatch) const;
    // A note on the person, on one of its partner relations or on a fact.
    bool HeeftExtraGegevens(std::uint32_t persoon) const;
    // One of the seven research marks is set.
    bool HeeftMarkering(std::uint32_t persoon) const;
    // The person has a fact (GetFeitenLijst); linked material is HeeftMateriaal.
    bool HeeftFeiten(std::uint32_t persoon) const;
    // Whether the person is on the online-search queue, answered by the online
    // matching once it is there; none: no person is.
    using ZoekwachtrijVraag = std::function<bool(const Stamboom& boom, std::uint32_t persoon)>;
    static ZoekwachtrijVraag ZetZoekwachtrijVraag(ZoekwachtrijVraag vraag);
    bool InZoekwachtrij(std::uint32_t persoon) const;
    // One step of the online-search queue, called from the idle pass of every
    // window that has one of its own.
    void VerwerkZoekwachtrij();
    // The link between P and Q in a word or two ("zoon", "[stief] vader", "[half]
    // zus"), the word by Q's sex, from their parent links; soort is the kind of
    // the list shown (2 parents, 3 children). With html: the colour tags of P
    // around the marker and t, the last tag left open for Q's name.
    QString RelatieOmschrijving(const PERSOON_REC& p, const PERSOON_REC& q, std::int16_t soort, const QString& t,
                                bool html, bool woord) const;
    // P and Q share a biological parent.
    bool GemeenschappelijkeRelatie(const PERSOON_REC& p, const PERSOON_REC& q) const;

    // The person's name: first names (the call name when there are none), prefix
    // and surname, or with achternaamEerst surname, ", ", first names and prefix;
    // a surname replaced by privacy (-1) reads as PreferencesPrivacy TextToPublish.
    QString PersoonRegel(const PERSOON_REC& persoon, bool achternaamEerst) const;
    // The label of a person in lists and reports: name, age (LeeftijdTekstPersoon:
    // at death, or today for a living person), years of birth and
    // death with their marks ("~1850-[]1920", "geb. 1850", "1850 levenloos") and
    // the partner relations and children (" (x1875, 3k) "); empty for number 0.
    QString PersoonLabel(const PERSOON_REC& persoon, bool achternaamEerst) const;
    // The principal of an event at which a person was a witness, in the
    // principal's colour, with the partner for a relation event and the date:
    // witness kind 15 birth (sub-kind 0 registration, 1 baptism), 16 death (0
    // registration, 1 burial), 13 and 14 the relation of code (1 the church
    // wedding, else the start). Names are escaped; "Onbekend" for no principal.
    QString PersoonHtml(const PERSOON_REC& hoofd, std::int16_t soort, std::int32_t subsoort,
                        std::uint32_t code) const;
    // The date of that event; 0 when there is none.
    std::uint32_t GebeurtenisDatum(const PERSOON_REC& hoofd, std::int16_t soort, std::int32_t subsoort,
                                   std::uint32_t code) const;
    // The number of a person in exports: the person number.
    static std::uint32_t ExportNummer(std::uint32_t persoon) { return persoon; }
    // Whether an export may write the relation entry: its other person (for a
    // witness of a relation event the principal's partner in that relation) is
    // shown in the person list and may be published.
    bool RelatieZichtbaar(const PEREL& relatie) const;

    // Splits a name prefix off a surname; the numbers of the rest in the surname
    // store and of the prefix in the prefix store (0 when none was found).
    void SplitsTussenvoegsel(const QString& achternaam, std::uint32_t& achternaamNummer,
                             std::uint32_t& tussenvoegselNummer);
    // The split itself: {prefix, rest}, the prefix empty when none was found;
    // both trimmed of blanks, the prefix in the case the surname has.
    static std::pair<QString, QString> VoorvoegselSplitsing(const QString& achternaam);
    // Splits the prefix off the surname of every person that has none, writes
    // those persons and loads the person list again. False when a write failed
    // (the persons before it stay converted; the list is not reloaded). The bar
    // runs to 2 x the listed persons + 1: a step per person, then per person read.
    [[nodiscard]] bool TussenvoegselsConverteren(BoomVoortgang* balk = nullptr);

public:
    // ---- text maintenance (StamboomTekstHouders.cpp)
    //
    // Each reads the records of the files (every in-use slot, in blocks), never
    // the display list, through the one table of text holders (TekstHouders.h).

    // The store of a text kind (0 to 25), or none.
    TxtFile<char16_t>* TekstbestandVanSoort(std::int32_t soort) const;
    // Every use of the text number by the records of the store kind, in file
    // order: one row per field that holds it (person, field code). False when a
    // file could not be read (the rows hold what was found).
    [[nodiscard]] bool ZoekGebruik(std::int32_t soort, std::uint32_t nummer, std::vector<TekstGebruik>& rijen);
    // The text numbers in use for the store kind, ascending, each once, 0 left
    // out. volledig (when given) tells whether every file could be read.
    std::vector<std::uint32_t> GebruikteTeksten(std::int32_t soort, bool* volledig = nullptr);
    // Moves every use of text oud of the store kind to text nieuw (a live text
    // of the store): the records, then the sort-as links, then the release of
    // oud, only when every record was read and written. A crash at any point is
    // finished by the next opening. Refused (nothing done) for equal or 0
    // numbers and a new text the store does not hold. The bar (when given) runs
    // over the records visited, then over the texts of the store; it is moved
    // directly, no window message is handled in between.
    TekstAanpassing BestandenAanpassen(std::int32_t soort, std::uint32_t oud, std::uint32_t nieuw,
                                       BoomVoortgang* balk = nullptr);
    enum class TekstVerwijdering
    {
        Verwijderd,
        InGebruik, // a record names it, or the used set could not be read whole
        Onbekend,  // the store does not hold it
        Mislukt,   // the store refused or could not write
    };
    // Releases one text when no record of the tree names it (the complete used set).
    TekstVerwijdering TekstVerwijderen(std::int32_t soort, std::uint32_t nummer);
    // Releases, as one change, every text of the store that no record names and
    // no text of the store sorts as, each logged ("Tekst (<n>) "<tekst>"
    // verwijderd (wordt niet meer gebruikt)."). The ids released, ascending;
    // none when the used set could not be read whole or the write failed.
    std::vector<std::uint32_t> OverbodigeTekstenVerwijderen(std::int32_t soort);
    // Makes the store ignore case unless two of its texts would then be equal:
    // then paar gets "<first> en <second>", nothing changes and the answer is true.
    bool MaakHoofdletterongevoelig(TxtFile<char16_t>& store, QString& paar);
    // Finishes a move of a text that a crash interrupted (its entry in the
    // working folder); run by opening before the lists load. False when an
    // entry was there and could not be finished (logged; the entry stays).
    bool TekstVerhuizingAfmaken();
    // The entry of a move in progress in the working folder.
    QString TekstVerhuizingBestand() const;
    // Holds the online request queue while texts are collected and released, so
    // that nothing adds a use in between: called with true before, false after.
    // The tree's own when it has one, else the one the online matching
    // installed for the program (StamboomDiensten::OnlinePauze); none: nothing.
    using OnlinePauze = std::function<void(bool pauze)>;
    void ZetOnlinePauze(OnlinePauze pauze);

private:
    OnlinePauze HuidigeOnlinePauze() const;
    OnlinePauze m_onlinePauze;
    TekstAanpassing Verhuizen(std::int32_t soort, std::uint32_t oud, std::uint32_t nieuw, bool lijsten,
                              BoomVoortgang* balk);

public:

    // ---- logging: one line in the open log.
    static void LogRegel(const QString& text);
    // Text in the Windows-1252 code page of older parts of the program.
    static void LogRegel(const char* text);

    // ---- members used directly by the tree's operations

    BoomVoortgang* Balk() const { return m_balk; }
    std::uint32_t HeaderKlassen = 0;      // the classes of the container's record when opened
    std::uint32_t ZoekBatch = 1;          // batch of the next online-search entry
    bool MarkeertVerwanten = false;       // the batch is not advanced per entry while set

private:
    void Registreer(bool open);
    // Work in the working folder that was neither saved nor given up: the tree's
    // unsaved changes, or a member file carrying the archive mark.
    bool HeeftOnbeslistWerk();

    BoomVoortgang* m_balk;
    // The member files, the text stores and the lists; the members below
    // that name them refer into it.
    struct Opslag;
    std::unique_ptr<Opslag> m_opslag;
    StamboomPaden m_paden;
    bool m_direct;
    StwFileLock m_lock;
    bool m_open = false;
    // Loads of the lists (Wijzigingsteller).
    std::atomic<std::uint64_t> m_ladingen{0};
    bool m_eigenLog = false;
    bool m_verworpen = false;
    // The folder was kept for its work once: a later close keeps it too.
    bool m_werkBewaard = false;
    // Open without the lock; the read-only mode is forced on meanwhile.
    bool m_zonderLock = false;

public:
    // Record data files, in member order.
    DataFile<PERSOON>& Personen;
    DataFile<GEBOORTE>& Geboortes;
    DataFile<HUWELIJK>& Huwelijken;
    DataFile<OVERLIJDEN>& Overlijdens;
    DataFile<BRON>& BronRecords;
    DataFile<FEIT>& Feiten;
    DataFile<ARCHIVE>& MateriaalRecords;
    DataFile<GROEP>& Groepen;
    DataFile<Conditie<char16_t>>& Condities;
    DataFile<MyHeritageMatch>& Matches;
    DataFile<MyHeritageValueAdd>& ValueAdds;
    // Link files.
    JoinFile<ARCHIVE_KOPPELING>& MateriaalKoppelingen;
    JoinFile<FEIT_KOPPELING>& FeitKoppelingen;
    JoinFile<BRON_KOPPELING>& BronKoppelingen;
    JoinFile<GROEP_KOPPELING>& GroepKoppelingen;
    // Index files.
    RelatieIndexBestand& RelatieIdx;
    IndexFile<GEBOORTE_IDX>& GeboorteIdx;
    IndexFile<HUWELIJK_IDX>& HuwelijkIdx;
    IndexFile<OVERLIJDEN_IDX>& OverlijdenIdx;
    IndexFile<GROEP_IDX>& GroepIdx;
    IndexFile<CONDITIE_IDX>& ConditieIdx;
    IndexFile<MyHeritageMatchIndex>& MatchIdx;
    IndexFile<MyHeritageValueAddIndex>& ValueAddIdx;

private:
    // The text stores in member order; made when the tree is opened.
    std::array<std::unique_ptr<TxtFile<char16_t>>, 26>& m_tekstbestanden;
    std::map<stwf, abcFile*> m_bestanden;
    // All persons; made with the tree as its source, emptied by closing.
    objPersonenLijst m_personen{*this};

public:
    // Made when the tree is opened; the tree frees it.
    std::unique_ptr<DataHistorieLijst> Historie;
    StamboomEigenschappen Eigenschappen;

private:
    bool m_bewaard = false;

public:
    // Persons whose online match page was opened; the main window puts them on
    // the online-search queue again when it is activated.
    std::stack<std::uint32_t> MatchPaginas;

    // ---- online match records and value-adds (StamboomMatches.cpp)
    //
    // One match record per person and kind (every caller uses kind 1) and the
    // person's value-adds. Each change of an index is one journal group; a
    // change runs the after-person-change step once. dirty marks the tree.

    // The stored record, or an empty one (personNumber 0) when there is none or
    // its slot cannot be read (logged with file and slot).
    MyHeritageMatch MatchLezen(const MyHeritageMatch& sleutel);
    MyHeritageMatch MatchVanPersoon(std::int32_t persoon, std::int32_t soort);
    // True when added or when the person already has one (nothing written);
    // false when the index or the append failed (nothing left behind).
    bool MatchToevoegen(const MyHeritageMatch& record, bool dirty);
    // Adds those whose person and kind have no record yet (the first of equal
    // ones): one index change group, one append. False when nothing was added
    // because a write failed.
    bool MatchesToevoegen(const std::vector<MyHeritageMatch>& records, bool dirty);
    // Replaces the stored record of the same person and kind when it differs;
    // false when there is none or it cannot be read or written.
    bool MatchWijzigen(const MyHeritageMatch& record, bool dirty);
    // The record and all its value-adds; false when there is none.
    bool MatchVerwijderen(const MyHeritageMatch& record, bool dirty);
    // Every value-add of the record's person and kind, as one index change;
    // false when there is none or the index could not be written.
    bool ValueAddsVerwijderen(const MyHeritageMatch& record, bool dirty);
    // The value-adds of the record's person and kind in index order (the newest
    // first among equal match types); matchType 0: of every match type.
    std::vector<MyHeritageValueAdd> ValueAddLijst(const MyHeritageMatch& record, std::int32_t matchType);
    // Appends one value-add with its index entry (no test for duplicates);
    // false when the index insertion or the append failed.
    bool ValueAddToevoegen(const MyHeritageValueAdd& valueAdd, bool dirty);
    // Replaces the value-adds of the record's person and kind by the list
    // (each given its person and kind): one index change group; ValueAddLijst
    // then answers them in list order per match type. False, with the old ones
    // kept, when a write failed.
    bool ValueAddsVervangen(const MyHeritageMatch& record, const std::vector<MyHeritageValueAdd>& lijst, bool dirty);

    // Removes all online match data of the tree. Refused (false) in read-only
    // mode. Matching is switched off first (OnlineZoekenAan false, server state
    // 2, UseMyHeritage off and the settings saved); every person's online marks,
    // match count and score are cleared in one pass; the match, value-add and
    // address files are made anew, empty; matching is switched on again. False
    // when a write, close, delete or create failed (each logged with its file):
    // matching then stays off, and the next opening makes the missing files.
    bool MatchesWissen();
    // The translated text of a value-add category ("Onbekend" for any other).
    static QString ValueAddSoortTekst(std::int32_t categorie);
    // The hint of the online-result button for the person: only the failure
    // text when the last search failed; otherwise, with metTitel, the title and
    // two line breaks, then the new data and the additions of the person's
    // value-adds (record matches, then smart matches).
    QString OnlineResultaatHint(std::uint32_t persoon, bool metTitel);
    // The address of the person's match page from the record's link text and
    // request id and the current match settings; empty without a request id.
    QString MatchUrl(const MyHeritageMatch& record);
    // Opens the record's match page with the desktop when its address is an
    // https address without user info on the host of the configured matching
    // service; the person then goes on MatchPaginas. False (logged why) when
    // nothing was opened.
    bool OpenMatch(const MyHeritageMatch& record);

private:
    bool ValueAddsVerwijderenZonderStap(const MyHeritageMatch& record, bool dirty);
    // Steps of MatchesWissen; each false after logging what failed.
    bool OnlineMarkeringenWissen(std::vector<std::uint32_t>& gewijzigd);
    bool MatchBestandenVernieuwen();
    bool MatchBestandOntbreekt() const;

public:

private:
    bool m_onlineZoeken = false;

public:
    bool PersonenlijstActief = false;
    // 1 while the relation dialog or the source-linking dialog is shown, else 0.
    std::int32_t DialoogVlag = 0;
    // Filled on a worker after the opening; every call waits for what it needs
    // (tree/Achtergrondlijst.h). Members of the tree itself, declared after the
    // holder of the files, so that they (and their workers) end before they do.
    Bronnenlijst Bronnen;
    Feitenlijst FeitenLijst;
    Materiaallijst Materiaal;
};

// The user's switch of the read-only mode ("Alleen-lezen-modus"), with the open
// tree (or none). Switching it off while the open tree runs without its lock
// first takes the lock again; while another run still holds it the mode stays
// on and the user is told ("Het bestand kan niet exclusief geopend worden. Start
// daarom geen tweede Stirwen-sessie"). Otherwise the choice
// (nsStirwen::ReadOnlyChoice) and the mode in force both become aan. Answers the
// mode in force afterwards.
bool SchakelAlleenLezen(Stamboom* open, bool aan);
