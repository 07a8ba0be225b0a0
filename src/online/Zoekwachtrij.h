#pragma once
// The online-search queue of the open tree: the persons for whom the matching
// service is to be asked, each with the request built when it was admitted.
//
// Beside the order (entries by their rising number) a map from person to its
// entries: finding, replacing and removing a person's entries never walk the
// queue; only the position answer (Positie) counts entries.
//
// The queue outlives a crash: every change is written to its journal in the
// tree's working folder before the operation returns (ZoekwachtrijJournal.h),
// one batch (Bundel) in one write and sync. When the journal holds mostly
// removed entries it is written anew whole (atomically); when the queue is
// empty it is deleted. All of it runs on the main thread; a long list offered
// at once (ZoekOpdrachtenToevoegen) reads its persons on a thread beside it.

#include "online/QuarnEntry.h"
#include "store/OnlineRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class MatchingRequestHergebruik;
class Stamboom;
class StwFileStream;
namespace ZoekwachtrijJournal {
class Schrijver;
}

class Zoekwachtrij
{
public:
    // journal: the journal's path; empty: the queue is kept in memory only.
    explicit Zoekwachtrij(QString journal = QString());
    ~Zoekwachtrij();
    Zoekwachtrij(const Zoekwachtrij&) = delete;
    Zoekwachtrij& operator=(const Zoekwachtrij&) = delete;

    // Puts back the queue of the journal at the path (nothing rebuilt, started
    // requests waiting again); a damaged tail or a journal of another layout
    // is dropped with a log line. A journal read whole is appended to as it
    // is; after a dropped tail or layout it is written anew whole, or deleted
    // when nothing came back. The collection counter of the last batch, 0 when
    // none was read.
    std::uint32_t Herstel();

    std::size_t Aantal() const { return m_rij.size(); }
    bool IsLeeg() const { return m_rij.empty(); }
    // The head (the entry started next or running); none when empty.
    const QuarnEntry* Kop() const;
    // The first entry of the person; none when it has none.
    const QuarnEntry* Eerste(std::int32_t persoon) const;
    bool Bevat(std::int32_t persoon) const { return m_perPersoon.count(persoon) != 0; }
    // 1 for the head, 2 for the next ...: of the person's first entry; 0 when none.
    std::int32_t Positie(std::int32_t persoon) const;
    const std::map<std::uint64_t, QuarnEntry>& Rij() const { return m_rij; }

    // A batch: changes made between Begin and Eind go to the journal as one
    // record. Batches nest; the outer one writes. teller: the collection
    // counter after the batch. The request documents built during a batch
    // share the objects of their relatives (MatchingRequestHergebruik): a
    // batch only admits, the tree does not change between its admissions.
    void BeginBundel();
    void EindBundel(std::uint32_t teller);
    bool InBundel() const { return m_bundelDiepte > 0; }

    // Appends at the end, giving the entry its number; answers the number.
    // While IdsLater holds, an entry may come without its RequestId: the
    // queue gives it the id of its document (a batch on its way to the
    // journal makes them a block at a time, side by side) before the batch
    // ends.
    std::uint64_t Voegtoe(QuarnEntry entry);
    bool IdsLater() const;
    // Removes one entry; false when it is not there.
    bool Verwijder(std::uint64_t volgnummer);
    // Removes every entry of the person; the number removed.
    std::size_t VerwijderPersoon(std::int32_t persoon);
    // Marks the entry's request started; false when it is not there.
    bool Start(std::uint64_t volgnummer);
    // The entry waits again (its request was set aside unanswered). Not
    // journalled: a replay puts every started entry back to waiting anyway.
    bool ZetWachtend(std::uint64_t volgnummer);
    // Empties the queue and deletes its journal.
    void Wis();

    // The entry's request document: its Json, or for an entry put back from
    // the journal (JsonPlek) its bytes read from there. Empty, with a log
    // line, when the journal no longer holds them as they were written (their
    // digest is not the entry's RequestId).
    QByteArray Document(const QuarnEntry& entry) const;

