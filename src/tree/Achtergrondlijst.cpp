// A list that fills on a worker (tree/Achtergrondlijst.h).

#include "tree/Achtergrondlijst.h"

#include "base/DeveloperLog.h"

#include <QAbstractEventDispatcher>
#include <QString>

#include <chrono>
#include <exception>
#include <numeric>
#include <type_traits>

namespace {

class LijstWerker final : public StwThread
{
public:
    explicit LijstWerker(std::function<void()> werk) : m_werk(std::move(werk)) {}
    // Waits here because m_werk must outlive Execute; in the base destructor the member would
    // already be gone.
    ~LijstWerker() override { WaitFor(); }

protected:
    void Execute() override { m_werk(); }

private:
    std::function<void()> m_werk;
};

template <class T> std::uint32_t Nummer(const T& r)
{
    return GenericListNumber(r);
}

// The worker's name, and the fill's in the developer log.
template <class T> QString WerkerNaam()
{
    if constexpr (std::is_same_v<T, FEIT>)
        return QStringLiteral("Feiten lezen");
    else if constexpr (std::is_same_v<T, ARCHIVE>)
        return QStringLiteral("Materiaal lezen");
    else
        return QStringLiteral("Bronnen lezen");
}
template <class T> QString LogNaam()
{
    if constexpr (std::is_same_v<T, FEIT>)
        return QStringLiteral("Stamboom::VulFeitenlijst");
    else if constexpr (std::is_same_v<T, ARCHIVE>)
        return QStringLiteral("Stamboom::VulMateriaallijst");
    else
        return QStringLiteral("Stamboom::VulBronnenlijst");
}

} // namespace

// The order matters: the former fill is ended first, then the state becomes Bezig and the event
// loop's watch is laid before the worker runs, so that callers wait from the start and the worker
// finds m_ordenen as set here.
template <class T>
void Achtergrondlijst<T>::Start(const Stamboom& boom,
                                std::function<Staat(const std::atomic<bool>& stop)> werk, Vuller bijNood,
                                std::function<void()> mislukt)
{
    Stop();
    Clear(false);
    {
        std::lock_guard slot(m_slot);
        m_bijNood = std::move(bijNood);
        m_mislukt = std::move(mislukt);
        // A new flag for each fill: a report still queued from an earlier one holds the old flag,
        // which Ongeldig has set to false.
        m_geldig = std::make_shared<std::atomic<bool>>(true);
        m_stop.store(false);
        m_staat.store(Staat::Bezig);
        m_ordenen = true;
    }
    // The order waits for the event loop of this thread, when one runs here.
    if (IsMainThread()) {
        if (QAbstractEventDispatcher* lus = QAbstractEventDispatcher::instance()) {
            {
                std::lock_guard slot(m_slot);
                m_ordenen = false;
            }
            // Runs once, as it removes its own connection. Stop removes it too, so the captured
            // this is not called after the list is gone.
            m_rust = QObject::connect(lus, &QAbstractEventDispatcher::aboutToBlock, [this] {
                Orden();
                VergeetRust();
            });
        }
    }
    m_werker = std::make_unique<LijstWerker>([this, werk = std::move(werk)] {
        StwThread::NameThreadForDebugging(WerkerNaam<T>());
        Staat staat = Staat::Mislukt;
        try {
            staat = werk(m_stop);
        } catch (const LijstVullingGestopt&) {
            staat = Staat::Onderbroken;
        } catch (const std::exception& e) {
            DeveloperLogException(LogNaam<T>(), e);
        }
        Eind(staat);
    });
    // A reader of the tree like any other: it stops before the tree's files
    // change mode and before the tree goes.
    m_lezer = BoomLezers::Inschrijving(boom, BoomLezers::Soort::Werker, [this] { Stop(); });
    m_werker->Start();
}

template <class T> void Achtergrondlijst<T>::Stop()
{
    // Before the wait: a wait on the main thread serves queued calls, a
    // failure's report among them.
    Ongeldig();
    m_stop.store(true);
    if (m_werker) {
        m_werker->WaitFor();
        m_werker.reset();
    }
    m_lezer.Los();
    VergeetRust();
}

template <class T> void Achtergrondlijst<T>::VergeetRust()
{
    if (m_rust) QObject::disconnect(m_rust);
    m_rust = {};
}

template <class T> void Achtergrondlijst<T>::Orden() const
{
    std::lock_guard slot(m_slot);
    OrdenOnder();
}

