// The tree's online match records and value-adds: the match data file with its
// index on (person, kind), the value-add data file with its index on (person,
// kind, match type), a new entry in front of its equals.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/MatchAdres.h"

#include "base/FileOperations.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/ValueAddSoorten.h"
#include "tree/StamboomDiensten.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <unordered_set>

namespace {

// The index search hands over untyped pointers; both must point to entries of the type cast to
// here. The context argument is not used.
std::int16_t MatchSleutel(void*, const void* key, const void* entry)
{
    return StamboomOrde::Match(*static_cast<const MyHeritageMatchIndex*>(key),
                                *static_cast<const MyHeritageMatchIndex*>(entry));
}

std::int16_t ValueAddSleutel(void*, const void* key, const void* entry)
{
    return StamboomOrde::ValueAdd(*static_cast<const MyHeritageValueAddIndex*>(key),
                                   *static_cast<const MyHeritageValueAddIndex*>(entry));
}

// Person and kind alone: finds the first value-add of a match record.
std::int16_t ValueAddVanMatch(void*, const void* key, const void* entry)
{
    // The match type is left out on purpose. The index is ordered on person, kind and match type,
    // so the value-adds of one match stand next to each other, and a search on the first two
    // fields lands on that group.
    const auto& k = *static_cast<const MyHeritageValueAddIndex*>(key);
    const auto& e = *static_cast<const MyHeritageValueAddIndex*>(entry);
    if (k.Eerste != e.Eerste) return k.Eerste < e.Eerste ? -1 : 1;
    if (k.Tweede != e.Tweede) return k.Tweede < e.Tweede ? -1 : 1;
    return 0;
}

constexpr IndexKeyCompare kMatchSleutel{&MatchSleutel, nullptr};
constexpr IndexKeyCompare kValueAddSleutel{&ValueAddSleutel, nullptr};
// For searching only. New entries go in with kValueAddSleutel, because this comparison says
// nothing about the order of match types.
constexpr IndexKeyCompare kValueAddVanMatch{&ValueAddVanMatch, nullptr};

// The slot is where the record stands in the data file. For a search it may stay 0, because only
// person and kind form the key.
MyHeritageMatchIndex MatchIngang(const MyHeritageMatch& m, std::uint32_t slot = 0)
{
    return {std::uint32_t(m.personNumber), m.kind, slot};
}

MyHeritageValueAddIndex ValueAddIngang(const MyHeritageValueAdd& v, std::uint32_t slot)
{
    return {std::uint32_t(v.personNumber), v.kind, v.matchType, slot};
}

// Marks the end of a match's group when walking the value-add index: the first entry for which
// this is false ends the walk.
bool ZelfdeMatch(const MyHeritageValueAddIndex& e, const MyHeritageMatch& m)
{
    return e.Eerste == std::uint32_t(m.personNumber) && e.Tweede == m.kind;
}

void LogOnleesbaar(const char* bestand, std::uint32_t slot)
{
    Stamboom::LogRegel(
        QStringLiteral("%1: slot %2 is niet te lezen").arg(QString::fromUtf8(bestand)).arg(slot));
}

const QString kCrLf = QStringLiteral("\r\n");

// The online marks the processing of replies writes into a person.
bool HeeftOnlineGegevens(const PERSOON& p)
{
    return p.Vlag(PersoonVlag::OnlineGezocht) || p.Vlag(PersoonVlag::OnlineFout) ||
           p.Vlag(PersoonVlag::OnlineAntwoordFout) || p.AantalMatches != 0 || p.ValueAdds != 0;
}

void WisOnlineGegevens(PERSOON& p)
{
    p.ZetVlag(PersoonVlag::OnlineGezocht, false);
    p.ZetVlag(PersoonVlag::OnlineFout, false);
    p.ZetVlag(PersoonVlag::OnlineAntwoordFout, false);
    p.AantalMatches = 0;
    p.ValueAdds = 0;
}

} // namespace

