/*
 * Gives access to the tree's lists, indexes, link files and text stores, mostly by handing the
 * question on to the store concerned. Reads of the material list hold MateriaalSlot shared and
 * reordering holds it exclusively; an entry that is looked up is returned as a copy, so it stays
 * usable after the lock is released. Text questions first find their store by key, and without a
 * store they answer with an empty text or 0. Link questions name the kind of each number they
 * pass, so the same link can be found from either end.
 */
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

std::uint32_t Stamboom::AantalMateriaal() const
{
    std::shared_lock lock(MateriaalSlot);
    return Materiaal.Count();
}

// The position counts from 0 in the present order of the list, so it can mean another entry after
// MateriaalHerordenen. Use ZoekMateriaal to find an entry by its number.
std::optional<ARCHIVE> Stamboom::MateriaalOpPositie(std::uint32_t positie) const
{
    std::shared_lock lock(MateriaalSlot);
    // A place in the list: the whole list, counted and read at once (while the
    // list fills, its count answers before its order is there).
    const GenericList<ARCHIVE>& lijst = Materiaal.Lijst();
    if (positie >= lijst.Count()) return std::nullopt;
    const ARCHIVE* a = lijst[positie];
    if (!a) return std::nullopt;
    // Copied while the lock is still held: the pointer belongs to the list and must not leave this
    // method.
    return *a;
}

std::optional<ARCHIVE> Stamboom::ZoekMateriaal(std::uint32_t nummer) const
{
    std::shared_lock lock(MateriaalSlot);
    const ARCHIVE* a = Materiaal.Find(nummer);
    if (!a) return std::nullopt;
    return *a;
}

// Tries the caller's guess first and walks the whole list only when the guess is wrong. The result
// is a position from 0, or -1 when no entry has the number.
std::int32_t Stamboom::MateriaalPositie(std::uint32_t nummer, std::int32_t vermoedelijk) const
{
    std::shared_lock lock(MateriaalSlot);
    const GenericList<ARCHIVE>& lijst = Materiaal.Lijst();
    const std::uint32_t aantal = lijst.Count();
    // The sign is tested before the cast, and the range before the entry is read; a guess of -1
    // therefore goes straight to the search.
    if (vermoedelijk >= 0 && std::uint32_t(vermoedelijk) < aantal &&
        std::uint32_t(lijst[std::uint32_t(vermoedelijk)]->Nummer) == nummer)
        return vermoedelijk;
    // The list is not in the order the guess came from (the keys changed since).
    for (std::uint32_t i = 0; i < aantal; ++i)
        if (std::uint32_t(lijst[i]->Nummer) == nummer) return std::int32_t(i);
    return -1;
}

std::uint32_t Stamboom::AantalBronnen() const
{
    return Bronnen.Count();
}

// Takes a place in the list, where LeesBron takes the number of a source. A place past the end
// gives no value.
std::optional<BRON> Stamboom::BronOpPositie(std::uint32_t positie) const
{
    const GenericList<BRON>& lijst = Bronnen.Lijst();
    if (positie >= lijst.Count()) return std::nullopt;
    const BRON* b = lijst[positie];
    if (!b) return std::nullopt;
    return *b;
}

BRON Stamboom::LeesBron(std::uint32_t nummer) const
{
    return Bronnen.Get(nummer);
}

// The link kind says which end of the link the number belongs to; here the group's.
std::uint32_t Stamboom::AantalGroepsleden(std::uint32_t groep) const
{
    return GroepKoppelingen.AantalMetSleutel(groep, LinkSoortGroep);
}

std::vector<std::uint32_t> Stamboom::Groepsleden(std::uint32_t groep) const
{
    std::vector<std::uint32_t> leden;
    GroepKoppelingen.GetLinked(groep, LinkSoortGroep, leden);
    return leden;
}

QString Stamboom::TekstVan(stwf sleutel, std::uint32_t nummer, bool alias) const
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? QString(store->Tekst(nummer, alias)) : QString();
}

QString Stamboom::SorteerTekstVan(stwf sleutel, std::uint32_t nummer) const
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? QString(store->SorteerTekst(nummer)) : QString();
}

// Returns what SetText gives for the text, or 0 when the key has no text store.
std::uint32_t Stamboom::TekstToevoegen(stwf sleutel, const QString& tekst)
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? store->SetText(tekst, true) : 0;
}

