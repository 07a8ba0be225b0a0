#pragma once
// Turns the kinship selections of one group into membership links: each
// selection names a reference person and which of its relatives belong to the
// group. The walks keep their own stacks (a chain of any length is walked as any
// other), every person is walked once per run, and the members found are stored
// with one batch write, also after a stop.

#include "store/StoredRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class Stamboom;

class VerwantenBewaar
{
public:
    // The relatives of a person up to a degree, in list order; none when they
    // could not be collected (the selection then adds only the person and its
    // inclusive relatives). The stop test is the run's own.
    using VerwantenBron = std::function<std::optional<std::vector<std::uint32_t>>(
        Stamboom& boom, std::uint32_t persoon, std::uint32_t graad, const std::function<bool()>& gestopt)>;
    // Installs the source of the relatives of "verwanten"; gives back the one it
    // replaces.
    static VerwantenBron ZetVerwantenBron(VerwantenBron bron);

    // persoon 0: every kinship selection of the list, else those of that
    // reference person.
    VerwantenBewaar(Stamboom& boom, std::vector<Conditie<char16_t>> condities, std::uint32_t persoon);

    // Called at every person visited (the window serves its events here).
    std::function<void()> Pomp;
    // The phase bar (closure, storing) and the bar of the selections.
    std::function<void(int positie, int maximum)> Voortgang;
    std::function<void(int positie, int maximum)> Totaal;

    // Runs the selections and stores the members under the group's number. True
    // when the run was not stopped and the members were stored; a stop stores
    // what was found and answers false. A group the tree does not hold stores
    // nothing ("Groepselectie niet bewaard").
    bool Voer(std::uint32_t groep);

    // One kinship selection of reference person p into the member set.
    void VoerKeuzeUit(std::uint32_t p, const VerwantenKeuze& keuze);
    // Stores the member set under the group; false when refused or not written.
    bool BewaarLeden(std::uint32_t groep);

    // Asks the run to stop at its next test; any thread.
    void Stop() { m_lopend.store(false); }
    bool Lopend() const { return m_lopend.load(); }
    // Person number → walked (its own inclusive relatives were added).
    const std::map<std::uint32_t, bool>& Leden() const { return m_leden; }

private:
    using Set = std::map<std::uint32_t, bool>;
    enum class Hoofd
    {
        Geen,
        Persoon,
        Voorgeslacht,
        Reeks,
        VoorEnNa,
        Nageslacht,
        Verwanten
    };

    void VoegVerwantenToe(std::uint32_t w, Set& set, std::uint32_t keuzes);
    void Voorgeslacht(std::uint32_t a, Hoofd hoofd, std::uint32_t keuzes);
    void Nageslacht(std::uint32_t d, Hoofd hoofd, std::uint32_t keuzes);
    void Lijn(std::uint32_t start, std::int16_t type, const std::function<bool(std::uint32_t)>& volgt,
              std::uint32_t keuzes);
    void FilterVerwanten(std::uint32_t p, std::uint32_t graad, std::uint32_t keuzes);
    void KoppelingenVanGekoppelden(std::uint32_t keuzes);
    // Biological parents or children of a person, in index order.
    std::vector<std::uint32_t> Biologisch(std::uint32_t persoon, std::int16_t type) const;
    void Fase(int positie, int maximum) const;

    Stamboom& m_boom;
    std::vector<Conditie<char16_t>> m_condities;
    std::uint32_t m_persoon;
    std::atomic<bool> m_lopend{false};
    Set m_leden;
};

// The relatives of a person up to a degree, from the relatives worker run to
// its end on the calling (main) thread.
std::optional<std::vector<std::uint32_t>> VerwantenVan(Stamboom& boom, std::uint32_t persoon,
                                                       std::uint32_t graad,
                                                       const std::function<bool()>& gestopt);

// Installs the storing of kinship selections into the selection engine without
// a window (the run goes on the calling thread), with VerwantenVan as the source
// of the relatives.
void InstalleerVerwantenBewaar();
