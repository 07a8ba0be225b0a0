// Facts of the tree: the fact data file, the sorted fact list and the links to
// their owners. Every change reaches the file before memory follows it; a step
// that fails after an earlier one was stored undoes that step, so the file, the
// list and the links keep agreeing and no fact is left without owner.

#include "person/FeitBron.h"
#include "person/Privacy.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>

namespace {

FeitContext Volgorde(const Stamboom& boom)
{
    FeitContext context;
    context.Bron = &boom;
    context.SlotBeslist = true;
    return context;
}

auto Less(const FeitContext& context)
{
    return [&context](const FEIT* a, const FEIT* b) { return FeitLess(context, *a, *b); };
}

void LogToevoegen(const char* tekst)
{
    Stamboom::LogRegel(QStringLiteral("Feit toevoegen: [FOUT] ") + QString::fromUtf8(tekst));
}

// A store write that may throw on a short write counts as failed.
template <class Write> bool Geschreven(Write&& write)
{
    try {
        return write();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool Stamboom::FeitGelijk(const FEIT& a, const FEIT& b)
{
    // The postal code is a text: what follows its terminator does not count.
    // The note counts too, so a fact whose note alone changed is written.
    return a.Nummer == b.Nummer && a.Soort == b.Soort && a.BeginDatum == b.BeginDatum &&
           std::strncmp(a.Postcode, b.Postcode, sizeof a.Postcode) == 0 && a.Slot == b.Slot &&
           a.EindDatum == b.EindDatum && a.Bron == b.Bron && a.Tekst == b.Tekst && a.Plaats == b.Plaats &&
           a.Land == b.Land && a.Beroep == b.Beroep && a.Religie == b.Religie && a.Notitie == b.Notitie;
}

std::uint32_t Stamboom::VolgendFeitId() const
{
    std::shared_lock slot(FeitenSlot);
    const std::uint32_t hoogste = FeitenLijst.HighestNumber();
    // A list whose fill failed would give numbers that facts in the file have.
    if (FeitenLijst.Stand() == Feitenlijst::Staat::Mislukt) return 0;
    // A fact number is a signed 32-bit field.
    return hoogste >= 0x7FFFFFFFu ? 0 : hoogste + 1;
}

std::uint32_t Stamboom::FeitToevoegen(std::uint32_t eigenaar, std::int32_t soort, FEIT& feit, bool stempel)
{
    const std::uint32_t nummer = VolgendFeitId();
    if (nummer == 0 || eigenaar == 0 || soort == 0) {
        // The link would be refused: nothing is stored for it.
        if (nummer == 0) LogToevoegen("Geen feitnummer meer vrij.");
        return 0;
    }
    feit.Nummer = static_cast<std::int32_t>(nummer);
    std::unique_ptr<FEIT> kopie;
    try {
        kopie = std::make_unique<FEIT>(feit);
    } catch (const std::bad_alloc&) {
        LogToevoegen("Te weinig geheugen.");
        ToonRecordFout(RecordTekst("Te weinig geheugen."));
        return 0;
    }
    const std::uint32_t slot = Feiten.Count();
    kopie->Slot = static_cast<std::int32_t>(slot);
    if (!Geschreven([&] { return Feiten.Append(*kopie, true); })) {
        LogToevoegen("Stirwen kan record niet schrijven.");
        ToonRecordFout(RecordTekst("Stirwen kan record niet schrijven"));
        return 0;
    }

    const FeitContext context = Volgorde(*this);
    FEIT* element = kopie.get();
    try {
        std::unique_lock lock(FeitenSlot);
        FeitenLijst.Insert(element, Less(context));
        kopie.release();
    } catch (const std::bad_alloc&) {
        if (!Geschreven([&] { return Feiten.Delete(slot, false); }))
            LogRegel(Feiten.GetAlias() + QStringLiteral(": feit zonder eigenaar blijft staan in slot ") +
                     QString::number(slot));
        LogToevoegen("Te weinig geheugen.");
        ToonRecordFout(RecordTekst("Te weinig geheugen."));
        return 0;
    }

    FEIT_KOPPELING link;
    link.Nummer1 = eigenaar;
    link.Soort1 = soort;
    link.Nummer2 = nummer;
    link.Soort2 = LinkSoortFeit;
    if (!Geschreven([&] { return FeitKoppelingen.Add(link); })) {
        // No owner: the fact goes again, first from the file. When the file
        // keeps it the list keeps it too, so both still agree.
        if (Geschreven([&] { return Feiten.Delete(slot, false); })) {
            std::unique_lock lock(FeitenSlot);
            FeitenLijst.remove(*element, Less(context), true);
        } else {
            LogRegel(Feiten.GetAlias() + QStringLiteral(": feit zonder eigenaar blijft staan in slot ") +
                     QString::number(slot));
        }
        return 0;
    }
    if (soort == LinkSoortPersoon)
        PersoonNaFeitwijziging(eigenaar, stempel);
    else
        NaPersoonWijziging(eigenaar);
    return nummer;
}

bool Stamboom::FeitenToevoegen(std::vector<FEIT>& feiten, const std::vector<std::uint32_t>& eigenaars, bool lijst)
{
    if (feiten.empty()) return true;
    // Every fact has its owner before anything is written.
    if (eigenaars.size() != feiten.size() ||
        std::find(eigenaars.begin(), eigenaars.end(), 0u) != eigenaars.end())
        return false;
    const std::uint32_t eerste = VolgendFeitId();
    if (eerste == 0 || feiten.size() - 1 > 0x7FFFFFFFu - eerste) {
        LogToevoegen("Geen feitnummer meer vrij.");
        return false;
    }
    const std::uint32_t eersteSlot = Feiten.Count();
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        feiten[i].Nummer = static_cast<std::int32_t>(eerste + i);
        feiten[i].Slot = static_cast<std::int32_t>(eersteSlot + i);
    }
    if (!Geschreven([&] {
            return Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true);
        })) {
        LogToevoegen("Stirwen kan record niet schrijven.");
        return false;
    }
    std::vector<FEIT_KOPPELING> links(feiten.size());
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        links[i].Nummer1 = eigenaars[i];
        links[i].Soort1 = LinkSoortPersoon;
        links[i].Nummer2 = static_cast<std::uint32_t>(feiten[i].Nummer);
        links[i].Soort2 = LinkSoortFeit;
    }
    if (!Geschreven([&] { return FeitKoppelingen.AddAll(links); })) {
        LogToevoegen("Stirwen kan koppelingen niet schrijven.");
        return false;
    }
    if (!lijst) return true;
    const FeitContext context = Volgorde(*this);
    std::unique_lock lock(FeitenSlot);
    // The list's facts and the new ones, ordered once by keys and put back in
    // that order: the order of Less without a text lookup per comparison.
    std::vector<FEIT*> alle;
    alle.reserve(FeitenLijst.Count() + feiten.size());
    FeitenLijst.AppendTo(alle);
    const std::size_t bestaand = alle.size();
    try {
        for (const FEIT& feit : feiten)
            alle.push_back(new FEIT(feit));
        SorteerFeiten(context, alle);
    } catch (const std::bad_alloc&) {
        // The list stays as it was (the sort reorders only once it is done);
        // the new facts are on disk and come with the next opening.
        for (std::size_t i = bestaand; i < alle.size(); ++i)
            delete alle[i];
        LogToevoegen("Te weinig geheugen.");
        return false;
    }
    FeitenLijst.Clear(false);
    for (FEIT* f : alle)
        FeitenLijst.Add(f);
    return true;
}

