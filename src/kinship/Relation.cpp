#include "kinship/Relation.h"

#include "base/Translate.h"
#include "kinship/DescriptionList.h"
#include "kinship/KeyTable.h"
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

    // The persons of AscentList(tree, person, number). The line of the number
    // asked before is kept: numbers asked one after another mostly differ in
    // their last steps only, and the steps both spell are not looked up again.
    const std::vector<std::uint32_t>& Line(std::uint64_t number)
    {
        if (m_heeftLaatste && number == m_laatste) return m_lijn;
        const std::uint64_t bits = number & 0x7FFF'FFFF'FFFF'FFFEull;
        const int g = bits == 0 ? 0 : std::bit_width(bits) - 1;
        // Entry i is the person of code number >> (g - i).
        std::size_t kept = 0;
        bool zelfdeEinde = false;
        if (m_heeftLaatste && g == m_laatsteGeneratie) {
            // Entries below shared have the same code in both numbers.
            const std::size_t shared = std::size_t(g - std::bit_width(number ^ m_laatste) + 1);
            // The last line ended (a parent missing) within them: this one ends there too.
            if (m_lijn.size() < shared)
                zelfdeEinde = true;
            else
                kept = shared;
        }
        m_heeftLaatste = true;
        m_laatste = number;
        m_laatsteGeneratie = g;
        if (!zelfdeEinde) Extend(number, g, kept);
        return m_lijn;
    }

private:
    void Extend(std::uint64_t number, int g, std::size_t from)
    {
        m_lijn.resize(from);
        if (m_tree == nullptr) return;
        for (int i = int(from); i <= g; ++i) {
            const std::uint32_t p = At(number >> (g - i));
            if (p == 0) return;
            m_lijn.push_back(p);
        }
    }

    std::uint32_t At(std::uint64_t code)
    {
        if (code == 1) return m_person;
        // The lower generations in a plain array (4 bytes a number, so that
        // a million of them stay near the cache), the higher ones in the table.
        if (m_dichtKlaar.empty()) {
            m_dichtKlaar.assign(std::size_t(1) << kDichtGeneraties, false);
            m_dicht.assign(std::size_t(1) << kDichtGeneraties, 0);
        }
        if (code < m_dicht.size()) {
            if (m_dichtKlaar[code]) return m_dicht[code];
        } else if (const std::uint32_t* known = m_perNummer.Find(code)) {
            return *known;
        }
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
        if (code < m_dicht.size()) {
            m_dicht[code] = found;
            m_dichtKlaar[code] = true;
        } else {
            m_perNummer.Set(code, found);
        }
        return found;
    }

    const Stamboom* m_tree;
    std::uint32_t m_person;
    static constexpr int kDichtGeneraties = 20;
    std::vector<std::uint32_t> m_dicht;
    std::vector<bool> m_dichtKlaar;
    KeyTable<std::uint64_t> m_perNummer;
    std::vector<Parent> m_parents;
    bool m_heeftLaatste = false;
    std::uint64_t m_laatste = 0;
    int m_laatsteGeneratie = 0;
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
    m_paren = std::make_unique<KeyTable<NumberPair>>();
    {
        const AncestorList listA(tree, personA, MaxGenerations, !nearest, nullptr, entryCap, stop);
        m_cut = listA.Cut();
        Collect(listA, stop, entryCap);
    }
    // Each (A, B) is met once, and the collecting order tells no two codes alike.
    std::sort(m_verzameld.begin(), m_verzameld.end(),
              [](const KinPair& x, const KinPair& y) { return x < y; });
    m_codes = std::move(m_verzameld);
    m_verzameld = {};
    m_paren.reset();
    m_linesA.reset();
    m_linesB.reset();
    if (stop.stop_requested()) {
        m_stopped = true;
        m_cut = false;
    }
    for (const KinCode& c : m_codes)
        m_coefficient += c.Coefficient();
    ZetWidths();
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
                const KinCode& eerste = m_verzameld.front();
                if (numberA != eerste.A + 1 || b->first != eerste.B + 1) break;
            }
            const std::uint32_t reliability = std::max(reliabilityA, b->second.Reliability);
            Add(KinCode(KinPair(numberA, b->first, reliability), b->second.Person));
        }
    }
}

bool Relation::Find(std::uint64_t a, std::uint64_t b) const
{
    // A code without the full-blood flag (one with it is not the pair looked for).
    return m_paren->Contains({a, b});
}

bool Relation::SharesPersonBelow(std::uint64_t a, std::uint64_t b)
{
    const std::vector<std::uint32_t>& lineA = m_linesA->Line(a);
    const std::vector<std::uint32_t>& lineB = m_linesB->Line(b);
    if (lineA.size() < 2 || lineB.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < lineA.size(); ++i)
        for (std::size_t j = 0; j + 1 < lineB.size(); ++j)
            if (lineA[i] == lineB[j]) return true;
    return false;
}

void Relation::Add(KinCode code)
{
    // Every candidate pair of numbers comes once (a number names one person), so
    // no code is there already.
    if (!Nearest) {
        // The two lines share a person below the ancestor (the cheaper test first;
        // both drop the code).
        if (SharesPersonBelow(code.A, code.B)) return;
        // The two lines meet at a common ancestor below this one, at the same
        // distance from it.
        std::uint64_t a = code.A & ~std::uint64_t(1), b = code.B & ~std::uint64_t(1);
        while (a != 0 && b != 0) {
            a /= 2;
            b /= 2;
            if (Find(a, b)) return;
        }
    }
    // Full blood: the first partner's code (both numbers one lower) is there.
    code.FullBlood = (code.A & 1) != 0 && Find(code.A - 1, code.B - 1) ? 1 : 0;
    m_verzameld.push_back(code);
    if (!code.FullBlood) m_paren->Set({code.A, code.B}, 0);
}

void Relation::ZetWidths()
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

std::int32_t Relation::CivilDegree(std::size_t i) const
{
    const KinCode& code = At(i);
    return Generatie(code.A) + Generatie(code.B);
}

std::int32_t Relation::CanonicalDegree(std::size_t i) const
{
    const KinCode& code = At(i);
    return std::max(Generatie(code.A), Generatie(code.B));
}

bool Relation::PartnerFollows(std::size_t i) const
{
    const KinCode& code = At(i);
    return i + 1 < m_codes.size() && m_codes[i + 1].FullBlood && m_codes[i + 1].A == code.A + 1 &&
           m_codes[i + 1].B == code.B + 1;
}

QString Relation::KinCodeText(std::size_t i, bool partner) const
{
    return At(i).Notation(partner && PartnerFollows(i));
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
