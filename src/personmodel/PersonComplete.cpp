/*
 * Gathers one person's records from the tree into public lists and keeps a selected partner and
 * media item among them. Load fills everything in a fixed order, since children and relation
 * records are derived from the partner list loaded before them. Partners and Relaties run
 * parallel, so one index selects in both. Ancestors and descendants are walked only when first
 * asked for, and every load drops them again. The load counter ties a group result computed
 * elsewhere to the load it was asked under. The two hooks are shared by all instances and guarded
 * by one mutex.
 */
#include "personmodel/PersonComplete.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "person/Woorden.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>

namespace {

// Guards both hook slots below, which are static and thus common to all instances. The slot
// functions hand out a bare reference, so a caller holds this lock for as long as it uses that
// reference.
std::mutex hookSlot;

// The tree's own match records and value-adds.
class BoomMatchBron : public OnlineMatchBron
{
public:
    bool MatchVanPersoon(Stamboom& boom, std::uint32_t persoon, std::int32_t soort,
                         MyHeritageMatch& uit) const override
    {
        // The output is overwritten even when the answer is false, so a caller must go by the
        // return value and not by what it finds in the record.
        uit = boom.MatchVanPersoon(std::int32_t(persoon), soort);
        return uit.personNumber != 0;
    }
    std::vector<MyHeritageValueAdd> ValueAddLijst(Stamboom& boom, const MyHeritageMatch& match,
                                                  std::int32_t matchType) const override
    {
        return boom.ValueAddLijst(match, matchType);
    }
};

std::shared_ptr<const OnlineMatchBron>& MatchBron()
{
    static std::shared_ptr<const OnlineMatchBron> bron = std::make_shared<BoomMatchBron>();
    return bron;
}

PersonComplete::MateriaalVensterVernieuwen& Vernieuwen()
{
    // Starts as an empty function. Calling an empty std::function throws, so whoever fetches the
    // hook has to test it first.
    static PersonComplete::MateriaalVensterVernieuwen vernieuwen;
    return vernieuwen;
}

constexpr std::int32_t kMatchSoortPersoon = 1;

} // namespace

std::shared_ptr<const OnlineMatchBron> PersonComplete::ZetOnlineMatchBron(std::shared_ptr<const OnlineMatchBron> bron)
{
    // The default source is made before the lock is taken, so the slot is never left empty and the
    // lock covers only the swap. After the swap the parameter holds the previous source, which a
    // caller can pass in again later to restore it.
    if (!bron) bron = std::make_shared<BoomMatchBron>();
    std::lock_guard lock(hookSlot);
    std::swap(MatchBron(), bron);
    return bron;
}

PersonComplete::MateriaalVensterVernieuwen
PersonComplete::ZetMateriaalVensterVernieuwen(MateriaalVensterVernieuwen vernieuwen)
{
    std::lock_guard lock(hookSlot);
    std::swap(Vernieuwen(), vernieuwen);
    return vernieuwen;
}

// Returns a copy, so the lock is already released when the caller runs the function; a callback
// that sets a hook itself does not deadlock.
PersonComplete::MateriaalVensterVernieuwen PersonComplete::HuidigVernieuwen()
{
    std::lock_guard lock(hookSlot);
    return Vernieuwen();
}

// The creating thread is recorded as the owner, which GroepPersonenOvernemen checks. Without a
// tree or with number 0 nothing is loaded: the lists stay empty and both selection indexes stay
// -1. Load itself does not test for this and needs a tree.
PersonComplete::PersonComplete(Stamboom* boom, std::uint32_t persoon, bool levensloopWissen)
    : m_boom(boom), m_nummer(persoon), m_eigenaarThread(CurrentThreadId())
{
    if (m_boom != nullptr && m_nummer != 0) Load(levensloopWissen);
}