bool Stamboom::RelatieVolgnummersZetten(const std::vector<RELATIE_IDX>& entries)
{
    return RelatieIdx.ZetVolgnummers(entries);
}

// The relation code alone makes the search key for the index, so the event record itself is not
// read.
bool Stamboom::HeeftRelatieGebeurtenis(std::uint32_t code) const
{
    return HuwelijkIdx.Contains(HUWELIJK_IDX(code));
}

std::uint32_t Stamboom::AantalRelatieGebeurtenissen() const
{
    return HuwelijkIdx.Count();
}

bool Stamboom::RelatiecodeGekoppeld(std::uint32_t code) const
{
    return RelatieIdx.BevatCode(code);
}

std::vector<ARCHIVE_KOPPELING> Stamboom::MateriaalKoppelingenVan(std::uint32_t materiaal) const
{
    std::vector<ARCHIVE_KOPPELING> links;
    MateriaalKoppelingen.ZoekAlle(materiaal, LinkSoortMateriaal, links);
    return links;
}

// Searches from the material to the person; ZoekPersoonMateriaalKoppeling asks for the same pair
// from the person's end.
bool Stamboom::ZoekMateriaalKoppeling(std::uint32_t materiaal, std::uint32_t persoon, ARCHIVE_KOPPELING& uit) const
{
    return MateriaalKoppelingen.Zoek(materiaal, LinkSoortMateriaal, persoon, LinkSoortPersoon, uit);
}

std::uint32_t Stamboom::AantalMateriaalKoppelingen(std::uint32_t materiaal) const
{
    return MateriaalKoppelingen.AantalMetSleutel(materiaal, LinkSoortMateriaal);
}

bool Stamboom::MateriaalKoppelingWijzigen(const ARCHIVE_KOPPELING& link)
{
    return MateriaalKoppelingen.Change(link);
}

// Counts per file key. Materiaal and Bronnen are counted here in their record files, not in the
// lists that AantalMateriaal and AantalBronnen count. A key without a case gives 0, so 0 does not
// prove that a file is empty.
std::uint32_t Stamboom::AantalRecords(stwf sleutel) const
{
    switch (sleutel) {
    case stwf::Persoon: return Personen.Count();
    case stwf::Geboorte: return Geboortes.Count();
    case stwf::Huwelijk: return Huwelijken.Count();
    case stwf::Overlijden: return Overlijdens.Count();
    case stwf::Bronnen: return BronRecords.Count();
    case stwf::Feit: return Feiten.Count();
    case stwf::Materiaal: return MateriaalRecords.Count();
    case stwf::Groep: return Groepen.Count();
    case stwf::Conditie: return Condities.Count();
    case stwf::Match: return Matches.Count();
    case stwf::MatchValue: return ValueAdds.Count();
    case stwf::MateriaalKoppeling: return MateriaalKoppelingen.Count();
    case stwf::GroepKoppeling: return GroepKoppelingen.Count();
    case stwf::FeitKoppeling: return FeitKoppelingen.Count();
    case stwf::BronKoppeling: return BronKoppelingen.Count();
    case stwf::RelatieIdx: return RelatieIdx.Count();
    case stwf::GeboorteIdx: return GeboorteIdx.Count();
    case stwf::HuwelijkIdx: return HuwelijkIdx.Count();
    case stwf::OverlijdenIdx: return OverlijdenIdx.Count();
    case stwf::GroepIdx: return GroepIdx.Count();
    case stwf::ConditieIdx: return ConditieIdx.Count();
    case stwf::MatchIdx: return MatchIdx.Count();
    case stwf::MatchValueIdx: return ValueAddIdx.Count();
    default: return 0;
    }
}

// An empty text is also the answer when no file belongs to the key.
QString Stamboom::BestandAlias(stwf sleutel) const
{
    abcFile* bestand = Bestand(sleutel);
    return bestand ? bestand->GetAlias() : QString();
}

std::uint32_t Stamboom::TekstNummer(stwf sleutel, const QString& tekst) const
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? store->FindText(tekst) : 0;
}

std::uint32_t Stamboom::NaasteTekstNummer(stwf sleutel, const QString& tekst) const
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? store->FindNearest(tekst) : 0;
}

