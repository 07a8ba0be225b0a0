// Orders kept with a tree: the file's byte layout, what its reader refuses, and
// a text store that takes an offered order only when it belongs to its file.

#include "TxtFileTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/Collation.h"
#include "store/OpgeslagenVolgorde.h"
#include "support/LogCapture.h"

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace {

namespace ov = OpgeslagenVolgorde;

QByteArray Le64(std::uint64_t value)
{
    return Le32(static_cast<std::uint32_t>(value)) + Le32(static_cast<std::uint32_t>(value >> 32));
}

QByteArray Crc(const QByteArray& bytes)
{
    return Le32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()))));
}

// One order as the layout has it: kind, count, label, entries, CRC of those.
QByteArray Deel(std::uint32_t soort, std::uint64_t label, const std::vector<std::uint32_t>& rij)
{
    QByteArray deel = Le32(soort) + Le32(static_cast<std::uint32_t>(rij.size())) + Le64(label);
    for (std::uint32_t r : rij)
        deel += Le32(r);
    return deel + Crc(deel);
}

ov::Volgordes Twee()
{
    ov::Volgordes v;
    v[0] = {0x1122334455667788ull, {5, 3, 9}};
    v[7] = {1, {}};
    v[26] = {0xFFFFFFFF00000001ull, {0xFFFFFFFFu, 0}};
    return v;
}

TEST(OpgeslagenVolgordeBestand, WritesTheLayoutByteForByte)
{
    const QByteArray verwacht = Le32(0x4F565753) + Le32(1) + Le32(3) + Deel(0, 0x1122334455667788ull, {5, 3, 9}) +
                                Deel(7, 1, {}) + Deel(26, 0xFFFFFFFF00000001ull, {0xFFFFFFFFu, 0});
    EXPECT_EQ(ov::Schrijf(Twee()).toHex(), verwacht.toHex());
    EXPECT_EQ(ov::Schrijf({}).toHex(), (Le32(0x4F565753) + Le32(1) + Le32(0)).toHex());
    EXPECT_EQ(verwacht.left(4), QByteArray("SWVO"));
}

TEST(OpgeslagenVolgordeBestand, ReadsBackWhatItWrote)
{
    QString fout;
    const ov::Volgordes gelezen = ov::Lees(ov::Schrijf(Twee()), fout);
    EXPECT_TRUE(fout.isEmpty()) << fout.toStdString();
    ASSERT_EQ(gelezen.size(), 3u);
    for (const auto& [soort, v] : Twee()) {
        ASSERT_TRUE(gelezen.count(soort)) << soort;
        EXPECT_EQ(gelezen.at(soort).Label, v.Label);
        EXPECT_EQ(gelezen.at(soort).Rij, v.Rij);
    }
}

// Every damage leaves out the order it hits and those behind it, keeps the ones
// before, and says why; a file of another version is no damage.
TEST(OpgeslagenVolgordeBestand, RefusesDamageFromTheDamagedOrderOn)
{
    const QByteArray goed = ov::Schrijf(Twee());
    const int tweede = 12 + Deel(0, 0x1122334455667788ull, {5, 3, 9}).size(); // where kind 7 starts
    struct Geval
    {
        const char* wat;
        std::function<QByteArray(QByteArray)> maak;
        std::size_t over;  // orders read
        bool fout;
    };
    const auto zet = [](int at, char waarde) {
        return [at, waarde](QByteArray b) {
            b[at] = waarde;
            return b;
        };
    };
    const std::vector<Geval> gevallen = {
        {"an entry of the first order", zet(12 + 16 + 4, '\x04'), 0, true},
        {"the label of the first order", zet(12 + 8, '\x00'), 0, true},
        {"the kind of the second order", zet(tweede, '\x08'), 1, true},
        {"the CRC of the second order", zet(tweede + 16, '\x00'), 1, true},
        {"a count running past the end", zet(tweede + 4 + 3, '\x10'), 1, true},
        {"cut inside the last order", [](QByteArray b) { return b.left(b.size() - 3); }, 2, true},
        {"cut before the last order", [&](QByteArray b) { return b.left(tweede + 20); }, 2, true},
        {"another magic", zet(0, 'T'), 0, true},
        {"too short for a header", [](QByteArray b) { return b.left(11); }, 0, true},
        {"another version", zet(4, '\x02'), 0, false},
    };
    for (const Geval& g : gevallen) {
        QString fout;
        const QByteArray bytes = g.maak(goed);
        ASSERT_NE(bytes, goed) << g.wat;
        const ov::Volgordes gelezen = ov::Lees(bytes, fout);
        EXPECT_EQ(gelezen.size(), g.over) << g.wat;
        EXPECT_EQ(!fout.isEmpty(), g.fout) << g.wat;
        for (const auto& [soort, v] : gelezen) EXPECT_EQ(v.Rij, Twee().at(soort).Rij) << g.wat;
    }
}

