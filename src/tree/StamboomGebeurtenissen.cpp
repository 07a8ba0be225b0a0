// Birth, death and relation-event records of the tree: one record per person
// (per relation code), found through its index; reads honour the privacy
// decision of the calling thread.

#include "base/SystemTools.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "person/Privacy.h"
#include "tree/GebeurtenisLezer.h"
#include "tree/HuwelijkenMomentopname.h"
#include "tree/HuwelijkenOnthouden.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomRecordHulp.h"
#include "tree/StamboomReparatie.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Stores at most one birth and one death record per person and one relation-event record per
// relation code, each reached through an index entry that holds its slot. Writes turn into changes
// when the key is known, and changes into writes when it is not, so callers may use either. A new
// record goes into the data file before its index entry; single removals go the other way round.
// Relation-event reads can be answered from a per-thread memory or a batch's copy before the file
// is read. The repair functions at the end choose which of two records with one code goes, and log
// its contents.
std::uint32_t PersoonVan(const GEBOORTE& r)
{
    return static_cast<std::uint32_t>(r.Persoon);
}
std::uint32_t PersoonVan(const OVERLIJDEN& r)
{
    return static_cast<std::uint32_t>(r.Persoon);
}

// Of two relation-event records with one code, whether the first goes: when
// both are equal in every field; else the one of unknown form when the other
// has a form; else the one with fewer filled parts, the first when both count
// the same.
bool EersteGaat(const HUWELIJK& a, const HUWELIJK& b)
{
    if (Stamboom::HuwelijkGelijk(a, b)) return true;
    // Exactly one of the two has an unknown form here, so the filled parts are not counted: a
    // record of unknown form with ten filled parts goes before one with a form and two parts.
    if ((a.Relatievorm == RelatievormOnbekend) != (b.Relatievorm == RelatievormOnbekend))
        return a.Relatievorm == RelatievormOnbekend;
    // With 3 filled parts against 5 the first goes; with 5 against 3 the second goes; with 4
    // against 4 the first goes.
    return Stamboom::GevuldeVelden(a) <= Stamboom::GevuldeVelden(b);
}

} // namespace

std::uint8_t Stamboom::Geslacht(std::uint32_t persoon) const
{
    return GeefPersoon(persoon).Persoon.Geslacht;
}

// ---- births and deaths