// Stops at the first entry in list order that passes, and leaves uit untouched when none does. The
// test runs under the lock, so it must not call a method that takes MateriaalSlot again.
bool Stamboom::ZoekMateriaalDat(const std::function<bool(const ARCHIVE&)>& past, ARCHIVE& uit) const
{
    std::shared_lock lock(MateriaalSlot);
    const GenericList<ARCHIVE>& lijst = Materiaal.Lijst();
    const std::uint32_t aantal = lijst.Count();
    for (std::uint32_t i = 0; i < aantal; ++i) {
        const ARCHIVE* a = lijst[i];
        if (a && past(*a)) {
            uit = *a;
            return true;
        }
    }
    return false;
}

std::int32_t Stamboom::MateriaalZoekPlaats(const ARCHIVE& zoek,
                                           const std::function<bool(const ARCHIVE&, const ARCHIVE&)>& less) const
{
    std::shared_lock lock(MateriaalSlot);
    // The list compares pointers and the caller's less takes records, so this wrapper passes the
    // records on. It runs under the lock as well.
    return Materiaal.pos(zoek, [&less](const ARCHIVE* a, const ARCHIVE* b) { return less(*a, *b); });
}

// Lets the caller work out a new order and then sorts the list to it. The callback gets the
// entries in their present order and returns their old places in the new order: {2, 0, 1} puts the
// third entry first. It runs under the exclusive lock, so it must not call the reading methods of
// this list, and it must not keep the pointers.
void Stamboom::MateriaalHerordenen(
    const std::function<std::vector<std::uint32_t>(const std::vector<ARCHIVE*>& lijst)>& volgorde)
{
    std::unique_lock lock(MateriaalSlot);
    std::vector<ARCHIVE*> lijst;
    Materiaal.AppendTo(lijst);
    const std::vector<std::uint32_t> plaatsen = volgorde(lijst);
    std::unordered_map<const ARCHIVE*, std::uint32_t> rang;
    rang.reserve(lijst.size());
    // Turns the answer round, from new place to entry into entry to new place. The places are used
    // as indexes without a test, so they must lie below the size of the list.
    for (std::uint32_t r = 0; r < plaatsen.size(); ++r) rang.emplace(lijst[plaatsen[r]], r);
    // Every entry needs a rank: at() throws for one that the callback left out.
    Materiaal.Sort([&rang](const ARCHIVE* a, const ARCHIVE* b) { return rang.at(a) < rang.at(b); });
}

bool Stamboom::ZoekPersoonMateriaalKoppeling(std::uint32_t persoon, std::uint32_t materiaal,
                                             ARCHIVE_KOPPELING& uit) const
{
    return MateriaalKoppelingen.Zoek(persoon, LinkSoortPersoon, materiaal, LinkSoortMateriaal, uit);
}

bool Stamboom::PersoonMateriaalGekoppeld(std::uint32_t persoon, std::uint32_t materiaal) const
{
    return MateriaalKoppelingen.Bestaat(persoon, LinkSoortPersoon, materiaal, LinkSoortMateriaal);
}

bool Stamboom::MateriaalKoppelingenWijzigen(const std::vector<ARCHIVE_KOPPELING>& links)
{
    return MateriaalKoppelingen.WijzigVelden(links);
}

// The stop function and its argument go unchanged to the search, as does its result.
bool Stamboom::GroepKoppelingenVan(std::uint32_t groep, std::vector<GROEP_KOPPELING>& links,
                                   bool (*stop)(void* argument), void* argument) const
{
    return GroepKoppelingen.ZoekAlle(groep, LinkSoortGroep, links, stop, argument);
}

// Visits only the slots in use. False means that the file was not read to a good end; by then some
// groups may already have been visited.
bool Stamboom::DoorloopGroepRecords(const std::function<void(const GROEP&)>& bezoek) const
{
    return Groepen.ReadAll([&bezoek](const GROEP& g, std::uint32_t, bool inGebruik) {
        if (inGebruik) bezoek(g);
    }) == objDataFile::LeesOk;
}

std::optional<RELATIE_IDX> Stamboom::ZoekRelatieExact(const RELATIE_IDX& entry) const
{
    return RelatieIdx.ZoekExact(entry);
}

bool Stamboom::RelatiesVervangen(const std::vector<RELATIE_IDX>& weg, const std::vector<RELATIE_IDX>& erbij)
{
    return RelatieIdx.Vervang(weg, erbij);
}
