#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <mutex>
#include <shared_mutex>

std::uint32_t Stamboom::AantalMateriaal() const
{
    std::shared_lock lock(MateriaalSlot);
    return Materiaal.Count();
}

std::optional<ARCHIVE> Stamboom::MateriaalOpPositie(std::uint32_t positie) const
{
    std::shared_lock lock(MateriaalSlot);
    if (positie >= Materiaal.Count()) return std::nullopt;
    const ARCHIVE* a = Materiaal[positie];
    if (!a) return std::nullopt;
    return *a;
}

std::optional<ARCHIVE> Stamboom::ZoekMateriaal(std::uint32_t nummer) const
{
    std::shared_lock lock(MateriaalSlot);
    const ARCHIVE* a = Materiaal.Find(nummer);
    if (!a) return std::nullopt;
    return *a;
}

std::int32_t Stamboom::MateriaalPositie(std::uint32_t nummer, std::int32_t vermoedelijk) const
{
    std::shared_lock lock(MateriaalSlot);
    const std::uint32_t aantal = Materiaal.Count();
    if (vermoedelijk >= 0 && std::uint32_t(vermoedelijk) < aantal &&
        std::uint32_t(Materiaal[std::uint32_t(vermoedelijk)]->Nummer) == nummer)
        return vermoedelijk;
    // The list is not in the order the guess came from (the keys changed since).
    for (std::uint32_t i = 0; i < aantal; ++i)
        if (std::uint32_t(Materiaal[i]->Nummer) == nummer) return std::int32_t(i);
    return -1;
}

std::uint32_t Stamboom::AantalBronnen() const
{
    return Bronnen.Count();
}

std::optional<BRON> Stamboom::BronOpPositie(std::uint32_t positie) const
{
    if (positie >= Bronnen.Count()) return std::nullopt;
    const BRON* b = Bronnen[positie];
    if (!b) return std::nullopt;
    return *b;
}

BRON Stamboom::LeesBron(std::uint32_t nummer) const
{
    return Bronnen.Get(nummer);
}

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

std::uint32_t Stamboom::TekstToevoegen(stwf sleutel, const QString& tekst)
{
    TxtFile<char16_t>* store = Tekstbestand(sleutel);
    return store ? store->SetText(tekst, true) : 0;
}

bool Stamboom::RelatieVolgnummersZetten(const std::vector<RELATIE_IDX>& entries)
{
    return RelatieIdx.ZetVolgnummers(entries);
}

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