template <class Rec, class Idx>
bool Stamboom::SchrijfRecord(DataFile<Rec>& data, IndexFile<Idx>& index, const Rec& record)
{
    const std::uint32_t persoon = PersoonVan(record);
    // Person 0 is no key. This refusal also ends the detour through WijzigRecord, which sends a
    // record with person 0 here.
    if (persoon == 0) return false;
    // One record per person: a second write changes the stored one.
    if (index.Contains(Idx{persoon, 0})) return WijzigRecord(data, index, record);
    // Append puts the record behind the last one, so the count taken before it is the slot the
    // record gets. Taken afterwards it would be one too high.
    const std::uint32_t slot = data.Count();
    if (!data.Append(record, true)) return false;
    // The entry is added once the record is stored, so it leads to a filled slot. A negative
    // result means it was not added; the record is then taken out again, because no lookup could
    // reach it.
    if (index.AddOwn(Idx{persoon, slot}) < 0) {
        if (!data.Delete(slot, true))
            LogRegel(data.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") + QString::number(slot));
        return false;
    }
    // Reached only when both record and entry are stored; a failed write reports no change for the
    // person.
    NaPersoonWijziging(persoon);
    return true;
}

// Overwrites the person's record in its own slot, so the index needs no change. A person without
// an entry is handed to SchrijfRecord, which comes back here only when the index does contain the
// person.
template <class Rec, class Idx>
bool Stamboom::WijzigRecord(DataFile<Rec>& data, IndexFile<Idx>& index, const Rec& record)
{
    const std::uint32_t persoon = PersoonVan(record);
    const Idx entry = index.Lookup(Idx{persoon, 0});
    // Lookup returns an entry even on a miss, so the person in it must be compared before its slot
    // is used.
    if (persoon == 0 || entry.Persoon != persoon) return SchrijfRecord(data, index, record);
    Rec opgeslagen;
    if (data.LeesRecordUitDataBestand(opgeslagen, entry.Record) != objDataFile::LeesOk) return false;
    // An equal record counts as success without a write and without reporting a change for the
    // person.
    if (opgeslagen == record) return true;
    if (!data.Write(record, entry.Record, true)) return false;
    NaPersoonWijziging(persoon);
    return true;
}

// Adds many records with one append and one index update. Records with person 0 are skipped
// without making the call fail, unlike in SchrijfRecord. Persons already in the index are changed
// one at a time during the loop, so a failure there returns before the new records are appended,
// while earlier changes stay.
template <class Rec, class Idx>
bool Stamboom::RecordsToevoegen(DataFile<Rec>& data, IndexFile<Idx>& index, const std::vector<Rec>& records)
{
    // Persons with a record already (an open tree's leftovers) go one by one;
    // the rest are appended behind the last slot in one write.
    const bool hadRecords = index.Count() > 0;
    // Into an empty index every record with a person goes as it is: a copy of a
    // million records would be memory written for the first time, for nothing.
    const bool alleNieuw =
        !hadRecords && std::none_of(records.begin(), records.end(), [](const Rec& r) { return PersoonVan(r) == 0; });
    // Stays empty when the input can be appended as it is; the reference below then points at the
    // caller's own vector.
    std::vector<Rec> nieuw;
    if (!alleNieuw) {
        nieuw.reserve(records.size());
        for (const Rec& record : records) {
            if (PersoonVan(record) == 0) continue;
            if (hadRecords && index.Contains(Idx{PersoonVan(record), 0})) {
                if (!WijzigRecord(data, index, record)) return false;
            } else {
                nieuw.push_back(record);
            }
        }
    }
    const std::vector<Rec>& uit = alleNieuw ? records : nieuw;
    // Nothing left to append is a success: the input was empty, held only person 0, or consisted
    // of changes already made.
    if (uit.empty()) return true;
    // Slots follow from the position in the batch: with 100 records present, the first three new
    // ones get slots 100, 101 and 102. The count must therefore be taken before the append, and
    // the entries built in the same order.
    const std::uint32_t eersteSlot = data.Count();
    if (!data.AppendAll(uit.data(), static_cast<std::uint32_t>(uit.size()), true)) return false;
    std::vector<Idx> entries;
    entries.reserve(uit.size());
    for (std::size_t i = 0; i < uit.size(); ++i)
        entries.push_back(Idx{PersoonVan(uit[i]), static_cast<std::uint32_t>(eersteSlot + i)});
    return index.AddAll(entries);
}

bool Stamboom::GeboortesToevoegen(const std::vector<GEBOORTE>& records)
{
    return RecordsToevoegen(Geboortes, GeboorteIdx, records);
}

bool Stamboom::OverlijdensToevoegen(const std::vector<OVERLIJDEN>& records)
{
    return RecordsToevoegen(Overlijdens, OverlijdenIdx, records);
}

// Leaves uit as the caller filled it when details may not be shown, the person has no record or
// the read fails. There is no return value to tell these apart, so the caller must set uit to a
// meaningful start value.
template <class Rec, class Idx>
void Stamboom::LeesRecord(DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit) const
{
    if (!MagDetailsTonen(*this, persoon)) return;
    const Idx entry = index.Lookup(Idx{persoon, 0});
    if (persoon == 0 || entry.Persoon != persoon) return;
    // Read into a local first, so that a failed read cannot leave uit half filled.
    Rec gelezen;
    if (data.LeesRecordUitDataBestand(gelezen, entry.Record) == objDataFile::LeesOk) uit = gelezen;
}

bool Stamboom::GeboorteSchrijven(const GEBOORTE& record)
{
    return SchrijfRecord(Geboortes, GeboorteIdx, record);
}

bool Stamboom::OverlijdenSchrijven(const OVERLIJDEN& record)
{
    return SchrijfRecord(Overlijdens, OverlijdenIdx, record);
}

bool Stamboom::GeboorteWijzigen(const GEBOORTE& record)
{
    return WijzigRecord(Geboortes, GeboorteIdx, record);
}

bool Stamboom::OverlijdenWijzigen(const OVERLIJDEN& record)
{
    return WijzigRecord(Overlijdens, OverlijdenIdx, record);
}

void Stamboom::LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit) const
{
    // LeesRecord takes the data file and index as non-const references, which a const method
    // cannot pass from its own members.
    auto* self = const_cast<Stamboom*>(this);
    LeesRecord(self->Geboortes, self->GeboorteIdx, persoon, uit);
}

