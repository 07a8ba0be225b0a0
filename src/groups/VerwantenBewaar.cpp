/*
 * Works out which persons belong to a group from its kinship selections and stores them as links.
 * Voer switches off the tree's direct state, hands each matching condition to VoerKeuzeUit and
 * passes the result to BewaarLeden. VoerKeuzeUit picks one main walk from the flag bits; the walks
 * meet in VoegVerwantenToe, which adds a person and the close relatives the flags ask for. They
 * share m_leden, where false means added as a relative and true means walked, and m_lopend, which
 * the walks test so that a stop ends them early. The source of relatives by degree is shared by
 * all runs and must be installed beforehand.
 */
#include "groups/VerwantenBewaar.h"

#include "groups/Selectie.h"
#include "groups/SelectieDiensten.h"

#include "base/DeveloperLog.h"
#include "kinship/Verwanten.h"
#include "person/RelatieIdx.h"
#include "store/JoinFile.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace vk = VerwantenKeuzeDelen;

namespace {

// Guards Bron(). Both are function-local statics, so they exist from the first call on, even when
// that call comes from another file's static initialisation.
std::mutex& BronSlot()
{
    static std::mutex slot;
    return slot;
}

VerwantenBewaar::VerwantenBron& Bron()
{
    static VerwantenBewaar::VerwantenBron bron;
    return bron;
}

// A sex value other than these two matches neither, so such a person is not followed in a line
// restricted to one sex.
constexpr std::uint8_t Vrouw = 0;
constexpr std::uint8_t Man = 1;

} // namespace

// An empty function may be passed to remove the source; FilterVerwanten then logs and adds just
// the reference person with its close relatives.
VerwantenBewaar::VerwantenBron VerwantenBewaar::ZetVerwantenBron(VerwantenBron bron)
{
    std::lock_guard lock(BronSlot());
    return std::exchange(Bron(), std::move(bron));
}

// The conditions are owned by the run, but the tree is held by reference and must outlive it.
VerwantenBewaar::VerwantenBewaar(Stamboom& boom, std::vector<Conditie<char16_t>> condities,
                                 std::uint32_t persoon)
    : m_boom(boom), m_condities(std::move(condities)), m_persoon(persoon)
{
}

void VerwantenBewaar::Fase(int positie, int maximum) const
{
    if (Voortgang) Voortgang(positie, maximum);
}

bool VerwantenBewaar::Voer(std::uint32_t groep)
{
    m_leden.clear();
    m_lopend.store(true);
    if (m_boom.LeesGroep(groep).Nummer() == 0) {
        // Nothing is stored under a number that no group has.
        StoreSupport::ShowError(QStringLiteral("Groepselectie niet bewaard"));
        return false;
    }
    // The run writes in memory and stores once at the end.
    const bool wasDirect = m_boom.IsDirect();
    if (wasDirect && !m_boom.ZetStatus(false, false)) return false;

    // With a reference person the bar has two places, otherwise one per condition plus one.
    const int totaal = m_persoon != 0 ? 2 : static_cast<int>(m_condities.size()) + 1;
    int positie = 0;
    if (Totaal) Totaal(positie, totaal);
    for (const Conditie<char16_t>& c : m_condities) {
        if (!m_lopend.load()) break;
        if (c.Soort() == ConditieSoortVerwanten && (m_persoon == 0 || c.Persoon() == m_persoon)) {
            VoerKeuzeUit(c.Persoon(), c.GetVerwantenKeuze());
            if (Totaal) Totaal(std::min(++positie, totaal), totaal);
        }
        // In a run over all conditions a kinship one moves the bar twice, which is why the
        // position is clamped. Three of them give a total of 4 and the positions 1, 2, 3, 4, 4, 4.
        if (m_persoon == 0 && Totaal) Totaal(std::min(++positie, totaal), totaal);
    }
    // Storing also happens after a stop, and the direct state is put back whether or not storing
    // succeeded. A tree that was not direct at the start is left as it was.
    const bool bewaard = BewaarLeden(groep);
    const bool terug = !wasDirect || m_boom.ZetStatus(true, true);
    // The flag is read again here, so a stop that comes in during storing also makes the answer
    // false.
    return m_lopend.load() && bewaard && terug;
}

