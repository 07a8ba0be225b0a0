// The material and source lists of an opened tree fill on workers, as the fact
// list does: a person's material and a source are found by number while a list
// waits for its order, a reader of the order waits for the whole list, which is
// the list the step-by-step opening makes; the fill stops within 100 ms (also
// inside the order) and the first call after a stop makes the list whole; a
// failed fill is reported as the opening's failure on the main thread, after
// which the tree is only read.

#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Achtergrondlijst.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A picture for every fifth person: person 5k + 1 has material k + 1.
constexpr std::uint32_t kPersonen = 60;
constexpr std::uint32_t kMateriaal = 12;
constexpr std::int32_t kBronnen = 40;

// The material order of a test: by number descending (unlike the file's), held
// at a gate that polls the stop as the real order does; it may fail instead.
struct Orde
{
    std::atomic<bool> poort{false};
    std::atomic<bool> begonnen{false};
    std::atomic<int> aanroepen{0};
    std::atomic<bool> mislukt{false};
};

std::vector<std::int32_t> Aflopend()
{
    std::vector<std::int32_t> uit;
    for (std::uint32_t n = kMateriaal; n >= 1; --n)
        uit.push_back(std::int32_t(n));
    return uit;
}

class LijstVulling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwen::StoreThreadId = CurrentThreadId();
        nsStirwen::ReadOnlyMode = false;
        ASSERT_TRUE(tmp.isValid());
        container = tmp.filePath(QStringLiteral("Materiaal.stwf"));
        {
            std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, kPersonen, 3, nullptr, {0, true});
            ASSERT_TRUE(boom);
            ASSERT_EQ(boom->Materiaal.Count(), kMateriaal);
            // Sources whose archive and note texts repeat, in capitals and not,
            // stored out of their order.
            const QStringList archieven{
                QStringLiteral("Gemeentearchief Zwolle"), QStringLiteral("archief Eemland"),
                QStringLiteral("GEMEENTEARCHIEF ZWOLLE"), QStringLiteral("Archief Delft")};
            const QStringList notities{QStringLiteral("doopboek 1790"), QStringLiteral("Akte 12"),
                                       QStringLiteral("bevolkingsregister"), QStringLiteral("akte 12")};
            std::vector<QString> teksten;
            for (const QStringList* l : {&archieven, &notities})
                for (const QString& t : *l)
                    teksten.push_back(t);
            const std::vector<std::uint32_t> id = boom->Tekstbestand(stwf::Notitie)->ZetTexts(teksten, true);
            std::vector<BRON> bronnen;
            for (std::int32_t n = kBronnen; n >= 1; --n) {
                BRON b(n);
                b.Type = n % 5;
                b.Archief = id[std::size_t(n * 7 % 4)];
                b.Akte = n % 6;
                b.Notitie = id[std::size_t(4 + n * 3 % 4)];
                b.Slot = std::int32_t(bronnen.size());
                bronnen.push_back(b);
            }
            {
                // As an older program wrote them: a live slot (status 0, then
                // the record) each.
                const QString pad = boom->BronRecords.GetFileName();
                QFile::setPermissions(pad, QFile::permissions(pad) | QFileDevice::WriteOwner);
                QFile f(pad);
                ASSERT_TRUE(f.open(QIODevice::Append));
                for (const BRON& b : bronnen) {
                    f.write(QByteArray(4, '\0'));
                    f.write(reinterpret_cast<const char*>(&b), sizeof b);
                }
            }
            ASSERT_EQ(boom->BronRecords.Count(), std::uint32_t(kBronnen));
            ASSERT_TRUE(boom->BoomBewaren());
            boom->BoomSluiten();
        }
        bronKolommen = Nsprogrammasettings::ProgramSettings.SourceList;
        auto& sort = Nsprogrammasettings::ProgramSettings.SourceList.Columns.ColumnSort;
        std::fill(std::begin(sort), std::end(sort), 0);
        sort[0] = 3; // archive
        sort[1] = 5; // note
        sort[2] = 4; // deed
        normaal = HuidigeStamboomDiensten();
        StamboomDiensten d = normaal;
        d.Fout = [this](const QString& tekst) {
            EXPECT_TRUE(IsMainThread());
            fouten.push_back(tekst);
        };
        d.ArchiveLess = [](Stamboom&, const ARCHIVE& a, const ARCHIVE& b) { return a.Nummer > b.Nummer; };
        d.ArchiveSort = [this](Stamboom&, std::vector<ARCHIVE*>& lijst, const std::atomic<bool>* stop) {
            ++orde.aanroepen;
            orde.begonnen = true;
            while (!orde.poort.load()) {
                if (stop && stop->load()) throw LijstVullingGestopt{};
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (orde.mislukt.load()) throw std::runtime_error("orde mislukt");
            std::sort(lijst.begin(), lijst.end(),
                      [](const ARCHIVE* a, const ARCHIVE* b) { return a->Nummer > b->Nummer; });
        };
        ZetStamboomDiensten(d);
    }
    void TearDown() override
    {
        ZetStamboomDiensten(normaal);
        Nsprogrammasettings::ProgramSettings.SourceList = bronKolommen;
        nsStirwen::ReadOnlyMode = false;
    }
    static void WachtTot(const std::atomic<bool>& vlag)
    {
        while (!vlag.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static std::vector<std::int32_t> Volgorde(const Stamboom& boom)
    {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0;; ++i) {
            const std::optional<ARCHIVE> a = boom.MateriaalOpPositie(i);
            if (!a) break;
            uit.push_back(a->Nummer);
        }
        return uit;
    }

    static std::vector<std::int32_t> Bronvolgorde(const Stamboom& boom)
    {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0;; ++i) {
            const std::optional<BRON> b = boom.BronOpPositie(i);
            if (!b) break;
            uit.push_back(b->Nummer);
        }
        return uit;
    }

    QTemporaryDir tmp;
    QString container;
    StamboomDiensten normaal;
    Nsprogrammasettings::TListGrid<Nsprogrammasettings::SourceListColumns> bronKolommen;
    Orde orde;
    std::vector<QString> fouten;
};

} // namespace

