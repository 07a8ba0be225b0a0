#pragma once
// What the person window keeps of the relatives of the shown person: the
// relatives list the tab shows, the two ancestor lines of the relationship line
// and the life course of a shown person without the person model.

#include "kinship/AncestorList.h"
#include "kinship/Verwanten.h"
#include "person/Levensloop.h"

#include <memory>
#include <vector>

struct VerwantenStaat
{
    objVerwantenLijst lijst;
    std::unique_ptr<kinship::AscentList> lijn1;
    std::unique_ptr<kinship::AscentList> lijn2;
    std::vector<Levensloop> levensloop;
    // The top row GrdLevensloop keeps across a rebuild after a form change (-1: none).
    int bovensteRij = -1;
};