std::vector<std::uint32_t> VerwantenBewaar::Biologisch(std::uint32_t persoon, std::int16_t type) const
{
    std::vector<RELATIE_IDX> entries;
    m_boom.Relaties(persoon, entries);
    std::vector<std::uint32_t> uit;
    for (const RELATIE_IDX& e : entries)
        if (e.Type == type && e.Subsoort == SubsoortBiologisch && e.AnderePersoon != 0)
            uit.push_back(e.AnderePersoon);
    return uit;
}

void VerwantenBewaar::VoerKeuzeUit(std::uint32_t p, const VerwantenKeuze& keuze)
{
    // One main walk is chosen, and the order of the tests decides when several bits are set:
    // Persoon together with Nageslacht adds the person and its close relatives but walks no
    // descendants.
    const std::uint32_t k = keuze.keuzes;
    Hoofd hoofd = Hoofd::Geen;
    if (k & vk::Persoon)
        hoofd = Hoofd::Persoon;
    else if (k & vk::Voorgeslacht)
        hoofd = Hoofd::Voorgeslacht;
    else if (k & (vk::Stamreeks | vk::MatrilineaireReeks))
        hoofd = Hoofd::Reeks;
    else if (k & vk::VoorEnNageslacht)
        hoofd = Hoofd::VoorEnNa;
    else if (k & (vk::Nageslacht | vk::Genealogie | vk::NageslachtVrouwelijk))
        hoofd = Hoofd::Nageslacht;
    else if (k & vk::Verwanten)
        hoofd = Hoofd::Verwanten;

    if (hoofd != Hoofd::Geen && m_boom.Personenlijst().Count() > 0) {
        switch (hoofd) {
        case Hoofd::Persoon:
            VoegVerwantenToe(p, m_leden, k);
            break;
        case Hoofd::Voorgeslacht:
        case Hoofd::Reeks:
            VoegVerwantenToe(p, m_leden, k);
            Voorgeslacht(p, hoofd, k);
            break;
        case Hoofd::VoorEnNa:
            VoegVerwantenToe(p, m_leden, k);
            Nageslacht(p, hoofd, k);
            Voorgeslacht(p, hoofd, k);
            break;
        case Hoofd::Nageslacht: {
            const std::uint8_t sekse = m_boom.Geslacht(p);
            const bool genealogie = (k & vk::Nageslacht) == 0 && (k & vk::Genealogie) != 0;
            // Nageslacht overrules Genealogie, which overrules NageslachtVrouwelijk. A woman as
            // reference person of a Genealogie, or a man for the female line, adds nobody here,
            // not even the person itself; the closure step below can still run.
            const bool vrouwelijk = (k & (vk::Nageslacht | vk::Genealogie)) == 0;
            if ((genealogie && sekse == Vrouw) || (vrouwelijk && sekse == Man)) break;
            VoegVerwantenToe(p, m_leden, k);
            Nageslacht(p, hoofd, k);
            break;
        }
        case Hoofd::Verwanten:
            FilterVerwanten(p, keuze.graad, k);
            break;
        case Hoofd::Geen:
            break;
        }
    }
    // This bit stands apart from the main choice. It works on the whole member set, so members
    // left by earlier selections in the same run are extended too.
    if (k & vk::KoppelingenGekoppelden) KoppelingenVanGekoppelden(k);
}