void PersonComplete::Load(bool levensloopWissen)
{
    // Counting first makes any group result still under way outdated: one asked at load 3 no
    // longer matches once this is load 4.
    ++m_laadTeller;
    m_voorouders.clear();
    m_nazaten.clear();
    m_eigenLijnGevuld = false;
    if (levensloopWissen) LevensloopLijst.clear();
    m_groepPersonen.clear();

    Stamboom& boom = *m_boom;
    Werk = boom.GeefPersoon(m_nummer);
    // Taken before anything can change the working copy, so both start equal and a later write can
    // compare with or fall back on the stored state.
    Gesynchroniseerd = Werk;
    const PERSOON& p = Werk.Persoon;

    // Birth: out-of-range sizes read as none; the person record is the master
    // of the baptism data.
    Geboorte = GEBOORTE();
    boom.LeesGeboorte(m_nummer, Geboorte);
    // The cast to unsigned catches negative values with the same test: -1 becomes 4294967295,
    // which is above the limit, and so reads as 0.
    if (std::uint32_t(Geboorte.Lengte) > 1000) Geboorte.Lengte = 0;
    if (std::uint32_t(Geboorte.Gewicht) > 30000) Geboorte.Gewicht = 0;
    Geboorte.Persoon = std::int32_t(m_nummer);
    Geboorte.DoopDatum = p.DoopDatum;
    Geboorte.DoopPlaats = p.DoopPlaats;

    Overlijden = OVERLIJDEN();
    boom.LeesOverlijden(m_nummer, Overlijden);
    Overlijden.Persoon = std::int32_t(m_nummer);
    // Set after the read, so the burial data of the person record win over whatever the read put
    // there.
    Overlijden.BegraafDatum = p.BegraafDatum;
    Overlijden.BegraafPlaats = p.BegraafPlaats;
    Overlijden.Begraafwijze = p.Begraafwijze;

    LoadMedia();
    // The selected item survives a reload where possible. With index 4 and only 4 items left it
    // becomes 3; an empty list gives -1, and the first item is chosen when nothing was selected
    // before.
    const auto items = std::int32_t(Materiaal.size());
    if (items == 0)
        m_mediaIndex = -1;
    else if (m_mediaIndex < 0)
        m_mediaIndex = 0;
    else if (m_mediaIndex >= items)
        m_mediaIndex = items - 1;

    Groepen.clear();
    boom.GetGroepen(m_nummer, Groepen);

    Feiten.clear();
    boom.GetFeiten(m_nummer, 1, Feiten, -1, true);

    Partners.clear();
    boom.GetRelaties(m_nummer, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), Partners);
    const auto aantal = std::int32_t(Partners.size());
    if (aantal == 0) {
        m_relatieIndex = -1;
        m_relatieCode = 0;
    } else {
        // The first load selects the first partner. Later loads keep the index unless the list has
        // become too short: index 3 with 2 partners left becomes 1, and the code then follows that
        // partner.
        if (m_relatieIndex == -1) {
            m_relatieIndex = 0;
            m_relatieCode = Partners[0].Relatie.RelatieCode;
        } else if (std::uint32_t(m_relatieIndex) >= std::uint32_t(aantal)) {
            m_relatieIndex = aantal - 1;
            m_relatieCode = Partners[std::size_t(m_relatieIndex)].Relatie.RelatieCode;
        }
        // The relation code, not the row, identifies the selection when the order changes. With
        // codes 10, 20 and row 1 selected, a reload giving 20, 10 finds another code at row 1 and
        // moves the selection to row 0.
        if (aantal >= 2 && Partners[std::size_t(m_relatieIndex)].Relatie.RelatieCode != m_relatieCode) {
            for (std::int32_t i = 0; i < aantal; ++i)
                if (Partners[std::size_t(i)].Relatie.RelatieCode == m_relatieCode) {
                    m_relatieIndex = i;
                    break;
                }
        }
    }

    Ouders.clear();
    boom.GetRelaties(m_nummer, RelatieOuder, false, Ouders);

    // Needs the working record for the child order and the partner list for the other parent, so
    // it must follow both.
    LoadChildren();

    BroersZussen.clear();
    bool kinderenOpVolgnummer = false;
    // The first parent in the list decides the order of the siblings; without parents the manual
    // order is off.
    if (!Ouders.empty())
        kinderenOpVolgnummer = Ouders.front().Persoon.Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen);
    boom.KinderenVanRelaties(Ouders, BroersZussen, kinderenOpVolgnummer);

    GeboorteGetuigen.clear();
    boom.GetRelatiesMetCode(m_nummer, RelatieGetuigeGeboorte, 0, GeboorteGetuigen);
    OverlijdenGetuigen.clear();
    boom.GetRelatiesMetCode(m_nummer, RelatieGetuigeOverlijden, 0, OverlijdenGetuigen);

    Getuigenissen.clear();
    boom.GetGetuigen(m_nummer, Getuigenissen);

    Relaties.clear();
    Relaties.reserve(Partners.size());
    // Exactly one entry is added per partner, also when its event has no data, because
    // m_relatieIndex is used on both lists. Skipping one would show the next partner's event with
    // this partner.
    for (const PEREL& partner : Partners) {
        Relatie r;
        boom.LeesHuwelijk(partner.Relatie.RelatieCode, partner.Relatie.Persoon, partner.Relatie.AnderePersoon,
                          r.Huwelijk, true);
        // Witnesses are sought from the first person of the record and narrowed by the relation
        // code, so those of another relation of that person stay out. Other relation forms keep an
        // empty witness list.
        if (r.Huwelijk.Relatievorm == RelatievormHuwelijk)
            boom.GetRelatiesMetCode(std::uint32_t(r.Huwelijk.Persoon1), RelatieGetuigeHuwelijk,
                                    std::uint32_t(r.Huwelijk.RelatieCode), r.Getuigen);
        else if (r.Huwelijk.Relatievorm == RelatievormPartnerschap)
            boom.GetRelatiesMetCode(std::uint32_t(r.Huwelijk.Persoon1), RelatieGetuigeRegistratie,
                                    std::uint32_t(r.Huwelijk.RelatieCode), r.Getuigen);
        Relaties.push_back(std::move(r));
    }

    LoadMyHeritage();
}

