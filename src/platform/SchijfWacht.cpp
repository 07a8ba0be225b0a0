/*
 * Tracks files in two sets under one lock: those still being synced and those whose sync failed.
 * Onderweg fills the first; Aangekomen takes files out, puts them in the second on failure and
 * wakes the waiters, which then check whether theirs failed. A file must be announced before
 * anyone waits on it, since an unknown file passes at once, and each announcement needs its
 * Aangekomen or waiters block for good.
 */
#include "platform/SchijfWacht.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

namespace SchijfWacht {

namespace {

using Paar = std::pair<dev_t, ino_t>;

struct Staat
{
    std::mutex slot;
    std::condition_variable aangekomen;
    std::set<Paar> onderweg;
    std::set<Paar> mislukt;
    // Set while either set holds anything: the marks of a run without a pending
    // unpack pass without taking the lock.
    std::atomic<bool> iets{false};
};

// Never destroyed: a worker may still end while the program exits.
Staat& DeStaat()
{
    static Staat* staat = new Staat;
    return *staat;
}

void ZetIets(Staat& s)
{
    // Called with slot held after each change of the sets; the release store pairs with the
    // acquire loads that skip the lock.
    s.iets.store(!s.onderweg.empty() || !s.mislukt.empty(), std::memory_order_release);
}

} // namespace

void Onderweg(const std::vector<Sleutel>& bestanden)
{
    Staat& s = DeStaat();
    std::lock_guard lock(s.slot);
    for (const Sleutel& b : bestanden) {
        s.onderweg.insert({b.apparaat, b.inode});
        // A file announced again, or a new one on a reused inode, starts without the old failure.
        s.mislukt.erase({b.apparaat, b.inode});
    }
    ZetIets(s);
}

void Aangekomen(const std::vector<Sleutel>& bestanden, bool gelukt)
{
    Staat& s = DeStaat();
    {
        std::lock_guard lock(s.slot);
        for (const Sleutel& b : bestanden) {
            s.onderweg.erase({b.apparaat, b.inode});
            if (!gelukt) s.mislukt.insert({b.apparaat, b.inode});
        }
        ZetIets(s);
    }
    // Waiters for different files share this condition, so waking just one could wake the wrong
    // one.
    s.aangekomen.notify_all();
}

bool WachtOp(dev_t apparaat, ino_t inode)
{
    Staat& s = DeStaat();
    if (!s.iets.load(std::memory_order_acquire)) return true;
    const Paar sleutel{apparaat, inode};
    std::unique_lock lock(s.slot);
    s.aangekomen.wait(lock, [&] { return s.onderweg.count(sleutel) == 0; });
    return s.mislukt.count(sleutel) == 0;
}

bool WachtOpBestand(int fd, const char* sysPath)
{
    if (!DeStaat().iets.load(std::memory_order_acquire)) return true;
    struct stat st;
    const int r = fd >= 0 ? ::fstat(fd, &st) : ::lstat(sysPath, &st);
    if (r != 0) return true;
    return WachtOp(st.st_dev, st.st_ino);
}

void WachtOpAlles()
{
    Staat& s = DeStaat();
    if (!s.iets.load(std::memory_order_acquire)) return;
    std::unique_lock lock(s.slot);
    // When only failed files keep the flag set, this returns at once.
    s.aangekomen.wait(lock, [&] { return s.onderweg.empty(); });
}

void VergeetMislukt()
{
    Staat& s = DeStaat();
    std::lock_guard lock(s.slot);
    s.mislukt.clear();
    ZetIets(s);
}

} // namespace SchijfWacht