TEST(OpgeslagenVolgordeBestand, HashTellsEveryByteAndLengthApart)
{
    QByteArray data(200, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 1);
    const std::uint64_t heel = ov::Hash(data.constData(), std::size_t(data.size()));
    for (int i = 0; i < data.size(); ++i) {
        QByteArray anders = data;
        anders[i] = static_cast<char>(anders[i] ^ 0x01);
        EXPECT_NE(ov::Hash(anders.constData(), std::size_t(anders.size())), heel) << i;
    }
    for (int n = 0; n < data.size(); ++n)
        EXPECT_NE(ov::Hash(data.constData(), std::size_t(n)), heel) << n;
    // Blocks on threads give one value, whatever the size.
    std::vector<char> groot((std::size_t(8) << 20) * 3 + 5, 'x');
    const std::uint64_t a = ov::HashInBlokken(groot.data(), groot.size());
    EXPECT_EQ(a, ov::HashInBlokken(groot.data(), groot.size()));
    groot[(std::size_t(8) << 20) * 2 + 1] = 'y';
    EXPECT_NE(a, ov::HashInBlokken(groot.data(), groot.size()));
    // Nor on the number of threads allowed, below, at and past a block's end.
    for (std::size_t n : {std::size_t(1), std::size_t(8) << 20, (std::size_t(8) << 20) + 1, groot.size()}) {
        const std::uint64_t vier = ov::HashInBlokken(groot.data(), n);
        for (unsigned draden : {0u, 1u, 2u, 4u, 9u})
            EXPECT_EQ(ov::HashInBlokken(groot.data(), n, draden), vier) << n << ' ' << draden;
    }
}

class TxtFileOfferedOrder : public TxtFileFixture
{
protected:
    void TearDown() override
    {
        ZetCollatorVersieVoorTest({});
        nsStirwen::NaturalTextCompare = false;
        TxtFileFixture::TearDown();
    }
    static QByteArray Bytes()
    {
        return WideRec(kIgnoreCase, 1, 0, "Zeger") + WideRec(kNext, 2, 0, "anna") + WideRec(kNext, 3, 0, "Bert") +
               WideRec(kNext, 4, 0, "item 10") + WideRec(kNext, 5, 0, "item 9");
    }
    std::vector<QString> Teksten()
    {
        std::vector<QString> uit;
        for (std::uint32_t i = 0; i < store->Count(); ++i) {
            std::uint32_t id = 0;
            uit.push_back(store->TextBySortedPosition(i, id, false));
        }
        return uit;
    }
    // Loads a fresh store of the file with the order offered (label 0: none).
    ov::TekstUitslag LaadMet(std::uint64_t label, std::vector<std::uint32_t> rij)
    {
        store.reset();
        store = std::make_unique<TxtFile<char16_t>>(path, QStringLiteral("Voornaam"), true);
        store->ZetRepairsCompanions(true);
        ov::BiedTekstVolgordeAan(*store, label, std::move(rij));
        initResult = store->Init(3, false);
        EXPECT_TRUE(initResult);
        return ov::TekstVolgordeUitslag(*store);
    }
};

TEST_F(TxtFileOfferedOrder, TakesTheOrderOfItsOwnFileAndSettings)
{
    path = PutFile(QStringLiteral("t_vn.qdt"), Bytes());
    const ov::TekstUitslag gemaakt = LaadMet(0, {});
    EXPECT_TRUE(gemaakt.Geladen);
    EXPECT_FALSE(gemaakt.Genomen);
    ASSERT_NE(gemaakt.Label, 0u);
    ASSERT_EQ(gemaakt.Rij.size(), 5u);
    const std::vector<QString> gesorteerd = Teksten();
    EXPECT_EQ(gesorteerd, (std::vector<QString>{"anna", "Bert", "item 10", "item 9", "Zeger"}));
    // The order kept is the store's text order: its entries are the records in that order.
    EXPECT_EQ(gemaakt.Rij[0], static_cast<std::uint32_t>(Bytes().indexOf(WideRec(kNext, 2, 0, "anna"))));
    // A label proves the order: a different (reversed) one of the same file is
    // taken as it is.
    std::vector<std::uint32_t> omgekeerd = gemaakt.Rij;
    std::reverse(omgekeerd.begin(), omgekeerd.end());
    const ov::TekstUitslag genomen = LaadMet(gemaakt.Label, omgekeerd);
    EXPECT_TRUE(genomen.Genomen);
    EXPECT_EQ(genomen.Label, gemaakt.Label);
    EXPECT_EQ(genomen.Rij, omgekeerd);
    EXPECT_EQ(Teksten(), (std::vector<QString>(gesorteerd.rbegin(), gesorteerd.rend())));
    // A store that was not offered anything sorts, and no registration is left.
    ASSERT_TRUE(store->Init(3, false));
    EXPECT_EQ(Teksten(), gesorteerd);
    EXPECT_FALSE(ov::TekstVolgordeUitslag(*store).Geladen);
}

