#include "groups/PersonenInGroep.h"

#include "groups/PersoonOrde.h"

#include "base/WerkerLog.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"
#include "tree/StatusWissel.h"

#include <utility>

namespace {

bool Gestopt(void* worker)
{
    return static_cast<PersonenInGroep*>(worker)->Terminated();
}

// Moves the records so that place i holds the record that was at bron[i] (a
// permutation), cycle by cycle; bron is used up.
void ZetInVolgorde(std::vector<PERSOON_REC>& lijst, std::vector<std::size_t>& bron)
{
    constexpr std::size_t kKlaar = std::size_t(-1);
    for (std::size_t begin = 0; begin < bron.size(); ++begin) {
        if (bron[begin] == kKlaar) continue;
        if (bron[begin] == begin) {
            bron[begin] = kKlaar;
            continue;
        }
        PERSOON_REC eerste = std::move(lijst[begin]);
        std::size_t plaats = begin;
        while (bron[plaats] != begin) {
            const std::size_t van = bron[plaats];
            lijst[plaats] = std::move(lijst[van]);
            bron[plaats] = kKlaar;
            plaats = van;
        }
        lijst[plaats] = std::move(eerste);
        bron[plaats] = kKlaar;
    }
}

} // namespace

PersonenInGroep::PersonenInGroep(std::uint32_t groep, std::vector<PERSOON_REC> lijst, Stamboom& boom)
    : m_groep(groep), m_lijst(std::move(lijst)), m_boom(boom)
{
}

void PersonenInGroep::Execute()
{
    NameThreadForDebugging(QStringLiteral("Personen in groep"));
    if (Terminated()) return;
    if (m_groep != 0) {
        std::vector<GROEP_KOPPELING> links;
        m_boom.GroepKoppelingen.ZoekAlle(m_groep, LinkSoortGroep, links, &Gestopt, this);
        m_lijst.clear();
        m_lijst.reserve(links.size());
        for (const GROEP_KOPPELING& link : links) {
            if (Terminated()) return;
            m_lijst.push_back(m_boom.GeefPersoon(link.Nummer2));
        }
    }
    if (Terminated()) return;
    std::vector<PERSOON_REC*> volgorde;
    volgorde.reserve(m_lijst.size());
    for (PERSOON_REC& p : m_lijst)
        volgorde.push_back(&p);
    if (!SorteerOpNaam(m_boom, volgorde, &Gestopt, this) || Terminated()) return;
    // The records are put into that order where they are: a second list of a
    // million records would double the memory written.
    std::vector<std::size_t> bron(volgorde.size());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        bron[i] = std::size_t(volgorde[i] - m_lijst.data());
    ZetInVolgorde(m_lijst, bron);
}

ThreadPersonenInGroep::~ThreadPersonenInGroep()
{
    Stop(false);
}

void ThreadPersonenInGroep::StartForPersoon(std::uint32_t groep, Stamboom& boom, EindHandler eind)
{
    Start(groep, {}, boom, std::move(eind));
}

void ThreadPersonenInGroep::StartForGroep(std::vector<PERSOON_REC> lijst, Stamboom& boom, EindHandler eind)
{
    Start(0, std::move(lijst), boom, std::move(eind));
}

void ThreadPersonenInGroep::Start(std::uint32_t groep, std::vector<PERSOON_REC> lijst, Stamboom& boom,
                                  EindHandler eind)
{
    if (!m_idle || m_worker != nullptr) {
        werker_log::Start(QStringLiteral("groep"), werker_log::Id(m_worker), true);
        return;
    }
    auto* worker = new PersonenInGroep(groep, std::move(lijst), boom);
    worker->SetFreeOnTerminate(true);
    worker->OnTerminate = [this, worker, eind = std::move(eind)] {
        std::vector<PERSOON_REC> uit = std::move(worker->Lijst());
        Stop(true);
        if (eind) eind(std::move(uit));
    };
    m_worker = worker;
    m_idle = false;
    // The worker reads the tree's files: a switch of their mode stops it first.
    m_statusWachter = status_wissel::Voeg(boom, [this] { Stop(false); });
    worker->Start();
    werker_log::Start(QStringLiteral("groep"), werker_log::Id(worker), false);
    m_start.start();
}

void ThreadPersonenInGroep::Stop(bool eindNotificatie)
{
    werker_log::Stop(QStringLiteral("groep"), m_start, werker_log::Id(m_worker),
                     eindNotificatie ? QStringLiteral("normaal gestopt")
                     : m_idle        ? QStringLiteral("thread was niet gestart")
                                     : QStringLiteral("afgebroken"));
    if (eindNotificatie) {
        // The worker frees itself after its end notification.
        m_idle = true;
        m_worker = nullptr;
        status_wissel::Verwijder(std::exchange(m_statusWachter, 0));
        return;
    }
    if (m_idle) return;
    m_idle = true;
    status_wissel::Verwijder(std::exchange(m_statusWachter, 0));
    StopEnVerwijder(std::exchange(m_worker, nullptr));
}