void Stamboom::LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit) const
{
    auto* self = const_cast<Stamboom*>(this);
    LeesRecord(self->Overlijdens, self->OverlijdenIdx, persoon, uit);
}

// ---- relation events

bool Stamboom::HuwelijkGelijk(const HUWELIJK& a, const HUWELIJK& b)
{
    // Puts the compared 32-bit fields in one array, so that two records are equal only when every
    // word matches. A field added to the record must be added here too, or a change to it alone
    // would count as no change and not be written.
    const auto woorden = [](const HUWELIJK& h) {
        return std::array<std::uint32_t, 17>{
            std::uint32_t(h.Persoon1),   std::uint32_t(h.Persoon2), std::uint32_t(h.RelatieCode),
            h.OndertrouwDatum,           h.OndertrouwPlaats,        h.OndertrouwBron,
            h.RelatieDatum,              h.RelatiePlaats,           h.RelatieBron,
            h.KerkDatum,                 h.KerkPlaats,              h.KerkBron,
            h.ScheidingDatum,            h.ScheidingPlaats,         h.ScheidingReden,
            h.ScheidingBron,             h.Notitie};
    };
    // Only the lowest three bits of Vlaggen take part: values 1 and 9 count as equal, 1 and 2 do
    // not.
    return woorden(a) == woorden(b) && a.Relatievorm == b.Relatievorm && (a.Vlaggen & 7u) == (b.Vlaggen & 7u);
}

// Counts how much a record tells, from 0 to 16: fourteen date, place, source, reason and note
// fields, plus one each for a divorce state and for childlessness. Persons, code and form are left
// out. A record with only a relation date, a relation place and the childless mark counts 3.
int Stamboom::GevuldeVelden(const HUWELIJK& h)
{
    int n = (h.Scheiding() != 0 ? 1 : 0) + (h.Kinderloos() ? 1 : 0);
    for (std::uint32_t w : {h.OndertrouwDatum, h.OndertrouwPlaats, h.OndertrouwBron, h.RelatieDatum, h.RelatiePlaats,
                            h.RelatieBron, h.KerkDatum, h.KerkPlaats, h.KerkBron, h.ScheidingDatum, h.ScheidingPlaats,
                            h.ScheidingReden, h.ScheidingBron, h.Notitie})
        if (w != 0) ++n;
    return n;
}

// Follows the same order as SchrijfRecord, with the relation code as key: append, then index, and
// undo the append when the index refuses the entry.
bool Stamboom::HuwelijkSchrijven(const HUWELIJK& record)
{
    const auto code = static_cast<std::uint32_t>(record.RelatieCode);
    if (code == 0) return false; // 0 is "no relation"
    // One record per code: a second write changes the stored one.
    if (HuwelijkIdx.Contains(HUWELIJK_IDX(code))) return HuwelijkWijzigen(record);
    const std::uint32_t slot = Huwelijken.Count();
    if (!Huwelijken.Append(record, true)) return false;
    HUWELIJK_IDX entry(code);
    // The entry carries both partners besides the slot, so they are known without reading the
    // record.
    entry.Persoon1 = static_cast<std::uint32_t>(record.Persoon1);
    entry.Persoon2 = static_cast<std::uint32_t>(record.Persoon2);
    entry.Record = slot;
    if (HuwelijkIdx.AddOwn(entry) < 0) {
        if (!Huwelijken.Delete(slot, true))
            LogRegel(Huwelijken.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                     QString::number(slot));
        return false;
    }
    NaPersoonWijziging(entry.Persoon1);
    NaPersoonWijziging(entry.Persoon2);
    return true;
}

