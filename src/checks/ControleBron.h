#pragma once
// What the person checker reads of a tree, through one narrow interface with two
// implementations: the check image (a read-only copy built once for a run over
// the whole tree, ControleBeeld.h) and the open tree itself (BoomControleBron,
// for the check of one person). Both answer unfiltered: a privacy-filtered read
// would hide dates and give false findings.

#include <QString>

#include <cstdint>
#include <vector>

class Stamboom;

// The fields of a person record that the rules read.
struct ControlePersoon
{
    std::uint32_t Nummer = 0; // 0: no such person
    std::uint8_t Geslacht = 2;
    bool Overleden = false;
    bool Levenloos = false;
    bool Uitgesloten = false;
    bool EigenVolgordePartners = false;
    bool EigenVolgordeKinderen = false;
    std::uint32_t Geboorte = 0;
    std::uint32_t Doop = 0;
    std::uint32_t Overlijden = 0;
    std::uint32_t Begrafenis = 0;
    std::uint32_t Achternaam = 0;
    std::uint32_t Tussenvoegsel = 0;
    std::uint32_t Voornamen = 0;
    std::uint32_t Roepnaam = 0;

    // The birth date, else the baptism date; 0 when neither.
    std::uint32_t Levensbegin() const { return Geboorte != 0 ? Geboorte : Doop; }
    // The death date, else the burial date; 0 when neither.
    std::uint32_t Levenseinde() const { return Overlijden != 0 ? Overlijden : Begrafenis; }
};

// One relation entry of a person: the other person, the couple's relation code
// and the sub-kind (of parent and child links).
struct ControleRelatie
{
    std::uint32_t AnderePersoon = 0;
    std::uint32_t RelatieCode = 0;
    std::int32_t Subsoort = 0;
    friend bool operator==(const ControleRelatie&, const ControleRelatie&) = default;
};

// The relation-event record of a partner relation: its form and four dates.
// A code without record reads as form 5 ("onbekende relatievorm") without dates.
struct ControleHuwelijk
{
    std::uint16_t Relatievorm = 5;
    std::uint32_t Ondertrouw = 0;
    std::uint32_t Begin = 0; // civil marriage, registration, start
    std::uint32_t Kerk = 0;  // church marriage, cohabitation contract
    std::uint32_t Einde = 0; // divorce, dissolution, end
    friend bool operator==(const ControleHuwelijk&, const ControleHuwelijk&) = default;
};

// The begin and end date of one fact.
struct ControleFeit
{
    std::uint32_t Begin = 0;
    std::uint32_t Einde = 0;
    friend bool operator==(const ControleFeit&, const ControleFeit&) = default;
};

class ControleBron
{
public:
    virtual ~ControleBron() = default;

    // The person; false, with uit emptied (number 0, sex 2), when none has that number.
    virtual bool Persoon(std::uint32_t nummer, ControlePersoon& uit) const = 0;
    // The person's entries of one link type, in the order of the tree's relation
    // lists (partners by relation date, parents by sub-kind and sex, children
    // by first date; with opVolgnummer the user's own order). Entries whose other
    // person is missing are kept: the rules report them. Witness links (types
    // 7, 9, 10) are only compared as sets and come in index order.
    virtual void Relaties(std::uint32_t nummer, std::int16_t soort, bool opVolgnummer,
                          std::vector<ControleRelatie>& uit) const = 0;
    // The person has any entry in the relation index (witness links too).
    virtual bool HeeftRelatie(std::uint32_t nummer) const = 0;
    virtual ControleHuwelijk Huwelijk(std::uint32_t relatieCode) const = 0;
    // The registration dates of the person's birth and death records; 0 when none.
    virtual std::uint32_t AangifteGeboorte(std::uint32_t nummer) const = 0;
    virtual std::uint32_t AangifteOverlijden(std::uint32_t nummer) const = 0;
    // The person's facts in the tree's fact order.
    virtual void Feiten(std::uint32_t nummer, std::vector<ControleFeit>& uit) const = 0;
    // The biological father and mother; 0 when none.
    virtual std::uint32_t Vader(std::uint32_t nummer) const = 0;
    virtual std::uint32_t Moeder(std::uint32_t nummer) const = 0;
    // The name the sibling rule compares: the first names' text, else the
    // nickname's; empty when neither.
    virtual QString Voornaam(const ControlePersoon& persoon) const = 0;
    // The display label of the person (first line of a finding text).
    virtual QString Label(std::uint32_t nummer) const = 0;
    // True when the answers cannot change while the source lives (the image):
    // the checker may then keep what it derived from them between calls.
    virtual bool Onveranderlijk() const { return false; }
};

// The open tree as a source: every answer is read from the tree at the call,
// unfiltered whatever the calling thread's privacy entry is.
class BoomControleBron final : public ControleBron
{
public:
    explicit BoomControleBron(const Stamboom& boom) : m_boom(boom) {}

    bool Persoon(std::uint32_t nummer, ControlePersoon& uit) const override;
    void Relaties(std::uint32_t nummer, std::int16_t soort, bool opVolgnummer,
                  std::vector<ControleRelatie>& uit) const override;
    bool HeeftRelatie(std::uint32_t nummer) const override;
    ControleHuwelijk Huwelijk(std::uint32_t relatieCode) const override;
    std::uint32_t AangifteGeboorte(std::uint32_t nummer) const override;
    std::uint32_t AangifteOverlijden(std::uint32_t nummer) const override;
    void Feiten(std::uint32_t nummer, std::vector<ControleFeit>& uit) const override;
    std::uint32_t Vader(std::uint32_t nummer) const override;
    std::uint32_t Moeder(std::uint32_t nummer) const override;
    QString Voornaam(const ControlePersoon& persoon) const override;
    QString Label(std::uint32_t nummer) const override;

private:
    const Stamboom& m_boom;
};

// The fields of a stored person record that the rules read.
struct PERSOON;
ControlePersoon ControlePersoonVan(const PERSOON& persoon);
