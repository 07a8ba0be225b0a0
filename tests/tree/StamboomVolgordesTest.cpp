// Orders kept with a tree beside its container: made and written by an opening
// that had to make them, taken by the next opening of the same data under the
// same collator and settings, and made anew (never trusted) when the data, the
// collator or the settings differ, or when the file or an order in it is damaged.

#include "BoomMakerSupport.h"

#include "base/nsStirwen.h"
#include "person/PersoonVolgorde.h"
#include "platform/Collation.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "store/OpgeslagenVolgorde.h"
#include "store/TxtFile.h"
#include "support/LogCapture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomVolgordes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace ov = OpgeslagenVolgorde;
namespace sv = StamboomVolgordes;

const std::vector<TestPersoon> kPersonen = {
    {1, "Zwart", "Anna"},     {2, "Item 10", "Bert"}, {3, "Item 9", "Carla"}, {4, "Aalders", "Zoe"},
    {5, "Bakker", "Dirk"},    {6, "Meijer", "Ewout"}, {7, "Item 100", "Fien"}, {8, "Xander", "Gijs"},
};

class StamboomVolgordesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        StamboomDiensten d;
        d.Fout = [this](const QString& t) { meldingen.push_back(t); };
        d.Informatie = [this](const QString& t) { meldingen.push_back(t); };
        d.Vraag = [](const QString&) { return true; };
        vorige = ZetStamboomDiensten(d);
        nsStirwen::StoreThreadId = CurrentThreadId();
        vorigeDrempel = sv::ZetDrempel(0);
        container = MaakContainer(tmp.path(), "Fam", kPersonen);
        pad = tmp.path() + QStringLiteral("/Fam.volgorde");
        Herstel();
    }
    void TearDown() override
    {
        Herstel();
        sv::ZetDrempel(vorigeDrempel);
        ZetStamboomDiensten(vorige);
    }
    static void Herstel()
    {
        ZetCollatorVersieVoorTest({});
        nsStirwen::NaturalTextCompare = false;
        nsStirwen::ReadOnlyMode = false;
        auto& kolommen = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
        std::fill(std::begin(kolommen), std::end(kolommen), 0);
    }

    struct Beeld
    {
        std::vector<std::uint32_t> personen;
        std::vector<std::uint32_t> achternamen; // the surname store's ids in text order
        sv::Verslag verslag;
    };
    // Opens the tree, notes its orders and what the opening did, closes it.
    Beeld Open()
    {
        Beeld b;
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, true));
        b.verslag = sv::LaatsteVerslag();
        for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount(); ++i)
            b.personen.push_back(boom.Personenlijst().SortedAt(i));
        TxtFile<char16_t>* achternamen = boom.Tekstbestand(stwf::Achternaam);
        for (std::uint32_t i = 0; i < achternamen->Count(); ++i) {
            std::uint32_t id = 0;
            achternamen->TextBySortedPosition(i, id, false);
            b.achternamen.push_back(id);
        }
        boom.BoomSluiten();
        return b;
    }
    // The orders an opening makes without a kept one, under the settings in force.
    Beeld Vers()
    {
        QFile::remove(pad);
        Beeld b = Open();
        EXPECT_FALSE(b.verslag.PersonenGenomen);
        EXPECT_EQ(b.verslag.TekstenGenomen, 0);
        return b;
    }
    ov::Volgordes Lees()
    {
        QFile f(pad);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString fout;
        ov::Volgordes v = ov::Lees(f.readAll(), fout);
        EXPECT_TRUE(fout.isEmpty()) << fout.toStdString();
        return v;
    }
    void Schrijf(const QByteArray& bytes)
    {
        QFile::remove(pad);
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Every kept order reversed, labels and CRCs as they belong: an opening
    // that takes them shows the reversed orders.
    void KeerOm()
    {
        ov::Volgordes v = Lees();
        ASSERT_TRUE(v.count(0));
        for (auto& [soort, volgorde] : v)
            std::reverse(volgorde.Rij.begin(), volgorde.Rij.end());
        Schrijf(ov::Schrijf(v));
    }
    template <class T> static std::vector<T> Omgekeerd(std::vector<T> v)
    {
        std::reverse(v.begin(), v.end());
        return v;
    }

    QTemporaryDir tmp;
    QString container;
    QString pad;
    std::vector<QString> meldingen;
    StamboomDiensten vorige;
    std::size_t vorigeDrempel = 0;
};

} // namespace

