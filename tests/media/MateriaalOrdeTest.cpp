// The material columns, the publish state and the material order by up to
// eight keys, in both forms (one comparison, the whole list), and the tree's
// material list kept in that order once the order is installed.

#include "media/MateriaalOrde.h"

#include "MateriaalBoom.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Achtergrondlijst.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <algorithm>
#include <atomic>

namespace {

class MateriaalOrdeTest : public MateriaalBoom
{
protected:
    void SetUp() override
    {
        MateriaalBoom::SetUp();
        instellingen = Nsprogrammasettings::ProgramSettings.MaterialList;
        // 1: exists, published, two links; 2: missing, not published, one link;
        // 3: missing, published, three links; 4: exists, no folder, no extension.
        materiaal.Write(QStringLiteral("b/Zeta.JPG"), QByteArray("z"));
        materiaal.Write(QStringLiteral("noext"), QByteArray("n"));
        Materiaal(1, "b\\Zeta.JPG", MediaAfbeelding, true, "beta", {{1, true}, {2, true}});
        Materiaal(2, "Alpha.png", MediaAfbeelding, false, "Gamma", {{1, false}});
        Materiaal(3, "a\\alpha.PNG", MediaAfbeelding, true, "delta", {{1, true}, {2, false}, {3, true}});
        Materiaal(4, "noext", MediaAnder, true, "alpha", {{2, true}});
        for (std::int32_t n = 1; n <= 4; ++n) records.push_back(*boom->Materiaal.Find(std::uint32_t(n)));
    }
    void TearDown() override
    {
        Nsprogrammasettings::ProgramSettings.MaterialList = instellingen;
        MateriaalBoom::TearDown();
    }

    std::vector<std::int32_t> Nummers(const std::vector<ARCHIVE*>& lijst)
    {
        std::vector<std::int32_t> uit;
        for (const ARCHIVE* a : lijst) uit.push_back(a->Nummer);
        return uit;
    }
    std::vector<std::int32_t> LijstVanBoom()
    {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0; i < boom->Materiaal.Count(); ++i) uit.push_back(boom->Materiaal[i]->Nummer);
        return uit;
    }
    void ZetSleutels(std::initializer_list<std::int32_t> sleutels)
    {
        auto& sort = Nsprogrammasettings::ProgramSettings.MaterialList.Columns.ColumnSort;
        std::fill(std::begin(sort), std::end(sort), 0);
        std::copy(sleutels.begin(), sleutels.end(), std::begin(sort));
    }

    std::vector<ARCHIVE> records;
    Nsprogrammasettings::TListGrid<Nsprogrammasettings::MaterialListColumns> instellingen;
};

TEST_F(MateriaalOrdeTest, TheColumnsValues)
{
    const struct
    {
        std::int32_t nummer;
        std::array<const char*, AantalMateriaalKolommen> waarden;
    } gevallen[] = {
        {1, {"1", ".jpg", "b\\", "Zeta.JPG", "beta", "✓", "✓", "2"}},
        {2, {"2", ".png", "", "Alpha.png", "Gamma", "-", "-", "1"}},
        {3, {"3", ".png", "a\\", "alpha.PNG", "delta", "- / ✓", "-", "3"}},
        {4, {"4", "", "", "noext", "alpha", "✓", "✓", "1"}},
    };
    for (const auto& g : gevallen)
        for (std::int32_t k = 0; k < AantalMateriaalKolommen; ++k)
            EXPECT_EQ(MateriaalKolomWaarde(*boom, records[std::size_t(g.nummer - 1)], k),
                      QString::fromUtf8(g.waarden[std::size_t(k)]))
                << g.nummer << " kolom " << k;
    EXPECT_EQ(Publiekstatus(*boom, records[0]), 1);
    EXPECT_EQ(Publiekstatus(*boom, records[1]), 0);
    EXPECT_EQ(Publiekstatus(*boom, records[2]), 2);
}

struct OrdeGeval
{
    const char* naam;
    std::vector<std::int32_t> sleutels;
    std::vector<std::int32_t> orde;
};

const OrdeGeval kOrdes[] = {
    {"no key: by number", {}, {1, 2, 3, 4}},
    {"Naam, equal names by number", {4}, {2, 3, 4, 1}},
    {"Koppelingen then Materiaal#", {8, 1}, {2, 4, 1, 3}},
    {"Bestaand: missing first", {7}, {2, 3, 1, 4}},
    {"Publiek: not published first", {6}, {2, 1, 3, 4}},
    {"Type: no extension first", {2}, {4, 1, 2, 3}},
    {"Pad", {3}, {2, 4, 3, 1}},
    {"Omschrijving ignoring case", {5}, {4, 1, 3, 2}},
    {"a key out of range is skipped, 0 ends", {9, 0, 4}, {1, 2, 3, 4}},
    {"Materiaal# decides at once", {1, 4}, {1, 2, 3, 4}},
    {"Bestaand then Naam", {7, 4}, {2, 3, 4, 1}},
    {"eight keys", {6, 7, 2, 3, 4, 5, 8, 1}, {2, 3, 4, 1}},
};

