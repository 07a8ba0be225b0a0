/*
 * Collects and sorts person numbers on a worker thread, with a controller that keeps at most one
 * worker at a time. Start creates the worker, enters it among the tree's readers and runs it;
 * Execute fills and sorts the worker's own list. A normal end moves that list out, resets the
 * controller through Stop(true) and then calls the end handler, while Stop(false) breaks the work
 * off.
 */
#include "groups/PersonenInGroep.h"

#include "groups/PersoonOrde.h"

#include "base/WerkerLog.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& HaakSlot()
{
    static std::mutex slot;
    return slot;
}

std::function<void(PersonenInGroep&)>& Haak()
{
    static std::function<void(PersonenInGroep&)> haak;
    return haak;
}

// Fits the plain function pointer and context that the tree and the sort take as stop test. The
// context must be the PersonenInGroep itself, as Execute passes it.
bool Gestopt(void* worker)
{
    return static_cast<PersonenInGroep*>(worker)->MoetStoppen();
}

} // namespace

void PersonenInGroep::ZetStoptestHaak(std::function<void(PersonenInGroep&)> haak)
{
    std::lock_guard lock(HaakSlot());
    Haak() = std::move(haak);
}

bool PersonenInGroep::MoetStoppen()
{
    std::function<void(PersonenInGroep&)> haak;
    {
        // The hook is copied under the lock and called outside it, so a hook that blocks the
        // worker does not keep ZetStoptestHaak waiting.
        std::lock_guard lock(HaakSlot());
        haak = Haak();
    }
    if (haak) haak(*this);
    return Terminated();
}

PersonenInGroep::PersonenInGroep(std::uint32_t groep, std::vector<std::uint32_t> lijst, Stamboom& boom)
    : m_groep(groep), m_lijst(std::move(lijst)), m_boom(boom)
{
}

void PersonenInGroep::Execute()
{
    NameThreadForDebugging(QStringLiteral("Personen in groep"));
    if (MoetStoppen()) return;
    if (m_groep != 0) {
        std::vector<GROEP_KOPPELING> links;
        m_boom.GroepKoppelingenVan(m_groep, links, &Gestopt, this);
        m_lijst.clear();
        m_lijst.reserve(links.size());
        for (const GROEP_KOPPELING& link : links)
            m_lijst.push_back(link.Nummer2);
    }
    // The collecting may have been cut short by the same stop test, so a partial list is not
    // sorted.
    if (MoetStoppen()) return;
    // The records are read in blocks for their keys, once each.
    SorteerOpNaam(m_boom, m_boom.Personenlijst(), m_lijst, &Gestopt, this);
}

ThreadPersonenInGroep::~ThreadPersonenInGroep()
{
    Stop(false);
}

void ThreadPersonenInGroep::StartForPersoon(std::uint32_t groep, Stamboom& boom, EindHandler eind)
{
    Start(groep, {}, boom, std::move(eind));
}

void ThreadPersonenInGroep::StartForGroep(std::vector<std::uint32_t> lijst, Stamboom& boom, EindHandler eind)
{
    Start(0, std::move(lijst), boom, std::move(eind));
}

void ThreadPersonenInGroep::Start(std::uint32_t groep, std::vector<std::uint32_t> lijst, Stamboom& boom,
                                  EindHandler eind)
{
    // A dropped start also drops its end handler: it is never called.
    if (!m_idle || m_worker != nullptr) {
        WerkerLog::Start(QStringLiteral("groep"), WerkerLog::Id(m_worker), true);
        return;
    }
    auto* worker = new PersonenInGroep(groep, std::move(lijst), boom);
    worker->ZetFreeOnTerminate(true);
    worker->OnTerminate = [this, worker, eind = std::move(eind)] {
        // The list is taken while the worker still exists. Stop(true) comes before the handler, so
        // the handler may start a new worker.
        std::vector<std::uint32_t> uit = std::move(worker->Lijst());
        Stop(true);
        if (eind) eind(std::move(uit));
    };
    // Set before the reader entry and the thread start, so a Stop(false) from the tree finds this
    // worker.
    m_worker = worker;
    m_idle = false;
    // The worker reads the tree: a switch of its files' mode and the tree's
    // close stop it first.
    m_lezer = BoomLezers::Inschrijving(boom, BoomLezers::Soort::Werker, [this] { Stop(false); });
    worker->Start();
    WerkerLog::Start(QStringLiteral("groep"), WerkerLog::Id(worker), false);
    m_start.start();
}

void ThreadPersonenInGroep::Stop(bool eindNotificatie)
{
    // Logged first, because the worker's id and the reason depend on the members that are reset
    // below.
    WerkerLog::Stop(QStringLiteral("groep"), m_start, WerkerLog::Id(m_worker),
                     eindNotificatie ? QStringLiteral("normaal gestopt")
                     : m_idle        ? QStringLiteral("thread was niet gestart")
                                     : QStringLiteral("afgebroken"));
    if (eindNotificatie) {
        // The worker frees itself after its end notification.
        m_idle = true;
        m_worker = nullptr;
        m_lezer.Los();
        return;
    }
    if (m_idle) return;
    m_idle = true;
    m_lezer.Los();
    StopEnVerwijder(std::exchange(m_worker, nullptr));
}
