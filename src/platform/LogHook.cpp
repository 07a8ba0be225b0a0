#include "platform/LogHook.h"

#include <map>
#include <mutex>

namespace {

struct Observers
{
    std::recursive_mutex mutex; // an observer may write a log line itself
    std::map<int, LogObserver> observers;
    int nextHandle = 1;
};

Observers& Registry()
{
    static Observers registry;
    return registry;
}

} // namespace

int AddLogObserver(LogObserver observer)
{
    std::lock_guard lock(Registry().mutex);
    const int handle = Registry().nextHandle++;
    Registry().observers.emplace(handle, std::move(observer));
    return handle;
}

void RemoveLogObserver(int handle)
{
    std::lock_guard lock(Registry().mutex);
    Registry().observers.erase(handle);
}

void NotifyLogObservers(const QString& line)
{
    std::lock_guard lock(Registry().mutex);
    // Copied, so that an observer that removes itself or adds another while it runs
    // does not disturb the walk.
    const std::map<int, LogObserver> observers = Registry().observers;
    for (const auto& [handle, observer] : observers) {
        if (!Registry().observers.count(handle)) continue;
        try {
            observer(line);
        } catch (...) {
            // A failing observer must not make logging fail.
        }
    }
}