// Overwrites the record in the slot its entry gives. An unknown code becomes a new record through
// HuwelijkSchrijven; code 0 goes there as well and is refused.
bool Stamboom::HuwelijkWijzigen(const HUWELIJK& record)
{
    const auto code = static_cast<std::uint32_t>(record.RelatieCode);
    const HUWELIJK_IDX entry = HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    if (code == 0 || entry.RelatieCode != code) return HuwelijkSchrijven(record);
    HUWELIJK opgeslagen;
    if (Huwelijken.LeesRecordUitDataBestand(opgeslagen, entry.Record) != objDataFile::LeesOk) return false;
    // Saving an unchanged record ends here, so it causes no write and does not mark the partners
    // for a new online search.
    if (HuwelijkGelijk(opgeslagen, record)) return true;
    if (!Huwelijken.Write(record, entry.Record, true)) return false;
    NaPersoonWijziging(static_cast<std::uint32_t>(record.Persoon1));
    NaPersoonWijziging(static_cast<std::uint32_t>(record.Persoon2));
    // Both partners, each with its family, are searched online again.
    if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken)
        for (const std::int32_t partner : {record.Persoon1, record.Persoon2})
            if (partner > 0) markeer(*this, static_cast<std::uint32_t>(partner), 3, false);
    return true;
}

// What one thread remembers of relation events while a HuwelijkenOnthouden object lives. Records
// are kept as read, before the privacy decision, so one remembered record can serve reads with and
// without privacy.
struct HuwelijkenOnthouden::Gelezen
{
    // The tree of the first read; another tree's records are read each time.
    const Stamboom* boom = nullptr;
    // By relation code: its index entry and its record as read.
    std::unordered_map<std::uint32_t, std::pair<HUWELIJK_IDX, HUWELIJK>> records;
};

namespace {

// Points at the memory in use on this thread without owning it; null means that nothing is
// remembered.
thread_local HuwelijkenOnthouden::Gelezen* t_huwelijken = nullptr;

} // namespace

HuwelijkenOnthouden::HuwelijkenOnthouden()
{
    // A nested object leaves the outer memory in place and keeps m_gelezen empty, so the reads
    // inside share what the outer one holds.
    if (t_huwelijken) return;
    m_gelezen = std::make_unique<Gelezen>();
    t_huwelijken = m_gelezen.get();
}

HuwelijkenOnthouden::~HuwelijkenOnthouden()
{
    // Only the object that installed the memory clears the pointer. A nested one ending first must
    // not switch it off for the outer one, and the owner must, or the pointer would outlive the
    // memory.
    if (m_gelezen && t_huwelijken == m_gelezen.get()) t_huwelijken = nullptr;
}

