#include "tree/BoomLezers.h"

#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QElapsedTimer>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Lezer
{
    const Stamboom* boom;
    BoomLezers::Soort soort;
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
std::vector<int> Handles(const Stamboom& boom, BoomLezers::Soort soort)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    std::vector<int> handles;
    for (auto it = r.lezers.rbegin(); it != r.lezers.rend(); ++it)
        if (it->second.boom == &boom && it->second.soort == soort) handles.push_back(it->first);
    return handles;
}

// The end's wait for the tree's readers: once it has taken half a second, the
// tree's closing window shows and advances by one per reader stopped.
class Wachten
{
public:
    explicit Wachten(const Stamboom& boom) : m_boom(boom) { m_klok.start(); }

    void Gestopt()
    {
        if (!m_venster) {
            if (m_klok.elapsed() < kToonNa) return;
            if (m_gevraagd) return;
            m_gevraagd = true;
            // The tree's closing window, asked for once.
            const Stamboom::SluitVensterMaker maker = m_boom.SluitVenster();
            if (!maker) return;
            m_venster = maker(m_boom.Naam());
            if (!m_venster) return;
            // The reader just stopped counts, with those still entered.
            m_venster->ZetMaximum(BoomLezers::Aantal(m_boom) + 1);
        }
        m_venster->Stap();
    }

private:
    static constexpr qint64 kToonNa = 500;
    const Stamboom& m_boom;
    QElapsedTimer m_klok;
    std::unique_ptr<BoomVoortgang> m_venster;
    bool m_gevraagd = false;
};

// Runs the stop of each handle still entered; with weg the entry goes too.
void Stop(const std::vector<int>& handles, bool weg, Wachten* wachten = nullptr)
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
        if (wachten) wachten->Gestopt();
    }
}

} // namespace

int BoomLezers::Voeg(const Stamboom& boom, Soort soort, std::function<void()> stop)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    const int handle = r.volgende++;
    r.lezers.emplace(handle, Lezer{&boom, soort, std::move(stop)});
    return handle;
}

void BoomLezers::Verwijder(int handle)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    r.lezers.erase(handle);
}

void BoomLezers::StopWerkers(const Stamboom& boom)
{
    Stop(Handles(boom, Soort::Werker), false);
}

void BoomLezers::StopAlle(const Stamboom& boom)
{
    // A stop may start or enter another reader (a window that lets go may end
    // its worker): the rounds go on until nothing of the tree is left.
    Wachten wachten(boom);
    for (int ronde = 0; ronde < 16 && Aantal(boom) > 0; ++ronde) {
        Stop(Handles(boom, Soort::Werker), true, &wachten);
        Stop(Handles(boom, Soort::Venster), true, &wachten);
    }
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    for (auto it = r.lezers.begin(); it != r.lezers.end();)
        it = it->second.boom == &boom ? r.lezers.erase(it) : std::next(it);
}

int BoomLezers::Aantal(const Stamboom& boom)
{
    Register& r = Lezers();
    std::lock_guard lock(r.slot);
    int n = 0;
    for (const auto& [handle, lezer] : r.lezers)
        if (lezer.boom == &boom) ++n;
    return n;
}