TEST_F(LijstVulling, APersonsMaterialIsFoundBeforeTheOrderAndTheOrderOnlyWhole)
{
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    // The order is held: the opening did not wait for it.
    EXPECT_NE(boom.Materiaal.Stand(), Materiaallijst::Staat::Klaar);
    // What a person's page reads: the person's pictures, by number.
    std::vector<ARCHIVE> items;
    boom.GetMateriaal(6, LinkSoortPersoon, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Nummer, 2);
    EXPECT_EQ(items[0].Mediasoort, MediaAfbeelding);
    EXPECT_EQ(boom.TekstVan(stwf::MateriaalTekst, items[0].Pad), QStringLiteral("foto's\\Persoon 6.jpg"));
    ARCHIVE jpeg;
    ASSERT_TRUE(boom.EersteJpegMateriaal(11, jpeg));
    EXPECT_EQ(jpeg.Nummer, 3);
    EXPECT_TRUE(boom.ZoekMateriaal(kMateriaal).has_value());
    EXPECT_FALSE(boom.ZoekMateriaal(kMateriaal + 1).has_value());
    EXPECT_EQ(boom.AantalMateriaal(), kMateriaal);
    EXPECT_NE(boom.Materiaal.Stand(), Materiaallijst::Staat::Klaar);

    // A reader of the order on another thread waits for the whole list.
    std::vector<std::int32_t> gezien;
    std::atomic<bool> klaar{false};
    std::thread lezer([&] {
        gezien = Volgorde(boom);
        klaar = true;
    });
    WachtTot(orde.begonnen);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(klaar.load());
    orde.poort = true;
    lezer.join();
    EXPECT_EQ(gezien, Aflopend());
    EXPECT_EQ(boom.Materiaal.Stand(), Materiaallijst::Staat::Klaar);
    EXPECT_EQ(orde.aanroepen.load(), 1);
    // Found by number in the whole list as before.
    boom.GetMateriaal(6, LinkSoortPersoon, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Nummer, 2);
    boom.BoomSluiten();
    EXPECT_TRUE(fouten.empty());
}