// Looks in the thread's memory first, then in the index, then in the batch's copy or the file. The
// two person arguments are unnamed and have no effect; the code alone selects the record.
void Stamboom::LeesHuwelijk(std::uint32_t code, std::uint32_t, std::uint32_t, HUWELIJK& uit, bool privacy) const
{
    // Set before any lookup, so a caller sees an unknown form when nothing is found. The other
    // fields of uit keep their values in that case.
    uit.Relatievorm = RelatievormOnbekend;
    HuwelijkenOnthouden::Gelezen* gelezen = t_huwelijken;
    if (gelezen && !gelezen->boom) gelezen->boom = this;
    // Clears only the local pointer: this read of another tree goes past the memory, which stays
    // bound to its first tree. Codes are the only key, so mixing trees could return the wrong
    // record.
    if (gelezen && gelezen->boom != this) gelezen = nullptr;
    if (gelezen && code != 0) {
        if (const auto it = gelezen->records.find(code); it != gelezen->records.end()) {
            HuwelijkNaPrivacy(*this, it->second.first, it->second.second, uit, privacy);
            return;
        }
    }
    auto* self = const_cast<Stamboom*>(this);
    const HUWELIJK_IDX entry = self->HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    if (code == 0 || entry.RelatieCode != code) return;
    HUWELIJK h;
    // A batch's copy of the whole file answers without the file's lock.
    const HuwelijkenMomentopname* kopie = HuwelijkenMomentopname::Van(*this);
    // A negative value means there is no copy or the copy gives no answer, and the file is read
    // instead. Zero or higher is the copy's own read result and is final: a failure there does not
    // lead to a second try in the file.
    const int gelezenUitKopie = kopie ? kopie->Lees(entry.Record, h) : -1;
    if (gelezenUitKopie >= 0 ? gelezenUitKopie != objDataFile::LeesOk
                             : self->Huwelijken.LeesRecordUitDataBestand(h, entry.Record) != objDataFile::LeesOk)
        return;
    // Only successful reads are remembered; a code that was missing or unreadable is looked up
    // again next time.
    if (gelezen) gelezen->records.emplace(code, std::make_pair(entry, h));
    HuwelijkNaPrivacy(*this, entry, h, uit, privacy);
}

void Stamboom::LeesHuwelijkRecord(HUWELIJK& record) const
{
    // The record is both question and answer. Its code is passed by value, so it is taken before
    // the read changes the record.
    LeesHuwelijk(static_cast<std::uint32_t>(record.RelatieCode), 0, 0, record, true);
}

// Removes the entry and then the record. An unknown code returns true, since there is nothing left
// to remove, so a repeated call does no harm. The two persons serve only to report the change;
// they are not compared with the stored partners.
bool Stamboom::HuwelijkVerwijderen(std::uint32_t persoon1, std::uint32_t persoon2, std::uint32_t code)
{
    LogRegel(QStringLiteral("Verwijder huwelijk ID ") + QString::number(code));
    const HUWELIJK_IDX entry = HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    if (code == 0 || entry.RelatieCode != code) {
        LogRegel(QStringLiteral("Niet gevonden"));
        return true;
    }
    // The index entry goes first, so no entry ever leads to a deleted slot.
    if (!HuwelijkIdx.DeleteKey(entry, true)) return false;
    if (!Huwelijken.Delete(entry.Record, true)) {
        // The record is still there, so its entry is put back to keep it reachable. If that fails
        // too, the log names the slot that no entry leads to.
        if (HuwelijkIdx.AddOwn(entry) < 0)
            LogRegel(Huwelijken.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                     QString::number(entry.Record));
        return false;
    }
    NaPersoonWijziging(persoon1);
    NaPersoonWijziging(persoon2);
    return true;
}

// Draws numbers until one is not 0 and unknown to both the event index and the relation index.
// Nothing is reserved: the code counts as taken only once it is stored in one of them.
std::uint32_t Stamboom::NieuweRelatiecode()
{
    for (;;) {
        const auto code = static_cast<std::uint32_t>(NewUniqueId());
        if (code == 0) continue;
        if (HuwelijkIdx.Contains(HUWELIJK_IDX(code))) continue;
        if (RelatieIdx.BevatCode(code)) continue;
        return code;
    }
}