// The ancestors of a, depth first with parents in index order, each walked once.
// The reference person itself is walked already; the walk starts at its parents.
void VerwantenBewaar::Voorgeslacht(std::uint32_t a, Hoofd hoofd, std::uint32_t keuzes)
{
    const auto volgt = [&](std::uint32_t q) {
        if (hoofd == Hoofd::Voorgeslacht || hoofd == Hoofd::VoorEnNa) return true;
        const std::uint8_t sekse = m_boom.Geslacht(q);
        // Stamreeks wins when both line bits are set, so the two are not combined. A parent of the
        // other sex is not walked, but can still become a member through the Ouders bit.
        return ((keuzes & vk::Stamreeks) && sekse == Man) ||
               ((keuzes & vk::Stamreeks) == 0 && (keuzes & vk::MatrilineaireReeks) && sekse == Vrouw);
    };
    Lijn(a, RelatieOuder, volgt, keuzes);
}

// The descendants of d, the same downwards.
void VerwantenBewaar::Nageslacht(std::uint32_t d, Hoofd hoofd, std::uint32_t keuzes)
{
    const auto volgt = [&](std::uint32_t c) {
        if (hoofd == Hoofd::VoorEnNa || (keuzes & vk::Nageslacht)) return true;
        const std::uint8_t sekse = m_boom.Geslacht(c);
        // The sex of the start was tested by VoerKeuzeUit; this tests each child. Under Genealogie
        // a daughter ends the line, though the Kinderen bit still adds her as a member.
        if (keuzes & vk::Genealogie) return sekse == Man;
        return (keuzes & vk::NageslachtVrouwelijk) != 0 && sekse == Vrouw;
    };
    Lijn(d, RelatieKind, volgt, keuzes);
}

// From the start's biological parents or children, depth first in the tree's
// order, each person walked once; volgt says which persons the line goes on to.
void VerwantenBewaar::Lijn(std::uint32_t start, std::int16_t type,
                           const std::function<bool(std::uint32_t)>& volgt, std::uint32_t keuzes)
{
    std::vector<std::uint32_t> stapel;
    const auto leg = [&](std::uint32_t persoon) {
        const std::vector<std::uint32_t> naasten = Biologisch(persoon, type);
        // Pushed in reverse because the stack gives back the last one first. Parents 5 and 7 go on
        // as 7, 5, so 5 and its whole line come before 7.
        for (auto it = naasten.rbegin(); it != naasten.rend(); ++it)
            if (volgt(*it)) stapel.push_back(*it);
    };
    leg(start);
    while (!stapel.empty() && m_lopend.load()) {
        const std::uint32_t x = stapel.back();
        stapel.pop_back();
        const auto it = m_leden.find(x);
        // Being in the set is not enough to skip a person: one with false was merely added as a
        // relative and still has to be walked. The true mark is also what ends the walk when the
        // relations form a circle.
        if (it != m_leden.end() && it->second) continue;
        VoegVerwantenToe(x, m_leden, keuzes);
        leg(x);
    }
}

