// The tree's online match records and value-adds: the match data file with its
// index on (person, kind), the value-add data file with its index on (person,
// kind, match type), a new entry in front of its equals.

#include "tree/Stamboom.h"

#include <algorithm>

namespace {

std::int16_t MatchSleutel(void*, const void* key, const void* entry)
{
    return stamboom_orde::Match(*static_cast<const MyHeritageMatchIndex*>(key),
                                *static_cast<const MyHeritageMatchIndex*>(entry));
}

std::int16_t ValueAddSleutel(void*, const void* key, const void* entry)
{
    return stamboom_orde::ValueAdd(*static_cast<const MyHeritageValueAddIndex*>(key),
                                   *static_cast<const MyHeritageValueAddIndex*>(entry));
}

// Person and kind alone: finds the first value-add of a match record.
std::int16_t ValueAddVanMatch(void*, const void* key, const void* entry)
{
    const auto& k = *static_cast<const MyHeritageValueAddIndex*>(key);
    const auto& e = *static_cast<const MyHeritageValueAddIndex*>(entry);
    if (k.Eerste != e.Eerste) return k.Eerste < e.Eerste ? -1 : 1;
    if (k.Tweede != e.Tweede) return k.Tweede < e.Tweede ? -1 : 1;
    return 0;
}

constexpr IndexKeyCompare kMatchSleutel{&MatchSleutel, nullptr};
constexpr IndexKeyCompare kValueAddSleutel{&ValueAddSleutel, nullptr};
constexpr IndexKeyCompare kValueAddVanMatch{&ValueAddVanMatch, nullptr};

MyHeritageMatchIndex MatchIngang(const MyHeritageMatch& m, std::uint32_t slot = 0)
{
    return {std::uint32_t(m.personNumber), m.kind, slot};
}

MyHeritageValueAddIndex ValueAddIngang(const MyHeritageValueAdd& v, std::uint32_t slot)
{
    return {std::uint32_t(v.personNumber), v.kind, v.matchType, slot};
}

bool ZelfdeMatch(const MyHeritageValueAddIndex& e, const MyHeritageMatch& m)
{
    return e.Eerste == std::uint32_t(m.personNumber) && e.Tweede == m.kind;
}

void LogOnleesbaar(const char* bestand, std::uint32_t slot)
{
    Stamboom::LogRegel(
        QStringLiteral("%1: slot %2 is niet te lezen").arg(QString::fromUtf8(bestand)).arg(slot));
}

} // namespace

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

bool Stamboom::MatchToevoegen(const MyHeritageMatch& record, bool dirty)
{
    if (MatchIdx.Find(MatchIngang(record)) >= 0) return true;
    const std::uint32_t slot = Matches.Count();
    if (MatchIdx.Add(MatchIngang(record, slot), kMatchSleutel) < 0) return false;
    if (!Matches.Append(record, dirty)) {
        (void)MatchIdx.Change({MatchIngang(record, slot)}, {}, kMatchSleutel);
        return false;
    }
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

bool Stamboom::MatchesToevoegen(const std::vector<MyHeritageMatch>& records, bool dirty)
{
    std::vector<MyHeritageMatch> nieuw;
    std::vector<MyHeritageMatchIndex> ingangen;
    nieuw.reserve(records.size());
    ingangen.reserve(records.size());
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
        std::stable_sort(volgorde.begin(), volgorde.end(), [&](std::uint32_t a, std::uint32_t b) {
            return stamboom_orde::Match(gezien[a], gezien[b]) < 0;
        });
        std::vector<bool> houden(records.size(), false);
        for (std::size_t i = 0; i < volgorde.size(); ++i) {
            const std::uint32_t j = volgorde[i];
            if (i > 0 && stamboom_orde::Match(gezien[volgorde[i - 1]], gezien[j]) == 0) continue;
            houden[j] = MatchIdx.Find(gezien[j]) < 0;
        }
        for (std::uint32_t i = 0; i < records.size(); ++i)
            if (houden[i]) {
                ingangen.push_back(MatchIngang(records[i], eerste + std::uint32_t(nieuw.size())));
                nieuw.push_back(records[i]);
            }
    }
    if (nieuw.empty()) return true;
    if (!MatchIdx.Change({}, ingangen, kMatchSleutel)) return false;
    if (!Matches.AppendAll(nieuw.data(), std::uint32_t(nieuw.size()), dirty)) {
        (void)MatchIdx.Change(ingangen, {}, kMatchSleutel);
        return false;
    }
    for (const MyHeritageMatch& r : nieuw)
        NaPersoonWijziging(std::uint32_t(r.personNumber));
    return true;
}

