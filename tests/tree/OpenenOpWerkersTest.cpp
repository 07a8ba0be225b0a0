// Opening a tree hands independent pieces to workers (the relation index, the
// text stores, the fact list) when it runs on the main thread of a writable
// run; a read-only run opens one step after the other. Both must give the same
// tree: the same person order, relation entries, facts in the same order and
// the same texts.

#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Beeld
{
    std::vector<std::uint32_t> volgorde; // the display order
    std::vector<std::array<std::uint32_t, 4>> relaties;
    std::vector<std::array<std::int32_t, 4>> feiten; // in list order: number, kind, begin, slot
    std::vector<QString> namen;                      // surname and first names of each person in order
    std::vector<std::int32_t> slots;                 // the person file's slot of each person in order
    std::array<std::uint32_t, 3> indexen{};          // birth, marriage, death index counts
};

Beeld Neem(Stamboom& boom)
{
    Beeld b;
    objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::uint32_t nummer = lijst.SortedAt(i);
        b.volgorde.push_back(nummer);
        const std::optional<PERSOON_REC> p = lijst.Find(nummer);
        b.namen.push_back(p ? boom.Tekst(TekstBestand::Achternaam, p->Persoon.Achternaam) + u'|' +
                                  boom.Tekst(TekstBestand::Voornamen, p->Persoon.Voornamen)
                            : QString());
        b.slots.push_back(p ? p->Persoon.Slot : -1);
        std::vector<RELATIE_IDX> entries;
        boom.Relaties(nummer, entries);
        for (const RELATIE_IDX& e : entries)
            b.relaties.push_back({e.Persoon, e.AnderePersoon, std::uint32_t(e.Type), e.RelatieCode});
    }
    for (std::uint32_t i = 0; i < boom.FeitenLijst.Count(); ++i) {
        const FEIT* f = boom.FeitenLijst[i];
        b.feiten.push_back({f->Nummer, f->Soort, std::int32_t(f->BeginDatum), f->Slot});
    }
    b.indexen = {boom.GeboorteIdx.Count(), boom.HuwelijkIdx.Count(), boom.OverlijdenIdx.Count()};
    return b;
}

// Opens the tree, read-only (one step after the other) or writable (with its
// workers), and takes what it shows.
Beeld OpenEnNeem(const QString& container, bool alleenLezen)
{
    nsStirwen::ReadOnlyMode = alleenLezen;
    Beeld b;
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, false)) << alleenLezen;
        b = Neem(boom);
        boom.BoomSluiten();
    }
    nsStirwen::ReadOnlyMode = false;
    return b;
}

// A saved tree of aantal persons whose person file has every seventh slot
// deleted; weg gets those slots.
std::unique_ptr<Stamboom> MakeGevuldeBoomMetGaten(const QString& container, std::uint32_t aantal,
                                                  std::vector<std::int32_t>& weg)
{
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, aantal, 7);
    if (!boom) return nullptr;
    for (std::uint32_t slot = 3; slot < boom->Personen.Count(); slot += 7) {
        if (!boom->Personen.Delete(slot, true)) return nullptr;
        weg.push_back(static_cast<std::int32_t>(slot));
    }
    if (!boom->BoomBewaren()) return nullptr;
    return boom;
}

