// Damaged member files of older trees read under the address and
// undefined-behaviour sanitizers: old notes trees with 8-bit titles, group
// lists, bookmarks, 8-bit text stores carried into a current store, and old
// records of random bytes. Whatever the bytes, the readers stay inside them,
// allocate no more than the bytes justify, and what they accept is whole.

#include "../filemaint/OudeBoomFixture.h"

#include "FuzzTools.h"
#include "filemaint/OudeLijsten.h"
#include "filemaint/OudeRecords.h"
#include "platform/CodePage.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "store/TxtFile.h"
#include "support/TempDir.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

using namespace oude_fixture;

namespace {

// Each test builds well-formed old bytes with the fixture's writers or fills records with random
// bytes, and checks what the readers make of them. Ansi supplies the 8-bit titles and texts, and
// Knoop builds nested nodes on top of it. Every test seeds its own generator from FuzzSeed, and
// each later choice hangs on the draws before it, so adding or moving one rng() call changes all
// input that follows. Counts are held against the size of the input, and accepted trees and texts
// must survive being written and read once more.
QByteArray Ansi(std::mt19937& rng, int maxLengte)
{
    QByteArray t;
    const int n = std::uniform_int_distribution<int>(0, maxLengte)(rng);
    // About a third of the bytes fall in 0x80 to 0xFF, the half where an 8-bit text depends on its
    // code page; the others are a to z.
    for (int i = 0; i < n; ++i)
        t.append(static_cast<char>(rng() % 3 == 0 ? 0x80 + rng() % 0x80 : 'a' + rng() % 26));
    return t;
}

// Nodes at depth 0 to 3 get up to three children each and depth 4 gets none, so the recursion ends
// and one root holds at most 1 + 3 + 9 + 27 + 81 = 121 nodes.
OudeKnoop Knoop(std::mt19937& rng, int diepte)
{
    OudeKnoop k{Ansi(rng, 8), rng() % 2 ? static_cast<std::uint32_t>(rng() % 1000) : 0u, rng() % 2 == 0, {}};
    if (diepte < 4)
        for (int c = static_cast<int>(rng() % 4); c > 0; --c)
            k.kinderen.push_back(Knoop(rng, diepte + 1));
    return k;
}

} // namespace

TEST(OudeBoomFuzz, OldNotesTreesAreRefusedOrReadWhole)
{
    std::mt19937 rng(FuzzSeed());
    int geweigerd = 0;
    for (int round = 0; round < 10000; ++round) {
        std::vector<OudeKnoop> knopen;
        for (int n = static_cast<int>(rng() % 5); n > 0; --n)
            knopen.push_back(Knoop(rng, 0));
        QByteArray bytes = Aantekeningen(knopen);
        // Every tenth round stays undamaged, so whole trees keep reaching the checks below the
        // refusal.
        if (round % 10 != 0) FuzzDamage(bytes, rng);
        AantekeningBoom boom;
        if (!AantekeningFile::Lees(bytes, nullptr, &boom, AantekeningFile::Titels::Ansi)) {
            ++geweigerd;
            continue;
        }
        // Every accepted node took at least a bare node's bytes.
        ASSERT_LE(boom.Aantal() * 13, bytes.size()) << round;
        // The accepted tree is written by Bytes and read back without the Ansi option, so its
        // 8-bit titles must have become text that the present form keeps unchanged.
        AantekeningBoom terug;
        ASSERT_TRUE(AantekeningFile::Lees(AantekeningFile::Bytes(boom), nullptr, &terug)) << round;
        ASSERT_EQ(terug, boom) << round;
    }
    // Of the 9000 damaged rounds more than 1000 must be refused; a lower count means that the
    // damage no longer reaches what the reader checks.
    EXPECT_GT(geweigerd, 1000);
}

TEST(OudeBoomFuzz, GroupListsAndBookmarksReadNoFurtherThanTheirBytes)
{
    std::mt19937 rng(FuzzSeed());
    for (int round = 0; round < 20000; ++round) {
        std::vector<OudGroepBlok> blokken;
        for (int b = static_cast<int>(rng() % 5); b > 0; --b) {
            // One block in twenty gets a random first number instead of kMagicVolgende, so a wrong
            // mark also occurs in a list that is otherwise well formed.
            OudGroepBlok blok{rng() % 20 == 0 ? static_cast<std::uint32_t>(rng()) : kMagicVolgende,
                              static_cast<std::uint32_t>(rng() % 10),
                              {}};
            for (int p = static_cast<int>(rng() % 8); p > 0; --p)
                blok.personen.push_back(rng() % 100);
            blokken.push_back(blok);
        }
        QByteArray gl = Groeplijst(blokken);
        FuzzDamage(gl, rng);
        std::vector<OudeBoom::GroepLid> leden;
        QString fout;
        // The result is dropped because refusing and accepting are both right here; the bound of
        // four bytes for each member must hold either way.
        static_cast<void>(OudeBoom::LeesGroeplijsten(gl, leden, fout));
        ASSERT_LE(static_cast<qsizetype>(leden.size()) * 4, gl.size()) << round;

        std::vector<std::uint32_t> ids;
        for (int p = static_cast<int>(rng() % 8); p > 0; --p)
            ids.push_back(rng());
        QByteArray tb = Bladwijzers(ids);
        FuzzDamage(tb, rng);
        std::vector<std::uint32_t> personen;
        static_cast<void>(OudeBoom::LeesBladwijzers(tb, personen, fout));
        // Four bytes for each person and four more for the list: 20 bytes allow at most four
        // persons. The max lets an empty file pass with no persons, as 0 * 4 + 4 is then compared
        // with 4.
        ASSERT_LE(static_cast<qsizetype>(personen.size()) * 4 + 4, std::max<qsizetype>(tb.size(), 4))
            << round;
    }
}

