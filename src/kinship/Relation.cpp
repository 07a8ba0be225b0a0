#include "kinship/Relation.h"

#include "base/Translate.h"
#include "kinship/DescriptionList.h"
#include "platform/StwError.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <unordered_map>

namespace kinship {

// The persons that ancestor numbers name from one start person, as AscentList
// finds them (the first parent of the needed sex), each number walked once.
class Relation::Lines
{
public:
    Lines(const Stamboom* tree, std::uint32_t person) : m_tree(tree), m_person(person) {}

    // The persons of AscentList(tree, person, number) into line.
    const std::vector<std::uint32_t>& Line(std::uint64_t number)
    {
        // The candidates of one number of B come one after another.
        if (m_heeftLaatste && number == m_laatste) return m_lijn;
        m_heeftLaatste = true;
        m_laatste = number;
        Line(number, m_lijn);
        return m_lijn;
    }

    void Line(std::uint64_t number, std::vector<std::uint32_t>& line)
    {
        line.clear();
        if (m_tree == nullptr) return;
        const std::uint64_t bits = number & 0x7FFF'FFFF'FFFF'FFFEull;
        const int g = bits == 0 ? 0 : std::bit_width(bits) - 1;
        std::uint64_t code = 1;
        for (int k = g;; --k) {
            const std::uint32_t p = At(code);
            if (p == 0) return;
            line.push_back(p);
            if (k == 0) return;
            code = 2 * code + ((number >> (k - 1)) & 1);
        }
    }

private:
    std::uint32_t At(std::uint64_t code)
    {
        if (code == 1) return m_person;
        const auto it = m_perNummer.find(code);
        if (it != m_perNummer.end()) return it->second;
        const std::uint32_t child = At(code / 2);
        std::uint32_t found = 0;
        if (child != 0) {
            BiologicalParents(*m_tree, child, m_parents);
            const std::uint8_t sex = (code & 1) ? GeslachtVrouw : GeslachtMan;
            for (const Parent& p : m_parents)
                if (p.Sex == sex) {
                    found = p.Person;
                    break;
                }
        }
        m_perNummer.emplace(code, found);
        return found;
    }