void PersonComplete::LoadMedia()
{
    Materiaal.clear();
    m_boom->GetMateriaal(m_nummer, 1, Materiaal);
}

void PersonComplete::LoadMyHeritage()
{
    std::shared_ptr<const OnlineMatchBron> bron;
    {
        // The copied pointer keeps the source alive during the calls below, even if another one is
        // installed meanwhile, and the lock is not held while the source reads the tree.
        std::lock_guard lock(hookSlot);
        bron = MatchBron();
    }
    Match = MyHeritageMatch{};
    ValueAdds1.clear();
    ValueAdds2.clear();
    // A separate record receives the answer, so what a source writes while answering false never
    // reaches Match.
    MyHeritageMatch gevonden{};
    if (bron->MatchVanPersoon(*m_boom, m_nummer, kMatchSoortPersoon, gevonden)) Match = gevonden;
    ValueAdds1 = bron->ValueAddLijst(*m_boom, Match, 1);
    ValueAdds2 = bron->ValueAddLijst(*m_boom, Match, 2);
}

// Finds each child's other parent by comparing child lists: when child 7 is in this person's list
// and also in that of partner 4, its other parent becomes 4. A child found with no partner keeps
// the values it was loaded with; one found with several takes the last partner in the list.
void PersonComplete::LoadChildren()
{
    Kinderen.clear();
    const bool opVolgnummer = Werk.Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen);
    m_boom->GetRelaties(m_nummer, RelatieKind, opVolgnummer, Kinderen);
    if (Kinderen.empty()) return;
    PERSOON_RELATIE kladblok;
    for (const PEREL& partner : Partners) {
        kladblok.clear();
        const std::uint32_t ander = partner.Relatie.AnderePersoon;
        m_boom->GetRelaties(ander, RelatieKind, opVolgnummer, kladblok);
        for (const PEREL& zijnKind : kladblok)
            for (PEREL& kind : Kinderen)
                if (kind.Relatie.AnderePersoon == zijnKind.Relatie.AnderePersoon) {
                    kind.AndereOuder = std::int32_t(ander);
                    kind.AndereOuderSubsoort = zijnKind.Relatie.Subsoort;
                }
    }
}

void PersonComplete::VulEigenLijn() const
{
    // Const callers fill the mutable maps here without a lock, which relies on the instance being
    // used by its own thread only. Load clears the flag together with the maps.
    if (m_eigenLijnGevuld || m_boom == nullptr || m_nummer == 0) return;
    m_eigenLijnGevuld = true;
    VulLijn(RelatieOuder, m_voorouders);
    VulLijn(RelatieKind, m_nazaten);
}

