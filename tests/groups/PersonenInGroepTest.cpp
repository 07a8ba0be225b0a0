// The persons-of-a-group worker: the members in name order, a refused second
// start, a stop that hands nothing over.

#include "SelectieBoom.h"

#include "groups/PersonenInGroep.h"
#include "support/LogCapture.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <set>

namespace {

class PersonenInGroepTest : public SelectieBoom
{
protected:
    // Members: the fixture's persons 1 to 7 and four Bakkers: 30 and 31 with
    // equal names and dates, 32 with only the call name "Anna", 33 "Bert".
    void SetUp() override
    {
        SelectieBoom::SetUp();
        if (HasFatalFailure()) return;
        const auto bakker = [&](std::uint32_t n, const char* voornamen, const char* roepnaam) {
            Persoon(n, [&](PERSOON& r) {
                r.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, "bakker"));
                if (voornamen) r.Voornamen = Tekst(stwf::Voornaam, voornamen);
                if (roepnaam) r.Roepnaam = Tekst(stwf::Voornaam, roepnaam);
                r.GeboorteDatum = Datum(1, 1, 1900);
            });
        };
        bakker(30, "Cor", nullptr);
        bakker(31, "Cor", nullptr);
        bakker(32, nullptr, "Anna");
        bakker(33, "Bert", "Zus");
        GROEP g;
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groep = g.Nummer();
        std::vector<GROEP_KOPPELING> links;
        for (std::uint32_t n : {31u, 7u, 2u, 33u, 5u, 1u, 30u, 4u, 32u, 3u, 6u})
            links.push_back(GROEP_KOPPELING{n, 1, groep, 6});
        ASSERT_TRUE(boom->GroepKoppelingenToevoegen(links));
    }

    // Serves the event loop until the handler ran or the time is up.
    static bool Wacht(const bool& klaar)
    {
        QElapsedTimer t;
        t.start();
        while (!klaar && t.elapsed() < 10000) {
            StwThread::CheckSynchronize();
            QCoreApplication::processEvents();
        }
        return klaar;
    }

    // The end handler f, holding a token that goes when the worker holding the
    // handler is deleted (its thread joined). TearDown waits for every token, so
    // no worker outlives its test (and none ends while the program exits).
    template <class F> ThreadPersonenInGroep::EindHandler Einde(F f)
    {
        auto token = std::make_shared<int>(0);
        m_tokens.push_back(token);
        return [f = std::move(f), token](std::vector<std::uint32_t>&& uit) mutable { f(std::move(uit)); };
    }

    void TearDown() override
    {
        const auto levend = [this] {
            return std::any_of(m_tokens.begin(), m_tokens.end(),
                               [](const std::weak_ptr<int>& t) { return !t.expired(); });
        };
        QElapsedTimer t;
        t.start();
        while (levend() && t.elapsed() < 10000) {
            StwThread::CheckSynchronize();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(levend()) << "a worker was not deleted";
        SelectieBoom::TearDown();
    }

    std::uint32_t groep = 0;
    std::vector<std::weak_ptr<int>> m_tokens;
};

TEST_F(PersonenInGroepTest, MembersComeInNameOrder)
{
    ThreadPersonenInGroep controller;
    bool klaar = false;
    std::vector<std::uint32_t> lijst;
    controller.StartForPersoon(groep, *boom, Einde([&](std::vector<std::uint32_t>&& uit) {
        EXPECT_TRUE(controller.IsIdle());
        lijst = std::move(uit);
        klaar = true;
    }));
    EXPECT_FALSE(controller.IsIdle());
    ASSERT_TRUE(Wacht(klaar));
    // No surname first, by birth date; then bakker (call name Anna standing in,
    // Bert, Cor twice by number), de Vries, Jansen.
    EXPECT_EQ(lijst, (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 32, 33, 30, 31, 2, 1}));
}