// Another collator, the other comparison setting or other bytes give another
// label: the offered order is not taken and the texts are sorted as ever.
TEST_F(TxtFileOfferedOrder, SortsAnewUnderAnotherCollatorSettingOrFile)
{
    path = PutFile(QStringLiteral("t_vn.qdt"), Bytes());
    const ov::TekstUitslag gemaakt = LaadMet(0, {});
    std::vector<std::uint32_t> omgekeerd = gemaakt.Rij;
    std::reverse(omgekeerd.begin(), omgekeerd.end());
    struct Geval
    {
        const char* wat;
        std::function<void()> zet;
        std::vector<QString> verwacht;
    };
    const std::vector<Geval> gevallen = {
        {"another collator version", [] { ZetCollatorVersieVoorTest("ander"); },
         {"anna", "Bert", "item 10", "item 9", "Zeger"}},
        {"digit-aware comparison", [] { nsStirwen::NaturalTextCompare = true; },
         {"anna", "Bert", "item 9", "item 10", "Zeger"}},
        {"one byte of a text other", [this] {
             QByteArray b = Bytes();
             b[b.indexOf(QByteArray("B\0e", 3))] = 'C';
             path = PutFile(QStringLiteral("t_vn.qdt"), b);
         },
         {"anna", "Cert", "item 10", "item 9", "Zeger"}},
    };
    for (const Geval& g : gevallen) {
        g.zet();
        LogCapture log;
        const ov::TekstUitslag u = LaadMet(gemaakt.Label, omgekeerd);
        EXPECT_FALSE(u.Genomen) << g.wat;
        EXPECT_NE(u.Label, gemaakt.Label) << g.wat;
        EXPECT_EQ(Teksten(), g.verwacht) << g.wat;
        EXPECT_FALSE(log.Contains(QStringLiteral("tekstvolgorde"))) << g.wat;
        ZetCollatorVersieVoorTest({});
        nsStirwen::NaturalTextCompare = false;
        path = PutFile(QStringLiteral("t_vn.qdt"), Bytes());
    }
}

// The right label with entries that are not the loaded texts once each: made
// anew, with a log line.
TEST_F(TxtFileOfferedOrder, RefusesEntriesThatAreNotTheTextsOnce)
{
    path = PutFile(QStringLiteral("t_vn.qdt"), Bytes());
    const ov::TekstUitslag gemaakt = LaadMet(0, {});
    const std::vector<QString> gesorteerd = Teksten();
    struct Geval
    {
        const char* wat;
        std::function<void(std::vector<std::uint32_t>&)> maak;
    };
    const std::vector<Geval> gevallen = {
        {"a text twice", [](auto& r) { r[1] = r[0]; }},
        {"inside a record", [](auto& r) { r[2] += 2; }},
        {"past the file", [](auto& r) { r[3] = 0xFFFFFFF0u; }},
        {"one short", [](auto& r) { r.pop_back(); }},
        {"one more", [](auto& r) { r.push_back(r[0]); }},
        {"none", [](auto& r) { r.clear(); }},
    };
    for (const Geval& g : gevallen) {
        std::vector<std::uint32_t> rij = gemaakt.Rij;
        g.maak(rij);
        LogCapture log;
        const ov::TekstUitslag u = LaadMet(gemaakt.Label, rij);
        EXPECT_FALSE(u.Genomen) << g.wat;
        EXPECT_EQ(u.Rij, gemaakt.Rij) << g.wat;
        EXPECT_EQ(Teksten(), gesorteerd) << g.wat;
        EXPECT_TRUE(log.Contains(QStringLiteral("Voornaam: de bewaarde tekstvolgorde past niet"))) << g.wat;
    }
}

} // namespace
