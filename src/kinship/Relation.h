#pragma once
// All kin codes between two persons (the proband A and the relative B), from
// their ancestor lists, in display order, with the coefficient of relationship.
// Computed once in the constructor; read-only afterwards.

#include "kinship/AncestorList.h"
#include "person/KinPair.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

class Stamboom;

namespace kinship {

template <class Key> class KeyTable;
using NumberPair = std::pair<std::uint64_t, std::uint64_t>;

// A kin pair with the person number of the common ancestor.
struct KinCode : KinPair
{
    std::uint32_t Ancestor = 0;

    KinCode() = default;
    KinCode(const KinPair& pair, std::uint32_t ancestor) : KinPair(pair), Ancestor(ancestor) {}

    std::uint64_t CodeA() const { return A; }
    std::uint64_t CodeB() const { return B; }
};

// Kinship between two persons.
//  - maxGenerations: passed to both ancestor lists (0 and above 63: 63).
//  - nearest: only the nearest common ancestor and its partner; off: all lines
//    whose two halves share no person below the ancestor.
//  - stop: checked between candidates (and now and then while the lists are
//    built); a stopped relation keeps what it found and says Stopped().
//  - entryCap: the steps each list walk and the candidate loop may take; beyond
//    it the relation keeps what it found and says Cut().
// Persons that are 0 or not in the tree give a relation without codes.
class Relation
{
public:
    Relation(const Stamboom* tree, std::uint32_t personA, std::uint32_t personB, int maxGenerations,
             bool nearest, std::stop_token stop = {}, std::size_t entryCap = kDefaultEntryCap);
    ~Relation();
    Relation(const Relation&) = delete;
    Relation& operator=(const Relation&) = delete;

    std::size_t Count() const { return m_codes.size(); }
    bool HasKinship() const { return !m_codes.empty(); }
    const std::vector<KinCode>& Codes() const { return m_codes; }
    // The sum of the codes' coefficients; 0 without codes, 1 for a person with itself.
    double Coefficient() const { return m_coefficient; }
    bool Cut() const { return m_cut; }
    bool Stopped() const { return m_stopped; }

    // Code i (below Count). Each throws StwError "Geen verwantschap tussen de
    // personen." (translated) when the relation has no codes.
    std::uint64_t KinCodeAt(std::size_t i) const { return At(i).A; }
    std::uint64_t KinCodeBAt(std::size_t i) const { return At(i).B; }
    std::uint32_t UncertainAt(std::size_t i) const { return At(i).Reliability; }
    bool FullBloodAt(std::size_t i) const { return At(i).FullBlood != 0; }
    double CoefficientAt(std::size_t i) const { return At(i).Coefficient(); }
    std::uint32_t AncestorAt(std::size_t i) const { return At(i).Ancestor; }
    // The degrees of kinship of code i, with a and b the generations of its two
    // path codes (the whole part of their base-2 logarithms): civil a + b,
    // canonical the larger of a and b.
    std::int32_t CivilDegree(std::size_t i) const;
    std::int32_t CanonicalDegree(std::size_t i) const;
    // The notation of code i; with partner, the partner's code follows when the
    // next code is the full-blood code of the ancestor's partner.
    QString KinCodeText(std::size_t i, bool partner) const;
    // Whether the code after code i is the full-blood code of the ancestor's
    // partner (both numbers one higher).
    bool PartnerFollows(std::size_t i) const;
    // The wording of code i: form 0 name, 1 path, 2 name with path; any other
    // form the empty text. The sex is person B's; full blood when the partner's
    // code stands next to it.
    QString Description(std::size_t i, int form = 2) const;

    const Stamboom* const Tree;
    const std::uint32_t PersonA;
    const std::uint32_t PersonB;
    const int MaxGenerations;
    const bool Nearest;

private:
    const KinCode& At(std::size_t i) const;
    void Collect(const AncestorList& listA, std::stop_token stop, std::size_t entryCap);
    // Adds the code (its full-blood flag set here) unless (all lines) a nearer
    // pair or a shared person below the ancestor drops it.
    void Add(KinCode code);
    bool Find(std::uint64_t a, std::uint64_t b) const;
    bool SharesPersonBelow(std::uint64_t a, std::uint64_t b);
    void ZetWidths();

    // The codes while they are collected (sorted into collecting order,
    // KinPair::operator<, at the end), and the (A, B) of those without the
    // full-blood flag, for the nearer-pair and full-blood lookups.
    std::vector<KinCode> m_verzameld;
    std::unique_ptr<KeyTable<NumberPair>> m_paren;
    std::vector<KinCode> m_codes;
    double m_coefficient = 0;
    bool m_cut = false;
    bool m_stopped = false;

    // The ascent lines of the two persons, each number walked once per relation.
    class Lines;
    std::unique_ptr<Lines> m_linesA, m_linesB;
};

} // namespace kinship