void VerwantenBewaar::VoegVerwantenToe(std::uint32_t w, Set& set, std::uint32_t k)
{
    if (Pomp) Pomp();
    {
        const auto it = set.find(w);
        if (it != set.end() && it->second) return;
    }
    // emplace leaves an existing entry alone, so adding a person again cannot turn a walked mark
    // back to false. Number 0 means no person and is dropped.
    const auto voeg = [&](std::uint32_t n) {
        if (n != 0) set.emplace(n, false);
    };
    std::vector<RELATIE_IDX> eigen;
    m_boom.Relaties(w, eigen);
    // Takes relations of the type whatever their Subsoort, so the close relatives can include
    // non-biological ones, whereas the lines follow Biologisch.
    const auto van = [&](std::uint32_t persoon, std::int16_t type) {
        std::vector<RELATIE_IDX> entries;
        m_boom.Relaties(persoon, entries);
        std::vector<std::uint32_t> uit;
        for (const RELATIE_IDX& e : entries)
            if (e.Type == type) uit.push_back(e.AnderePersoon);
        return uit;
    };
    const auto partnersMetOuders = [&](std::uint32_t persoon, bool ouders) {
        for (std::uint32_t partner : van(persoon, RelatiePartner)) {
            voeg(partner);
            if (ouders)
                for (std::uint32_t ouder : van(partner, RelatieOuder))
                    voeg(ouder);
        }
    };

    if (k & vk::Ouders)
        for (const RELATIE_IDX& e : eigen)
            if (e.Type == RelatieOuder) voeg(e.AnderePersoon);
    if (k & vk::BroersZusters)
        for (const RELATIE_IDX& e : eigen) {
            if (e.Type != RelatieOuder) continue;
            // Siblings are found through each parent in turn, so half-siblings count. A full
            // sibling turns up twice, and the second time changes nothing.
            for (std::uint32_t kind : van(e.AnderePersoon, RelatieKind)) {
                if (kind == w) continue;
                voeg(kind);
                if (k & vk::BroersZustersPlusPartners)
                    partnersMetOuders(kind, (k & vk::BroersZustersOudersVanPartners) != 0);
            }
        }
    if (k & vk::Partners)
        for (const RELATIE_IDX& e : eigen) {
            if (e.Type != RelatiePartner) continue;
            voeg(e.AnderePersoon);
            if (k & vk::PartnersPlusOuders)
                for (std::uint32_t ouder : van(e.AnderePersoon, RelatieOuder))
                    voeg(ouder);
            if ((k & vk::Getuigen) && e.RelatieCode != 0) {
                HUWELIJK h(e.RelatieCode);
                m_boom.LeesHuwelijk(e.RelatieCode, w, e.AnderePersoon, h, false);
                const std::int16_t type =
                    h.Relatievorm != 0 ? RelatieGetuigeRegistratie : RelatieGetuigeHuwelijk;
                // Witnesses are matched on the code of this relation, so those of another marriage
                // of the same person stay out. With code 12 and a nonzero Relatievorm, just the
                // RelatieGetuigeRegistratie entries carrying 12 are added.
                for (const RELATIE_IDX& g : eigen)
                    if (g.Type == type && g.RelatieCode == e.RelatieCode) voeg(g.AnderePersoon);
            }
        }
    if (k & vk::Kinderen)
        for (const RELATIE_IDX& e : eigen) {
            if (e.Type != RelatieKind) continue;
            voeg(e.AnderePersoon);
            if (k & vk::KinderenPlusPartners)
                partnersMetOuders(e.AnderePersoon, (k & vk::KinderenOudersVanPartners) != 0);
        }
    if (k & vk::Getuigen)
        for (const RELATIE_IDX& e : eigen)
            if ((e.Type == RelatieGetuigeGeboorte || e.Type == RelatieGetuigeOverlijden) &&
                e.RelatieCode == 0)
                voeg(e.AnderePersoon);
    // Adds the person itself if it was not in the set yet, and marks it walked even when no
    // relatives were found.
    set[w] = true;
}

void VerwantenBewaar::FilterVerwanten(std::uint32_t p, std::uint32_t graad, std::uint32_t keuzes)
{
    VoegVerwantenToe(p, m_leden, keuzes);
    VerwantenBron bron;
    {
        std::lock_guard lock(BronSlot());
        // The source is copied and called outside the lock. Collecting can take long and runs
        // Pomp, and a ZetVerwantenBron call from there would otherwise wait on a mutex its own
        // thread holds.
        bron = Bron();
    }
    // A stored degree outside 1..62 is taken as its nearest bound.
    const std::uint32_t n = std::clamp<std::uint32_t>(graad, 1, 62);
    std::optional<std::vector<std::uint32_t>> verwanten;
    if (bron) {
        try {
            // The window's events are served while the relatives are collected,
            // so its stop button is heard.
            verwanten = bron(m_boom, p, n, [this] {
                if (Pomp) Pomp();
                return !m_lopend.load();
            });
        } catch (const std::exception& e) {
            DeveloperLogLine(QStringLiteral("TDlgSelectiePersoonBewaar::FilterVerwanten"),
                             QString::fromUtf8(e.what()));
        }
    } else {
        DeveloperLogLine(QStringLiteral("TDlgSelectiePersoonBewaar::FilterVerwanten"),
                         QStringLiteral("geen verwantenlijst beschikbaar"));
    }
    if (!verwanten) return;
    for (std::uint32_t v : *verwanten) {
        // After a stop the source may still hand over a partial list, but this test ends the loop
        // before the next person is added.
        if (!m_lopend.load()) break;
        VoegVerwantenToe(v, m_leden, keuzes);
    }
}

