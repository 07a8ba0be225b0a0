/*
 * Counts how many parent or child links can be followed from a person, in two separate ways.
 * LangstePad walks depth first: Van pushes persons through Open, pops each one when its targets
 * are used up and hands its length to the step below. GeneratieStandVan uses that walk for one
 * person, once for each direction. GeneratieStanden does not use it: it first gives the persons
 * reached an index, then computes the depths over arrays in four rounds.
 */
#include "person/Generaties.h"

#include "person/NummerTabel.h"

#include <algorithm>

// Puts a person on the stack with its targets appended at the end of m_doelen. That layout works
// because only the top step reads targets, so its range runs to the end of the array. m_entries is
// scratch space that the next Open overwrites.
void LangstePad::Open(std::uint32_t persoon)
{
    // Zet leaves an existing value alone, so the mark takes effect because Van opens persons that
    // have no length yet.
    m_lengte.Zet(persoon, -1);
    m_bron.Relaties(persoon, m_entries);
    m_relatie.Zet(persoon, m_entries.empty() ? 1 : 2);
    const auto begin = static_cast<std::uint32_t>(m_doelen.size());
    for (const RELATIE_IDX& e : m_entries)
        if (e.Type == m_type) m_doelen.push_back(e.AnderePersoon);
    m_stapel.push_back(Stap{persoon, begin, begin, 0});
}

std::int32_t LangstePad::Van(std::uint32_t persoon)
{
    if (const std::int32_t* bekend = m_lengte.Zoek(persoon); bekend != nullptr && *bekend >= 0) return *bekend;
    // One more link in front of a run of lengte links.
    const auto verder = [](std::int32_t lengte) { return lengte == Onbegrensd ? Onbegrensd : lengte + 1; };
    // Both arrays start empty for a new walk; the lengths in m_lengte stay and shorten it.
    m_stapel.clear();
    m_doelen.clear();
    Open(persoon);
    while (!m_stapel.empty()) {
        Stap& stap = m_stapel.back();
        // No end is stored for the range: deeper steps have cut off their own targets by the time
        // this step is on top again.
        if (stap.volgende < m_doelen.size()) {
            // Moves past the target before it is opened. Its length arrives through the pop below,
            // so it need not be looked at again.
            const std::uint32_t doel = m_doelen[stap.volgende++];
            const std::int32_t* bekend = m_lengte.Zoek(doel);
            if (bekend == nullptr) {
                Open(doel); // stap is not used after this
                continue;
            }
            // A person still on the stack closes a cycle.
            stap.beste = std::max(stap.beste, *bekend < 0 ? Onbegrensd : verder(*bekend));
            continue;
        }
        // A copy, because pop_back ends the life of the element that stap refers to.
        const Stap klaar = stap;
        m_stapel.pop_back();
        // Restores the end of m_doelen that the step below relies on.
        m_doelen.resize(klaar.begin);
        *m_lengte.Zoek(klaar.persoon) = klaar.beste;
        // With 3 as parent of 2 and 2 as parent of 1, person 3 closes with 0, which raises 2 to 1
        // and then 1 to 2. Onbegrensd passes down unchanged, so everyone leading into a cycle gets
        // it too.
        if (!m_stapel.empty()) m_stapel.back().beste = std::max(m_stapel.back().beste, verder(klaar.beste));
    }
    return *m_lengte.Zoek(persoon);
}

// The full length is found and remembered before it is cut, so calls with different limits can
// share one object. A cycle with grens 4 gives 4.
std::int32_t LangstePad::Van(std::uint32_t persoon, std::int32_t grens)
{
    if (grens <= 0) return 0;
    return std::min(Van(persoon), grens);
}

bool HeeftRelatie(const PersonenLijstBron& bron, std::uint32_t persoon)
{
    std::vector<RELATIE_IDX> entries;
    bron.Relaties(persoon, entries);
    return !entries.empty();
}

void GeneratiesType2(const PersonenLijstBron& bron, std::uint32_t persoon, std::int32_t levels,
                     std::int32_t& counter)
{
    // Adds to counter rather than setting it, so the caller chooses the starting value.
    counter += LangstePad(bron, RelatieOuder).Van(persoon, levels);
}

void GeneratiesType3(const PersonenLijstBron& bron, std::uint32_t persoon, std::int32_t levels,
                     std::int32_t& counter)
{
    counter += LangstePad(bron, RelatieKind).Van(persoon, levels);
}