TEST_F(LijstVulling, AStopInsideTheOrderEndsTheFillWithin100msAndTheFirstCallMakesItWhole)
{
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    // As a reader of the order does: the order begins, and is held inside.
    boom.Materiaal.Orden();
    WachtTot(orde.begonnen);
    QElapsedTimer klok;
    klok.start();
    // As the tree does before its files change mode.
    BoomLezers::StopWerkers(boom);
    EXPECT_LT(klok.elapsed(), 100);
    EXPECT_EQ(boom.Materiaal.Stand(), Materiaallijst::Staat::Onderbroken);
    // The first call fills the list here, whole and in order, once.
    orde.poort = true;
    EXPECT_EQ(Volgorde(boom), Aflopend());
    EXPECT_EQ(boom.Materiaal.Stand(), Materiaallijst::Staat::Klaar);
    EXPECT_EQ(orde.aanroepen.load(), 2);
    EXPECT_EQ(boom.AantalMateriaal(), kMateriaal);
    boom.BoomSluiten();
    EXPECT_TRUE(fouten.empty());
}

TEST_F(LijstVulling, AFailedFillIsReportedOnTheMainThreadAndTheTreeIsOnlyRead)
{
    orde.mislukt = true;
    orde.poort = true;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    // The reader waits for the fill, which fails: the list is empty, never half.
    EXPECT_FALSE(boom.MateriaalOpPositie(0).has_value());
    EXPECT_EQ(boom.Materiaal.Stand(), Materiaallijst::Staat::Mislukt);
    EXPECT_EQ(boom.AantalMateriaal(), 0u);
    // Told on the main thread, once (the wait served it already, or its event
    // loop does).
    StwThread::CheckSynchronize();
    ASSERT_EQ(fouten.size(), 1u);
    EXPECT_TRUE(fouten[0].contains(QStringLiteral("Fout in vullen materiaallijst")))
        << fouten[0].toStdString();
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    boom.BoomSluiten();
}

TEST_F(LijstVulling, ASourceIsFoundBeforeTheOrderAndTheListIsTheOneTheStepByStepOpeningMakes)
{
    orde.poort = true;
    // Read-only: one step after the other, the lists filled before the
    // opening ends.
    std::vector<std::int32_t> stap, materiaalStap;
    nsStirwen::ReadOnlyMode = true;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, false));
        EXPECT_EQ(boom.Bronnen.Stand(), Bronnenlijst::Staat::Klaar);
        stap = Bronvolgorde(boom);
        materiaalStap = Volgorde(boom);
        boom.BoomSluiten();
    }
    nsStirwen::ReadOnlyMode = false;
    ASSERT_EQ(stap.size(), std::size_t(kBronnen));
    EXPECT_EQ(materiaalStap, Aflopend());
    // Not in number order: the keys decide.
    EXPECT_FALSE(std::is_sorted(stap.begin(), stap.end()));

    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    EXPECT_NE(boom.Bronnen.Stand(), Bronnenlijst::Staat::Klaar) << "the opening waited for the order";
    // By number, as a person's page reads its sources.
    const BRON b = boom.LeesBron(17);
    EXPECT_EQ(b.Nummer, 17);
    EXPECT_EQ(b.Akte, 17 % 6);
    EXPECT_EQ(boom.LeesBron(std::uint32_t(kBronnen + 1)).Nummer, 0);
    EXPECT_EQ(boom.AantalBronnen(), std::uint32_t(kBronnen));
    EXPECT_NE(boom.Bronnen.Stand(), Bronnenlijst::Staat::Klaar);
    // A reader of places gets the whole list.
    EXPECT_EQ(Bronvolgorde(boom), stap);
    EXPECT_EQ(boom.Bronnen.Stand(), Bronnenlijst::Staat::Klaar);
    EXPECT_EQ(Volgorde(boom), materiaalStap);
    // Ordered anew by the keys, the list stays the same.
    boom.SorteerBronnen();
    EXPECT_EQ(Bronvolgorde(boom), stap);
    boom.BoomSluiten();
    EXPECT_TRUE(fouten.empty());
}
