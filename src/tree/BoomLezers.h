#pragma once
// The readers of an open tree: every worker and every window that reads a tree
// enters itself here while it reads, with a call that stops it. Two moments
// run those calls, both on the main thread:
// - before the tree switches its member files between direct and memory mode
//   (Stamboom::ZetStatus) the workers stop;
// - before the tree object goes (closing, opening another tree, ending the
//   program, and in the tree's destructor for whatever is still entered) the
//   workers stop and then the windows let go of the tree.
// A stop call returns only once its reader no longer touches the tree; a
// worker answers within 100 ms. A call may take its own entry or others out.

#include <functional>
#include <utility>

class Stamboom;

namespace BoomLezers {

enum class Soort
{
    Werker,
    Venster,
};

// Enters a reader of the tree; the handle takes it out again.
int Voeg(const Stamboom& boom, Soort soort, std::function<void()> stop);
void Verwijder(int handle);

// The mode switch: every worker of the tree stops, latest entered first. The
// entries stay unless their calls take them out.
void StopWerkers(const Stamboom& boom);
// The tree goes: its workers stop, then its windows let go, each latest entered
// first; afterwards no entry names the tree.
void StopAlle(const Stamboom& boom);

// The number of readers entered for the tree.
int Aantal(const Stamboom& boom);

// An entry that is taken out when it goes (or is replaced); move-only.
class Inschrijving
{
public:
    Inschrijving() = default;
    Inschrijving(const Stamboom& boom, Soort soort, std::function<void()> stop)
        : m_handle(Voeg(boom, soort, std::move(stop)))
    {
    }
    Inschrijving(Inschrijving&& ander) noexcept : m_handle(ander.m_handle) { ander.m_handle = 0; }
    Inschrijving& operator=(Inschrijving&& ander) noexcept
    {
        if (this != &ander) {
            Los();
            m_handle = ander.m_handle;
            ander.m_handle = 0;
        }
        return *this;
    }
    Inschrijving(const Inschrijving&) = delete;
    Inschrijving& operator=(const Inschrijving&) = delete;
    ~Inschrijving() { Los(); }

    void Los()
    {
        if (m_handle != 0) Verwijder(m_handle);
        m_handle = 0;
    }
    bool Actief() const { return m_handle != 0; }

private:
    int m_handle = 0;
};

} // namespace BoomLezers