template <class T> void Achtergrondlijst<T>::OrdenOnder() const
{
    if (m_ordenen) return;
    m_ordenen = true;
    m_veranderd.notify_all();
}

template <class T> void Achtergrondlijst<T>::WachtOpOrdenen(const std::atomic<bool>& stop) const
{
    std::unique_lock slot(m_slot);
    while (!m_ordenen) {
        if (stop.load(std::memory_order_relaxed)) throw LijstVullingGestopt{};
        // A stop does not notify: looked at a few times within its 100 ms.
        m_veranderd.wait_for(slot, std::chrono::milliseconds(10));
    }
}

template <class T> void Achtergrondlijst<T>::Ongeldig()
{
    std::lock_guard slot(m_slot);
    // The flag silences a report already queued; letting go of it keeps Eind from queueing a new
    // one.
    if (m_geldig) m_geldig->store(false);
    m_geldig.reset();
}

template <class T> void Achtergrondlijst<T>::Eind(Staat staat)
{
    std::lock_guard slot(m_slot);
    if (staat != Staat::Klaar) {
        // What a stopped or failed fill made is dropped: the records it added
        // are all in its blocks.
        m_lijst.Clear(false);
        m_blokken.clear();
    }
    m_gelezenBegin = nullptr;
    m_gelezenAantal = 0;
    m_opNummer = {};
    m_hoogste = 0;
    // Stored after the list is complete and the search data is dropped: a reader that sees Klaar
    // goes to the list without taking the lock.
    m_staat.store(staat);
    m_veranderd.notify_all();
    if (staat == Staat::Mislukt && m_mislukt && m_geldig) {
        // The lambda takes copies and not this, as the list may be gone when it runs.
        StwThread::Queue([melding = m_mislukt, geldig = m_geldig] {
            if (geldig->load()) melding();
        });
    }
}

template <class T> T* Achtergrondlijst<T>::Gelezen(std::vector<T> blok)
{
    const auto opNummer = [](const T& a, const T& b) { return Nummer(a) < Nummer(b); };
    std::vector<std::uint32_t> posities;
    std::uint32_t hoogste = 0;
    // An empty posities means the block is in number order itself. Otherwise it lists positions by
    // number: records 5, 2, 9 give 1, 0, 2 and the highest number 9.
    if (!std::is_sorted(blok.begin(), blok.end(), opNummer)) {
        posities.resize(blok.size());
        std::iota(posities.begin(), posities.end(), 0u);
        // The stop is polled once per many comparisons, as in the sort of the order.
        std::uint32_t vergeleken = 0;
        // Stable, so that records with one number keep their file order, on which ZoekGelezen
        // relies. A stop thrown here leaves the list untouched, as nothing is handed over yet.
        std::stable_sort(posities.begin(), posities.end(), [&](std::uint32_t a, std::uint32_t b) {
            if ((++vergeleken & 0xFFFF) == 0 && m_stop.load(std::memory_order_relaxed))
                throw LijstVullingGestopt{};
            return Nummer(blok[a]) < Nummer(blok[b]);
        });
        if (!posities.empty()) hoogste = Nummer(blok[posities.back()]);
    } else if (!blok.empty()) {
        hoogste = Nummer(blok.back());
    }
    // Taken only after the sort: Stop needs this lock in Ongeldig before it can set m_stop, which
    // the sort polls.
    std::lock_guard slot(m_slot);
    m_blokken.push_back(std::move(blok));
    T* begin = m_blokken.back().data();
    m_gelezenBegin = begin;
    m_gelezenAantal = m_blokken.back().size();
    m_opNummer = std::move(posities);
    m_hoogste = hoogste;
    m_staat.store(Staat::Gelezen);
    m_veranderd.notify_all();
    return begin;
}

template <class T> T* Achtergrondlijst<T>::ZoekGelezen(std::uint32_t nummer) const
{
    // Of records with one number (a damaged file) the last in the file.
    T* const begin = const_cast<T*>(m_gelezenBegin);
    if (m_opNummer.empty()) {
        T* const eind = begin + m_gelezenAantal;
        // The first record past nummer, so the one before it is the last with that number. Numbers
        // 3, 7, 7, 9: for 7 this is index 3 and the answer index 2; for 5 it is index 1, and the 3
        // before it gives nullptr.
        T* const na =
            std::upper_bound(begin, eind, nummer, [](std::uint32_t n, const T& f) { return n < Nummer(f); });
        return na != begin && Nummer(*(na - 1)) == nummer ? na - 1 : nullptr;
    }
    // The same search through the positions: with records 5, 2, 9, number 5 ends at place 2, and
    // place 1 holds position 0.
    const auto na =
        std::upper_bound(m_opNummer.begin(), m_opNummer.end(), nummer,
                         [begin](std::uint32_t n, std::uint32_t p) { return n < Nummer(begin[p]); });
    return na != m_opNummer.begin() && Nummer(begin[*(na - 1)]) == nummer ? begin + *(na - 1) : nullptr;
}