std::vector<FEIT> Stamboom::FeitenOngefilterd(std::uint32_t eigenaar, std::int32_t soort) const
{
    std::vector<FEIT_KOPPELING> links;
    const_cast<Stamboom*>(this)->FeitKoppelingen.ZoekAlle(eigenaar, soort, links);
    std::vector<FEIT> feiten;
    feiten.reserve(links.size());
    {
        std::shared_lock lock(FeitenSlot);
        for (const FEIT_KOPPELING& link : links) feiten.push_back(FeitenLijst.Get(link.Nummer2));
    }
    const FeitContext context = Volgorde(*this);
    std::sort(feiten.begin(), feiten.end(), [&](const FEIT& a, const FEIT& b) { return FeitLess(context, a, b); });
    return feiten;
}

void Stamboom::GetFeiten(std::uint32_t eigenaar, std::int32_t soort, std::vector<FEIT>& feiten, std::int32_t filter,
                         bool ordening) const
{
    feiten.clear();
    if (!MagDetailsTonen(*this, eigenaar)) return;
    std::vector<FEIT_KOPPELING> links;
    const_cast<Stamboom*>(this)->FeitKoppelingen.ZoekAlle(eigenaar, soort, links);
    {
        // Copies taken under the list's lock: the window thread may change the
        // list meanwhile, never while a copy is made.
        std::shared_lock lock(FeitenSlot);
        for (const FEIT_KOPPELING& link : links) {
            FEIT feit = FeitenLijst.Get(link.Nummer2);
            if (filter == -1 || feit.Soort == filter) feiten.push_back(feit);
        }
    }
    if (ordening) {
        const FeitContext context = Volgorde(*this);
        std::sort(feiten.begin(), feiten.end(), [&](const FEIT& a, const FEIT& b) { return FeitLess(context, a, b); });
    } else {
        std::sort(feiten.begin(), feiten.end(), FeitDatumLess);
    }
}