// Writes out a removed record in readable form for the log. Text numbers are resolved through
// their stores and dates through objDate; a value of 0 leaves the part after the label empty.
QString Stamboom::HuwelijkVerslag(const HUWELIJK& h) const
{
    const auto tekst = [this](stwf sleutel, std::uint32_t nummer) -> QString {
        if (nummer == 0) return QString();
        TxtFile<char16_t>* store = Tekstbestand(sleutel);
        return store ? store->Tekst(nummer, false) : QString();
    };
    const auto datum = [](std::uint32_t waarde) { return waarde == 0 ? QString() : objDate(waarde).Text(); };
    // The order is fixed by the values of Relatievorm, which is used as position: 0 gives the
    // first text and 5 the last. A value of 6 or more gives an empty text instead of reading past
    // the end.
    static const char* const kVormen[] = {"huwelijk", "geregistreerd partnerschap", "samenleven",
                                          "overig", "geen relatie", "onbekende relatievorm"};
    const QString vorm = h.Relatievorm < std::size(kVormen) ? Vertaal(QString::fromLatin1(kVormen[h.Relatievorm]))
                                                            : QString();
    // Stays empty for a state other than 1 or 2.
    QString scheidingType;
    if (h.Scheiding() == 1) scheidingType = Vertaal(QStringLiteral("scheiding uitgesproken"));
    if (h.Scheiding() == 2) scheidingType = Vertaal(QStringLiteral("scheiding geregistreerd"));
    const QStringList regels = {
        QStringLiteral("Het volgende relatierecord is tijdens het bestandscontrole en -reparatie verwijderd:"),
        QStringLiteral("relatie id: ") + QString::number(std::uint32_t(h.RelatieCode)),
        QStringLiteral("persoon 1: ") + QString::number(std::uint32_t(h.Persoon1)),
        QStringLiteral("persoon 2: ") + QString::number(std::uint32_t(h.Persoon2)),
        QStringLiteral("type: ") + vorm,
        QStringLiteral("kinderloos: ") + (h.Kinderloos() ? QStringLiteral("ja") : QStringLiteral("nee")),
        QStringLiteral("datum: ") + datum(h.RelatieDatum),
        QStringLiteral("plaats: ") + tekst(stwf::Plaats, h.RelatiePlaats),
        QStringLiteral("bron: ") + tekst(stwf::Bron, h.RelatieBron),
        QStringLiteral("ondertrouw datum: ") + datum(h.OndertrouwDatum),
        QStringLiteral("ondertrouw plaats: ") + tekst(stwf::Plaats, h.OndertrouwPlaats),
        QStringLiteral("ondertrouw bron: ") + tekst(stwf::Bron, h.OndertrouwBron),
        QStringLiteral("kerkelijk huwelijk datum: ") + datum(h.KerkDatum),
        QStringLiteral("kerkelijk huwelijk plaats: ") + tekst(stwf::Plaats, h.KerkPlaats),
        QStringLiteral("kerkelijk huwelijk bron: ") + tekst(stwf::Bron, h.KerkBron),
        QStringLiteral("scheiding datum: ") + datum(h.ScheidingDatum),
        QStringLiteral("scheiding plaats: ") + tekst(stwf::Plaats, h.ScheidingPlaats),
        QStringLiteral("scheiding bron: ") + tekst(stwf::Bron, h.ScheidingBron),
        QStringLiteral("scheiding reden: ") + tekst(stwf::RedenScheiding, h.ScheidingReden),
        QStringLiteral("scheiding type: ") + scheidingType,
        QStringLiteral("notitie: ") + tekst(stwf::Notitie, h.Notitie),
    };
    return regels.join(QStringLiteral("\r\n"));
}