TEST_F(PersonenInGroepTest, SortOnlyAndEmptyGroups)
{
    ThreadPersonenInGroep controller;
    bool klaar = false;
    std::vector<std::uint32_t> lijst;
    controller.StartForGroep({1, 31, 30}, *boom, Einde([&](std::vector<std::uint32_t>&& uit) {
        lijst = std::move(uit);
        klaar = true;
    }));
    ASSERT_TRUE(Wacht(klaar));
    EXPECT_EQ(lijst, (std::vector<std::uint32_t>{30, 31, 1}));

    for (std::uint32_t leeg : {0u, groep + 1}) {
        klaar = false;
        lijst = {1};
        controller.StartForPersoon(leeg, *boom, Einde([&](std::vector<std::uint32_t>&& uit) {
            lijst = std::move(uit);
            klaar = true;
        }));
        ASSERT_TRUE(Wacht(klaar)) << leeg;
        EXPECT_TRUE(lijst.empty()) << leeg;
    }
}

TEST_F(PersonenInGroepTest, ASecondStartIsRefusedAndAStopHandsNothingOver)
{
    const bool vorige = nsStirwen::TestMode.exchange(true);
    LogCapture log;
    ThreadPersonenInGroep controller;
    int eersteKeer = 0;
    int tweedeKeer = 0;
    std::vector<std::uint32_t> groot(200000, 1);
    controller.StartForGroep(groot, *boom, Einde([&](std::vector<std::uint32_t>&&) { ++eersteKeer; }));
    controller.StartForPersoon(groep, *boom, Einde([&](std::vector<std::uint32_t>&&) { ++tweedeKeer; }));
    controller.Stop(false);
    EXPECT_TRUE(controller.IsIdle());
    controller.Stop(false);
    for (int i = 0; i < 50; ++i) {
        StwThread::CheckSynchronize();
        QCoreApplication::processEvents();
    }
    nsStirwen::TestMode = vorige;
    EXPECT_EQ(eersteKeer, 0) << "a stopped worker's end handler ran";
    EXPECT_EQ(tweedeKeer, 0);
    // The text of each line, after the log's time and thread prefix.
    QStringList regels;
    for (const QString& regel : log.Lines()) {
        const qsizetype pijl = regel.indexOf(QStringLiteral(" -> "));
        regels << (pijl < 0 ? regel : regel.mid(pijl + 4));
    }
    ASSERT_GE(regels.size(), 6);
    EXPECT_EQ(regels[0], QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^00:00:00:00 start groep-thread \\[[0-9A-F]{8}\\]$"))
                    .match(regels[1])
                    .hasMatch())
        << regels[1].toStdString();
    const QString id = regels[1].mid(QStringLiteral("00:00:00:00 start groep-thread [").size(), 8);
    EXPECT_NE(id, QStringLiteral("00000000"));
    EXPECT_EQ(regels[2], QString());
    EXPECT_EQ(regels[3], QStringLiteral("00:00:00:00 start groep-thread [") + id +
                             QStringLiteral("]: [FOUT] thread loopt nog"));
    EXPECT_TRUE(
        regels[4].endsWith(QStringLiteral(" stop groep-thread [") + id + QStringLiteral("]: afgebroken")))
        << regels[4].toStdString();
    EXPECT_TRUE(regels[5].endsWith(QStringLiteral(" stop groep-thread [00000000]: thread was niet gestart")))
        << regels[5].toStdString();
}

