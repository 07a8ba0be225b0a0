#pragma once
// The two overview pages of the groups window, as HTML tables: every group with
// its member count and definition, and the chosen groups with the operation and
// the persons shown. Group names, condition texts and person labels are data:
// they are escaped, so a name holding markup shows as typed.

#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Stamboom;

namespace GroepRapport {

// The definition block of a group: its conditions in stored order, a kinship
// selection with its reference person's label (first names first) and, when
// the group has more than one condition, its number. Empty without conditions.
QString DefinitieBlok(Stamboom& boom, std::uint32_t groep);

// "Overzicht groepen": every group in the order given.
QString GroepenOverzicht(Stamboom& boom, const std::vector<GROEP>& groepen);

// The operation line's button that is down, in the test order of the page.
enum class Knop
{
    Geen,
    Vereniging,
    PreciesEen,
    Doorsnede,
    Complement,
};

struct PersonenKeuze
{
    std::vector<GROEP> gekozen;  // the chosen groups, grid order
    bool eenGroep = false;       // one row selected and fewer than two boxes checked
    bool meerdere = false;       // more than one row selected or more than one box checked
    Knop knop = Knop::Geen;
    std::vector<std::uint32_t> personen; // the persons shown, in their order
};

// "Overzicht personen". The persons are read again under the calling thread's
// privacy decision; one it hides is left out. stap: called once per person listed.
QString PersonenOverzicht(Stamboom& boom, const PersonenKeuze& keuze, const std::function<void()>& stap = {});

} // namespace GroepRapport