void VerwantenBewaar::KoppelingenVanGekoppelden(std::uint32_t keuzes)
{
    const int maximum = static_cast<int>(m_boom.Personenlijst().Count());
    int positie = 0;
    Fase(0, maximum);
    // Closure, breadth first: relatives of members become members, and their relatives in turn. A
    // number enters the queue once, at the start or when it is new to m_leden, so the loop ends
    // even when the relations form circles.
    std::deque<std::uint32_t> rij;
    for (const auto& [nummer, gelopen] : m_leden) {
        if (!m_lopend.load()) break;
        rij.push_back(nummer);
    }
    while (!rij.empty() && m_lopend.load()) {
        Fase(++positie, maximum);
        const std::uint32_t x = rij.front();
        rij.pop_front();
        const auto it = m_leden.find(x);
        if (it != m_leden.end() && it->second) continue;
        // The relatives go into a set of their own first. Written straight into m_leden, the new
        // persons could not be told from the old ones and would not be queued.
        Set eigen;
        VoegVerwantenToe(x, eigen, keuzes);
        m_leden[x] = true;
        for (const auto& [nummer, gelopen] : eigen)
            if (m_leden.emplace(nummer, false).second) rij.push_back(nummer);
    }
    Fase(maximum, maximum);
}

bool VerwantenBewaar::BewaarLeden(std::uint32_t groep)
{
    const int maximum = static_cast<int>(m_leden.size());
    Fase(0, maximum);
    if (Pomp) Pomp();
    std::vector<GROEP_KOPPELING> links;
    links.reserve(m_leden.size());
    int positie = 0;
    // Walked and unwalked members are both stored, in ascending person number because the map is
    // sorted. An empty set still makes the call below, and its answer is returned.
    for (const auto& [nummer, gelopen] : m_leden) {
        links.push_back(GROEP_KOPPELING{nummer, 1, groep, 6});
        Fase(++positie, maximum);
    }
    return m_boom.GroepKoppelingenToevoegen(links);
}

std::optional<std::vector<std::uint32_t>> VerwantenVan(Stamboom& boom, std::uint32_t persoon,
                                                       std::uint32_t graad, const std::function<bool()>& gestopt)
{
    objVerwantenLijst lijst(&boom);
    // Declared after the list, so the controller is destroyed before the list it was given to
    // fill.
    ThreadVerwanten controller;
    controller.Start(boom, boom.GeefPersoon(persoon), lijst, static_cast<int>(graad));
    // The run's stop test is asked while the worker runs; a stopped worker
    // leaves the relatives it found so far.
    controller.WaitAndStop(gestopt);
    return lijst.Volgorde();
}

void InstalleerVerwantenBewaar()
{
    VerwantenBewaar::ZetVerwantenBron(&VerwantenVan);
    ZetVerwantenSelectieOpslag([](Selectie& selectie, const GROEP& groep, std::uint32_t persoon) {
        // Each call gets a fresh run with Pomp, Voortgang and Totaal left empty, which the code
        // tests for before calling them. The run is local to the lambda, so nothing outside can
        // call Stop on it.
        VerwantenBewaar run(selectie.Boom(), selectie.Condities(), persoon);
        return run.Voer(groep.Nummer());
    });
}