    const Stamboom* m_tree;
    std::uint32_t m_person;
    std::unordered_map<std::uint64_t, std::uint32_t> m_perNummer;
    std::vector<Parent> m_parents;
    bool m_heeftLaatste = false;
    std::uint64_t m_laatste = 0;
    std::vector<std::uint32_t> m_lijn;
};

namespace {

// The display order: a full-blood code of the second partner directly after the
// code of the first partner; otherwise by A, then B. A code with A 0 goes last.
bool DisplayLess(const KinCode& x, const KinCode& y)
{
    if (x.A == 0 || y.A == 0) return x.A != 0 && y.A == 0;
    if ((x.FullBlood || y.FullBlood) && ((x.A ^ y.A) & 1) != 0) {
        auto xa = x.A, xb = x.B, ya = y.A, yb = y.B;
        if (x.A & 1)
            --xa, --xb;
        else
            --ya, --yb;
        if (std::tie(xa, xb) != std::tie(ya, yb)) return std::tie(xa, xb) < std::tie(ya, yb);
    }
    return std::tie(x.A, x.B) < std::tie(y.A, y.B);
}

} // namespace

Relation::Relation(const Stamboom* tree, std::uint32_t personA, std::uint32_t personB, int maxGenerations,
                   bool nearest, std::stop_token stop, std::size_t entryCap)
    : Tree(tree), PersonA(personA), PersonB(personB), MaxGenerations(CappedGenerations(maxGenerations)),
      Nearest(nearest)
{
    if (tree == nullptr || personA == 0 || personB == 0) return;
    if (!tree->ZoekPersoonRec(personA) || !tree->ZoekPersoonRec(personB)) return;
    if (personA == personB) {
        m_codes.push_back(KinCode(KinPair(1, 1), personA));
        m_coefficient = 1.0;
        return;
    }
    m_linesA = std::make_unique<Lines>(tree, personA);
    m_linesB = std::make_unique<Lines>(tree, personB);
    {
        const AncestorList listA(tree, personA, MaxGenerations, !nearest, nullptr, entryCap, stop);
        m_cut = listA.Cut();
        Collect(listA, stop, entryCap);
    }
    m_codes.assign(m_verzameld.begin(), m_verzameld.end());
    m_verzameld.clear();
    m_linesA.reset();
    m_linesB.reset();
    if (stop.stop_requested()) {
        m_stopped = true;
        m_cut = false;
    }
    for (const KinCode& c : m_codes)
        m_coefficient += c.Coefficient();
    SetWidths();
    std::stable_sort(m_codes.begin(), m_codes.end(), DisplayLess);
}

Relation::~Relation() = default;

void Relation::Collect(const AncestorList& listA, std::stop_token stop, std::size_t entryCap)
{
    if (stop.stop_requested()) return;
    const AncestorList listB(Tree, PersonB, MaxGenerations, !Nearest, &listA, entryCap, stop);
    m_cut = m_cut || listB.Cut();
    if (stop.stop_requested()) return;
    // A's numbers per person, ascending, so that each entry of B meets only the
    // entries of A that name the same person, in A's order.
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint64_t, std::uint32_t>>> numbersA;
    for (const auto& [number, entry] : listA.PersonByNumber())
        if (listB.Contains(entry.Person)) numbersA[entry.Person].emplace_back(number, entry.Reliability);

    std::size_t candidates = 0;
    bool goOn = true;
    for (auto b = listB.PersonByNumber().begin(); goOn && b != listB.PersonByNumber().end(); ++b) {
        const auto same = numbersA.find(b->second.Person);
        if (same == numbersA.end()) continue;
        for (const auto& [numberA, reliabilityA] : same->second) {
            if (!goOn) break;
            if (stop.stop_requested()) return;
            if (++candidates > entryCap) {
                m_cut = true;
                return;
            }
            if (Nearest && m_verzameld.size() == 1) {
                goOn = false;
                const KinCode& eerste = *m_verzameld.begin();
                if (numberA != eerste.A + 1 || b->first != eerste.B + 1) break;
            }
            const bool fullBlood = (numberA & 1) != 0 && Find(numberA - 1, b->first - 1);
            const std::uint32_t reliability = std::max(reliabilityA, b->second.Reliability);
            Add(KinCode(KinPair(numberA, b->first, reliability, fullBlood), b->second.Person));
        }
    }
}

bool Relation::Find(std::uint64_t a, std::uint64_t b) const
{
    const KinPair key(a, b);
    const auto at = m_verzameld.lower_bound(key);
    return at != m_verzameld.end() && static_cast<const KinPair&>(*at) == key;
}

bool Relation::SharesPersonBelow(std::uint64_t a, std::uint64_t b)
{
    thread_local std::vector<std::uint32_t> lineA;
    m_linesA->Line(a, lineA);
    const std::vector<std::uint32_t>& lineB = m_linesB->Line(b);
    if (lineA.size() < 2 || lineB.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < lineA.size(); ++i)
        for (std::size_t j = 0; j + 1 < lineB.size(); ++j)
            if (lineA[i] == lineB[j]) return true;
    return false;
}

void Relation::Add(const KinCode& code)
{
    const auto at = m_verzameld.lower_bound(static_cast<const KinPair&>(code));
    if (at != m_verzameld.end() && static_cast<const KinPair&>(*at) == code) return;
    if (!Nearest) {
        // The two lines meet at a common ancestor below this one, at the same
        // distance from it.
        std::uint64_t a = code.A & ~std::uint64_t(1), b = code.B & ~std::uint64_t(1);
        while (a != 0 && b != 0) {
            a /= 2;
            b /= 2;
            if (Find(a, b)) return;
        }
        if (SharesPersonBelow(code.A, code.B)) return;
    }
    // Codes have B >= 1, so no two of them are ordered alike: the place is at.
    m_verzameld.insert(at, code);
}

void Relation::SetWidths()
{
    std::int32_t width = 2;
    for (std::size_t i = 0; i < m_codes.size(); ++i) {
        if (i == 0 || m_codes[i].A != m_codes[i - 1].A)
            width = std::max<std::int32_t>(2, std::int32_t(QString::number(m_codes[i].B).size()));
        m_codes[i].Width = width;
    }
}

const KinCode& Relation::At(std::size_t i) const
{
    if (m_codes.empty()) throw StwError(Vertaal(QStringLiteral("Geen verwantschap tussen de personen.")));
    return m_codes[i];
}

QString Relation::KinCodeText(std::size_t i, bool partner) const
{
    const KinCode& code = At(i);
    const bool partnerNext = i + 1 < m_codes.size() && m_codes[i + 1].FullBlood &&
                             m_codes[i + 1].A == code.A + 1 && m_codes[i + 1].B == code.B + 1;
    return code.Notation(partner && partnerNext);
}

QString Relation::Description(std::size_t i, int form) const
{
    const KinCode& code = At(i);
    if (form < 0 || form > 2) return QString();
    bool fullBlood = false;
    if (code.A & 1)
        fullBlood = i > 0 && m_codes[i - 1].A == code.A - 1 && m_codes[i - 1].B == code.B - 1;
    else
        fullBlood =
            i + 1 < m_codes.size() && m_codes[i + 1].A == code.A + 1 && m_codes[i + 1].B == code.B + 1;
    const std::uint8_t sex = Tree != nullptr ? Tree->Geslacht(PersonB) : GeslachtOnbekend;
    return DescriptionList::Instance().RelationText(code.A, code.B, sex, fullBlood, form, true);
}

} // namespace kinship