TEST_F(StamboomVolgordesTest, AnOpeningKeepsTheOrdersItMadeAndTheNextTakesThem)
{
    const Beeld eerste = Vers();
    EXPECT_TRUE(eerste.verslag.Geschreven);
    EXPECT_GT(eerste.verslag.TekstenGemaakt, 0);
    ASSERT_TRUE(QFileInfo::exists(pad));
    ASSERT_EQ(eerste.personen.size(), kPersonen.size());

    const Beeld tweede = Open();
    EXPECT_TRUE(tweede.verslag.PersonenGenomen);
    EXPECT_EQ(tweede.verslag.TekstenGenomen, eerste.verslag.TekstenGemaakt);
    EXPECT_EQ(tweede.verslag.TekstenGemaakt, 0);
    EXPECT_FALSE(tweede.verslag.Geschreven);
    EXPECT_EQ(tweede.personen, eerste.personen);
    EXPECT_EQ(tweede.achternamen, eerste.achternamen);

    // What is taken is the kept order itself.
    KeerOm();
    const Beeld derde = Open();
    EXPECT_TRUE(derde.verslag.PersonenGenomen);
    EXPECT_EQ(derde.personen, Omgekeerd(eerste.personen));
    EXPECT_EQ(derde.achternamen, Omgekeerd(eerste.achternamen));
    EXPECT_TRUE(meldingen.empty());
}

// A writable opening reads the kept orders while it unpacks the tree, a
// read-only one when it begins: either takes them.
TEST_F(StamboomVolgordesTest, KeptOrdersAreTakenWhetherReadDuringTheUnpackOrAtTheStart)
{
    const Beeld vers = Vers();
    ASSERT_EQ(vers.personen.size(), kPersonen.size());
    KeerOm();
    for (const bool alleenLezen : {false, true}) {
        nsStirwen::ReadOnlyMode = alleenLezen;
        const Beeld na = Open();
        nsStirwen::ReadOnlyMode = false;
        EXPECT_TRUE(na.verslag.PersonenGenomen) << alleenLezen;
        EXPECT_GT(na.verslag.TekstenGenomen, 0) << alleenLezen;
        EXPECT_EQ(na.verslag.TekstenGemaakt, 0) << alleenLezen;
        EXPECT_EQ(na.personen, Omgekeerd(vers.personen)) << alleenLezen;
        EXPECT_EQ(na.achternamen, Omgekeerd(vers.achternamen)) << alleenLezen;
    }
    EXPECT_TRUE(meldingen.empty());
}

// The orders read during an unpack that failed belong to no opening: a later
// opening of the same tree that reads the file itself (read-only) finds it gone
// and sorts anew, instead of taking what the failed one read.
TEST_F(StamboomVolgordesTest, AFailedUnpackLeavesNoReadOfTheKeptOrdersBehind)
{
    const Beeld vers = Vers();
    KeerOm();
    {
        StamboomDiensten d = HuidigeStamboomDiensten();
        d.Uitpakken = [](StamboomEigenschappen&, const QString&, const QString&, const QString&) { return false; };
        const StamboomDiensten normaal = ZetStamboomDiensten(d);
        Stamboom boom(nullptr, true);
        EXPECT_FALSE(boom.BoomOpenen(container, true));
        ZetStamboomDiensten(normaal);
    }
    ASSERT_FALSE(meldingen.empty()); // the failed opening was reported
    ASSERT_TRUE(QFile::remove(pad));
    nsStirwen::ReadOnlyMode = true;
    const Beeld na = Open();
    nsStirwen::ReadOnlyMode = false;
    EXPECT_FALSE(na.verslag.PersonenGenomen);
    EXPECT_EQ(na.verslag.TekstenGenomen, 0);
    EXPECT_EQ(na.personen, vers.personen);
    EXPECT_EQ(na.achternamen, vers.achternamen);
}