// A switch of the tree's mode stops every running worker first: the sorting
// one, still at work, ends without its end handler. The small group's worker
// may have ended by itself meanwhile (the first stop serves the calls waiting
// for the main thread), and then hands over its whole list; either way both
// controllers are idle before the files change mode.
TEST_F(PersonenInGroepTest, AModeSwitchOfTheTreeStopsTheRunningWorkers)
{
    ThreadPersonenInGroep klaarVoor;
    bool klaar = false;
    klaarVoor.StartForPersoon(groep, *boom, Einde([&](std::vector<std::uint32_t>&&) { klaar = true; }));
    ASSERT_TRUE(Wacht(klaar));

    ThreadPersonenInGroep sorteert;
    ThreadPersonenInGroep verzamelt;
    int sorteertEinden = 0;
    std::vector<std::size_t> verzameld;
    sorteert.StartForGroep(std::vector<std::uint32_t>(200000, 1), *boom,
                           Einde([&](std::vector<std::uint32_t>&&) { ++sorteertEinden; }));
    verzamelt.StartForPersoon(groep, *boom,
                              Einde([&](std::vector<std::uint32_t>&& uit) { verzameld.push_back(uit.size()); }));
    ASSERT_FALSE(sorteert.IsIdle());
    ASSERT_FALSE(verzamelt.IsIdle());

    ASSERT_TRUE(boom->ZetStatus(false, false));
    EXPECT_TRUE(sorteert.IsIdle());
    EXPECT_TRUE(verzamelt.IsIdle());
    for (int i = 0; i < 50; ++i) {
        StwThread::CheckSynchronize();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sorteertEinden, 0) << "a stopped worker's end handler ran";
    EXPECT_TRUE(verzameld.empty() || verzameld == std::vector<std::size_t>{11});

    // Idle controllers stay out of later switches; a new start is accepted.
    ASSERT_TRUE(boom->ZetStatus(true, true));
    klaar = false;
    std::vector<std::uint32_t> lijst;
    verzamelt.StartForPersoon(groep, *boom, Einde([&](std::vector<std::uint32_t>&& uit) {
        lijst = std::move(uit);
        klaar = true;
    }));
    ASSERT_TRUE(Wacht(klaar));
    EXPECT_EQ(lijst.size(), 11u);
}

// The worker reads the tree on its own thread while the main thread writes
// persons (run under ThreadSanitizer too): every member comes back once, and
// the list is in name order by the names as the worker read them.
TEST_F(PersonenInGroepTest, TheMainThreadWritesPersonsWhileTheWorkerCollects)
{
    std::vector<GROEP_KOPPELING> links;
    const std::uint32_t eerste = 40;
    const std::uint32_t aantal = 3000;
    for (std::uint32_t n = eerste; n < eerste + aantal; ++n) {
        // Born long ago, so the worker's privacy decision shows them.
        Persoon(n, [&](PERSOON& r) {
            r.Voornamen = Tekst(stwf::Voornaam, "Klaas");
            r.GeboorteDatum = Datum(1, 1, 1850);
        });
        links.push_back(GROEP_KOPPELING{n, 1, groep, 6});
    }
    ASSERT_TRUE(boom->GroepKoppelingenToevoegen(links));

    ThreadPersonenInGroep controller;
    bool klaar = false;
    std::vector<std::uint32_t> lijst;
    controller.StartForPersoon(groep, *boom, Einde([&](std::vector<std::uint32_t>&& uit) {
        lijst = std::move(uit);
        klaar = true;
    }));
    const std::uint32_t anna = Tekst(stwf::Voornaam, "Anna");
    const std::uint32_t klaas = Tekst(stwf::Voornaam, "Klaas");
    QElapsedTimer t;
    t.start();
    for (std::uint32_t n = eerste; !klaar && t.elapsed() < 20000;
         n = n + 1 < eerste + aantal ? n + 1 : eerste) {
        const PERSOON_REC oud = Rec(n);
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.Voornamen = oud.Persoon.Voornamen == anna ? klaas : anna;
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
        StwThread::CheckSynchronize();
    }
    ASSERT_TRUE(Wacht(klaar));
    ASSERT_EQ(lijst.size(), aantal + 11);
    const std::set<std::uint32_t> nummers(lijst.begin(), lijst.end());
    EXPECT_EQ(nummers.size(), lijst.size());
    // The written persons (no surname, the same dates) are ordered by the first
    // name each had when the worker read it: those read as Anna by number, then
    // those read as Klaas by number, so their numbers make at most two rising
    // runs. Keys taken from different reads of a person would break that.
    std::vector<std::uint32_t> zonder;
    for (const std::uint32_t n : lijst)
        if (n >= eerste) zonder.push_back(n);
    ASSERT_EQ(zonder.size(), aantal);
    std::size_t dalingen = 0;
    for (std::size_t i = 1; i < zonder.size(); ++i)
        if (zonder[i] < zonder[i - 1]) ++dalingen;
    EXPECT_LE(dalingen, 1u);
}

} // namespace