// The address is built from a text the matching service sent: only an https
// address without user info on the host (and port) of the configured service
// passes.
QString MatchAdresBezwaar(const QUrl& adres, const QString& dienst)
{
    // The tests run from general to specific, and the first that fails gives the reason for the
    // log. An empty result means that the address passes.
    if (!adres.isValid()) return QStringLiteral("ongeldig adres");
    if (adres.scheme() != QLatin1String("https")) return QStringLiteral("geen https-adres");
    if (!adres.userInfo().isEmpty()) return QStringLiteral("adres met gebruikersgegevens");
    // The configured address is held to the same scheme test and needs a host. Without a usable
    // one no address passes, since there is nothing to compare with.
    const QUrl eigen(dienst.trimmed(), QUrl::StrictMode);
    if (!eigen.isValid() || eigen.scheme() != QLatin1String("https") || eigen.host().isEmpty())
        return QStringLiteral("geen https-adres van de dienst ingesteld");
    if (adres.host().compare(eigen.host(), Qt::CaseInsensitive) != 0 || adres.port(443) != eigen.port(443))
        return QStringLiteral("andere host dan die van de dienst");
    return {};
}

// Goes from person and kind to the index entry, and from its slot to the record. A missing entry
// and an unreadable slot both give an empty record, but only the second is logged. A record with a
// damaged request id is logged and still returned, so its other fields stay usable.
MyHeritageMatch Stamboom::MatchLezen(const MyHeritageMatch& sleutel)
{
    const MyHeritageMatchIndex key = MatchIngang(sleutel);
    MyHeritageMatchIndex ingang;
    {

        const std::int32_t positie = MatchIdx.Find(key);
        if (positie < 0) return {};
        ingang = MatchIdx[std::uint32_t(positie)];
    }
    MyHeritageMatch record;
    if (Matches.LeesRecordUitDataBestand(record, ingang.Derde) != objDataFile::LeesOk) {
        LogOnleesbaar("MyHeritage Match", ingang.Derde);
        return {};
    }
    if (record.RequestIdBeschadigd())
        Stamboom::LogRegel(
            QStringLiteral("MyHeritage Match: slot %1 heeft een beschadigd request-id").arg(ingang.Derde));
    return record;
}

MyHeritageMatch Stamboom::MatchVanPersoon(std::int32_t persoon, std::int32_t soort)
{
    return MatchLezen(MyHeritageMatch(persoon, soort));
}

