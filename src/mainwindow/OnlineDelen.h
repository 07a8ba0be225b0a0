#pragma once
// The main window's side of the online matching and the version management:
// the choice of the service state and the endpoint, and the narrow entries
// through which the main window's commands reach the online matching and the
// plug-in subsystems. Each entry is installed by the part that builds it; while
// one is missing its command does nothing but say so in the log.

#include <QString>

#include <cstdint>
#include <functional>

class QPoint;
class Stamboom;
class TFrmPersoon;

namespace OnlineDelen {

// ---- the choice of TFrmPersoon::QuarnServer
struct Invoer
{
    bool useOnlineServices = false; // PreferencesOnlineServices UseOnlineServices
    bool useMyHeritage = false;     // PreferencesOnlineServices UseMyHeritage
    bool testSchakelaar = false;    // the test switch was given
    bool gepauzeerd = false;        // MitPauzeerMatches carries tag 0
    bool callPublic = true;         // PreferencesOnlineServicesMyHeritage CallMyHeritageFromStirwen
    bool testBinary = false;        // nsStirwen::BuiltAsTestBuild
    QString publiekAdres;           // program settings OnlineService ServerUrl
    QString partnerId;              // program settings OnlineService PartnerId
    QString matchingAdres;          // program settings OnlineService MatchingUrl
};

struct Keuze
{
    std::int32_t status = 3;       // 0 running, 2 paused, 3 not used
    std::int32_t kolomBreedte = 0; // the person list's online column
    QString adres;                 // QuarnServerUrl; empty when nothing may be sent
    bool ingesteld = false;        // an endpoint (and for the public one a partner id) is configured
    QString reden;                 // why not, for the log; empty when configured
};

// Matching runs only where it can reach a configured endpoint: without one the
// state is 3 whatever the preferences say. The broker's address must be https,
// or http on this computer, without user info; the direct way (the public
// service called from the program) also needs such an address of the matching
// service.
Keuze Kies(const Invoer& invoer);

// The message of the online commands while matching is not configured.
QString NietIngesteldMelding();

// ---- entries of the online matching
struct Online
{
    // Opens the online match page of the person (match kind 1); false when the
    // person has no match record.
    std::function<bool(Stamboom& boom, std::uint32_t persoon)> openMatch;
    // The hint text of the person's online results; empty when the person has
    // no online matches.
    std::function<QString(Stamboom& boom, std::uint32_t persoon)> resultaatHint;
    // Deletes all stored match data of the tree (state 2, UseMyHeritage off,
    // settings saved).
    std::function<void(Stamboom& boom)> matchesWissen;
    // Stops the online worker and empties the tree's queue of online requests.
    std::function<void(Stamboom& boom)> stoppen;
    // Fills the online tab of the person window again.
    std::function<void(TFrmPersoon& venster)> resultatenVullen;
    // Attaches the tree (or none) to the monitor window and shows it.
    std::function<void(Stamboom* boom)> monitorTonen;
};
// Installs the entries the tree's own match records serve: openMatch (the
// person's match record of kind 1), resultaatHint (without title) and
// matchesWissen; the other entries stay as they are.
void InstalleerMatchOpslag(Online& online);

// ---- the version management: waits for the version list of the mode (1 the
// program, 2 plug-ins) and answers whether it was built; then shows the
// manager of that mode (made when missing) and closes the other one.
struct Versiebeheer
{
    std::function<bool(TFrmPersoon& venster, int modus)> wachten;
    std::function<void(TFrmPersoon& venster, int modus)> tonen;
    std::function<void(int modus)> sluiten;
    std::function<bool(int modus)> bestaat;
};

} // namespace OnlineDelen
