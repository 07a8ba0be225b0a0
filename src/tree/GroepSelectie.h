#pragma once
// What the group upkeep needs of the selection engine: for the conditions of
// one rule group, whether a person meets them and whether they read relation or
// witness fields. The engine lives above the tree's records and is installed
// through StamboomDiensten::Selectie; the tree never decides a match itself.

#include "person/PersoonRec.h"
#include "store/StoredRecords.h"

#include <functional>
#include <memory>
#include <vector>

class Stamboom;

class GroepSelectie
{
public:
    virtual ~GroepSelectie() = default;
    // The person meets the group's conditions.
    virtual bool Voldoet(const PERSOON_REC& persoon) = 0;
    // The conditions read relation or witness fields: whether others meet them
    // may change with this person's membership, so the group goes out of date.
    virtual bool GebruiktRelaties() const = 0;
};

// Makes the selection of a group's conditions (in the order they were added).
using GroepSelectieMaker =
    std::function<std::unique_ptr<GroepSelectie>(Stamboom& boom, const std::vector<Conditie<char16_t>>& condities)>;