TEST_F(MateriaalOrdeTest, BothFormsGiveTheOrderOfTheKeys)
{
    for (const OrdeGeval& g : kOrdes) {
        SCOPED_TRACE(g.naam);
        // In reverse, so that an order that does nothing shows.
        std::vector<ARCHIVE*> lijst;
        for (auto it = records.rbegin(); it != records.rend(); ++it) lijst.push_back(&*it);
        std::vector<ARCHIVE*> enkel = lijst;
        SorteerMateriaal(*boom, lijst, g.sleutels);
        EXPECT_EQ(Nummers(lijst), g.orde);
        std::sort(enkel.begin(), enkel.end(),
                  [&](const ARCHIVE* a, const ARCHIVE* b) { return ArchiveLess(*boom, *a, *b, g.sleutels); });
        EXPECT_EQ(Nummers(enkel), g.orde);
    }
}

TEST_F(MateriaalOrdeTest, TheTreeKeepsItsListInTheInstalledOrder)
{
    InstalleerMateriaalOrde();
    ZetSleutels({4});
    // Opening: the list read and ordered once.
    boom->Materiaal.Clear(true);
    ASSERT_TRUE(boom->VulMateriaallijst());
    EXPECT_EQ(LijstVanBoom(), (std::vector<std::int32_t>{2, 3, 4, 1}));
    // A change of name puts the record at its place.
    ARCHIVE anders = records[0];
    anders.Pad = Tekst(stwf::MateriaalTekst, "Beta.jpg");
    EXPECT_EQ(boom->MateriaalWijzigen(anders), 2);
    EXPECT_EQ(LijstVanBoom(), (std::vector<std::int32_t>{2, 3, 1, 4}));
    // A new record goes to its place.
    Materiaal(5, "aaa.jpg", MediaAfbeelding, true, "", {{3, true}});
    EXPECT_EQ(LijstVanBoom(), (std::vector<std::int32_t>{5, 2, 3, 1, 4}));
    // Other keys: the list ordered anew.
    ZetSleutels({8, 1});
    MateriaalOpnieuwOrdenen(*boom);
    EXPECT_EQ(LijstVanBoom(), (std::vector<std::int32_t>{2, 4, 5, 1, 3}));
    // Nothing lost on the way.
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_NE(boom->Materiaal.Find(std::uint32_t(n)), nullptr);
}

// A link in the material folder exists only while it stays inside the folder;
// the comparison and the whole-list form agree on it.
TEST_F(MateriaalOrdeTest, ALinkOutOfTheMaterialFolderCountsAsMissing)
{
    TempDir buiten;
    ASSERT_TRUE(QFile::link(buiten.Write(QStringLiteral("x.jpg"), QByteArray("x")),
                            materiaal.FilePath(QStringLiteral("uit.jpg"))));
    ASSERT_TRUE(QFile::link(materiaal.FilePath(QStringLiteral("noext")), materiaal.FilePath(QStringLiteral("in.jpg"))));
    const ARCHIVE uit = Materiaal(5, "uit.jpg", MediaAfbeelding, true, "", {{3, true}});
    const ARCHIVE in = Materiaal(6, "in.jpg", MediaAfbeelding, true, "", {{3, true}});
    const ARCHIVE klimt = Materiaal(7, "b\\..\\noext", MediaAfbeelding, true, "", {{3, true}});
    EXPECT_FALSE(MateriaalBestaat(*boom, uit));
    EXPECT_TRUE(MateriaalBestaat(*boom, in));
    EXPECT_FALSE(MateriaalBestaat(*boom, klimt));
    std::vector<ARCHIVE> alle = records;
    for (const ARCHIVE& a : {uit, in, klimt}) alle.push_back(a);
    std::vector<ARCHIVE*> lijst, enkel;
    for (ARCHIVE& a : alle) lijst.push_back(&a);
    enkel = lijst;
    const std::vector<std::int32_t> sleutels{7, 0};
    SorteerMateriaal(*boom, lijst, sleutels);
    std::sort(enkel.begin(), enkel.end(),
              [&](const ARCHIVE* a, const ARCHIVE* b) { return ArchiveLess(*boom, *a, *b, sleutels); });
    EXPECT_EQ(Nummers(lijst), (std::vector<std::int32_t>{2, 3, 5, 7, 1, 4, 6}));
    EXPECT_EQ(Nummers(enkel), Nummers(lijst));
}

// The whole-list form is the order of the tree's list filled on a worker, which
// must end within 100 ms when asked: with its stop set it throws before an
// order is made, whatever the keys; with the stop clear it orders as without one.
TEST_F(MateriaalOrdeTest, TheWholeListFormStopsWhenAskedAndOtherwiseOrdersAsWithoutAStop)
{
    // Enough records that the stop is looked at while the values are derived and
    // while they are compared.
    std::vector<ARCHIVE> veel;
    for (std::int32_t n = 1; n <= 5000; ++n) {
        ARCHIVE a = records[std::size_t(n % 4)];
        a.Nummer = n;
        veel.push_back(a);
    }
    for (const OrdeGeval& g : kOrdes) {
        SCOPED_TRACE(g.naam);
        std::vector<ARCHIVE*> lijst;
        for (auto it = veel.rbegin(); it != veel.rend(); ++it)
            lijst.push_back(&*it);
        std::vector<ARCHIVE*> zonder = lijst;
        std::atomic<bool> stop{true};
        EXPECT_THROW(SorteerMateriaal(*boom, lijst, g.sleutels, &stop), LijstVullingGestopt);
        stop = false;
        SorteerMateriaal(*boom, lijst, g.sleutels, &stop);
        SorteerMateriaal(*boom, zonder, g.sleutels);
        EXPECT_EQ(Nummers(lijst), Nummers(zonder));
        EXPECT_NE(Nummers(lijst).front(), 5000);
    }
}

} // namespace