template <class T> bool Achtergrondlijst<T>::UitBlok(const T* f) const
{
    // std::less orders pointers into different arrays, which a plain < does not promise.
    const std::less<const T*> voor;
    for (const std::vector<T>& blok : m_blokken)
        if (!voor(f, blok.data()) && voor(f, blok.data() + blok.size())) return true;
    return false;
}

template <class T> void Achtergrondlijst<T>::Clear(bool deleteElements)
{
    // Not Wacht, which would make a stopped fill only to empty it.
    WachtOpWerker();
    if (deleteElements) {
        std::vector<T*> alle;
        m_lijst.AppendTo(alle);
        // Done while the blocks still exist: a record inside one is freed with its block and must
        // not be deleted by itself.
        for (T* f : alle)
            if (!UitBlok(f)) delete f;
        m_blokken.clear();
    }
    m_lijst.Clear(false);
    // Without this the next reader would make a stopped fill again, and the list would not stay
    // empty.
    Heel();
    // A failure of a fill before no longer concerns the list.
    if (deleteElements) Ongeldig();
}

template <class T> void Achtergrondlijst<T>::Heel()
{
    std::lock_guard slot(m_slot);
    const Staat staat = m_staat.load();
    if (staat == Staat::Onderbroken || staat == Staat::Mislukt) m_staat.store(Staat::Klaar);
}

template <class T> void Achtergrondlijst<T>::Wacht() const
{
    if (Stand() == Staat::Klaar) return;
    std::unique_lock slot(m_slot);
    WachtOp(slot, true);
}

template <class T> void Achtergrondlijst<T>::WachtOpWerker() const
{
    if (Stand() == Staat::Klaar) return;
    std::unique_lock slot(m_slot);
    for (Staat staat = m_staat.load(); staat == Staat::Bezig || staat == Staat::Gelezen;
         staat = m_staat.load()) {
        // Without this the worker could wait for an event loop that this wait keeps from running.
        OrdenOnder();
        if (IsMainThread() && m_werker && !m_werker->Finished()) {
            // The worker's calls to the main thread are served meanwhile.
            slot.unlock();
            // Waited for without the lock, as the worker takes m_slot in Eind to finish.
            m_werker->WaitFor();
            slot.lock();
        } else {
            m_veranderd.wait(slot);
        }
    }
}

// Looks at the state again after each wait, and returns at Klaar or Mislukt, at Gelezen when heel
// is false, and at Onderbroken when there is no bijNood. A failed fill is thus not tried again
// here.
template <class T> void Achtergrondlijst<T>::WachtOp(std::unique_lock<std::mutex>& slot, bool heel) const
{
    for (;;) {
        const Staat staat = m_staat.load();
        if (staat == Staat::Bezig || (heel && staat == Staat::Gelezen)) {
            // A reader of the order waits for it from now.
            if (heel) OrdenOnder();
            if (heel && IsMainThread() && m_werker && !m_werker->Finished()) {
                slot.unlock();
                m_werker->WaitFor();
                slot.lock();
            } else {
                m_veranderd.wait(slot);
            }
            continue;
        }
        if (staat == Staat::Onderbroken && m_bijNood) {
            // Filled here, by the first call that needs it; the others wait.
            m_staat.store(Staat::Bezig);
            const Vuller vul = m_bijNood;
            // Eind below takes m_slot itself. Bezig, set under the lock, keeps other callers from
            // filling too.
            slot.unlock();
            Staat uit = Staat::Mislukt;
            try {
                uit = vul();
            } catch (const std::exception& e) {
                DeveloperLogException(LogNaam<T>(), e);
            }
            const_cast<Achtergrondlijst*>(this)->Eind(uit);
            slot.lock();
            continue;
        }
        return;
    }
}

// The member templates are defined in this file, so a list of another record type needs its own
// line here.
template class Achtergrondlijst<FEIT>;
template class Achtergrondlijst<ARCHIVE>;
template class Achtergrondlijst<BRON>;
