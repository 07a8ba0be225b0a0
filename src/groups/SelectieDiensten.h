#pragma once
// What the selection engine needs of later parts of the program, as narrow
// interfaces installed at start-up, and the engine's own installation into the
// tree's group upkeep.
//
// - The online-match summary of a person (match kind 1). Without a source every
//   person has none, and the online-match fields fail, as for a person whose
//   summary is missing.
// - The storing of a group's kinship selections as its members. Without it
//   Selectie::KeepSelection stores nothing and says so in the developer log.

#include "store/StoredRecords.h"
#include "tree/GroepSelectie.h"

#include <cstdint>
#include <functional>
#include <optional>

class Selectie;
class Stamboom;

// The counts of a person's online matches; persoon 0: there is no summary.
struct MatchSamenvatting
{
    std::uint32_t persoon = 0;
    std::int32_t alle = 0;
    std::int32_t inBehandeling = 0;
    std::int32_t bevestigd = 0;
    std::int32_t afgewezen = 0;
    std::int32_t smart = 0;
    std::int32_t smartWacht = 0;
    std::int32_t smartBevestigd = 0;
    std::int32_t smartAfgewezen = 0;
    std::int32_t record = 0;
    std::int32_t recordWacht = 0;
    std::int32_t recordBevestigd = 0;
    std::int32_t recordAfgewezen = 0;
};

using MatchSamenvattingBron = std::function<MatchSamenvatting(Stamboom& boom, std::uint32_t persoon)>;
// Installs the source; gives back the one it replaces. Empty: none for anyone.
MatchSamenvattingBron ZetMatchSamenvattingBron(MatchSamenvattingBron bron);
// The person's summary from the installed source; an empty one without.
MatchSamenvatting OnlineMatchSamenvatting(Stamboom& boom, std::uint32_t persoon);
// The summary read from the tree's match record of kind 1 (none: persoon 0):
// "alle" is record plus smart matches, each status the sum of both kinds.
// InstalleerSelectie installs it.
MatchSamenvatting MatchSamenvattingUitBoom(Stamboom& boom, std::uint32_t persoon);

// Stores the members that the kinship selections of the group name (persoon 0:
// every selection, else those of that reference person); true when the run
// ended normally, false when it was stopped.
using VerwantenSelectieOpslag =
    std::function<bool(Selectie& selectie, const GROEP& groep, std::uint32_t persoon)>;
VerwantenSelectieOpslag ZetVerwantenSelectieOpslag(VerwantenSelectieOpslag opslag);
// The installed storing; none when there is none (nothing was stored).
std::optional<bool> VerwantenSelectiesOpslaan(Selectie& selectie, const GROEP& groep, std::uint32_t persoon);

// The maker of the group upkeep: a selection per rule group whose prepared
// rules are kept, keyed by the group's condition records, so a person write
// prepares nothing again; a changed condition list is a new key.
class SelectieMaker
{
public:
    SelectieMaker();
    std::unique_ptr<GroepSelectie> operator()(Stamboom& boom,
                                              const std::vector<Conditie<char16_t>>& condities) const;
    // Prepared lists kept now (tests).
    std::size_t Bewaard() const;

private:
    struct Staat;
    std::shared_ptr<Staat> m_staat;
};

// Installs the engine into the tree's services (the selection of a rule group
// and the rule's text test); the other services stay as they are.
void InstalleerSelectie();