TEST(OudeBoomFuzz, EightBitStoresCarryOverIntoACurrentStore)
{
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    for (int round = 0; round < 1500; ++round) {
        std::vector<OudeTekst> teksten;
        // Up to 24 texts draw their ids from 1 to 60, with 0 about one time in six, so double ids
        // and missing ids both occur before any damage is done.
        for (int i = static_cast<int>(rng() % 25); i > 0; --i)
            teksten.push_back({rng() % 6 == 0 ? 0u : static_cast<std::uint32_t>(1 + rng() % 60),
                               rng() % 4 == 0 ? static_cast<std::uint32_t>(rng() % 60) : 0u, Ansi(rng, 10)});
        QByteArray bytes = Tekstbestand(rng() % 2 == 0, teksten);
        FuzzDamage(bytes, rng);
        const QString oudPad = dir.Write(QStringLiteral("oud%1_an.qdt").arg(round), bytes);
        TxtFile<char> oud(oudPad, QString(), true);
        // Init must succeed on damaged bytes too: an old store is opened with what can be read
        // from it, not refused.
        ASSERT_TRUE(oud.Init(1, false)) << round;
        std::vector<objTxtFile::TextWithId> over;
        for (std::uint32_t i = 0; i < oud.Count(); ++i) {
            objTxtFile::TextWithId t;
            const QByteArray tekst = oud.TextAndAliasByIdPosition(i, t.id, t.aliasId);
            t.text = CodePageToUnicode(tekst, CodePage::Windows1252);
            over.push_back(t);
        }
        oud.CloseStore();

        // The round number in both names gives every round its own pair of files, so nothing of an
        // earlier store is read again.
        const QString nieuwPad = dir.Write(QStringLiteral("nieuw%1_an.qdt").arg(round), QByteArray());
        TxtFile<char16_t> nieuw(nieuwPad, QStringLiteral("Achternaam"), round % 2 == 0);
        nieuw.ZetRepairsCompanions(true);
        ASSERT_TRUE(nieuw.Init(1, false)) << round;
        const std::vector<std::uint32_t> ids = nieuw.AppendTexts(over);
        ASSERT_EQ(ids.size(), over.size());
        // ids runs parallel to over; a text whose entry is 0 has no id to look up and is left out
        // of both comparisons.
        for (std::size_t i = 0; i < over.size(); ++i)
            if (ids[i] != 0) {
                ASSERT_EQ(nieuw.Tekst(ids[i]), over[i].text) << round;
            }
        // The store is still open when terug loads the same path, so the flush must have put
        // everything in the file.
        ASSERT_TRUE(nieuw.FlushStore());
        // The written store loads again with the same texts.
        TxtFile<char16_t> terug(nieuwPad, QStringLiteral("Achternaam"), true);
        ASSERT_TRUE(terug.Init(1, false)) << round;
        ASSERT_EQ(terug.Count(), nieuw.Count()) << round;
        for (std::size_t i = 0; i < over.size(); ++i)
            if (ids[i] != 0) {
                ASSERT_EQ(terug.Tekst(ids[i]), over[i].text) << round;
            }
    }
}

TEST(OudeBoomFuzz, OldRecordsOfRandomBytes)
{
    std::mt19937 rng(FuzzSeed());
    // Overwrites the record byte by byte, which suits only plain records that own no memory. A
    // good quarter of the bytes is zero, so texts in fixed fields end at random places, or not at
    // all.
    const auto bytes = [&](auto& record) {
        auto* p = reinterpret_cast<unsigned char*>(&record);
        for (std::size_t i = 0; i < sizeof(record); ++i)
            p[i] = static_cast<unsigned char>(rng() % 4 == 0 ? 0 : rng());
    };
    for (int round = 0; round < 20000; ++round) {
        Conditie<char> c;
        bytes(c);
        const Conditie<char16_t> nieuw = OudeBoom::ConditieVanOud(c);
        // At most 64 characters and a zero at index 64: the converted value ends inside its field
        // even if the old one had no end.
        ASSERT_LE(nieuw.GetRegel().Waarde().size(), 64);
        ASSERT_EQ(nieuw.regel.waarde[64], 0);
        // Only the two lowest option bits may come through, so a value such as 0xFF may leave 3 at
        // most.
        ASSERT_EQ(nieuw.GetRegel().opties & ~3u, 0u);

        FEIT f;
        bytes(f);
        const FEIT feit = OudeBoom::FeitVanOud(f);
        ASSERT_EQ(feit.Postcode[15], 0);

        ARCHIVE_UNTIL_61 a;
        bytes(a);
        static_cast<void>(OudeBoom::MateriaalVanOud(a));
        MyHeritageValueAddVersie6 v;
        bytes(v);
        const MyHeritageValueAdd va = OudeBoom::ValueAddVanOud(v);
        ASSERT_GE(va.kind, -128);
        ASSERT_LE(va.kind, 127);
        PERSOON p;
        bytes(p);
        // Bits 27 and up must be clear, whatever the 32 random bits of the old record held.
        ASSERT_EQ(OudeBoom::PersoonVanOud(p).AanmaakTijd >> 27, 0u);
    }
}