// A tree whose kept orders were made under another collator version or other
// settings is sorted anew, as an opening without kept orders sorts it.
TEST_F(StamboomVolgordesTest, AnotherCollatorOrOtherSettingsSortAnew)
{
    struct Geval
    {
        const char* wat;
        std::function<void()> zet;
        bool tekstenGenomen; // the store orders do not depend on the change
    };
    const std::vector<Geval> gevallen = {
        {"another collator version", [] { ZetCollatorVersieVoorTest("nl:ander"); }, false},
        {"digit-aware comparison", [] { nsStirwen::NaturalTextCompare = true; }, false},
        {"first names first", [] {
             auto& k = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
             k[0] = SleutelVoornaam;
             k[1] = SleutelAchternaam;
         },
         true},
    };
    for (const Geval& g : gevallen) {
        Herstel();
        const Beeld basis = Vers();
        KeerOm();
        g.zet();
        const Beeld na = Open();
        EXPECT_FALSE(na.verslag.PersonenGenomen) << g.wat;
        EXPECT_EQ(na.verslag.TekstenGenomen > 0, g.tekstenGenomen) << g.wat;
        EXPECT_TRUE(na.verslag.Geschreven) << g.wat;
        const Beeld vers = Vers();
        EXPECT_EQ(na.personen, vers.personen) << g.wat;
        EXPECT_NE(na.personen, Omgekeerd(basis.personen)) << g.wat;
        if (!g.tekstenGenomen) {
            EXPECT_EQ(na.achternamen, vers.achternamen) << g.wat;
        }
        // The label written covers the changed setting: the next opening takes it.
        EXPECT_TRUE(Open().verslag.PersonenGenomen) << g.wat;
    }
    EXPECT_TRUE(meldingen.empty());
}

// A damaged file or a kept order that is not the persons once each: a log line,
// the orders made anew and written again.
TEST_F(StamboomVolgordesTest, DamagedKeptOrdersAreMadeAnewWithALogLine)
{
    const Beeld vers = Vers();
    struct Geval
    {
        const char* wat;
        std::function<QByteArray(const QByteArray&)> maak;
        const char* regel;
        bool personenGenomen; // the person order itself is whole and right
    };
    const auto metRij = [this](std::function<void(std::vector<std::uint32_t>&)> wijzig) {
        return [this, wijzig](const QByteArray&) {
            ov::Volgordes v = Lees();
            wijzig(v[0].Rij);
            return ov::Schrijf(v);
        };
    };
    const std::vector<Geval> gevallen = {
        {"a byte of the person order", [](const QByteArray& b) {
             QByteArray d = b;
             d[12 + 16 + 1] = static_cast<char>(d[12 + 16 + 1] ^ 0x40);
             return d;
         },
         "beschadigd", false},
        {"the last store order cut short", [](const QByteArray& b) { return b.left(b.size() - 5); },
         "afgebroken", true},
        {"not an order file", [](const QByteArray&) { return QByteArray("Stirwen"); }, "geen bestand", false},
        {"a person twice", metRij([](auto& r) { r[1] = r[0]; }), "personenlijst past niet", false},
        {"an unknown person", metRij([](auto& r) { r[2] = 99; }), "personenlijst past niet", false},
        {"a person left out", metRij([](auto& r) { r.pop_back(); }), "personenlijst past niet", false},
    };
    for (const Geval& g : gevallen) {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << g.wat;
        const QByteArray goed = f.readAll();
        f.close();
        Schrijf(g.maak(goed));
        LogCapture log;
        const Beeld na = Open();
        EXPECT_TRUE(log.Contains(QString::fromUtf8(g.regel))) << g.wat;
        EXPECT_EQ(na.verslag.PersonenGenomen, g.personenGenomen) << g.wat;
        EXPECT_EQ(na.personen, vers.personen) << g.wat;
        EXPECT_EQ(na.achternamen, vers.achternamen) << g.wat;
        EXPECT_TRUE(na.verslag.Geschreven) << g.wat;
        EXPECT_TRUE(Open().verslag.PersonenGenomen) << g.wat;
    }
}

