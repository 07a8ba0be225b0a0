#include "tree/BoomLezers.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Lezer
{
    const Stamboom* boom;
    boom_lezers::Soort soort;
    std::function<void()> stop;
};

struct Register
{
    std::mutex slot;
    std::map<int, Lezer> lezers;
    int volgende = 1;
};

Register& Lezers()
{
    static Register r;
    return r;
}

// The handles of the tree's readers of a kind, latest entered first.
std::vector<int> Handles(const Stamboom& boom, boom_lezers::Soort soort)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    std::vector<int> handles;
    for (auto it = r.lezers.rbegin(); it != r.lezers.rend(); ++it)
        if (it->second.boom == &boom && it->second.soort == soort) handles.push_back(it->first);
    return handles;
}

// Runs the stop of each handle still entered; with weg the entry goes too.
void Stop(const std::vector<int>& handles, bool weg)
{
    Register& r = Lezers();
    for (const int handle : handles) {
        std::function<void()> stop;
        {
            std::lock_guard lock(r.slot);
            const auto it = r.lezers.find(handle);
            // An earlier call may have taken it out.
            if (it == r.lezers.end()) continue;
            stop = it->second.stop;
        }
        if (stop) stop();
        if (weg) {
            std::lock_guard lock(r.slot);
            r.lezers.erase(handle);
        }
    }
}

} // namespace

int boom_lezers::Voeg(const Stamboom& boom, Soort soort, std::function<void()> stop)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    const int handle = r.volgende++;
    r.lezers.emplace(handle, Lezer{&boom, soort, std::move(stop)});
    return handle;
}

void boom_lezers::Verwijder(int handle)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    r.lezers.erase(handle);
}

void boom_lezers::StopWerkers(const Stamboom& boom)
{
    Stop(Handles(boom, Soort::Werker), false);
}

void boom_lezers::StopAlle(const Stamboom& boom)
{
    // A stop may start or enter another reader (a window that lets go may end
    // its worker): the rounds go on until nothing of the tree is left.
    for (int ronde = 0; ronde < 16 && Aantal(boom) > 0; ++ronde) {
        Stop(Handles(boom, Soort::Werker), true);
        Stop(Handles(boom, Soort::Venster), true);
    }
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    for (auto it = r.lezers.begin(); it != r.lezers.end();)
        it = it->second.boom == &boom ? r.lezers.erase(it) : std::next(it);
}

int boom_lezers::Aantal(const Stamboom& boom)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    int n = 0;
    for (const auto& [handle, lezer] : r.lezers)
        if (lezer.boom == &boom) ++n;
    return n;
}
