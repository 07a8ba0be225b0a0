/*
 * Keeps a process-wide register of calls per tree and runs those of one tree on request. Voeg
 * hands out a rising handle, Verwijder erases by it, and Meld walks the matching handles in
 * ascending order, which is the order of registration. One mutex guards the register.
 */
#include "tree/StatusWissel.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Wachter
{
    const Stamboom* boom;
    std::function<void()> aanroep;
};

struct Register
{
    std::mutex slot;
    std::map<int, Wachter> wachters;
    int volgende = 1;
};

Register& Wachters()
{
    static Register r;
    return r;
}

} // namespace

int status_wissel::Voeg(const Stamboom& boom, std::function<void()> aanroep)
{
    Register& r = Wachters();
    std::lock_guard lock(r.slot);
    const int handle = r.volgende++;
    r.wachters.emplace(handle, Wachter{&boom, std::move(aanroep)});
    return handle;
}

void status_wissel::Verwijder(int handle)
{
    Register& r = Wachters();
    std::lock_guard lock(r.slot);
    r.wachters.erase(handle);
}

void status_wissel::Meld(const Stamboom& boom)
{
    Register& r = Wachters();
    std::vector<int> handles;
    {
        std::lock_guard lock(r.slot);
        for (const auto& [handle, wachter] : r.wachters)
            if (wachter.boom == &boom) handles.push_back(handle);
    }
    // Each call is looked up again: an earlier one may have removed it.
    for (const int handle : handles) {
        std::function<void()> aanroep;
        {
            std::lock_guard lock(r.slot);
            const auto it = r.wachters.find(handle);
            if (it == r.wachters.end()) continue;
            // Copied so that the call runs without the lock: the mutex is not recursive, and a
            // call that uses Voeg or Verwijder would otherwise block on it.
            aanroep = it->second.aanroep;
        }
        aanroep();
    }
}