void Stamboom::GetFeitenVanaf(std::uint32_t eigenaar, std::int32_t soort, std::vector<FEIT>& feiten,
                              FeitenLoop& loop) const
{
    feiten.clear();
    if (!MagDetailsTonen(*this, eigenaar)) return;
    JoinFile<FEIT_KOPPELING>& koppelingen = const_cast<Stamboom*>(this)->FeitKoppelingen;
    koppelingen.ZoekAlleVanaf(eigenaar, soort, loop.links, loop.plek);
    if (!loop.links.empty()) {
        std::shared_lock lock(FeitenSlot);
        for (const FEIT_KOPPELING& link : loop.links)
            feiten.push_back(FeitenLijst.Get(link.Nummer2));
    }
    // Behind a person's links stand the owners of the fact with the person's
    // number (kind 4 sorts after kind 1): the place is moved past them, so the
    // next person's links begin where the next call looks.
    if (soort < LinkSoortFeit) koppelingen.ZoekAlleVanaf(eigenaar, LinkSoortFeit, loop.links, loop.plek);
}

bool Stamboom::GetFeitenLijst(std::uint32_t persoon) const
{
    if (!MagDetailsTonen(*this, persoon)) return false;
    return const_cast<Stamboom*>(this)->FeitKoppelingen.AantalMetSleutel(persoon, LinkSoortPersoon) > 0;
}

bool Stamboom::FeitWijzigen(const FEIT& feit)
{
    const auto nummer = static_cast<std::uint32_t>(feit.Nummer);
    FEIT* element = nullptr;
    {
        std::shared_lock lock(FeitenSlot);
        element = nummer == 0 ? nullptr : FeitenLijst.Find(nummer);
    }
    // Only this thread changes the list, so the element stays where it is.
    if (!element) return false;
    FEIT nieuw = feit;
    nieuw.Slot = element->Slot; // the slot belongs to the file
    if (FeitGelijk(*element, nieuw)) return true;
    const auto slot = static_cast<std::uint32_t>(element->Slot);
    if (!Geschreven([&] { return Feiten.Write(nieuw, slot, true); })) {
        ToonRecordFout(RecordTekst("Stirwen kan het record niet schrijven."));
        return false;
    }
    const FeitContext context = Volgorde(*this);
    {
        std::unique_lock lock(FeitenSlot);
        FeitenLijst.remove(*element, Less(context), false);
        *element = nieuw;
        FeitenLijst.Insert(element, Less(context));
    }
    std::vector<FEIT_KOPPELING> eigenaars;
    FeitKoppelingen.ZoekAlle(nummer, LinkSoortFeit, eigenaars);
    for (const FEIT_KOPPELING& link : eigenaars) {
        if (link.Soort2 == LinkSoortPersoon)
            PersoonNaFeitwijziging(link.Nummer2, true);
        else
            NaPersoonWijziging(link.Nummer2);
    }
    return true;
}

bool Stamboom::FeitVerwijderen(std::uint32_t eigenaar, std::int32_t soort, std::uint32_t feit)
{
    FEIT_KOPPELING link;
    link.Nummer1 = eigenaar;
    link.Soort1 = soort;
    link.Nummer2 = feit;
    link.Soort2 = LinkSoortFeit;
    const bool hadLink = FeitKoppelingen.Bestaat(eigenaar, soort, feit, LinkSoortFeit);
    // A missing link is reported by the link file; the fact without owner goes
    // all the same.
    (void)Geschreven([&] { return FeitKoppelingen.Del(link, true); });
    if (FeitKoppelingen.Bestaat(eigenaar, soort, feit, LinkSoortFeit)) return false; // refused or not written

    if (FeitKoppelingen.AantalMetSleutel(feit, LinkSoortFeit) == 0) {
        FEIT* element = nullptr;
        {
            std::shared_lock lock(FeitenSlot);
            element = FeitenLijst.Find(feit);
        }
        if (element) {
            const auto slot = static_cast<std::uint32_t>(element->Slot);
            if (!Geschreven([&] { return Feiten.Delete(slot, false); })) {
                // The fact stays: its owner gets it back, so it is not left alone.
                if (hadLink && !Geschreven([&] { return FeitKoppelingen.Add(link); }))
                    LogRegel(Feiten.GetAlias() + QStringLiteral(": feit zonder eigenaar blijft staan in slot ") +
                             QString::number(slot));
                ToonRecordFout(RecordTekst("Stirwen kan het record niet schrijven."));
                return false;
            }
            const FeitContext context = Volgorde(*this);
            std::unique_lock lock(FeitenSlot);
            FeitenLijst.remove(*element, Less(context), true);
        }
    }
    if (soort == LinkSoortPersoon) PersoonNaFeitwijziging(eigenaar, true);
    return hadLink;
}

void Stamboom::PersoonNaFeitwijziging(std::uint32_t persoon, bool stempel)
{
    const std::optional<PERSOON_REC> oud = m_personen.Find(persoon);
    if (!oud) return;
    // Writing the person re-evaluates its groups; when the write fails (it was
    // shown) they are re-evaluated all the same, as the facts did change.
    if (!PersoonSchrijven(*oud, *oud, stempel)) NaPersoonWijziging(*oud);
}