TEST(OpenenOpWerkers, GivesTheTreeThatTheOpeningStepByStepGives)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Werkers.stwf"));
    constexpr std::uint32_t kPersonen = 3000;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, kPersonen, 5);
        ASSERT_TRUE(boom);
        // Two facts for every other person, in an order unlike the list's.
        std::vector<FEIT> feiten;
        std::vector<FEIT_KOPPELING> links;
        for (std::uint32_t p = 1; p <= kPersonen; p += 2)
            for (std::int32_t k = 0; k < 2; ++k) {
                FEIT f(static_cast<std::int32_t>(feiten.size() + 1));
                f.Soort = k + 1;
                f.BeginDatum = objDate(std::uint8_t(1 + (p * 7) % 28), std::uint8_t(1 + p % 12),
                                       std::uint16_t(1950 - (p * 13) % 200))
                                   .Value();
                f.Slot = static_cast<std::int32_t>(feiten.size());
                feiten.push_back(f);
                links.push_back(FEIT_KOPPELING{p, LinkSoortPersoon, static_cast<std::uint32_t>(f.Nummer),
                                               LinkSoortFeit});
            }
        ASSERT_TRUE(boom->Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true));
        ASSERT_TRUE(boom->FeitKoppelingen.AddAll(links));
        ASSERT_TRUE(boom->BoomBewaren());
    }
    const Beeld stap = OpenEnNeem(container, true);
    const Beeld werkers = OpenEnNeem(container, false);
    ASSERT_EQ(stap.volgorde.size(), kPersonen);
    ASSERT_EQ(stap.feiten.size(), kPersonen);
    EXPECT_GT(stap.relaties.size(), kPersonen / 2);
    EXPECT_FALSE(stap.namen.front().isEmpty());
    EXPECT_EQ(werkers.volgorde, stap.volgorde);
    EXPECT_EQ(werkers.namen, stap.namen);
    EXPECT_EQ(werkers.slots, stap.slots);
    EXPECT_EQ(werkers.relaties, stap.relaties);
    EXPECT_EQ(werkers.feiten, stap.feiten);
    EXPECT_EQ(werkers.indexen, stap.indexen);
}

// The opening reads the person records straight from the container while it
// unpacks it: deleted slots are passed over and each person keeps its slot, as
// when the unpacked person file is read (read-only, one step after the other).
TEST(OpenenOpWerkers, PersonsReadFromTheContainerKeepTheirSlotsPastDeletedOnes)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Gaten.stwf"));
    constexpr std::uint32_t kPersonen = 900;
    std::vector<std::int32_t> weg;
    {
        std::unique_ptr<Stamboom> boom = MakeGevuldeBoomMetGaten(container, kPersonen, weg);
        ASSERT_TRUE(boom);
    }
    const Beeld stap = OpenEnNeem(container, true);
    const Beeld werkers = OpenEnNeem(container, false);
    ASSERT_EQ(stap.volgorde.size(), kPersonen - weg.size());
    for (const std::int32_t slot : weg)
        EXPECT_EQ(std::count(stap.slots.begin(), stap.slots.end(), slot), 0) << slot;
    EXPECT_EQ(werkers.volgorde, stap.volgorde);
    EXPECT_EQ(werkers.namen, stap.namen);
    EXPECT_EQ(werkers.slots, stap.slots);
}

// The person records read from the container before the unpack are the
// unpacked file's only while the container's path still names the file read:
// a container put in its place before the unpack opened it gives the list of
// the tree that was unpacked.
TEST(OpenenOpWerkers, AContainerReplacedBeforeTheUnpackGivesTheUnpackedPersons)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Boom.stwf"));
    const QString ander = tmp.filePath(QStringLiteral("Ander.stwf"));
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, 400, 3);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(ander, 650, 9);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    // What the other tree shows, opened from a copy under the tree's own name.
    const QString kopieMap = tmp.filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(QDir().mkpath(kopieMap));
    const QString kopie = kopieMap + QStringLiteral("/Boom.stwf");
    ASSERT_TRUE(QFile::copy(ander, kopie));
    Beeld verwacht;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(kopie, false));
        verwacht = Neem(boom);
        boom.BoomSluiten();
    }
    ASSERT_EQ(verwacht.volgorde.size(), 650u);

    StamboomDiensten d = HuidigeStamboomDiensten();
    bool vervangen = false;
    d.Uitpakken = [&](StamboomEigenschappen& record, const QString& pad, const QString& naam,
                      const QString& werkmap) {
        vervangen =
            std::rename(QFile::encodeName(ander).constData(), QFile::encodeName(pad).constData()) == 0;
        return StamboomContainer::UnPackVoorOpenen(record, pad, naam, werkmap);
    };
    const StamboomDiensten normaal = ZetStamboomDiensten(d);
    Beeld b;
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, false));
        b = Neem(boom);
        boom.BoomSluiten();
    }
    ZetStamboomDiensten(normaal);
    ASSERT_TRUE(vervangen);
    EXPECT_EQ(b.volgorde, verwacht.volgorde);
    EXPECT_EQ(b.namen, verwacht.namen);
    EXPECT_EQ(b.slots, verwacht.slots);
}

} // namespace