// The kept orders are read without following a link: a link in the file's place
// to orders that would fit (here reversed) is not taken, and the opening sorts anew.
TEST_F(StamboomVolgordesTest, ALinkInPlaceOfTheKeptOrdersIsNotFollowed)
{
    const Beeld vers = Vers();
    KeerOm();
    const QString elders = tmp.path() + QStringLiteral("/elders.volgorde");
    ASSERT_TRUE(QFile::rename(pad, elders));
    ASSERT_TRUE(QFile::link(elders, pad));
    LogCapture log;
    const Beeld na = Open();
    EXPECT_TRUE(log.Contains(QStringLiteral("niet te lezen")));
    EXPECT_FALSE(na.verslag.PersonenGenomen);
    EXPECT_EQ(na.verslag.TekstenGenomen, 0);
    EXPECT_EQ(na.personen, vers.personen);
    EXPECT_EQ(na.achternamen, vers.achternamen);
}

// Saved changes give other bytes: the kept orders no longer belong to them.
TEST_F(StamboomVolgordesTest, AChangedTreeIsSortedAnew)
{
    Vers();
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        PERSOON nieuw(9);
        nieuw.Achternaam = static_cast<std::int32_t>(
            boom.Tekstbestand(stwf::Achternaam)->ZetTexts({QStringLiteral("Beek")}, true)[0]);
        ASSERT_TRUE(boom.Personen.Append(nieuw, true));
        ASSERT_TRUE(boom.BoomBewaren());
        boom.BoomSluiten();
    }
    // The orders kept before the change, reversed so that taking them would show.
    KeerOm();
    const Beeld na = Open();
    EXPECT_FALSE(na.verslag.PersonenGenomen);
    EXPECT_TRUE(na.verslag.Geschreven);
    const Beeld vers = Vers();
    EXPECT_EQ(na.personen, vers.personen);
    EXPECT_EQ(na.achternamen, vers.achternamen);
    EXPECT_EQ(na.personen.size(), kPersonen.size() + 1);
}

// Small trees, read-only openings and a generation key keep nothing.
TEST_F(StamboomVolgordesTest, NothingIsWrittenWhereNoOrderIsKept)
{
    struct Geval
    {
        const char* wat;
        std::function<void()> zet;
    };
    const std::vector<Geval> gevallen = {
        {"below the size", [] { sv::ZetDrempel(1'000'000); }},
        {"read-only", [] { nsStirwen::ReadOnlyMode = true; }},
    };
    for (const Geval& g : gevallen) {
        Herstel();
        sv::ZetDrempel(0);
        QFile::remove(pad);
        g.zet();
        const Beeld b = Open();
        EXPECT_FALSE(b.verslag.Geschreven) << g.wat;
        EXPECT_FALSE(QFileInfo::exists(pad)) << g.wat;
    }
    // The generation key reads the relation index: the person order is neither
    // taken nor kept, the text orders are.
    Herstel();
    sv::ZetDrempel(0);
    Vers();
    KeerOm();
    auto& k = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
    k[0] = SleutelGeneratie;
    k[1] = SleutelAchternaam;
    const Beeld b = Open();
    EXPECT_FALSE(b.verslag.PersonenGenomen);
    EXPECT_GT(b.verslag.TekstenGenomen, 0);
    EXPECT_FALSE(b.verslag.Geschreven);
    EXPECT_EQ(b.personen, Vers().personen);
}