GeneratieStand GeneratieStandVan(const PersonenLijstBron& bron, std::uint32_t persoon)
{
    GeneratieStand stand;
    stand.Relatie = HeeftRelatie(bron, persoon);
    // Without entries both depths keep their default 0 and no walk is made.
    if (!stand.Relatie) return stand;
    std::int32_t omhoog = 0, omlaag = 0;
    GeneratiesType2(bron, persoon, 4, omhoog);
    GeneratiesType3(bron, persoon, 4, omlaag);
    // The limit of 4 keeps the value within 8 bits, also for Onbegrensd.
    stand.Omhoog = static_cast<std::uint8_t>(omhoog);
    stand.Omlaag = static_cast<std::uint8_t>(omlaag);
    return stand;
}

std::vector<GeneratieStand> GeneratieStanden(const PersonenLijstBron& bron, std::span<const std::uint32_t> personen)
{
    // Every person reached gets an index; the persons asked for come first.
    // Ouders/kinderen hold each person's parent and child indexes (CSR layout).
    NummerIndex<std::uint32_t, 0xFFFFFFFFu> index; // no node per person
    index.reserve(personen.size());
    std::vector<std::uint32_t> nummers;
    nummers.reserve(personen.size());
    const auto indexVan = [&](std::uint32_t nummer) {
        // The count of numbers is offered as the next index and is used only when the number is
        // new, so a person asked for twice keeps one index.
        const auto [at, nieuw] = index.Zet(nummer, static_cast<std::uint32_t>(nummers.size()));
        if (nieuw) nummers.push_back(nummer);
        return *at;
    };
    for (std::uint32_t p : personen)
        indexVan(p);

    // The leading 0 lets the targets of person i run from start[i] up to start[i + 1], also for
    // the first and last person.
    std::vector<std::uint32_t> ouderStart{0}, kindStart{0}, ouders, kinderen;
    std::vector<std::uint8_t> relatie;
    std::vector<RELATIE_IDX> entries;
    // Both link types add persons, so the walk also reaches those found by going up and then down.
    for (std::size_t i = 0; i < nummers.size(); ++i) { // nummers grows while walking
        bron.Relaties(nummers[i], entries);
        relatie.push_back(entries.empty() ? 0 : 1);
        for (const RELATIE_IDX& e : entries) {
            // Links of another type are not followed, but they do count for relatie above.
            if (e.Type == RelatieOuder)
                ouders.push_back(indexVan(e.AnderePersoon));
            else if (e.Type == RelatieKind)
                kinderen.push_back(indexVan(e.AnderePersoon));
        }
        ouderStart.push_back(static_cast<std::uint32_t>(ouders.size()));
        kindStart.push_back(static_cast<std::uint32_t>(kinderen.size()));
    }

    // The depth within k levels is the greatest of 1 + the depth within k - 1
    // levels over the person's parents (children); 0 without any.
    const std::size_t n = nummers.size();
    // For a chain 0, 1, 2 of parents, round 1 gives 1, 1, 0 and round 2 gives 2, 1, 0, after which
    // nothing changes. In a cycle each round adds one, which ends at 4, the same as the cut
    // Onbegrensd.
    const auto niveaus = [n](const std::vector<std::uint32_t>& start, const std::vector<std::uint32_t>& naar) {
        std::vector<std::uint8_t> diepte(n, 0), volgende(n, 0);
        for (int k = 1; k <= 4; ++k) {
            for (std::size_t i = 0; i < n; ++i) {
                std::uint8_t beste = 0;
                for (std::uint32_t j = start[i]; j < start[i + 1]; ++j)
                    beste = std::max<std::uint8_t>(beste, static_cast<std::uint8_t>(diepte[naar[j]] + 1));
                // Written to a second array, since a depth updated in place could be read in the
                // same round and count more than k levels.
                volgende[i] = beste;
            }
            diepte.swap(volgende);
        }
        return diepte;
    };
    const std::vector<std::uint8_t> omhoog = niveaus(ouderStart, ouders);
    const std::vector<std::uint8_t> omlaag = niveaus(kindStart, kinderen);

    std::vector<GeneratieStand> standen(personen.size());
    for (std::size_t i = 0; i < personen.size(); ++i) {
        // Zoek finds each of these, as they were all given an index at the start.
        const std::uint32_t at = *index.Zoek(personen[i]);
        if (!relatie[at]) continue;
        standen[i] = GeneratieStand{true, omhoog[at], omlaag[at]};
    }
    return standen;
}
