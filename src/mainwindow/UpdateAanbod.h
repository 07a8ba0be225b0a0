#pragma once
// The offer of an update at the end of the start-up update check: the date
// rule of the postponed offer and the walk over the plug-in descriptions, free
// of windows and clocks, so that the check's end handler
// (TFrmPersoon::UpdateControleKlaar) and the tests decide alike.
//
// The program setting Main/ShowAutoUpdate holds a packed date (dates/objDate.h):
// cancelling the update dialog sets it to the next day, and the offer stays
// away while today lies before that date. Packed dates are compared as dates,
// never as numbers (the day sits above the month in a packed value).

#include "base/StwVersion.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The versions of one plug-in description.
struct PluginVersies
{
    StwVersion versie;          // "version": the installed version
    StwVersion huidigeVersie;   // "currentversion": the newest published version
    StwVersion programmaVersie; // "stirwenversion": the least program version it needs
};

namespace UpdateAanbod {

// The three version texts of a description; none when one of them does not parse.
std::optional<PluginVersies> Lees(const QString& versie, const QString& huidigeVersie,
                                  const QString& programmaVersie);

// The packed date to which cancelling the update dialog on the packed date
// vandaag postpones the offer: the next day.
std::int32_t UitstelNaAnnuleren(std::uint32_t vandaag);

struct Uitkomst
{
    bool aanbod = false;         // the update dialog is due
    std::int32_t showAutoUpdate = 0; // the setting's new value
};

// The decision at the end of the check. A ShowAutoUpdate that holds no date
// counts as 0. While today lies before its date nothing is offered and it
// stays; otherwise it becomes 0 and the first description that offers an
// update (its version below its current version, its least program version
// not above the program's) makes the offer. Descriptions with a version that
// is not valid offer nothing.
Uitkomst Beoordeel(std::int32_t showAutoUpdate, std::uint32_t vandaag, const StwVersion& programma,
                   const std::vector<PluginVersies>& plugins);

} // namespace UpdateAanbod