const std::map<std::uint32_t, PERSOON_REC>& PersonComplete::Voorouders() const
{
    VulEigenLijn();
    return m_voorouders;
}

const std::map<std::uint32_t, PERSOON_REC>& PersonComplete::Nazaten() const
{
    VulEigenLijn();
    return m_nazaten;
}

// Every person reached through links of this type (parent: the ancestors,
// child: the descendants; any sub-kind), each once; a damaged tree whose links
// run in a circle ends all the same.
void PersonComplete::VulLijn(std::int16_t type, std::map<std::uint32_t, PERSOON_REC>& lijn) const
{
    // A work list replaces recursion, so a long line cannot exhaust the stack. The person's own
    // number counts as seen from the start, so a circle of links never puts the person in the own
    // line.
    std::vector<std::uint32_t> rij{m_nummer};
    std::set<std::uint32_t> gezien{m_nummer};
    while (!rij.empty()) {
        const std::uint32_t p = rij.back();
        rij.pop_back();
        for (const RELATIE_IDX& e : m_boom->RelatiesVan(p)) {
            if (e.Type != type || !gezien.insert(e.AnderePersoon).second) continue;
            rij.push_back(e.AnderePersoon);
            // A number missing from the person list still gets an entry, with a record made from
            // the number alone, so tests on membership hold for it too.
            lijn.emplace(e.AnderePersoon,
                         m_boom->Personenlijst().Find(e.AnderePersoon).value_or(PERSOON_REC(e.AnderePersoon)));
        }
    }
}

QString PersonComplete::KindKoppelingWeigering(std::uint32_t kandidaat) const
{
    VulEigenLijn();
    if (m_voorouders.count(kandidaat) != 0)
        return Vertaal(QStringLiteral("Voorouder van de persoon kan niet als kind gekoppeld worden"));
    if (m_nazaten.count(kandidaat) != 0)
        return Vertaal(QStringLiteral("Nageslacht van de persoon kan niet als kind gekoppeld worden"));
    return {};
}

bool PersonComplete::GroepPersonenOvernemen(std::uint64_t opdracht, std::vector<std::uint32_t> personen)
{
    // Checked before the counter is read: the counter and the list have no lock and are left to
    // the owner's thread.
    if (CurrentThreadId() != m_eigenaarThread)
        throw StwError(QStringLiteral("De personen van een groep worden alleen op de hoofddraad overgenomen"));
    if (opdracht != m_laadTeller) return false;
    m_groepPersonen = std::move(personen);
    return true;
}

// A child row selects the partner it belongs to, a partner row selects itself. The index and the
// code are set together, as Load uses the code to find the selection again. A child row out of
// range changes nothing and answers true, a partner row out of range answers false.
bool PersonComplete::SelectRelation(std::int32_t token, std::int32_t, std::int32_t rij)
{
    if (token == TagToken::CHIL) {
        if (Kinderen.empty() || Partners.empty()) return true;
        if (rij < 0 || std::size_t(rij) >= Kinderen.size()) return true;
        const PEREL& kind = Kinderen[std::size_t(rij)];
        std::int32_t gevonden = -1;
        for (std::size_t i = 0; i < Partners.size() && gevonden < 0; ++i)
            if (Partners[i].Relatie.RelatieCode == kind.Relatie.RelatieCode) gevonden = std::int32_t(i);
        // Runs only when no partner shares the child's relation code, and then goes by the other
        // parent that LoadChildren found. When this fails too, the selection stays as it was.
        for (std::size_t i = 0; i < Partners.size() && gevonden < 0; ++i)
            if (std::int32_t(Partners[i].Relatie.AnderePersoon) == kind.AndereOuder) gevonden = std::int32_t(i);
        if (gevonden >= 0) m_relatieIndex = gevonden;
        if (m_relatieIndex >= 0) m_relatieCode = Partners[std::size_t(m_relatieIndex)].Relatie.RelatieCode;
        return true;
    }
    if (token == TagToken::RELA) {
        // Comes before the range check, so row -1 while nothing is selected answers true.
        if (rij == m_relatieIndex) return true;
        if (rij < 0 || std::size_t(rij) >= Partners.size()) return false;
        m_relatieIndex = rij;
        m_relatieCode = Partners[std::size_t(rij)].Relatie.RelatieCode;
        return true;
    }
    return true;
}

