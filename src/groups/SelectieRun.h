#pragma once
// One selection run over many persons (the groups window recomputing a group,
// a search over the tree). Within a run
//   - each text test is decided once per text number, each date test once per
//     date value,
//   - the generation counts share one walk per direction, so each person's
//     entries are read once,
//   - the privacy field is decided by one set of publication decisions, taken
//     as if the filter applied on this thread,
//   - the birth, death and relation-event files are read whole, once, the
//     first time a condition reads one of their records.
// A run belongs to one thread and is dropped when its task ends: a text or a
// relation changed in between is not seen by a run that remembered the old.

#include "groups/Selectie.h"
#include "person/Generaties.h"
#include "tree/GebeurtenisLezer.h"
#include "tree/PublicatieBesluiten.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class BoomVoortgang;
struct FeitenLoop;

// The remembered answers of one condition's text tests: per text store and
// form (the rule's flags, or whole words without case), a flat table by text
// number, filled as the numbers come (0: not decided, 1: false, 2: true). A
// number beyond any table's reach (a damaged record) is kept in a map.
class TekstGeheugen
{
public:
    // The place of the answer for the text; stays valid until the next call.
    std::uint8_t& Plek(std::uint8_t store, bool vast, std::uint32_t nummer);
    // The number of answers remembered.
    std::size_t Aantal() const;

    // Tables grow up to this many numbers; further numbers go to the map.
    static constexpr std::uint32_t kTabelGrens = 1u << 24;

private:
    std::array<std::vector<std::uint8_t>, 128> m_tabellen;
    std::unordered_map<std::uint64_t, std::uint8_t> m_ver;
};

// The remembered answers of one condition's date tests, by packed date: a
// table of the day, month and qualifier bits per year, made when a date of
// that year first comes. A value with bits beyond a packed date's is kept in
// a map.
class DatumGeheugen
{
public:
    // The place of the answer for the date (0: not decided, 1: false, 2:
    // true); stays valid until the next call.
    std::uint8_t& Plek(std::uint32_t datum);
    std::size_t Aantal() const;

private:
    using Jaar = std::array<std::uint8_t, 4096>;
    std::vector<std::unique_ptr<Jaar>> m_jaren; // by the low 16 bits: era and year
    std::unordered_map<std::uint32_t, std::uint8_t> m_ver;
};

class SelectieRun
{
public:
    explicit SelectieRun(const Selectie& selectie);
    ~SelectieRun();
    SelectieRun(const SelectieRun&) = delete;
    SelectieRun& operator=(const SelectieRun&) = delete;

    // Selectie::Matches within the run.
    bool Matches(const PERSOON_REC& persoon);
    // The numbers of every person of the tree's list that matches, in number
    // order. With a bar, it moves on by one per person tested (its maximum is
    // the caller's: the number of persons of the list).
    std::vector<std::uint32_t> Alle(BoomVoortgang* voortgang = nullptr);

    // For the engine: the remembered text and date tests of a condition, the walk of a
    // direction (true: ancestors) and the privacy decision (1 or 0).
    TekstGeheugen& TekstMemo(std::size_t conditie);
    DatumGeheugen& DatumMemo(std::size_t conditie);
    LangstePad& Pad(bool omhoog);
    int Publiceren(std::uint32_t persoon);
    GebeurtenisLezer& Gebeurtenissen();
    // Where the run stands in the fact links: the persons come in number order.
    FeitenLoop& Feiten();

private:
    Selectie m_selectie;
    std::vector<TekstGeheugen> m_memo;
    std::vector<DatumGeheugen> m_datums;
    std::optional<LangstePad> m_omhoog, m_omlaag;
    std::optional<PublicatieBesluiten> m_besluiten;
    std::optional<GebeurtenisLezer> m_gebeurtenissen;
    std::unique_ptr<FeitenLoop> m_feiten;
};
