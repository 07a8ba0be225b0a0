// Texts kept on a thread for a batch of reads (TekstenOnthouden) read as the
// text stores do, are read from the store once while nothing changes, and are
// read again after any change.

#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/TekstenOnthouden.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Lezing
{
    TekstBestand bestand;
    std::uint32_t nummer;
};

std::vector<QString> LeesAlle(const Stamboom& boom, const std::vector<Lezing>& lezingen)
{
    std::vector<QString> uit;
    for (const Lezing& l : lezingen)
        uit.push_back(boom.Tekst(l.bestand, l.nummer));
    return uit;
}

// Whether two reads of the same texts hand out the same characters (a kept
// text shares them; a text read from its store anew has its own).
bool Gedeeld(const QString& a, const QString& b)
{
    return !a.isNull() && a.constData() == b.constData();
}

TEST(TekstenOnthouden, KeptTextsReadAsTheStoresUntilAnythingChanges)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir map;
    ASSERT_TRUE(map.isValid());
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Teksten.stwf")), 40);
    std::unique_ptr<Stamboom> ander = MaakGevuldeBoom(map.filePath(QStringLiteral("Ander.stwf")), 10, 2);
    ASSERT_TRUE(boom && ander);
    const PERSOON_REC p = boom->GeefPersoon(3);
    const PERSOON_REC q = boom->GeefPersoon(4);
    ASSERT_NE(p.Persoon.Voornamen, 0u);
    ASSERT_NE(p.Persoon.Achternaam, 0u);
    ASSERT_NE(q.Persoon.Voornamen, p.Persoon.Voornamen);
    TxtFile<char16_t>* voornamen = boom->Tekstbestand(stwf::Voornaam);
    ASSERT_NE(voornamen, nullptr);
    const std::uint32_t hoogste = voornamen->indexCreate(u"Onthouden-eerste", true);
    ASSERT_NE(hoogste, 0u);
    // Two stores, one number read in each, the same number twice, a number no
    // store holds, number 0 and the number past the highest.
    const std::vector<Lezing> lezingen = {
        {TekstBestand::Voornamen, p.Persoon.Voornamen},  {TekstBestand::Achternaam, p.Persoon.Achternaam},
        {TekstBestand::Voornamen, q.Persoon.Voornamen},  {TekstBestand::Voornamen, p.Persoon.Voornamen},
        {TekstBestand::Achternaam, p.Persoon.Voornamen}, {TekstBestand::Voornamen, 0},
        {TekstBestand::Voornamen, hoogste},              {TekstBestand::Voornamen, hoogste + 1000},
    };
    const std::vector<QString> zonder = LeesAlle(*boom, lezingen);
    ASSERT_FALSE(zonder[0].isEmpty());
    ASSERT_TRUE(zonder[5].isNull());
    ASSERT_EQ(zonder[6], QStringLiteral("Onthouden-eerste"));
    ASSERT_TRUE(zonder[7].isNull());

    struct Uitkomst
    {
        std::vector<QString> eerst, weer, naBinnen, naWijziging, anderEerst, anderWeer;
    } u;
    std::thread werker([&] {
        const TekstenOnthouden scope;
        u.eerst = LeesAlle(*boom, lezingen);
        u.weer = LeesAlle(*boom, lezingen);
        {
            const TekstenOnthouden binnen; // adds nothing, and its end ends nothing
        }
        u.naBinnen = LeesAlle(*boom, lezingen);
        // Another tree in the same scope: read from its stores each time.
        const std::vector<Lezing> vanAnder = {{TekstBestand::Voornamen, ander->GeefPersoon(2).Persoon.Voornamen}};
        u.anderEerst = LeesAlle(*ander, vanAnder);
        u.anderWeer = LeesAlle(*ander, vanAnder);
    });
    werker.join();
    EXPECT_EQ(u.eerst, zonder);
    EXPECT_EQ(u.weer, zonder);
    EXPECT_EQ(u.naBinnen, zonder);
    for (std::size_t i = 0; i < lezingen.size(); ++i) {
        SCOPED_TRACE(i);
        // Read once: every later read shares the first one's characters; texts not there are not kept.
        EXPECT_EQ(Gedeeld(u.eerst[i], u.weer[i]), !zonder[i].isNull());
        EXPECT_EQ(Gedeeld(u.eerst[i], u.naBinnen[i]), !zonder[i].isNull());
        // Outside the scope each read is the store's own.
        EXPECT_FALSE(Gedeeld(zonder[i], u.eerst[i]));
    }
    ASSERT_EQ(u.anderEerst.size(), 1u);
    EXPECT_FALSE(u.anderEerst[0].isEmpty());
    EXPECT_EQ(u.anderEerst, u.anderWeer);
    EXPECT_FALSE(Gedeeld(u.anderEerst[0], u.anderWeer[0]));

    // A change made while a scope lives: what it kept is read again.
    std::vector<QString> voor, na;
    {
        const TekstenOnthouden scope;
        voor = LeesAlle(*boom, lezingen);
        ASSERT_NE(voornamen->indexCreate(u"Onthouden-tweede", true), 0u);
        na = LeesAlle(*boom, lezingen);
    }
    EXPECT_EQ(na, zonder);
    for (std::size_t i = 0; i < lezingen.size(); ++i)
        EXPECT_FALSE(Gedeeld(voor[i], na[i])) << i;
}

} // namespace
