#include "kinship/AncestorList.h"

#include "base/DeveloperLog.h"
#include "person/KinPair.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <bit>

namespace kinship {

int CappedGenerations(int maxGenerations)
{
    return maxGenerations == 0 || maxGenerations > kMaxGenerations ? kMaxGenerations : maxGenerations;
}

void BiologicalParents(const Stamboom& tree, std::uint32_t person, std::vector<Parent>& parents)
{
    parents.clear();
    thread_local std::vector<RELATIE_IDX> entries;
    tree.Relaties(person, entries);
    for (const RELATIE_IDX& e : entries) {
        if (e.Type != RelatieOuder || e.Subsoort != SubsoortBiologisch || e.AnderePersoon == 0) continue;
        const std::optional<PERSOON_REC> ouder = tree.ZoekPersoonRec(e.AnderePersoon);
        // A parent missing from the person list, or of unknown sex, ends the branch.
        if (!ouder || ouder->Persoon.Geslacht > GeslachtMan) continue;
        parents.push_back({e.AnderePersoon, ouder->Persoon.Geslacht, e.Zekerheid});
    }
}

AscentList::AscentList(const Stamboom* tree, std::uint32_t person, std::uint64_t number)
    : Tree(tree), Person(person), Number(number)
{
    // Bit 63 is not read: no line is longer than 63 entries.
    const std::uint64_t bits = number & 0x7FFF'FFFF'FFFF'FFFEull;
    int remaining = bits == 0 ? 0 : std::bit_width(bits) - 1;
    if (tree == nullptr) return;
    try {
        std::vector<Parent> parents;
        std::uint32_t current = person;
        std::uint64_t code = 1;
        std::uint64_t reliability = 0;
        while (current != 0) {
            PersonByNumber[code] = current;
            Persons.push_back(current);
            Numbers.push_back(code);
            Reliabilities.push_back(reliability);
            if (remaining == 0) break;
            --remaining;
            const std::uint64_t bit = (number >> remaining) & 1;
            const std::uint8_t sex = bit ? GeslachtVrouw : GeslachtMan;
            BiologicalParents(*tree, current, parents);
            const auto it =
                std::find_if(parents.begin(), parents.end(), [sex](const Parent& p) { return p.Sex == sex; });
            if (it == parents.end()) break;
            current = it->Person;
            code = 2 * code + bit;
            reliability = std::max<std::uint64_t>(reliability, it->Reliability);
        }
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("AscentList::AscentList"), e);
    }
}

AncestorList::AncestorList(const Stamboom* tree, std::uint32_t person, int maxGenerations, bool keepAll,
                           const AncestorList* other, std::size_t entryCap, std::stop_token stop,
                           std::function<bool()> stopVraag)
    : Tree(tree), Person(person), MaxGenerations(CappedGenerations(maxGenerations)), KeepAll(keepAll),
      Other(other), m_nummersBijhouden(!keepAll), m_cap(entryCap), m_stop(std::move(stop)),
      m_stopVraag(std::move(stopVraag))
{
    if (tree == nullptr) return;
    try {
        Compose(person, 1, 0, 0);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("AncestorList::Compose"), e);
    }
    std::sort(m_perNummer.begin(), m_perNummer.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    m_plaats.Clear();
    m_ouderPlaats.clear();
    m_ouders = {};
}

std::uint32_t AncestorList::ReliabilityByNumber(std::uint64_t number) const
{
    if (const std::uint32_t* plaats = m_plaats.Find(number)) return m_perNummer[*plaats].second.Reliability;
    const auto it = std::lower_bound(m_perNummer.begin(), m_perNummer.end(), number,
                                     [](const auto& entry, std::uint64_t n) { return entry.first < n; });
    return it == m_perNummer.end() || it->first != number ? 0 : it->second.Reliability;
}

void AncestorList::Record(std::uint32_t person, std::uint64_t number, std::uint32_t reliability)
{
    // Without the table no number comes twice (see m_nummersBijhouden).
    const std::uint32_t* plaats = m_nummersBijhouden ? m_plaats.Find(number) : nullptr;
    if (plaats != nullptr) {
        m_perNummer[*plaats].second = {person, reliability};
    } else {
        if (m_nummersBijhouden) m_plaats.Set(number, std::uint32_t(m_perNummer.size()));
        m_perNummer.push_back({number, {person, reliability}});
    }
    m_perPersoon[person] = number;
    ++m_opnames;
}