    // The collection counter the journal holds.
    std::uint32_t Teller() const { return m_teller; }
    QString JournalPad() const { return m_pad; }

    // Step 7's new match records of the batch, added in one call at its end:
    // the record of a person seen for the first time (NieuweMatchRecord),
    // kept as its person and time alone until the batch hands them over (a
    // batch of many thousands holds no whole record per person meanwhile).
    // A person's second one is ignored.
    void NieuweMatchToevoegen(std::int32_t persoon, const objDateTime& nu);
    std::optional<MyHeritageMatch> NieuweMatch(std::int32_t persoon) const;
    // Hands the batch's new match records over, in the order they came, and forgets them.
    std::vector<MyHeritageMatch> NeemNieuweMatches();
    // The match record of a person seen for the first time at nu: kind 1,
    // called at nu, the next call ten minutes on.
    static MyHeritageMatch NieuweMatchRecord(std::int32_t persoon, const objDateTime& nu);

    // Tests only: the next appended record is written up to this many bytes,
    // then na() is called (a child test process kills itself there); < 0: whole.
    struct TestFouten
    {
        std::int64_t knipNa = -1;
        std::function<void()> na;
        // A batch goes to the journal while it is made once its documents
        // pass this many bytes; < 0: the program's own threshold.
        std::int64_t stroomVanaf = -1;
        // Called before the admission reads a person, on the thread that
        // reads it (a test throws there, as a failing reader would).
        std::function<void(std::uint32_t persoon)> voorPersoon = {};
    };
    static void ZetTestFouten(TestFouten fouten);

private:
    // sync: the record reaches the disk before this returns (batches); a
    // start or a removal is only written (it survives a killed process).
    void Schrijf(const QByteArray& record, bool sync = true);
    // The same for a record written in blocks by maak; groei: about how many
    // bytes it adds to the journal.
    void Schrijf(const std::function<void(ZoekwachtrijJournal::Schrijver&)>& maak, bool sync = true,
                 std::int64_t groei = 0);
    // The document from the open journal; empty, with a log line, when it is not there as read back.
    QByteArray Document(StwFileStream& journal, const QuarnEntry& entry) const;
    // The document; false, with a log line, when it is not there as read back.
    bool LeesDocument(const QuarnEntry& entry, QByteArray& json) const;
    void SchrijfGeheel();
    bool SchrijfGeheelOpnieuw();
    // A large batch goes to the journal as its entries come (Stroom in the
    // .cpp): begun once its documents pass kStroomVanaf bytes, each entry's
    // document then left in the journal as a replay leaves it.
    struct Stroom;
    void BeginStroom();
    void StroomEntry(std::uint64_t volgnummer);
    void SpoelStroom();
    // Waits for the block on its way to the file and takes its outcome in.
    void VerzamelStroom();
    void SchrijfStroom(std::int64_t plek, const char* data, std::int64_t n);
    // Closes the streamed batch: true when it stands in the journal as one
    // whole record; false when it has to be written otherwise.
    bool SluitStroom();
    // Drops the entries whose document the journal no longer holds; the number dropped.
    std::size_t VerwijderOnleesbare();
    void VerwijderJournal();
    void Haal(std::uint64_t volgnummer);
    static std::int64_t Gewicht(const QuarnEntry& e);

    QString m_pad;
    std::map<std::uint64_t, QuarnEntry> m_rij;
    std::unordered_map<std::int32_t, std::vector<std::uint64_t>> m_perPersoon;
    std::uint64_t m_volgende = 1;
    std::uint32_t m_teller = 1;

    int m_bundelDiepte = 0;
    std::unique_ptr<MatchingRequestHergebruik> m_hergebruik;
    std::vector<std::uint64_t> m_bundelNieuw;
    std::vector<std::uint64_t> m_bundelWeg;
    std::int64_t m_bundelBytes = 0;
    std::unique_ptr<Stroom> m_stroom;
    // Starts while a batch streams, written after its record.
    std::vector<std::uint64_t> m_stroomStarts;