bool Stamboom::MatchWijzigen(const MyHeritageMatch& record, bool dirty)
{
    const std::int32_t positie = MatchIdx.Find(MatchIngang(record));
    if (positie < 0) return false;
    const std::uint32_t slot = MatchIdx[std::uint32_t(positie)].Derde;
    MyHeritageMatch oud;
    if (Matches.LeesRecordUitDataBestand(oud, slot) != objDataFile::LeesOk) {
        LogOnleesbaar("MyHeritage Match", slot);
        return false;
    }
    if (oud == record) return true;
    if (!Matches.Write(record, slot, dirty)) return false;
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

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

bool Stamboom::ValueAddsVerwijderenZonderStap(const MyHeritageMatch& record, bool dirty)
{
    const MyHeritageValueAddIndex key{std::uint32_t(record.personNumber), record.kind, 0, 0};
    std::vector<std::uint32_t> slots;
    std::int32_t eerste = 0, eind = 0;
    {

        eerste = ValueAddIdx.GetPosition(key, kValueAddVanMatch);
        if (eerste < 0) return false;
        const std::int32_t aantal = std::int32_t(ValueAddIdx.Count());
        for (eind = eerste; eind < aantal && ZelfdeMatch(ValueAddIdx[std::uint32_t(eind)], record); ++eind)
            slots.push_back(ValueAddIdx[std::uint32_t(eind)].Vierde);
    }
    // The entries go first: a slot without an entry is never read again, an
    // entry pointing at a deleted slot would be.
    if (!ValueAddIdx.Delete(eerste, eind, true)) return false;
    for (const std::uint32_t slot : slots)
        if (!ValueAdds.Delete(slot, dirty)) LogOnleesbaar("MyHeritage Value Add", slot);
    return true;
}

bool Stamboom::ValueAddsVerwijderen(const MyHeritageMatch& record, bool dirty)
{
    if (!ValueAddsVerwijderenZonderStap(record, dirty)) return false;
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}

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
        if (gelezen == objDataFile::LeesOk)
            lijst.push_back(v);
        else if (gelezen != objDataFile::LeesVerwijderd)
            LogOnleesbaar("MyHeritage Value Add", e.Vierde);
    }
    return lijst;
}

bool Stamboom::ValueAddToevoegen(const MyHeritageValueAdd& valueAdd, bool dirty)
{
    const MyHeritageValueAddIndex ingang = ValueAddIngang(valueAdd, ValueAdds.Count());
    if (ValueAddIdx.Add(ingang, kValueAddSleutel) < 0) return false;
    if (!ValueAdds.Append(valueAdd, dirty)) {
        (void)ValueAddIdx.Change({ingang}, {}, kValueAddSleutel);
        return false;
    }
    NaPersoonWijziging(std::uint32_t(valueAdd.personNumber));
    return true;
}

bool Stamboom::ValueAddsVervangen(const MyHeritageMatch& record, const std::vector<MyHeritageValueAdd>& lijst,
                                  bool dirty)
{
    const MyHeritageValueAddIndex key{std::uint32_t(record.personNumber), record.kind, 0, 0};
    std::vector<MyHeritageValueAddIndex> weg;
    {

        std::int32_t positie = ValueAddIdx.GetPosition(key, kValueAddVanMatch);
        const std::int32_t aantal = std::int32_t(ValueAddIdx.Count());
        for (; positie >= 0 && positie < aantal && ZelfdeMatch(ValueAddIdx[std::uint32_t(positie)], record);
             ++positie)
            weg.push_back(ValueAddIdx[std::uint32_t(positie)]);
    }
    std::vector<MyHeritageValueAdd> nieuw(lijst);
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
        for (std::uint32_t i = 0; i < nieuw.size(); ++i)
            (void)ValueAdds.Delete(eerste + i, dirty);
        return false;
    }
    for (const MyHeritageValueAddIndex& e : weg)
        if (!ValueAdds.Delete(e.Vierde, dirty)) LogOnleesbaar("MyHeritage Value Add", e.Vierde);
    NaPersoonWijziging(std::uint32_t(record.personNumber));
    return true;
}