PEREL PersonComplete::CurrentPartner() const
{
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Partners.size()) return m_leegePartner;
    return Partners[std::size_t(m_relatieIndex)];
}

PERSOON_RELATIE PersonComplete::CurrentRelationWitnesses() const
{
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Relaties.size()) return m_legeRelaties;
    return Relaties[std::size_t(m_relatieIndex)].Getuigen;
}

// The reference points into Relaties or to the empty default member; the next Load clears that
// list, so it must not be kept across a reload.
const HUWELIJK& PersonComplete::CurrentRelation() const
{
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Relaties.size()) return m_leegHuwelijk;
    return Relaties[std::size_t(m_relatieIndex)].Huwelijk;
}

bool PersonComplete::CurrentRelationHasData() const
{
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Relaties.size()) return false;
    const Relatie& r = Relaties[std::size_t(m_relatieIndex)];
    if (!r.Getuigen.empty()) return true;
    const HUWELIJK& h = r.Huwelijk;
    const std::uint32_t velden[] = {
        h.OndertrouwDatum, h.OndertrouwPlaats, h.OndertrouwBron, h.RelatieDatum, h.RelatiePlaats,
        h.RelatieBron,     h.KerkDatum,        h.KerkPlaats,     h.KerkBron,     h.ScheidingDatum,
        h.ScheidingPlaats, h.ScheidingReden,   h.ScheidingBron,  h.Notitie};
    return std::any_of(std::begin(velden), std::end(velden), [](std::uint32_t v) { return v != 0; });
}

QString PersonComplete::CurrentRelationText() const
{
    if (Partners.empty())
        return Werk.Persoon.Vlag(PersoonVlag::Ongehuwd) ? Vertaal(QStringLiteral("Ongehuwd"))
                                                         : Vertaal(QStringLiteral("Partner"));
    const PEREL partner = CurrentPartner();
    QString tekst = RelatieVormNaam(partner, false, true);
    const auto plaats = [this](std::uint32_t nummer) { return m_boom->TekstVan(stwf::Plaats, nummer); };
    if (partner.RelatieDatum != 0) tekst += QLatin1Char(' ') + objDate(partner.RelatieDatum).Text();
    if (partner.Plaats != 0) tekst += QLatin1Char(' ') + plaats(partner.Plaats);
    // The end place is shown only inside the brackets of an end date; without that date it is left
    // out.
    if (partner.EindDatum != 0) {
        tekst += QStringLiteral(" (") + Vertaal(QStringLiteral("tot")) + QLatin1Char(' ') +
                 objDate(partner.EindDatum).Text();
        if (partner.EindPlaats != 0) tekst += QLatin1Char(' ') + plaats(partner.EindPlaats);
        tekst += QLatin1Char(')');
    }
    return tekst;
}

ARCHIVE PersonComplete::MediaAt(std::int32_t rij) const
{
    if (rij < 0 || std::size_t(rij) >= Materiaal.size()) return m_leegMateriaal;
    return Materiaal[std::size_t(rij)];
}

ARCHIVE PersonComplete::CurrentMedia() const
{
    return Materiaal.empty() ? m_leegMateriaal : MediaAt(m_mediaIndex);
}

std::int32_t PersonComplete::SelectMedia(std::int32_t rij)
{
    if (Materiaal.empty()) return m_mediaIndex;
    const auto items = std::int32_t(Materiaal.size());
    // Clamps instead of refusing: with 3 items, row 7 selects 2 and row -4 selects 0. The caller
    // gets the row really selected.
    m_mediaIndex = rij < 0 ? 0 : (rij >= items ? items - 1 : rij);
    return m_mediaIndex;
}

std::uint32_t PersonComplete::CurrentMediaNumber() const
{
    return Materiaal.empty() ? 0 : std::uint32_t(CurrentMedia().Nummer);
}
