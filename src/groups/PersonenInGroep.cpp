#include "groups/PersonenInGroep.h"

#include "groups/PersoonOrde.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"

#include <utility>

namespace {

QString ThreadHex(const PersonenInGroep* worker)
{
    return QStringLiteral("%1")
        .arg(worker != nullptr ? worker->ThreadID() : 0u, 8, 16, QLatin1Char('0'))
        .toUpper();
}

// Elapsed time as hours, minutes, seconds and hundredths.
QString Verstreken(const QElapsedTimer& start)
{
    const qint64 ms = start.isValid() ? start.elapsed() : 0;
    const qint64 honderdsten = ms / 10;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(honderdsten / 360000, 2, 10, QLatin1Char('0'))
        .arg(honderdsten / 6000 % 60, 2, 10, QLatin1Char('0'))
        .arg(honderdsten / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(honderdsten % 100, 2, 10, QLatin1Char('0'));
}

bool Gestopt(void* worker)
{
    return static_cast<PersonenInGroep*>(worker)->Terminated();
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
    SorteerOpNaam(m_boom, volgorde);
    if (Terminated()) return;
    std::vector<PERSOON_REC> gesorteerd;
    gesorteerd.reserve(m_lijst.size());
    for (PERSOON_REC* p : volgorde)
        gesorteerd.push_back(std::move(*p));
    m_lijst = std::move(gesorteerd);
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
        if (nsStirwen::TestMode.load()) {
            StwLog::Log(QString());
            StwLog::Log(QStringLiteral("00:00:00:00 start groep-thread [") + ThreadHex(m_worker) +
                        QStringLiteral("]: [FOUT] thread loopt nog"));
        }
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
    worker->Start();
    if (nsStirwen::TestMode.load()) {
        StwLog::Log(QString());
        StwLog::Log(QStringLiteral("00:00:00:00 start groep-thread [") + ThreadHex(worker) +
                    QStringLiteral("]"));
        m_start.start();
    }
}

void ThreadPersonenInGroep::Stop(bool eindNotificatie)
{
    if (nsStirwen::TestMode.load())
        StwLog::Log(Verstreken(m_start) + QStringLiteral(" stop groep-thread [") + ThreadHex(m_worker) +
                    (eindNotificatie ? QStringLiteral("]: normaal gestopt")
                     : m_idle        ? QStringLiteral("]: thread was niet gestart")
                                     : QStringLiteral("]: afgebroken")));
    if (eindNotificatie) {
        // The worker frees itself after its end notification.
        m_idle = true;
        m_worker = nullptr;
        return;
    }
    if (m_idle) return;
    m_idle = true;
    PersonenInGroep* worker = std::exchange(m_worker, nullptr);
    if (worker == nullptr) return;
    worker->OnTerminate = nullptr;
    worker->SetFreeOnTerminate(false);
    worker->Terminate();
    worker->WaitFor();
    delete worker;
}