    struct NieuwGezien
    {
        std::int32_t persoon;
        objDateTime nu;
    };
    std::vector<NieuwGezien> m_nieuweMatches;
    std::unordered_map<std::int32_t, std::size_t> m_nieuweMatchPlek;

    std::uint64_t m_id = 0;
    bool m_bestaat = false;  // the journal is on disk as we left it
    std::int64_t m_bytes = 0;
    std::int64_t m_levend = 0;
};

namespace OnlineZoeken {

// The queue of the open tree; none before it was made or after it was dropped.
Zoekwachtrij* Van(const Stamboom& boom);
// Made when the tree has been opened: empty, or put back from a journal found
// in the working folder (a folder kept after a crash; an unpacked one has
// none). Read-only: no journal is read or written.
void Maak(Stamboom& boom);
// Empties the tree's queue and deletes its journal (the service switched off).
void Leeg(Stamboom& boom);
// Closing: the queue emptied, its journal deleted, OnlineZoekenAan cleared and
// the queue dropped. The caller has cut off the online worker first.
void Sluit(Stamboom& boom);

// One batch of admissions: one journal record and one addition of new match
// records, at the end of the outermost. Takes the tree's collection counter.
class Bundel
{
public:
    explicit Bundel(Stamboom& boom);
    ~Bundel();
    Bundel(const Bundel&) = delete;
    Bundel& operator=(const Bundel&) = delete;

private:
    Stamboom& m_boom;
    Zoekwachtrij* m_rij;
};

// Offers one person; true when an entry was appended.
bool ZoekOpdrachtToevoegen(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie,
                           bool geforceerd);
// Offers the persons in their order, as one batch, each as ZoekOpdrachtToevoegen
// would; the number admitted. A long list is read a stretch at a time on
// draden threads beside this one (kDradenVanzelf: three when the machine has a
// fourth core, two with a third, one with a second; 0: all on this thread), each person still decided and queued
// here in the list's order: the entries, their documents, ids and journal
// bytes are those of the persons offered one by one. A reader that fails ends
// the offer at its person, the ones before admitted.
inline constexpr std::size_t kDradenVanzelf = std::size_t(-1);
std::size_t ZoekOpdrachtenToevoegen(Stamboom& boom, const std::vector<std::uint32_t>& personen,
                                    std::int32_t reden, std::int32_t relatie, bool geforceerd,
                                    std::size_t draden = kDradenVanzelf);
// Offers the person, its parents, partners, children and siblings.
void MarkeerVoorZoeken(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd);
// The admission decision: fills the entry and answers true when the person is
// admitted. While the tree's queue takes ids later (Zoekwachtrij::IdsLater) the
// entry may come without its RequestId, for that queue's Voegtoe.
bool MaakZoekOpdracht(Stamboom& boom, QuarnEntry& entry, std::int32_t reden, bool geforceerd);
// The 1-based position of the person's first entry, 0 when none.
std::int32_t InZoekwachtrij(const Stamboom& boom, std::uint32_t persoon);
// Removes the person's entries (a deleted person).
void VerwijderPersoon(Stamboom& boom, std::uint32_t persoon);
// Offers what the delete cascade held back (OnlineZoekOpdracht), as one batch.
void BiedUitgesteld(Stamboom& boom);

// The idle step of the other windows: nothing while the persons-list window is
// active (PersonenlijstActief) or the text maintenance holds the queue;
// otherwise the installed request step.
void Stap(Stamboom& boom);
using StapHaak = std::function<void(Stamboom& boom)>;
StapHaak ZetStap(StapHaak stap);

// The text maintenance's hold: while set, nothing is admitted and no request is started.
void ZetPauze(bool pauze);
bool Gepauzeerd();

// Installs the queue in the tree's services: opening makes it, the delete
// cascade and the relation changes offer persons, a deleted person's entries go,
// the idle step and the question whether a person is queued.
void Installeer();

} // namespace OnlineZoeken
