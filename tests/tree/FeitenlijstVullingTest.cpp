// The fact list filled on a worker: readers by number wait only for the records
// read, readers of the order for the whole list, never seeing it unfinished; the
// fill stops within 100 ms when the tree's workers are stopped, and the first
// call after a stop fills it; a failure is reported on the main thread once;
// the order is made once the starting thread's event loop waits, or a reader
// needs it.

#include "tree/Feitenlijst.h"

#include "platform/StwThread.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Staat = Feitenlijst::Staat;

// Facts numbered 1..n, in the file order given by nummers (slot = position).
std::vector<FEIT> Blok(const std::vector<std::int32_t>& nummers)
{
    std::vector<FEIT> blok;
    for (std::size_t i = 0; i < nummers.size(); ++i) {
        blok.emplace_back(nummers[i]);
        blok.back().Slot = static_cast<std::int32_t>(i);
    }
    return blok;
}

// The fill of a test: the block read, then held until poort opens (or the stop
// comes), then listed in number order descending (an order unlike the file's).
struct Vulling
{
    std::vector<std::int32_t> nummers;
    std::atomic<bool> poort{false};
    std::atomic<bool> gelezen{false};
    std::atomic<int> bijNood{0};
    bool mislukt = false;

    Staat operator()(Feitenlijst& lijst, const std::atomic<bool>& stop)
    {
        if (mislukt) return Staat::Mislukt;
        FEIT* begin = lijst.Gelezen(Blok(nummers));
        gelezen = true;
        while (!poort.load()) {
            if (stop.load()) throw FeitenlijstGestopt{};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<FEIT*> orde;
        for (std::size_t i = 0; i < nummers.size(); ++i)
            orde.push_back(begin + i);
        std::sort(orde.begin(), orde.end(), [](const FEIT* a, const FEIT* b) { return a->Nummer > b->Nummer; });
        for (FEIT* f : orde)
            lijst.Ongewacht().Add(f);
        return Staat::Klaar;
    }
};

class FeitenlijstVulling : public ::testing::Test
{
protected:
    void Start(Vulling& v, int* meldingen = nullptr)
    {
        lijst.Start(
            boom, [this, &v](const std::atomic<bool>& stop) { return v(lijst, stop); },
            [this, &v] {
                ++v.bijNood;
                std::vector<FEIT> blok = Blok(v.nummers);
                for (FEIT& f : blok)
                    lijst.Ongewacht().Add(&f);
                lijst.NeemBlok(std::move(blok));
                return Staat::Klaar;
            },
            [meldingen] {
                if (meldingen) ++*meldingen;
            });
    }
    static void WachtTot(const std::atomic<bool>& vlag)
    {
        while (!vlag.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Stamboom boom{nullptr, true};
    Feitenlijst lijst;
};

} // namespace

TEST_F(FeitenlijstVulling, ByNumberAfterTheReadAndTheOrderOnlyWhenWhole)
{
    // The file in number order and out of it (then a table by number is made).
    for (const std::vector<std::int32_t>& nummers :
         {std::vector<std::int32_t>{1, 2, 3, 5, 8}, std::vector<std::int32_t>{8, 3, 5, 1, 2}}) {
        Vulling v;
        v.nummers = nummers;
        Start(v);
        WachtTot(v.gelezen);
        // The order is not there yet: found by number, counted and topped.
        EXPECT_EQ(lijst.Stand(), Staat::Gelezen);
        ASSERT_NE(lijst.Find(5), nullptr);
        EXPECT_EQ(lijst.Find(5)->Nummer, 5);
        EXPECT_EQ(lijst.Get(8).Nummer, 8);
        EXPECT_EQ(lijst.Find(4), nullptr);
        EXPECT_EQ(lijst.Get(9).Nummer, 0);
        EXPECT_EQ(lijst.Count(), 5u);
        EXPECT_EQ(lijst.HighestNumber(), 8u);

        // A reader of the order on another thread waits for the whole list.
        std::vector<std::int32_t> gezien;
        std::atomic<bool> gelezenDoorLezer{false};
        std::thread lezer([&] {
            const GenericList<FEIT>& heel = lijst.Lijst();
            for (std::uint32_t i = 0; i < heel.Count(); ++i)
                gezien.push_back(heel[i]->Nummer);
            gelezenDoorLezer = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(gelezenDoorLezer.load());
        v.poort = true;
        lezer.join();
        EXPECT_EQ(gezien, (std::vector<std::int32_t>{8, 5, 3, 2, 1}));
        EXPECT_EQ(lijst.Stand(), Staat::Klaar);
        EXPECT_EQ(lijst.Find(3)->Nummer, 3);
        lijst.Stop();
        lijst.Clear(true);
    }
}

TEST_F(FeitenlijstVulling, TheWorkersStopEndsTheFillWithin100msAndTheFirstCallFillsIt)
{
    Vulling v;
    v.nummers = {1, 2, 3};
    Start(v);
    WachtTot(v.gelezen);
    EXPECT_EQ(BoomLezers::Aantal(boom), 1);
    QElapsedTimer klok;
    klok.start();
    // As the tree does before its files change mode.
    BoomLezers::StopWerkers(boom);
    EXPECT_LT(klok.elapsed(), 100);
    EXPECT_EQ(lijst.Stand(), Staat::Onderbroken);
    EXPECT_EQ(v.bijNood.load(), 0);
    // The first call fills the list here, whole, once.
    EXPECT_EQ(lijst.Count(), 3u);
    EXPECT_EQ(lijst.Lijst().Count(), 3u);
    EXPECT_EQ(lijst.Stand(), Staat::Klaar);
    EXPECT_EQ(v.bijNood.load(), 1);
    lijst.Stop();
    lijst.Clear(true);
}

TEST_F(FeitenlijstVulling, TheTreesEndStopsTheFillAndEmptyingFillsNothing)
{
    Vulling v;
    v.nummers = {4, 5};
    Start(v);
    WachtTot(v.gelezen);
    QElapsedTimer klok;
    klok.start();
    BoomLezers::StopAlle(boom);
    EXPECT_LT(klok.elapsed(), 100);
    EXPECT_EQ(BoomLezers::Aantal(boom), 0);
    // The close empties the list: a stopped fill is not made for that.
    lijst.Clear(true);
    EXPECT_EQ(lijst.Stand(), Staat::Klaar);
    EXPECT_EQ(lijst.Count(), 0u);
    EXPECT_EQ(v.bijNood.load(), 0);
}

TEST_F(FeitenlijstVulling, AFailedFillIsReportedOnTheMainThreadUnlessTheListWentSince)
{
    for (const bool gesloten : {false, true}) {
        SCOPED_TRACE(gesloten ? "closed before the report" : "still open");
        int meldingen = 0;
        Vulling v;
        v.mislukt = true;
        Start(v, &meldingen);
        // Readers do not wait for a failed fill: the list is empty.
        EXPECT_EQ(lijst.Count(), 0u);
        EXPECT_EQ(lijst.Stand(), Staat::Mislukt);
        EXPECT_EQ(meldingen, 0); // not on the worker: queued for this thread
        if (gesloten) {
            lijst.Stop();
            lijst.Clear(true);
        }
        StwThread::CheckSynchronize();
        EXPECT_EQ(meldingen, gesloten ? 0 : 1);
        lijst.Stop();
        lijst.Clear(true);
    }
}

namespace {

// The tree's fill: the block read, then ordered (here: listed as read) once the
// list allows it.
struct OrdenendeVulling
{
    std::atomic<bool> gelezen{false};
    std::atomic<bool> geordend{false};

    Staat operator()(Feitenlijst& lijst, const std::atomic<bool>& stop)
    {
        const std::vector<std::int32_t> nummers{3, 1, 2};
        FEIT* begin = lijst.Gelezen(Blok(nummers));
        gelezen = true;
        lijst.WachtOpOrdenen(stop);
        geordend = true;
        for (std::size_t i = 0; i < nummers.size(); ++i)
            lijst.Ongewacht().Add(begin + i);
        return Staat::Klaar;
    }
};

} // namespace

TEST_F(FeitenlijstVulling, TheOrderWaitsForTheEventLoopOfTheStartingThreadOrForAReaderOfTheOrder)
{
    for (const bool lus : {true, false}) {
        SCOPED_TRACE(lus ? "the event loop waits for events" : "a reader of the order");
        OrdenendeVulling v;
        lijst.Start(boom, [this, &v](const std::atomic<bool>& stop) { return v(lijst, stop); }, {}, {});
        WachtTot(v.gelezen);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(v.geordend.load()) << "not while this thread is busy";
        EXPECT_EQ(lijst.Stand(), Staat::Gelezen);
        ASSERT_NE(lijst.Find(2), nullptr);
        EXPECT_EQ(lijst.Find(2)->Nummer, 2);
        if (lus) {
            QEventLoop wacht;
            QTimer::singleShot(50, &wacht, &QEventLoop::quit);
            wacht.exec();
            WachtTot(v.geordend);
        }
        // Here the reader lets the order be made, and waits for it.
        ASSERT_EQ(lijst.Lijst().Count(), 3u);
        EXPECT_TRUE(v.geordend.load());
        EXPECT_EQ(lijst.Stand(), Staat::Klaar);
        EXPECT_EQ(lijst[0]->Nummer, 3);
        lijst.Stop();
        lijst.Clear(true);
    }
}

TEST_F(FeitenlijstVulling, AFillWaitingToOrderStopsWithin100ms)
{
    OrdenendeVulling v;
    lijst.Start(boom, [this, &v](const std::atomic<bool>& stop) { return v(lijst, stop); }, {}, {});
    WachtTot(v.gelezen);
    QElapsedTimer klok;
    klok.start();
    BoomLezers::StopWerkers(boom);
    EXPECT_LT(klok.elapsed(), 100);
    EXPECT_EQ(lijst.Stand(), Staat::Onderbroken);
    EXPECT_FALSE(v.geordend.load());
    lijst.Clear(true);
    EXPECT_EQ(lijst.Stand(), Staat::Klaar);
}