// Adds a match unless person and kind are already in the index. An existing match counts as
// success and keeps its old contents; use MatchWijzigen to change it.
bool Stamboom::MatchToevoegen(const MyHeritageMatch& record, bool dirty)
{
    if (MatchIdx.Find(MatchIngang(record)) >= 0) return true;
    // The record will be appended, so the present count is the slot it gets. Nothing may be added
    // to the file between this line and the Append.
    const std::uint32_t slot = Matches.Count();
    // The entry is written before the record and taken out again when the Append fails, so that
    // the index does not keep pointing at a slot that was never filled.
    if (MatchIdx.Add(MatchIngang(record, slot), kMatchSleutel) < 0) return false;
    if (!Matches.Append(record, dirty)) {
        (void)MatchIdx.Change({MatchIngang(record, slot)}, {}, kMatchSleutel);
        return false;
    }
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

// Adds many matches with one index change and one block append. Records that are already known, or
// that repeat an earlier one in the batch, are skipped without an error. With A, B, A in the batch
// and B already in the index, only the first A is written.
bool Stamboom::MatchesToevoegen(const std::vector<MyHeritageMatch>& records, bool dirty)
{
    std::vector<MyHeritageMatch> nieuw;
    std::vector<MyHeritageMatchIndex> ingangen;
    nieuw.reserve(records.size());
    ingangen.reserve(records.size());
    // Slot of the first new record; the others follow in order.
    const std::uint32_t eerste = Matches.Count();
    {
        // Equal person and kind within the batch: the first one counts.
        std::vector<MyHeritageMatchIndex> gezien;
        gezien.reserve(records.size());
        for (const MyHeritageMatch& r : records)
            gezien.push_back(MatchIngang(r));
        std::vector<std::uint32_t> volgorde(records.size());
        for (std::uint32_t i = 0; i < volgorde.size(); ++i)
            volgorde[i] = i;
        // Sorting positions instead of records brings equal keys together while the batch keeps
        // its order. The sort must be stable: of two equal keys the earlier one then stands first,
        // and that is the one kept.
        std::stable_sort(volgorde.begin(), volgorde.end(), [&](std::uint32_t a, std::uint32_t b) {
            return StamboomOrde::Match(gezien[a], gezien[b]) < 0;
        });
        std::vector<bool> houden(records.size(), false);
        for (std::size_t i = 0; i < volgorde.size(); ++i) {
            const std::uint32_t j = volgorde[i];
            // Only neighbours need comparing after the sort. For A, B, A the order is 0, 2, 1, so
            // position 2 is dropped against position 0.
            if (i > 0 && StamboomOrde::Match(gezien[volgorde[i - 1]], gezien[j]) == 0) continue;
            houden[j] = MatchIdx.Find(gezien[j]) < 0;
        }
        for (std::uint32_t i = 0; i < records.size(); ++i)
            if (houden[i]) {
                // The entry is made before the record is added, while nieuw.size() is still the
                // number of records in front of it. With eerste 10, the third new record gets slot
                // 12.
                ingangen.push_back(MatchIngang(records[i], eerste + std::uint32_t(nieuw.size())));
                nieuw.push_back(records[i]);
            }
    }
    if (nieuw.empty()) return true;
    // All entries go in as one change. When the append after it fails, the same entries are taken
    // out again.
    if (!MatchIdx.Change({}, ingangen, kMatchSleutel)) return false;
    if (!Matches.AppendAll(nieuw.data(), std::uint32_t(nieuw.size()), dirty)) {
        (void)MatchIdx.Change(ingangen, {}, kMatchSleutel);
        return false;
    }
    // The rule groups, as NaPersoonWijziging does for one person, for all of
    // them at once: each group and its selection made once, the memberships
    // written together, one notification.
    if (!HuidigeStamboomDiensten().Selectie) return true;
    // Each person once, in the order of the batch.
    std::vector<PERSOON_REC> personen;
    personen.reserve(nieuw.size());
    {
        std::unordered_set<std::int32_t> gezien;
        gezien.reserve(nieuw.size());
        // A person can have several new matches of different kinds; the set lets each person
        // through once. Persons who are not in the list are left out.
        for (const MyHeritageMatch& r : nieuw)
            if (gezien.insert(r.personNumber).second)
                if (std::optional<PERSOON_REC> kopie = m_personen.Find(std::uint32_t(r.personNumber)))
                    personen.push_back(std::move(*kopie));
    }
    std::vector<Herbeoordeling> herbeoordeling;
    herbeoordeling.reserve(personen.size());
    // The entries keep pointers into personen, so that vector must not grow or be moved until the
    // groups have been tested.
    for (const PERSOON_REC& persoon : personen) herbeoordeling.push_back({persoon.Persoon.Nummer, &persoon});
    const bool gewijzigd = RegelgroepenHerbeoordelen(herbeoordeling);
    if (gewijzigd) MeldGroepenGewijzigd();
    return true;
}

// Overwrites the record in its own slot. Person and kind find that slot and so stay the same,
// which is why the index needs no change. A match that is not in the index gives false.
bool Stamboom::MatchWijzigen(const MyHeritageMatch& record, bool dirty)
{
    const std::int32_t positie = MatchIdx.Find(MatchIngang(record));
    if (positie < 0) return false;
    const std::uint32_t slot = MatchIdx[std::uint32_t(positie)].Derde;
    MyHeritageMatch oud;
    // The old record is read first, so that an equal one costs no write and no new test of the
    // groups. A slot that cannot be read is not overwritten.
    if (Matches.LeesRecordUitDataBestand(oud, slot) != objDataFile::LeesOk) {
        LogOnleesbaar("MyHeritage Match", slot);
        return false;
    }
    if (oud == record) return true;
    if (!Matches.Write(record, slot, dirty)) return false;
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

// Takes away the record, its index entry and its value-adds. The result of removing the value-adds
// is not used, because it is also false for a match that has none. The person's groups are handled
// once, at the end.
bool Stamboom::MatchVerwijderen(const MyHeritageMatch& record, bool dirty)
{
    const std::int32_t positie = MatchIdx.Find(MatchIngang(record));
    if (positie < 0) return false;
    const std::uint32_t slot = MatchIdx[std::uint32_t(positie)].Derde;
    if (!Matches.Delete(slot, dirty)) return false;
    if (!MatchIdx.Delete(positie, true)) return false;
    (void)ValueAddsVerwijderenZonderStap(record, dirty);
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

// Removes the value-adds without the step for the person afterwards, so that MatchVerwijderen and
// ValueAddsVerwijderen can each do that once themselves. False means that there were none or that
// the index could not be changed.
bool Stamboom::ValueAddsVerwijderenZonderStap(const MyHeritageMatch& record, bool dirty)
{
    const MyHeritageValueAddIndex key{std::uint32_t(record.personNumber), record.kind, 0, 0};
    std::vector<std::uint32_t> slots;
    std::int32_t eerste = 0, eind = 0;
    {

        // The walk below only goes forward, so it counts on this search giving the first entry of
        // the group.
        eerste = ValueAddIdx.GetPosition(key, kValueAddVanMatch);
        if (eerste < 0) return false;
        const std::int32_t aantal = std::int32_t(ValueAddIdx.Count());
        // Slots are collected before the entries go, since afterwards nothing tells where the
        // records are. The loop stops one past the group, so the entries run from eerste up to but
        // not including eind: positions 4, 5 and 6 give 4 and 7.
        for (eind = eerste; eind < aantal && ZelfdeMatch(ValueAddIdx[std::uint32_t(eind)], record); ++eind)
            slots.push_back(ValueAddIdx[std::uint32_t(eind)].Vierde);
    }
    // The entries go first: a slot without an entry is never read again, an
    // entry pointing at a deleted slot would be.
    if (!ValueAddIdx.Delete(eerste, eind, true)) return false;
    // A record that cannot be deleted is only logged: its entry is already gone, so it will not be
    // found again.
    for (const std::uint32_t slot : slots)
        if (!ValueAdds.Delete(slot, dirty)) LogOnleesbaar("MyHeritage Value Add", slot);
    return true;
}

// Also false when the match had no value-adds; nothing has changed then and the person's groups
// are left alone.
bool Stamboom::ValueAddsVerwijderen(const MyHeritageMatch& record, bool dirty)
{
    if (!ValueAddsVerwijderenZonderStap(record, dirty)) return false;
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

// Gives the value-adds of a match in index order, those of one match type or, with matchType 0,
// all of them. The entries are copied first and the records read after that.
std::vector<MyHeritageValueAdd> Stamboom::ValueAddLijst(const MyHeritageMatch& record, std::int32_t matchType)
{
    const MyHeritageValueAddIndex key{std::uint32_t(record.personNumber), record.kind, 0, 0};
    std::vector<MyHeritageValueAddIndex> ingangen;
    {

        std::int32_t positie = ValueAddIdx.GetPosition(key, kValueAddVanMatch);
        if (positie < 0) return {};
        const std::int32_t aantal = std::int32_t(ValueAddIdx.Count());
        for (; positie < aantal && ZelfdeMatch(ValueAddIdx[std::uint32_t(positie)], record); ++positie) {
            const MyHeritageValueAddIndex& e = ValueAddIdx[std::uint32_t(positie)];
            if (matchType == 0 || e.Derde == matchType) ingangen.push_back(e);
        }
    }
    std::vector<MyHeritageValueAdd> lijst;
    lijst.reserve(ingangen.size());
    for (const MyHeritageValueAddIndex& e : ingangen) {
        MyHeritageValueAdd v;
        const int gelezen = ValueAdds.LeesRecordUitDataBestand(v, e.Vierde);
        // A deleted record is skipped in silence and other read errors are logged. The list can
        // therefore be shorter than the number of entries.
        if (gelezen == objDataFile::LeesOk)
            lijst.push_back(v);
        else if (gelezen != objDataFile::LeesVerwijderd)
            LogOnleesbaar("MyHeritage Value Add", e.Vierde);
    }
    return lijst;
}

// Unlike a match, a value-add is not tested for an equal one: several may share person, kind and
// match type.
bool Stamboom::ValueAddToevoegen(const MyHeritageValueAdd& valueAdd, bool dirty)
{
    const MyHeritageValueAddIndex ingang = ValueAddIngang(valueAdd, ValueAdds.Count());
    if (ValueAddIdx.Add(ingang, kValueAddSleutel) < 0) return false;
    // Same order as for a match: entry first, then record, and the entry is taken out again when
    // the record is not written.
    if (!ValueAdds.Append(valueAdd, dirty)) {
        (void)ValueAddIdx.Change({ingang}, {}, kValueAddSleutel);
        return false;
    }
    NaPersoonWijziging(std::uint32_t(valueAdd.personNumber));
    return true;
}

// Replaces all value-adds of a match. The new records are appended first, then the index changes
// from old to new in one step, and only then are the old records deleted. Until that index change
// succeeds, the old value-adds remain in place. An empty list just removes the old ones.
bool Stamboom::ValueAddsVervangen(const MyHeritageMatch& record, const std::vector<MyHeritageValueAdd>& lijst,
                                  bool dirty)
{
    const MyHeritageValueAddIndex key{std::uint32_t(record.personNumber), record.kind, 0, 0};
    std::vector<MyHeritageValueAddIndex> weg;
    {

        std::int32_t positie = ValueAddIdx.GetPosition(key, kValueAddVanMatch);
        const std::int32_t aantal = std::int32_t(ValueAddIdx.Count());
        // A search without a result gives a negative position and ends the loop at once; there is
        // then nothing to replace.
        for (; positie >= 0 && positie < aantal && ZelfdeMatch(ValueAddIdx[std::uint32_t(positie)], record);
             ++positie)
            weg.push_back(ValueAddIdx[std::uint32_t(positie)]);
    }
    std::vector<MyHeritageValueAdd> nieuw(lijst);
    // Person and kind come from the match, whatever the caller filled in, so that the new entries
    // fall in the same group as the old ones.
    for (MyHeritageValueAdd& v : nieuw) {
        v.personNumber = record.personNumber;
        v.kind = record.kind;
    }
    const std::uint32_t eerste = ValueAdds.Count();
    std::vector<MyHeritageValueAddIndex> erin;
    erin.reserve(nieuw.size());
    // Each entry goes in front of its equals: the last of the list first, so
    // the list order holds among equal match types.
    for (std::size_t i = nieuw.size(); i-- > 0;)
        erin.push_back(ValueAddIngang(nieuw[i], eerste + std::uint32_t(i)));
    if (!nieuw.empty() && !ValueAdds.AppendAll(nieuw.data(), std::uint32_t(nieuw.size()), dirty))
        return false;
    if (!ValueAddIdx.Change(weg, erin, kValueAddSleutel)) {
        // The index still holds the old entries, so the new records are deleted again. Their slots
        // run on from eerste without gaps.
        for (std::uint32_t i = 0; i < nieuw.size(); ++i)
            (void)ValueAdds.Delete(eerste + i, dirty);
        return false;
    }
    for (const MyHeritageValueAddIndex& e : weg)
        if (!ValueAdds.Delete(e.Vierde, dirty)) LogOnleesbaar("MyHeritage Value Add", e.Vierde);
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

// ---- wiping all match data

bool Stamboom::OnlineMarkeringenWissen(std::vector<std::uint32_t>& gewijzigd)
{
    // The stored records, read in blocks; only those carrying marks are
    // written, with the rest of their bytes as they were, each run of
    // neighbouring slots in one block write.
    std::vector<std::uint32_t> slots;
    std::vector<PERSOON> records;
    // Slots and records are filled side by side: slots[i] is the place of records[i]. The marks
    // are cleared in the copy, so nothing reaches the file while it is being read.
    const int gelezen = Personen.ReadAll([&](const PERSOON& p, std::uint32_t slot, bool inUse) {
        if (!inUse || !HeeftOnlineGegevens(p)) return;
        slots.push_back(slot);
        records.push_back(p);
        WisOnlineGegevens(records.back());
    });
    if (gelezen != objDataFile::LeesOk) {
        LogRegel(QStringLiteral("Online matches wissen: [FOUT] personenbestand niet gelezen: ") +
                 BestandsNaam(stwf::Persoon));
        return false;
    }
    SchrijfSessie sessie{&Personen};
    gewijzigd.reserve(gewijzigd.size() + records.size());
    for (std::size_t begin = 0; begin < records.size();) {
        std::size_t eind = begin + 1;
        // Stretches the run as long as the slots follow each other. Slots 4, 5, 6 and 9 give two
        // writes, one of three records and one of a single record.
        while (eind < records.size() && slots[eind] == slots[eind - 1] + 1)
            ++eind;
        const auto aantal = std::uint32_t(eind - begin);
        const std::uint32_t geschreven = Personen.WriteAll(slots[begin], &records[begin], aantal, true);
        // The list follows exactly the records that reached the file.
        for (std::size_t i = begin; i < begin + geschreven; ++i) {
            m_personen.Wijzig(records[i].Nummer, [](PERSOON_REC& r) { WisOnlineGegevens(r.Persoon); });
            gewijzigd.push_back(records[i].Nummer);
        }
        // The first record that was not written is named in the log. Later runs are not tried, and
        // the caller must treat the wipe as incomplete.
        if (geschreven < aantal) {
            LogRegel(QStringLiteral("Online matches wissen: [FOUT] persoon %1 niet geschreven in ")
                         .arg(records[begin + geschreven].Nummer) +
                     BestandsNaam(stwf::Persoon));
            return false;
        }
        begin = eind;
    }
    return true;
}

// True as soon as one of the five match files is missing, whichever it is.
bool Stamboom::MatchBestandOntbreekt() const
{
    for (const stwf sleutel :
         {stwf::Match, stwf::MatchIdx, stwf::MatchValue, stwf::MatchValueIdx, stwf::MatchUrlPrefix})
        if (!QFileInfo::exists(BestandsNaam(sleutel))) return true;
    return false;
}

// Replaces the match files by empty ones and opens them again. The order matters: close, delete,
// make, open. A step that fails is logged and remembered in goed, but the rest still runs, so that
// as many files as possible are usable afterwards.
bool Stamboom::MatchBestandenVernieuwen()
{
    bool goed = true;
    // Logs the failure and makes the end result false, without leaving the method.
    const auto fout = [&](const QString& wat, const QString& pad) {
        LogRegel(QStringLiteral("Online matches wissen: [FOUT] ") + wat + QStringLiteral(": ") + pad);
        goed = false;
    };
    TxtFile<char16_t>* adressen = Tekstbestand(stwf::MatchUrlPrefix);
    // The paths are fetched once, before closing, and used for each of the steps below.
    const QString mm = BestandsNaam(stwf::Match), mv = BestandsNaam(stwf::MatchValue);
    const QString mmi = BestandsNaam(stwf::MatchIdx), mvi = BestandsNaam(stwf::MatchValueIdx);
    const QString mu = BestandsNaam(stwf::MatchUrlPrefix);

    // Closed: an index folds its journal into its file (a fold that fails is
    // logged by the index and its journal removed below with the file).
    Matches.Close();
    ValueAdds.Close();
    MatchIdx.Close();
    ValueAddIdx.Close();
    if (adressen) adressen->CloseStore();

    // A read-only attribute would stop the deletion, so it is taken off first.
    for (const QString& pad : {mm, mmi, mv, mvi, mu})
        (void)SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
    for (const QString& pad : {mm, mv, mmi, mvi, mu})
        if (QFileInfo::exists(pad) && !DeleteFileLogged(pad)) fout(QStringLiteral("niet verwijderd"), pad);
    // A journal left beside a deleted index names a file that is gone.
    for (const QString& index : {mmi, mvi})
        for (const char* staart : {"jnl", "jnx"}) {
            // The suffix goes after the whole file name, behind the existing extension.
            const QString pad = index + QLatin1String(staart);
            if (!QFileInfo::exists(pad)) continue;
            (void)SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileLogged(pad)) fout(QStringLiteral("niet verwijderd"), pad);
        }

    if (!Matches.Create(mm)) fout(QStringLiteral("niet gemaakt"), mm);
    if (!ValueAdds.Create(mv)) fout(QStringLiteral("niet gemaakt"), mv);
    // An index that could not be deleted is still there and is not made anew; the failed deletion
    // has already been logged.
    for (const QString& pad : {mmi, mvi})
        if (!QFileInfo::exists(pad) && !objIndexFile::Create(pad)) fout(QStringLiteral("niet gemaakt"), pad);
    if (adressen && !QFileInfo::exists(mu) && !adressen->Create()) fout(QStringLiteral("niet gemaakt"), mu);

    // Bound again to what is there now; a file that is missing stays unbound
    // until the next opening makes it.
    if (!Matches.Init(mm, Matches.GetAlias())) fout(QStringLiteral("niet geopend"), mm);
    if (!ValueAdds.Init(mv, ValueAdds.GetAlias())) fout(QStringLiteral("niet geopend"), mv);
    // Two steps for an index: Init binds the file, Read loads the entries. Both must succeed.
    if (!MatchIdx.Init(mmi, MatchIdx.GetAlias()) || !MatchIdx.Read())
        fout(QStringLiteral("niet gelezen"), mmi);
    if (!ValueAddIdx.Init(mvi, ValueAddIdx.GetAlias()) || !ValueAddIdx.Read())
        fout(QStringLiteral("niet gelezen"), mvi);
    if (adressen && !adressen->Init(adressen->InitKind(), adressen->IsCaseSensitive()))
        fout(QStringLiteral("niet geladen"), mu);
    for (abcFile* bestand : std::initializer_list<abcFile*>{&Matches, &ValueAdds, &MatchIdx, &ValueAddIdx})
        bestand->SetDirty(true);
    if (adressen) adressen->SetDirty(true);
    return goed;
}

// Switches online searching off, clears the marks of the persons, renews the match files and then
// tests the groups again. A failure leaves online searching off and gives false. When only saving
// the settings fails, the data is still wiped, but the result is false as well.
bool Stamboom::MatchesWissen()
{
    if (!IsOpen()) return false;
    if (nsStirwen::ReadOnlyMode) {
        LogRegel(QStringLiteral("Online matches wissen: [FOUT] de stamboom is alleen te lezen"));
        return false;
    }
    // No person is admitted while the data goes.
    ZetOnlineZoeken(false);
    nsStirwen::OnlineState = 2;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = false;
    bool goed = true;
    try {
        Nsprogrammasettings::SaveAllSettings();
    } catch (const StwError& e) {
        LogRegel(QStringLiteral("Online matches wissen: [FOUT] instellingen niet opgeslagen: ") +
                 e.Message());
        goed = false;
    }

    // Everyone whose match data goes: their groups are tested again at the end.
    std::vector<std::uint32_t> personen;
    personen.reserve(MatchIdx.Count());
    for (std::uint32_t i = 0; i < MatchIdx.Count(); ++i)
        personen.push_back(MatchIdx[i].Persoon);
    // A person that cannot be written stops the wipe before any file goes.
    const bool markeringen = OnlineMarkeringenWissen(personen);
    // The or stops at the first failure: when the marks were not all cleared, the files are not
    // touched.
    if (!markeringen || !MatchBestandenVernieuwen()) goed = false;

    // A person can come in both from the index and from the marks. unique only removes neighbours,
    // so the sort is needed first.
    std::sort(personen.begin(), personen.end());
    personen.erase(std::unique(personen.begin(), personen.end()), personen.end());
    bool groepen = false;
    // Also runs after a failure, because part of the persons may already have changed. One
    // notification follows for all groups together.
    for (const std::uint32_t persoon : personen)
        if (const std::optional<PERSOON_REC> r = m_personen.Find(persoon);
            r && HerberekenGroepenIntern(*r, *r))
            groepen = true;
    if (groepen) MeldGroepenGewijzigd();

    if (!goed) return false;
    ZetOnlineZoeken(true);
    return true;
}

// ---- texts and the match page

QString Stamboom::ValueAddSoortTekst(std::int32_t categorie)
{
    const std::string_view naam = ValueAddSoortNaam(categorie);
    return Vertaal(QString::fromUtf8(naam.data(), qsizetype(naam.size())));
}

// Puts the hint together in layers. The error mark wins over everything, even the title. Without
// matches only the title remains, or an empty text when metTitel is false.
QString Stamboom::OnlineResultaatHint(std::uint32_t persoon, bool metTitel)
{
    const std::optional<PERSOON_REC> r = m_personen.Find(persoon);
    if (r && r->Persoon.Vlag(PersoonVlag::OnlineFout))
        return Vertaal(QStringLiteral("Door een fout kon er geen overeenkomst gevonden worden."));
    QString hint;
    if (metTitel)
        hint =
            Vertaal(QStringLiteral("Online zoekresultaat")) + QStringLiteral(" (Ctrl+Alt+F)") + kCrLf + kCrLf;
    if (!r || r->Persoon.AantalMatches == 0) return hint;

    const MyHeritageMatch match = MatchVanPersoon(std::int32_t(persoon), 1);
    QStringList nieuw, aanvulling;
    const std::pair<std::int32_t, QString> soorten[] = {{1, QStringLiteral(" (Record Match) ")},
                                                        {2, QStringLiteral(" (Smart Match\u2122) ")}};
    // Record matches come before smart matches in both lists, because the types are handled one
    // after the other. isAddition decides whether a line falls under the new finds or the
    // additions.
    for (const auto& [type, achter] : soorten)
        for (const MyHeritageValueAdd& v : ValueAddLijst(match, type))
            (v.isAddition == 0 ? nieuw : aanvulling) << ValueAddSoortTekst(v.category) + achter;
    if (!nieuw.isEmpty()) {
        hint += Vertaal(QStringLiteral("Nieuw")) + QStringLiteral(": ");
        for (const QString& regel : nieuw)
            hint += kCrLf + regel;
        hint += kCrLf + kCrLf;
    }
    if (!aanvulling.isEmpty()) {
        hint += Vertaal(QStringLiteral("Aanvulling")) + QStringLiteral(": ");
        for (const QString& regel : aanvulling)
            hint += kCrLf + regel;
    }
    return hint;
}

// Builds the address from the stored prefix, the request id and the search preferences. Without a
// request id the result is empty, which OpenMatch takes as nothing to open. Without a stored
// prefix the text starts with the id itself.
QString Stamboom::MatchUrl(const MyHeritageMatch& record)
{
    const std::string id = record.GetRequestId();
    if (id.empty()) return {};
    QString adres;
    if (record.linkText > 0)
        if (TxtFile<char16_t>* store = Tekstbestand(stwf::MatchUrlPrefix))
            adres = QString(store->Tekst(std::uint32_t(record.linkText)));
    const auto& mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    static const char* const kTypen[] = {"all", "record_matches", "smart_matches"};
    QStringList statussen;
    if (mh.MatchesPending) statussen << QStringLiteral("pending");
    if (mh.MatchesConfirmed) statussen << QStringLiteral("confirmed");
    if (mh.MatchesRejected) statussen << QStringLiteral("rejected");
    // At least one status is always sent: with nothing ticked it is "pending". With pending and
    // rejected ticked the parameter becomes "pending,rejected".
    if (statussen.isEmpty()) statussen << QStringLiteral("pending");
    adres += QString::fromLatin1(id) + QStringLiteral("&lang=") + LanguageCode() +
             QStringLiteral("&match_type=") +
             QLatin1String(mh.Type >= 0 && mh.Type <= 2 ? kTypen[mh.Type] : kTypen[0]) +
             QStringLiteral("&match_status=") + statussen.join(QLatin1Char(',')) +
             QStringLiteral("&minimal_match_confidence=") + QString::number(mh.MinimalConfidence);
    return adres;
}

// Opens the match page in the desktop's browser once the address has passed MatchAdresBezwaar.
// Every way out without a page writes a log line that starts with the person's number, and gives
// false.
bool Stamboom::OpenMatch(const MyHeritageMatch& record)
{
    const QString kop = QStringLiteral("Online match openen (persoon %1): ").arg(record.personNumber);
    const QString tekst = MatchUrl(record);
    if (tekst.isEmpty()) {
        LogRegel(kop + QStringLiteral("geen request-id, niets geopend"));
        return false;
    }
    // Strict parsing does not repair a faulty address, so such a text is refused below as invalid.
    const QUrl adres(tekst, QUrl::StrictMode);
    const QString bezwaar =
        MatchAdresBezwaar(adres, Nsprogrammasettings::ProgramSettings.OnlineService.Address);
    if (!bezwaar.isEmpty()) {
        LogRegel(kop + QStringLiteral("[FOUT] niet geopend: ") + bezwaar);
        return false;
    }
    // The checked address as it was parsed, so the desktop reads the same one.
    if (!ShellOpen(adres.toString(QUrl::FullyEncoded))) {
        LogRegel(kop + QStringLiteral("[FOUT] de pagina is niet geopend"));
        return false;
    }
    // Reached only after the page was handed over, so persons whose page did not open are not put
    // in.
    MatchPaginas.push(std::uint32_t(record.personNumber));
    return true;
}
