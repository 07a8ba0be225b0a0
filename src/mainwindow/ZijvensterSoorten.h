#pragma once
// The side windows' kinds and what the main window's commands ask of each kind.
// The windows themselves come from the parts of the program that build them:
// each puts a maker for its kind into the main window's services
// (HoofdvensterDiensten::ZijvensterMakers). Until one is there the command of
// that kind says that it is not available.

#include <cstdint>
#include <functional>
#include <optional>

class Stamboom;
class StirwenForm;
class TFrmPersoon;

namespace Zijvensters {

// The window kinds (the window-type numbers of the window list).
enum Soort : int
{
    kPersonen = 2,
    kKalender = 4,
    kOnderhoud = 5,
    kAantekeningen = 10,
    kVerwantschap = 13,
    kGroepen = 14,
    kRapporten = 15,
    kMateriaal = 19,
    kFeiten = 20,
};

// Makes the window of a kind, owned by the main window, for the open tree (none
// when no tree is open).
using Maker = std::function<StirwenForm*(TFrmPersoon& venster, Stamboom* boom)>;

// On the Verwanten page of the person pages: the relative selected in its grid
// (0 when the list is empty); none while another page is active. Installed by
// the relatives page (HoofdvensterDiensten::GekozenVerwant).
using GekozenVerwant = std::function<std::optional<std::uint32_t>(const TFrmPersoon& venster)>;

} // namespace Zijvensters

// The tree a window shows; the notes window (10) takes it on every command.
class ZijvensterBoom
{
public:
    virtual ~ZijvensterBoom() = default;
    virtual void ZetStamboom(Stamboom* boom) = 0;
};

// The kinship window (13): the two persons to compare (0: none).
class VerwantschapVenster
{
public:
    virtual ~VerwantschapVenster() = default;
    virtual void ToonEerstePersoon(std::uint32_t persoon) = 0;
    virtual void ToonTweedePersoon(std::uint32_t persoon) = 0;
};

// The groups window (14): re-reads the groups and selects one.
class GroepVenster
{
public:
    virtual ~GroepVenster() = default;
    virtual void LeesGroepen(std::int32_t groep) = 0;
    // Recomputes the group's members from its conditions (a kinship group
    // through its stored kinship selection, a rule group through the selection
    // engine), clears its out-of-date mark and writes it.
    virtual void VoerSelectieUit(std::int32_t groep) = 0;
    // Applies the window's settings again.
    virtual void PasInstellingenToe() = 0;
};

// The material window (19): attaches the tree and fills its grid; then shows
// itself at its remembered place.
class MateriaalVenster
{
public:
    virtual ~MateriaalVenster() = default;
    virtual void ZetStamboom(Stamboom* boom) = 0;
    virtual void FormShow() = 0;
    // Shows the material of that number (the person window's current file).
    virtual void Ververs(std::uint32_t materiaal) = 0;
    // Fills the grid again from the tree's material list (a record went).
    virtual void VulGrid() = 0;
};

// The facts window (20): its refresh when it is shown again.
class FeitenVenster
{
public:
    virtual ~FeitenVenster() = default;
    virtual void Vernieuw() = 0;
};