void AncestorList::Parents(std::uint32_t person, std::vector<Parent>& parents)
{
    if (const auto* plaats = m_ouderPlaats.Zoek(person)) {
        parents.assign(m_ouders.begin() + plaats->first, m_ouders.begin() + plaats->first + plaats->second);
        return;
    }
    BiologicalParents(*Tree, person, parents);
    if (!m_nummersBijhouden)
        for (std::size_t i = 0; i + 1 < parents.size() && !m_nummersBijhouden; ++i)
            for (std::size_t j = i + 1; j < parents.size(); ++j)
                if (parents[i].Sex == parents[j].Sex) {
                    // Two parents of one sex: from here on a number can be reached
                    // twice, so every number recorded is kept in the table.
                    m_nummersBijhouden = true;
                    for (std::size_t k = 0; k < m_perNummer.size(); ++k)
                        m_plaats.Set(m_perNummer[k].first, std::uint32_t(k));
                    break;
                }
    m_ouderPlaats.Zet(person, {std::uint32_t(m_ouders.size()), std::uint32_t(parents.size())});
    m_ouders.insert(m_ouders.end(), parents.begin(), parents.end());
}

void AncestorList::Compose(std::uint32_t startPerson, std::uint64_t startNumber, std::uint32_t startSoFar,
                           std::uint32_t startLink)
{
    // The recursion of the walk on a stack of its own. A frame is a person to
    // visit, or (end set) the end of the walk above a person, where an empty walk
    // is remembered. Parents are pushed last first, so they are visited in the
    // tree's order, each with its whole ancestry before the next.
    struct Frame
    {
        std::uint32_t person;
        std::uint32_t reliabilitySoFar;
        std::uint32_t linkReliability;
        bool end;
        std::uint64_t number;
        std::size_t recordsBefore;
    };
    std::vector<Frame> stack{{startPerson, startSoFar, startLink, false, startNumber, 0}};
    std::vector<Parent> parents;
    std::size_t steps = 0;
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.end) {
            if (m_opnames == f.recordsBefore) {
                auto [it, nieuw] = m_leeg.try_emplace(f.person, f.number);
                if (!nieuw) it->second = std::min(it->second, f.number);
            }
            continue;
        }
        if (f.person == 0) continue;
        if (++steps > m_cap || ((steps & 1023) == 0 && m_stop.stop_requested()) ||
            ((steps & 8191) == 0 && m_stopVraag && m_stopVraag())) {
            m_cut = true;
            return;
        }
        if (m_nummersBijhouden && m_plaats.Contains(f.number)) {
            // A number reached twice (two parents of one sex in a damaged tree):
            // this walk is no proof that a walk from a higher number is empty.
            ++m_opnames;
            continue;
        }
        if (!KeepAll) {
            const auto bekend = m_perPersoon.find(f.person);
            if (bekend != m_perPersoon.end()) {
                const std::uint64_t m = bekend->second;
                if (m <= f.number) continue;
                // Reached again by a lower number: recorded under it as well,
                // but its ancestors keep the numbers they were first given.
                Record(f.person, f.number, ReliabilityByNumber(m));
                continue;
            }
        }
        if (Other != nullptr) {
            const auto leeg = m_leeg.find(f.person);
            if (leeg != m_leeg.end() && leeg->second <= f.number) continue;
        }
        if (Generatie(f.number) > MaxGenerations - 1) continue;
        const std::uint32_t reliability = std::max(f.reliabilitySoFar, f.linkReliability);
        if (Other != nullptr) {
            const std::size_t before = m_opnames;
            if (Other->Contains(f.person)) {
                Record(f.person, f.number, reliability);
                if (!KeepAll) continue;
            }
            stack.push_back({f.person, 0, 0, true, f.number, before});
        } else {
            Record(f.person, f.number, reliability);
        }
        Parents(f.person, parents);
        for (auto it = parents.rbegin(); it != parents.rend(); ++it)
            stack.push_back({it->Person, reliability, it->Reliability, false,
                             2 * f.number + (it->Sex == GeslachtVrouw ? 1 : 0), 0});
    }
}

} // namespace kinship
