#include "groups/BoomZoeken.h"

#include "base/nsStirwen.h"
#include "groups/ConditieTekst.h"
#include "groups/PersoonOrde.h"
#include "groups/Selectie.h"
#include "groups/SelectieRun.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"

#include <algorithm>

namespace {

// The numbers of the persons found, in the name order.
std::vector<std::uint32_t> NaamOrde(Stamboom& boom, const std::vector<PERSOON>& gevonden);

} // namespace

ConditieRegel StandaardZoekRegel()
{
    return ConditieRegel(-980, -983, -1991, QString(), false, false);
}

std::optional<std::vector<std::uint32_t>>
ZoekPersonen(Stamboom& boom, const ConditieRegel& regel,
             const std::function<bool(int positie, int aantal)>& voortgang)
{
    Selectie selectie(boom);
    selectie.AddCondition(regel);
    SelectieRun run(selectie);
    const objPersonenLijst& lijst = boom.Personenlijst();
    // Without the filter on this thread the list's own records are what
    // GeefPersoon would copy, without a decision per person.
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    // Of each person found only the stored part is kept: the name order reads
    // no more, and a copy of the whole record is twice the memory to fill.
    std::vector<PERSOON> gevonden;
    const int aantal = static_cast<int>(lijst.SortedCount());
    constexpr int kBlok = 1024;
    // Otherwise the order is copied in blocks, each under one lock of the list,
    // and the rule decided outside it.
    std::vector<PERSOON_REC> blok;
    for (int i = 0; i < aantal;) {
        // The display order may have changed meanwhile (the search lets the
        // window repaint): a block that comes back empty ends the scan.
        if (lijst.GetoondBlok(static_cast<std::uint32_t>(i),
                              static_cast<std::uint32_t>(std::min(kBlok, aantal - i)), blok, filter) == 0)
            break;
        for (PERSOON_REC& persoon : blok) {
            if (persoon.Persoon.Nummer != 0 && run.Matches(persoon)) gevonden.push_back(persoon.Persoon);
            ++i;
            if (voortgang && !voortgang(i, aantal)) return std::nullopt;
        }
    }
    return NaamOrde(boom, gevonden);
}

namespace {

std::vector<std::uint32_t> NaamOrde(Stamboom& boom, const std::vector<PERSOON>& gevonden)
{
    std::vector<const PERSOON*> volgorde;
    volgorde.reserve(gevonden.size());
    for (const PERSOON& p : gevonden)
        volgorde.push_back(&p);
    SorteerOpNaam(boom, volgorde);
    std::vector<std::uint32_t> uit;
    uit.reserve(volgorde.size());
    for (const PERSOON* p : volgorde)
        uit.push_back(p->Nummer);
    return uit;
}

} // namespace

std::uint32_t BewaarAlsGroep(Stamboom& boom, const ConditieRegel& regel,
                             const std::vector<std::uint32_t>& personen)
{
    TxtFile<char16_t>* namen = boom.Tekstbestand(stwf::GroepTekst);
    if (!namen) return 0;
    Conditie<char16_t> conditie(0, 0);
    conditie.SetRegel(regel);
    const std::uint32_t naam = namen->SetText(ConditieTekst(conditie), true);
    if (naam == 0) return 0;
    GROEP groep;
    groep.SetSoort(GroepSoortRegels);
    groep.SetNaam(naam);
    if (!boom.GroepToevoegen(groep)) return 0;
    conditie.SetGroep(groep.Nummer());
    std::vector<std::uint32_t> bestaand = personen;
    boom.Personenlijst().HoudBestaande(bestaand);
    std::vector<GROEP_KOPPELING> links;
    links.reserve(bestaand.size());
    for (const std::uint32_t nummer : bestaand)
        links.push_back(GROEP_KOPPELING{nummer, 1, groep.Nummer(), 6});
    if (!boom.ConditieToevoegen(conditie) || (!links.empty() && !boom.GroepKoppelingenToevoegen(links))) {
        (void)boom.GroepVerwijderen(groep.Nummer());
        return 0;
    }
    return groep.Nummer();
}