// Removes one of two index entries that share a code, together with its record. The arguments are
// positions in the index, not codes, and hold only until the index changes.
bool Stamboom::RepareerHuwelijk(std::int32_t a, std::int32_t b)
{
    const auto aantal = static_cast<std::int32_t>(HuwelijkIdx.Count());
    if (a < 0 || b < 0 || a >= aantal || b >= aantal || a == b) return false;
    // Copies, because the entry is still needed after its position has been deleted: for its slot,
    // and to put it back on failure.
    const HUWELIJK_IDX ea = HuwelijkIdx[static_cast<std::uint32_t>(a)];
    const HUWELIJK_IDX eb = HuwelijkIdx[static_cast<std::uint32_t>(b)];
    if (ea.RelatieCode != eb.RelatieCode) return false;
    HUWELIJK ra, rb;
    if (Huwelijken.LeesRecordUitDataBestand(ra, ea.Record) != objDataFile::LeesOk) return false;
    if (Huwelijken.LeesRecordUitDataBestand(rb, eb.Record) != objDataFile::LeesOk) return false;
    const bool kiesA = EersteGaat(ra, rb);
    // Deletion goes by position because both entries have the same code, so the code could not
    // tell which one is meant.
    const std::int32_t positie = kiesA ? a : b;
    const HUWELIJK_IDX& entry = kiesA ? ea : eb;
    // The index entry goes first, so no entry ever leads to a deleted slot.
    if (!HuwelijkIdx.Delete(positie, true)) return false;
    if (!Huwelijken.Delete(entry.Record, true)) {
        if (HuwelijkIdx.AddOwn(entry) < 0)
            LogRegel(Huwelijken.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                     QString::number(entry.Record));
        return false;
    }
    // Uses the record read earlier, as the stored one is gone by now. A failed removal is not
    // reported as one.
    LogRegel(HuwelijkVerslag(kiesA ? ra : rb));
    return true;
}

// Walks the index once, comparing neighbours, which relies on entries with one code standing
// together. It deletes the losing records but leaves the index as it is, and returns the positions
// of their entries for removal. Those positions therefore all count from the same, unchanged
// index.
StamboomReparatie::HuwelijkDubbelPosities StamboomReparatie::ZoekHuwelijkDubbelen(
    Stamboom& boom, const std::function<bool()>& stoppen, const std::function<void(std::uint32_t)>& voortgang)
{
    HuwelijkDubbelPosities uit;
    const std::uint32_t n = boom.HuwelijkIdx.Count();
    if (n < 2) return uit;
    // The entry that stays of the run of its code: each next entry of the same
    // code is compared with it, as the pairs come after removals.
    std::uint32_t blijft = 0;
    HUWELIJK_IDX ea = boom.HuwelijkIdx[0];
    for (std::uint32_t i = 1; i < n; ++i) {
        // Stopping keeps the result so far: the positions already collected belong to deleted
        // records and still have to be removed from the index.
        if (stoppen && stoppen()) break;
        if (voortgang) voortgang(i);
        const HUWELIJK_IDX eb = boom.HuwelijkIdx[i];
        if (ea.RelatieCode != eb.RelatieCode) {
            blijft = i;
            ea = eb;
            continue;
        }
        // Counts every double met, also one that is then unreadable or cannot be deleted, so it
        // can be higher than the number of positions.
        ++uit.gevonden;
        HUWELIJK ra, rb;
        if (boom.Huwelijken.LeesRecordUitDataBestand(ra, ea.Record) != objDataFile::LeesOk ||
            boom.Huwelijken.LeesRecordUitDataBestand(rb, eb.Record) != objDataFile::LeesOk) {
            // Without both records there is no choice to make. Both entries stay, and the later
            // one is compared with the next.
            blijft = i;
            ea = eb;
            continue;
        }
        const bool kiesA = EersteGaat(ra, rb);
        const std::uint32_t gaat = kiesA ? blijft : i;
        if (!boom.Huwelijken.Delete((kiesA ? ea : eb).Record, true)) {
            blijft = i;
            ea = eb;
            continue;
        }
        // Noted only after the record is deleted, so an entry whose record remains is not offered
        // for removal.
        uit.posities.push_back(gaat);
        Stamboom::LogRegel(boom.HuwelijkVerslag(kiesA ? ra : rb));
        // When the earlier one goes, the current entry takes over; otherwise the earlier one stays
        // for the next comparison. Take positions 4, 5 and 6 with known forms and 3, 2 and 5
        // filled parts: 5 goes against 4, then 4 goes against 6. The list is then 5, 4, which is
        // why it is sorted afterwards.
        if (kiesA) {
            blijft = i;
            ea = eb;
        }
    }
    // A position goes at most once: an entry that went is never compared again.
    std::sort(uit.posities.begin(), uit.posities.end());
    return uit;
}
