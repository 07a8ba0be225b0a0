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

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class BoomVoortgang;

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
    std::unordered_map<std::uint64_t, bool>& TekstMemo(std::size_t conditie);
    LangstePad& Pad(bool omhoog);
    int Publiceren(std::uint32_t persoon);
    GebeurtenisLezer& Gebeurtenissen();

private:
    Selectie m_selectie;
    std::vector<std::unordered_map<std::uint64_t, bool>> m_memo;
    std::optional<LangstePad> m_omhoog, m_omlaag;
    std::optional<PublicatieBesluiten> m_besluiten;
    std::optional<GebeurtenisLezer> m_gebeurtenissen;
};
