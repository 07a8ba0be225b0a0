#pragma once
// What opening a tree needs of the layers above and of later parts of the
// program, as narrow interfaces the program installs at start-up. Every entry
// may be empty; the tree then does what is written beside it, so a test or a
// tool without windows can open a tree.

#include "store/StoredRecords.h"
#include "tree/GroepSelectie.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BoomVoortgang;
class Stamboom;
struct StamboomEigenschappen;

// The changed flag of the notes window: a tree's change marks include it, and
// setting the marks sets it.
class AantekeningVenster
{
public:
    virtual ~AantekeningVenster() = default;
    virtual bool Gewijzigd() const = 0;
    virtual void ZetGewijzigd(bool value) = 0;
};

struct StamboomDiensten
{
    // The shared message dialogs. Empty: the message goes to the store's error
    // sink (errors and information alike), so it is never lost.
    std::function<void(const QString& tekst)> Fout;
    std::function<void(const QString& tekst)> Informatie;
    // A yes/no question; true for any answer but No. Empty: true (go on).
    std::function<bool(const QString& vraag)> Vraag;

    // Unpacks the container into the working folder with the packing window;
    // true on success. Empty: unpacked without a window, a refused container
    // shown through Fout.
    std::function<bool(StamboomEigenschappen& record, const QString& container, const QString& naam,
                       const QString& werkmap)>
        Uitpakken;

    // The conversion of a tree of the older layout (the conversion window):
    // leaves the converted tree in a container at the same path; true on
    // success, false after it told the user why. Empty: the opening is refused
    // and the reason logged.
    std::function<bool(const QString& container)> Conversie;

    // The selection engine of the group upkeep: makes the selection of a rule
    // group's conditions (GroepSelectie.h). Empty: rule groups are not
    // re-evaluated and their memberships stay as they are.
    GroepSelectieMaker Selectie;
    // Whether a text meets a field rule (its operator, case and whole-word
    // flags); the upkeep after a text change. Empty: no group is marked.
    std::function<bool(const ConditieRegel& regel, const QString& tekst)> RegelTekst;

    // Deleting a person: the person is queued for a new online search with the
    // reason and relationship (reden 3: a relative was deleted), and the main
    // window forgets the deleted person (reference person, history, tab); the
    // person's entries of the online-search queue are removed (the tree itself
    // deletes the person's match record). Empty: nothing.
    std::function<void(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie)>
        OnlineZoekOpdracht;
    std::function<void(Stamboom& boom, std::uint32_t persoon)> PersoonVergeten;
    std::function<void(Stamboom& boom, std::uint32_t persoon)> MatchVerwijderen;
    // Offers a person and its partners, parents and children for a new online
    // search with the reason (1 shown, 2 fact added, 3 data changed ...);
    // geforceerd also when nothing changed since the last request. Nothing when
    // online matching is off. Empty: nothing.
    std::function<void(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd)>
        MarkeerVoorZoeken;

    // The material order of the material window's sort keys, in two forms that
    // give the same order: ArchiveLess places one record (an insert, a change);
    // ArchiveSort orders a whole list, deriving each record's values once. Both
    // read the tree's material texts, folder and links, never the material list
    // itself (its lock is held while they run). ArchiveSort runs on the list's
    // fill worker too: it polls stop (when given) and then throws
    // LijstVullingGestopt (tree/Achtergrondlijst.h). Empty: by number.
    std::function<bool(Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b)> ArchiveLess;
    std::function<void(Stamboom& boom, std::vector<ARCHIVE*>& lijst, const std::atomic<bool>* stop)>
        ArchiveSort;

    // The online-matching monitor window takes the opened tree (only while the
    // monitor is active), and the online-search queue is told that the tree
    // accepts requests. Empty: nothing.
    std::function<void(Stamboom* boom)> OnlineMonitor;
    std::function<void(Stamboom* boom)> OnlineWachtrij;
    // One step of the online-search queue (VerwerkZoekwachtrij), not called
    // while the persons-list window is active. Empty: nothing.
    std::function<void(Stamboom& boom)> ZoekwachtrijStap;

    // The windows and the hold of a tree's own work, which a tree may also
    // carry itself (Stamboom::ZetSluitVenster and the like); the tree's own
    // then holds for it. The closing window (made for the tree's name, shown
    // while the close steps run) and the window of a pack of the tree. Empty,
    // or a maker that gives none: no window.
    std::function<std::unique_ptr<BoomVoortgang>(const QString& naam)> SluitVenster;
    std::function<std::unique_ptr<BoomVoortgang>(const QString& naam)> InpakVenster;
    // The notes window while it exists and shows this tree; another tree's
    // marks never touch its changed flag. Empty, or none given: no notes window.
    std::function<AantekeningVenster*(const Stamboom& boom)> Aantekeningen;
    // Holds the online-search queue while a tree's texts are collected and
    // released: true before, false after. Empty: nothing.
    std::function<void(bool pauze)> OnlinePauze;
};

// Installs the services; gives back those it replaces.
StamboomDiensten ZetStamboomDiensten(StamboomDiensten diensten);
// The services installed now (a copy).
StamboomDiensten HuidigeStamboomDiensten();
