#pragma once
// The selection engine: whether a person meets the field rules of a group (or
// rules made on the spot by a search), and the storing of a kinship group's
// members. Every value is read through the tree's reading operations, so what
// the privacy filter hides on the calling thread is not seen.
//
// A rule names a category, a field, an operator and a value (the selection
// table, SelectieRegel.h). The category picks the test for the fact kinds and
// for "Alle gegevens"; any other rule is decided by its field code. A code the
// engine does not know (a damaged or foreign tree) fails its rule and never
// throws. Exceptions of the tree's reads reach the caller.

#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Stamboom;
struct PERSOON_REC;
class SelectieRun;

namespace SelectieDetail {
struct Regels;
class Toets;
} // namespace SelectieDetail

class Selectie
{
public:
    // An empty selection: it matches every person.
    explicit Selectie(Stamboom& boom);
    // The conditions of the group as the tree lists them, in that order.
    Selectie(Stamboom& boom, std::uint32_t groep);
    // The conditions given, in their order.
    Selectie(Stamboom& boom, const std::vector<Conditie<char16_t>>& condities);
    ~Selectie();
    Selectie(const Selectie&);
    Selectie& operator=(const Selectie&) = delete;

    // Appends a copy of the condition.
    void Add(const Conditie<char16_t>& conditie);
    // Appends a field rule as a condition of group 0 and person 0.
    void AddCondition(const ConditieRegel& regel);

    // The person meets every field rule; kinship selections take no part.
    bool Matches(const PERSOON_REC& persoon) const;
    // The person meets the one field rule.
    bool MatchCondition(const PERSOON_REC& persoon, const ConditieRegel& regel) const;
    // A condition reads data that other persons' records can change: relation
    // events, relation and witness entries, the generations, all data.
    bool NeedsRelations() const;
    // Stores the members of the kinship group of the first condition (0: every
    // kinship selection of the group, else those of that reference person).
    void KeepSelection(std::uint32_t persoon);

    Stamboom& Boom() const { return m_boom; }
    const std::vector<Conditie<char16_t>>& Condities() const;

private:
    friend class SelectieRun;
    friend class SelectieMaker;
    Selectie(Stamboom& boom, std::shared_ptr<const SelectieDetail::Regels> regels);
    void Eigen();

    Stamboom& m_boom;
    std::shared_ptr<const SelectieDetail::Regels> m_regels;
};

// Whether a field code reads what other persons' records can change (see
// Selectie::NeedsRelations); the category -980 always does.
bool SelectieVeldLeestRelaties(std::int32_t rubriek, std::int32_t veld);

// The text comparison of a field rule: the text against the value by the
// operator, with the case flag (true: case counts) and the whole-words flag.
bool CompareText(const QString& tekst, const QString& waarde, std::int16_t op, bool hoofdletters,
                 bool heleWoorden);
// A packed date against the rule: its number as a packed date, or for the
// category -980 its value text read as a date.
bool CompareDate(std::uint32_t datum, const ConditieRegel& regel);
// Signed 32-bit comparisons by the operator; any other operator gives false.
bool CompareNumber(std::int32_t getal, std::int32_t regelGetal, std::int16_t op);
