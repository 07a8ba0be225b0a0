// The export run: the path as typed, the HEAD and TRLR frame in every character
// set, a file written whole or not at all, one run at a time, and the round
// trip through the import.

#include "gedcom/GedcomExport.h"

#include "GedcomExportFixture.h"
#include "GedcomImportFixture.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/StoreFileSupport.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using Uitkomst = GedcomExport::Uitkomst;

// ---------------------------------------------------------------- the path

struct PadGeval
{
    // The path as the user types it, with or without an extension.
    const char* getypt;
    const char* pad;      // what is written
    const char* mediaMap; // the media folder
};

// The rows hold the edges of two rules. ".ged" is recognised at the very end only, in upper, lower
// or mixed case, and is otherwise appended: "boom.gedx" becomes "boom.gedx.ged", and "boom." keeps
// its dot and becomes "boom..ged". A ".ged" in a folder name does not count. The media folder is
// built from the typed text and not from the written path, so "boom" and "boom.ged" get different
// folders.
const PadGeval kPaden[] = {
    {"/d/boom", "/d/boom.ged", "/d/boom (Materiaal)"},
    {"/d/boom.ged", "/d/boom.ged", "/d/boom.ged (Materiaal)"},
    {"/d/boom.GED", "/d/boom.GED", "/d/boom.GED (Materiaal)"},
    {"/d/boom.GeD", "/d/boom.GeD", "/d/boom.GeD (Materiaal)"},
    {"/d/boom.txt", "/d/boom.txt.ged", "/d/boom.txt (Materiaal)"},
    {"/d/boom.ged.bak", "/d/boom.ged.bak.ged", "/d/boom.ged.bak (Materiaal)"},
    {"/d/boom.gedx", "/d/boom.gedx.ged", "/d/boom.gedx (Materiaal)"},
    {"/d.ged/boom", "/d.ged/boom.ged", "/d.ged/boom (Materiaal)"},
    {"/d/boom.", "/d/boom..ged", "/d/boom. (Materiaal)"},
    {"/d/.ged", "/d/.ged", "/d/.ged (Materiaal)"},
};

// Needs no run and no temporary folder: both functions under test are called on the class itself
// and work on text alone.
class PadTest : public ::testing::TestWithParam<PadGeval>
{
};

TEST_P(PadTest, ExtensionAndMediaFolderFollowThePathAsTyped)
{
    const PadGeval& g = GetParam();
    EXPECT_EQ(GedcomExport::MetExtensie(QString::fromUtf8(g.getypt)), QString::fromUtf8(g.pad));
    EXPECT_EQ(GedcomExport::MediaMapVan(QString::fromUtf8(g.getypt)), QString::fromUtf8(g.mediaMap));
}

INSTANTIATE_TEST_SUITE_P(Alle, PadTest, ::testing::ValuesIn(kPaden));

// ---------------------------------------------------------------- the frame

const QDateTime kKlok(QDate(2024, 3, 5), QTime(7, 8, 9));

// One variant of the submitter block. Only the lines between kBegin and kEind differ per variant,
// so regels holds just those.
struct HeadGeval
{
    const char* naam;
    bool gebruiker;
    // Goes into ExportNonStandardTags. When it is off, the tags that begin with an underscore must
    // be missing from the block.
    bool extensies;
    const char* regels; // the expected lines, "\n" for each CR LF
};

// These lines follow from the values set in Inrichten: the version "5.2 @beta" is written with its
// at sign doubled, and kKlok gives a day without a leading zero but a time with them, "5 MAR 2024"
// and "07:08:09". A change to the clock or version there must be made here too.
const char kBegin[] = "0 HEAD\n1 SOUR STIRWEN\n2 VERS 5.2 @@beta\n2 NAME Stirwen\n2 CORP Stirwen\n"
                      "3 ADDR https://www.stirwen.nl\n1 DATE 5 MAR 2024\n2 TIME 07:08:09\n";
// Ends before the CHAR line, because that word depends on the character set; the tests add it
// themselves, followed by TRLR.
const char kEind[] = "1 GEDC\n2 VERS 5.5\n2 FORM Lineage-Linked\n";

// Postcode and place share one line, "1234 AB Dorp", while street, county and country each have
// their own. Without a user the submitter is "Unknown" and there is no address. With the
// extensions off, fax, e-mail and web address disappear but PHON stays, as it is a standard tag.
const HeadGeval kHeads[] = {
    {"ZonderGebruiker", false, true, "1 SUBM Unknown\n"},
    {"GebruikerMetExtensies", true, true,
     "1 SUBM Zo\xC3\xAB \xC3\x98rsted\n2 ADDR Kerkstraat 1\n3 CONT 1234 AB Dorp\n3 CONT Drenthe\n3 CONT Nederland\n"
     "2 PHON 0123-456\n2 _FAX 0123-457\n2 _EMAI zoe@@example.nl\n2 _WWW https://example.nl\n"},
    {"GebruikerZonderExtensies", true, false,
     "1 SUBM Zo\xC3\xAB \xC3\x98rsted\n2 ADDR Kerkstraat 1\n3 CONT 1234 AB Dorp\n3 CONT Drenthe\n3 CONT Nederland\n"
     "2 PHON 0123-456\n"},
};

// One character set: the number given to the settings, the bytes that open the file, the word on
// the CHAR line and the encoding of the two letters outside ASCII that the expected texts use.
struct SetGeval
{
    int set;
    QByteArray bom;
    const char* woord;
    // "ë" and "Ø" in the set's bytes.
    QByteArray e, o;
};

// ASCII drops to the nearest plain sign, so "Ø" becomes the digit 0. ANSEL puts the mark before
// its letter, E8 and then "e"; that literal is split because "e" is also a hex digit and would be
// read as part of the escape. Sets 3 and 4 differ only in the byte order mark, 5 and 6 in byte
// order. The last two leave the letters empty because Verwacht encodes them unit by unit.
const SetGeval kSets[] = {
    {0, "", "ASCII", "e", "0"},
    {1, "", "ANSEL", "\xE8" "e", "\xA2"},
    {2, "", "ANSI", "\xEB", "\xD8"},
    {3, "\xEF\xBB\xBF", "UTF-8", "\xC3\xAB", "\xC3\x98"},
    {4, "", "UTF-8", "\xC3\xAB", "\xC3\x98"},
    {5, QByteArray("\xFE\xFF", 2), "UNICODE", {}, {}},
    {6, QByteArray("\xFF\xFE", 2), "UNICODE", {}, {}},
    {9, "", "ASCII", "e", "0"}, // outside 0 to 6: ASCII, with its CHAR line
};

// googletest finds this overload through the type's namespace and uses it in failure messages,
// which would otherwise show the raw bytes of the struct.
void PrintTo(const SetGeval& s, std::ostream* os)
{
    *os << "set " << s.set;
}
void PrintTo(const HeadGeval& h, std::ostream* os)
{
    *os << h.naam;
}
// The expected file: lines written with CR LF, in the set's bytes.
QByteArray Verwacht(const SetGeval& s, const QByteArray& utf8)
{
    // The input must have bare "\n" line ends: a "\r\n" already present would become "\r\r\n". The
    // result begins with the set's byte order mark, also for a fragment, so a caller that wants
    // only the text has to cut that off, as ZonderMoment does.
    QByteArray tekst = utf8;
    tekst.replace("\n", "\r\n");
    if (s.set == 5 || s.set == 6) {
        // Decoded first, so that each 16-bit unit can be split by hand. "ë" is U+00EB: set 5 gives
        // 00 EB, set 6 gives EB 00. Splitting it here keeps the expectation independent of the
        // encoder under test.
        const QString t = QString::fromUtf8(tekst);
        QByteArray uit = s.bom;
        for (const QChar c : t) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            if (s.set == 5) uit.append(hi).append(lo);
            else uit.append(lo).append(hi);
        }
        return uit;
    }
    // For the byte sets only "ë" and "Ø" are translated. An expected text with another character
    // outside ASCII would keep its UTF-8 bytes and be wrong for ASCII, ANSEL and ANSI. For sets 3
    // and 4 the replacement puts back the same bytes.
    tekst.replace("\xC3\xAB", s.e);
    tekst.replace("\xC3\x98", s.o);
    return s.bom + tekst;
}

// Shared ground for the export tests: it replaces the program-wide error sink and services for the
// length of one test, and gathers what a run reports in lists that the tests can compare.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setter returns the sink that was in place, which is kept for TearDown. The new one
        // captures this fixture, so it must be taken out again before the fixture is destroyed.
        m_vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen.append(m); });
        m_vorigeDiensten = ZetStamboomDiensten({});
        // The store's thread is a global too; it is set to the thread that runs the test body,
        // since that is where the tree is built and read.
        nsStirwen::StoreThreadId = CurrentThreadId();
    }
    void TearDown() override
    {
        // Both globals go back to what SetUp found, so one test's hooks do not reach the next.
        StoreSupport::ZetErrorSink(std::move(m_vorigeSink));
        ZetStamboomDiensten(m_vorigeDiensten);
    }

    // A run with the settings' defaults, an injected clock and version, and
    // every hook recording.
    void Inrichten(GedcomExport& run, int set = 3)
    {
        // Reset before the individual settings are made, so a test starts from the defaults and
        // may override fields after this call. Overrides made earlier would be lost.
        run.voorkeuren = {};
        run.voorkeuren.CharacterSet = set;
        run.voorkeuren.ExportNonStandardTags = true;
        run.gebruiker = {};
        // A fixed clock makes the HEAD's date and time predictable, which the byte comparisons
        // rely on.
        run.klok = [] { return kKlok; };
        // The at sign is there on purpose: it shows that the version is escaped, as "@@beta" in
        // kBegin.
        run.versie = QStringLiteral("5.2 @beta");
        run.onFout = [this](const QString& m) { fouten.append(m); };
        // The answer is read from the fixture when the question comes and not copied here, so a
        // test may still change antwoord after this call. The hooks refer to the fixture and the
        // run must not outlive it.
        run.onVraag = [this](const QString& v, int) {
            vragen.append(v);
            return antwoord;
        };
    }

    // The names in a folder, hidden ones included.
    QStringList Inhoud(const QString& map) const
    {
        // Hidden entries count because a left-over working file or a bare ".ged" starts with a dot
        // and would otherwise go unseen. Sorting by name gives a list that can be compared
        // directly.
        return QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDir dir;
    nsStirwen::PrivacyScope privacy{false};
    // Texts from the run's onFout, one entry per call, so the size also shows that a failure is
    // reported once.
    QStringList fouten;
    QStringList vragen;
    // Messages that reach the store's error sink, kept apart from those of the run itself.
    QStringList meldingen;
    // Yes by default, so a run onto an existing file goes ahead unless a test says otherwise.
    bool antwoord = true;

private:
    StoreSupport::MessageSink m_vorigeSink;
    StamboomDiensten m_vorigeDiensten;
};

// Crosses the 3 submitter blocks with the 8 character sets, giving 24 runs.
class HeadTest : public ExportTest, public ::testing::WithParamInterface<std::tuple<HeadGeval, SetGeval>>
{
};

TEST_P(HeadTest, FrameIsByteExact)
{
    const auto& [h, s] = GetParam();
    // Without a tree there are no records, so the file consists of the HEAD and TRLR frame alone
    // and can be compared whole.
    GedcomExport run(nullptr);
    Inrichten(run, s.set);
    run.voorkeuren.ExportNonStandardTags = h.extensies;
    // The name carries both letters that differ per set, and the e-mail address an at sign that
    // must come out doubled. Fax, e-mail and web address are filled in even when the extensions
    // are off, to show that the setting suppresses them.
    if (h.gebruiker) {
        run.gebruiker.Name = QStringLiteral("Zoë Ørsted");
        run.gebruiker.Street = QStringLiteral("Kerkstraat 1");
        run.gebruiker.Zip = QStringLiteral("1234 AB");
        run.gebruiker.Place = QStringLiteral("Dorp");
        run.gebruiker.County = QStringLiteral("Drenthe");
        run.gebruiker.Land = QStringLiteral("Nederland");
        run.gebruiker.Telephone = QStringLiteral("0123-456");
        run.gebruiker.Fax = QStringLiteral("0123-457");
        run.gebruiker.Email = QStringLiteral("zoe@example.nl");
        run.gebruiker.WWW = QStringLiteral("https://example.nl");
    }
    const QString pad = dir.FilePath(QStringLiteral("uit.ged"));
    // The collected errors are printed with a failure, since the outcome alone does not tell why
    // the run stopped.
    ASSERT_EQ(run.SchrijfBestand(pad), Uitkomst::Gereed) << fouten.join(u'\n').toStdString();
    const QByteArray regels = QByteArray(kBegin) + h.regels + kEind + "1 CHAR " + s.woord + "\n0 TRLR\n";
    EXPECT_EQ(dir.Read(QStringLiteral("uit.ged")), Verwacht(s, regels));
    EXPECT_TRUE(fouten.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Alle, HeadTest, ::testing::Combine(::testing::ValuesIn(kHeads), ::testing::ValuesIn(kSets)),
                         [](const auto& info) {
                             // Gives names such as "GebruikerMetExtensies_Set3". googletest
                             // requires them to be unique and made of letters, digits and
                             // underscores, so the labels in kHeads and the set numbers in kSets
                             // must stay distinct.
                             return std::string(std::get<0>(info.param).naam) + "_Set" +
                                    std::to_string(std::get<1>(info.param).set);
                         });

// The address lines: the first present one is "2 ADDR", the others "3 CONT".
struct AdresGeval
{
    const char* straat;
    const char* postcode;
    const char* plaats;
    const char* land;
    const char* regels;
};

// Postcode and place form one part, with a space only when both are there: "1234" and "Dorp" give
// "1234 Dorp", but either alone has no stray space. Whichever part comes first takes the ADDR tag,
// so a country on its own is "2 ADDR NL", not a CONT line without an opening.
const AdresGeval kAdressen[] = {
    {"", "", "Dorp", "", "2 ADDR Dorp\n"},
    {"", "1234", "", "", "2 ADDR 1234\n"},
    {"", "", "", "NL", "2 ADDR NL\n"},
    {"", "1234", "Dorp", "NL", "2 ADDR 1234 Dorp\n3 CONT NL\n"},
    {"Weg 2", "", "", "NL", "2 ADDR Weg 2\n3 CONT NL\n"},
};

class AdresTest : public ExportTest, public ::testing::WithParamInterface<AdresGeval>
{
};

TEST_P(AdresTest, FirstPresentPartOpensTheAddress)
{
    const AdresGeval& a = GetParam();
    GedcomExport run(nullptr);
    // Set 4 is UTF-8 without a byte order mark, so the expected bytes need nothing more than the
    // CR LF replacement.
    Inrichten(run, 4);
    run.gebruiker.Name = QStringLiteral("N");
    run.gebruiker.Street = QString::fromUtf8(a.straat);
    run.gebruiker.Zip = QString::fromUtf8(a.postcode);
    run.gebruiker.Place = QString::fromUtf8(a.plaats);
    run.gebruiker.Land = QString::fromUtf8(a.land);
    ASSERT_EQ(run.SchrijfBestand(dir.FilePath(QStringLiteral("a.ged"))), Uitkomst::Gereed);
    const QByteArray verwacht = QByteArray(kBegin) + "1 SUBM N\n" + a.regels + kEind + "1 CHAR UTF-8\n0 TRLR\n";
    EXPECT_EQ(dir.Read(QStringLiteral("a.ged")), QByteArray(verwacht).replace("\n", "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Alle, AdresTest, ::testing::ValuesIn(kAdressen));

// ---------------------------------------------------------------- order and collections

TEST_F(ExportTest, RecordsFollowTheDisplayOrderAndCollectionsEndEmpty)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 40, 7);
    ASSERT_TRUE(boom);
    GedcomExport run(boom.get());
    Inrichten(run, 4);
    run.schrijvers = TestRecordSchrijvers();
    std::vector<std::uint32_t> bronnenBijGezinnen;
    // Copies of the original writers are taken before the hooks are replaced. The wrappers call
    // these copies; calling through run.schrijvers would make them call themselves.
    auto gezinnen = run.schrijvers.gezinnen;
    // A source met by a person is in the set when the families are written.
    auto persoon = run.schrijvers.persoon;
    run.schrijvers.persoon = [&persoon](GedcomExport& r, std::uint32_t positie) {
        persoon(r, positie);
        // Adds a source number from 1 to 3. With 40 persons all three turn up, many times over,
        // and the set must still hold each once.
        r.bronnen.insert(positie % 3 + 1);
    };
    run.schrijvers.gezinnen = [&](GedcomExport& r) {
        // Copied while the families are being written, because the run empties the set before it
        // returns and nothing would be left to check afterwards.
        bronnenBijGezinnen.assign(r.bronnen.begin(), r.bronnen.end());
        gezinnen(r);
    };
    // The test makes neither "uit" nor "sub": a successful run has to create the missing folders
    // itself.
    const QString pad = dir.FilePath(QStringLiteral("uit/sub/a.ged"));
    ASSERT_EQ(run.SchrijfBestand(pad), Uitkomst::Gereed);
    EXPECT_EQ(bronnenBijGezinnen, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(run.bronnen.empty());
    EXPECT_TRUE(run.gezinnen.empty());
    EXPECT_TRUE(run.notities.empty());

    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList regels = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    std::vector<std::uint32_t> personen, gezinCodes;
    for (const QString& r : regels) {
        // The number stands between the fourth character and the next at sign: for "0 @I12@ INDI"
        // the second "@" is at 6, so mid(4, 2) gives "12".
        if (r.startsWith(QStringLiteral("0 @I"))) personen.push_back(r.mid(4, r.indexOf(u'@', 4) - 4).toUInt());
        if (r.startsWith(QStringLiteral("0 @F"))) gezinCodes.push_back(r.mid(4, r.indexOf(u'@', 4) - 4).toUInt());
    }
    // The display order comes from the tree's sorted list and need not be ascending by number.
    // Families, checked below, are ascending.
    std::vector<std::uint32_t> volgorde;
    for (std::uint32_t i = 0; i < boom->Personenlijst().SortedCount(); ++i)
        volgorde.push_back(boom->Personenlijst().SortedAt(i));
    EXPECT_EQ(personen, volgorde);
    EXPECT_FALSE(gezinCodes.empty());
    EXPECT_TRUE(std::is_sorted(gezinCodes.begin(), gezinCodes.end()));
    // Families after every person, the trailer last.
    const qsizetype eersteGezin = regels.indexOf(QStringLiteral("0 @F%1@ FAM").arg(gezinCodes.front()));
    for (qsizetype i = eersteGezin; i < regels.size(); ++i)
        EXPECT_FALSE(regels[i].startsWith(QStringLiteral("0 @I"))) << i;
    // The last line also ends in CR LF, so the split leaves one empty string after the trailer.
    EXPECT_EQ(regels.mid(regels.size() - 2), (QStringList{QStringLiteral("0 TRLR"), QString()}));
}

TEST_F(ExportTest, TextsArePreparedOncePerStoreAndNumberWithTheProtectedMode)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 5, 3);
    ASSERT_TRUE(boom);
    // The number under which the store keeps the text. Zero means no text, which is why it is
    // ruled out before the number is used.
    const std::uint32_t nummer = boom->Tekstbestand(stwf::Notitie)->SetText(QStringLiteral("a[*geheim*]b"), true);
    ASSERT_NE(nummer, 0u);
    // The part between "[*" and "*]" is protected. Without ExportSecretText it goes, marks
    // included; with it, the second setting decides whether the marks stay: "ageheimb" or the text
    // as it was.
    const struct
    {
        bool secret, zonderMarks;
        const char* tekst;
    } gevallen[] = {{false, false, "ab"}, {true, true, "ageheimb"}, {true, false, "a[*geheim*]b"}};
    for (const auto& g : gevallen) {
        GedcomExport run(boom.get());
        Inrichten(run);
        run.voorkeuren.ExportSecretText = g.secret;
        run.voorkeuren.ExportSecretTextWithoutMarks = g.zonderMarks;
        // No file is written here, so the mode has to be set by hand. It follows the settings
        // above and comes before the first Tekst, because a prepared text is kept and would not be
        // made again.
        run.ZetBeschermdeTekstModus();
        const QString& eerste = run.Tekst(stwf::Notitie, nummer);
        // The result is held by reference: the checks that follow compare addresses, which shows
        // reuse where equal contents would not.
        EXPECT_EQ(eerste, QString::fromUtf8(g.tekst));
        // The second use is the same prepared text, not made again.
        EXPECT_EQ(&run.Tekst(stwf::Notitie, nummer), &eerste);
        EXPECT_TRUE(run.Tekst(stwf::Notitie, 0).isEmpty());
        // Another store under the same number is another text.
        EXPECT_NE(&run.Tekst(stwf::Bron, nummer), &eerste);
    }
}

// The collections of source and note numbers answer as a sorted set does:
// each number once, in ascending order, small and very large numbers, the
// edges of the bit words, and empty again after clear.
TEST(GedcomNummerSetTest, AnswersAsASortedSet)
{
    // Repeats test that a second insert reports false, as with the second 5 in {5, 3, 5, 1}. The
    // others lie on both sides of 64, 128 and 2^26, and at 0 and the largest 32-bit number, where
    // off-by-one errors in the bit arithmetic would show.
    const std::vector<std::uint32_t> reeksen[] = {
        {},
        {0},
        {5, 3, 5, 1},
        {63, 64, 65, 127, 128, 0, 1},
        {(1u << 26) - 1, 1u << 26, (1u << 26) + 1, 7, 0xFFFFFFFFu, 4000000000u, 7},
    };
    for (const auto& reeks : reeksen) {
        GedcomNummerSet set;
        std::set<std::uint32_t> verwacht;
        for (const std::uint32_t n : reeks) {
            // The reference std::set takes the same number at the same moment, so both the stored
            // contents and the answer "was it new" are compared at every step.
            EXPECT_EQ(set.insert(n), verwacht.insert(n).second) << n;
            EXPECT_TRUE(set.contains(n));
        }
        EXPECT_EQ(set.size(), verwacht.size());
        EXPECT_EQ(set.empty(), verwacht.empty());
        const std::vector<std::uint32_t> volgorde(set.begin(), set.end());
        EXPECT_EQ(volgorde, std::vector<std::uint32_t>(verwacht.begin(), verwacht.end()));
        // Asks for numbers that are mostly absent, among them 66, which lies close to present
        // ones, and two far from them. A lookup must answer false there rather than reach outside
        // what is stored.
        for (const std::uint32_t n : {0u, 2u, 66u, 1u << 25, 1u << 27})
            EXPECT_EQ(set.contains(n), verwacht.contains(n)) << n;
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_EQ(set.begin(), set.end());
        // An empty series has no first number to ask for, so 1 is used instead.
        EXPECT_FALSE(set.contains(reeks.empty() ? 1 : reeks.front()));
    }
    // Many numbers in random order come out sorted.
    std::mt19937 rng(7);
    // The generator above has a fixed seed, so a failure can be repeated with the same numbers.
    GedcomNummerSet set;
    std::set<std::uint32_t> verwacht;
    for (int i = 0; i < 20000; ++i) {
        // One in fifty, 400 in all, is drawn from the full 32-bit range; the rest stay below
        // 300000 and so lie close together with repeats. That mixes dense and very sparse areas in
        // one set.
        const std::uint32_t n = i % 50 == 0 ? rng() : rng() % 300000;
        set.insert(n);
        verwacht.insert(n);
    }
    EXPECT_EQ(std::vector<std::uint32_t>(set.begin(), set.end()),
              std::vector<std::uint32_t>(verwacht.begin(), verwacht.end()));
}

TEST(GedcomExportGezinnenTest, FindsMakesAndWalksAsAMapByNumber)
{
    // As in the set test, with repeats and both ends of the range, but here the numbers lie around
    // 4096, 8192 and 2^24.
    const std::vector<std::uint32_t> reeksen[] = {
        {},
        {0},
        {5, 3, 5, 1},
        {4095, 4096, 4097, 0, 8191, 8192, 4096},
        {(1u << 24) - 1, 1u << 24, (1u << 24) + 1, 7, 0xFFFFFFFFu, 4000000000u, 7},
    };
    std::mt19937 rng(11);
    std::vector<std::uint32_t> veel;
    // 300 of the 30000 numbers come from the full range and the others from below 200000, so many
    // families are asked for again long after they were made.
    for (int i = 0; i < 30000; ++i)
        veel.push_back(i % 100 == 0 ? std::uint32_t(rng()) : std::uint32_t(rng() % 200000));
    std::vector<std::vector<std::uint32_t>> alle(std::begin(reeksen), std::end(reeksen));
    alle.push_back(veel);
    for (const auto& reeks : alle) {
        GedcomGezinnen gezinnen;
        // Maps each number to the address of its family and not to a copy, so the test notices
        // when a family is moved.
        std::map<std::uint32_t, GedcomExportGezin*> verwacht;
        for (const std::uint32_t n : reeks) {
            // Has to be settled before the index operator is used, because that makes the family
            // when it is missing. Zoek only looks, and must still answer null for a new number.
            const bool nieuw = !verwacht.contains(n);
            EXPECT_EQ(gezinnen.Zoek(n) == nullptr, nieuw) << n;
            GedcomExportGezin& gezin = gezinnen[n];
            EXPECT_EQ(gezin.relatie, n);
            if (nieuw) {
                EXPECT_EQ(gezin.man, 0u);
                EXPECT_TRUE(gezin.kinderen.empty());
                // What a writer puts in stays with the family.
                gezin.man = n ^ 0x5A5A5A5Au;
                gezin.kinderen.push_back(GedcomKind{n, 1, 2});
                verwacht[n] = &gezin;
            } else {
                EXPECT_EQ(&gezin, verwacht[n]) << "a family keeps its place while others are made";
            }
        }
        EXPECT_EQ(gezinnen.size(), verwacht.size());
        EXPECT_EQ(gezinnen.empty(), verwacht.empty());
        std::vector<std::uint32_t> volgorde;
        for (const GedcomExportGezin& gezin : gezinnen) {
            volgorde.push_back(gezin.relatie);
            // Must stop the test here: the index operator of std::map on the next line would
            // otherwise add a null entry for an unknown number and blur the later comparison.
            ASSERT_TRUE(verwacht.contains(gezin.relatie));
            EXPECT_EQ(&gezin, verwacht[gezin.relatie]);
            EXPECT_EQ(gezin.man, gezin.relatie ^ 0x5A5A5A5Au);
            EXPECT_EQ(gezin.kinderen, (std::vector<GedcomKind>{{gezin.relatie, 1, 2}}));
        }
        std::vector<std::uint32_t> nummers;
        for (const auto& [n, gezin] : verwacht)
            nummers.push_back(n);
        EXPECT_EQ(volgorde, nummers) << "ascending by number, each once";
        for (const std::uint32_t n : {2u, 66u, 1u << 23, 1u << 25})
            EXPECT_EQ(gezinnen.Zoek(n) != nullptr, verwacht.contains(n)) << n;
        // From here on the addresses in verwacht no longer point to living families; only its size
        // and numbers may still be used.
        gezinnen.clear();
        EXPECT_TRUE(gezinnen.empty());
        EXPECT_EQ(gezinnen.begin(), gezinnen.end());
        if (!reeks.empty()) {
            EXPECT_EQ(gezinnen.Zoek(reeks.front()), nullptr);
            // The earlier family under this number had a child. An empty list shows that clear
            // really discarded it and did not hand the old contents back.
            EXPECT_TRUE(gezinnen[reeks.front()].kinderen.empty()) << "made anew after clear";
        }
    }
}

// ---------------------------------------------------------------- failures

enum class Storing
{
    // The file exists and the question whether to replace it is answered with no. This is a
    // refusal, not an error.
    NeeOpVraag,
    // The path runs through an existing file as if it were a folder, so the folder for the target
    // cannot be made.
    MapIsBestand,
    BestandAlleenLezen,
    // The run's own test hook fails the write after a set number of bytes.
    SchrijffoutHalverwege,
    // A limit on file size makes the operating system refuse the bytes, so the error takes the
    // real route through the write call.
    SchijfVol,
    // A record writer throws in the middle of the run; its text must reach the user unchanged.
    SchrijverGooit,
};

struct StoringGeval
{
    const char* naam;
    Storing storing;
};

const StoringGeval kStoringen[] = {
    {"NeeOpVraag", Storing::NeeOpVraag},
    {"MapIsBestand", Storing::MapIsBestand},
    {"BestandAlleenLezen", Storing::BestandAlleenLezen},
    {"SchrijffoutHalverwege", Storing::SchrijffoutHalverwege},
    {"SchijfVol", Storing::SchijfVol},
    {"SchrijverGooit", Storing::SchrijverGooit},
};

void PrintTo(const StoringGeval& g, std::ostream* os)
{
    *os << g.naam;
}

class StoringTest : public ExportTest, public ::testing::WithParamInterface<StoringGeval>
{
};

// For every kind of failure the end state is the same: the old file byte for byte, nothing beside
// it in the folder, and a run that is empty and ready again. What differs is the outcome, the
// number of persons written and the message.
TEST_P(StoringTest, NothingIsReplacedAndNothingIsLeft)
{
    const Storing storing = GetParam().storing;
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 3000, 5);
    ASSERT_TRUE(boom);
    // Small and valid, but different from anything the export would write, so a replaced file is
    // noticed at once.
    const QByteArray oud = "0 HEAD\r\n0 TRLR\r\n";
    const QString map = dir.MakeDir(QStringLiteral("uit"));
    QString pad = dir.Write(QStringLiteral("uit/a.ged"), oud);
    if (storing == Storing::MapIsBestand) pad = dir.FilePath(QStringLiteral("uit/a.ged/b/c.ged"));
    if (storing == Storing::BestandAlleenLezen) {
        ASSERT_EQ(::chmod(QFile::encodeName(pad).constData(), 0444), 0);
    }

    GedcomExport run(boom.get());
    // Set 5 uses two bytes per character, which brings the 2000 letters added per person below to
    // 4000 bytes.
    Inrichten(run, 5);
    run.schrijvers = TestRecordSchrijvers();
    // Comes after Inrichten, which is possible because the hook reads the fixture's value when it
    // is called.
    antwoord = storing != Storing::NeeOpVraag;
    int aanroepen = 0;
    if (storing == Storing::SchrijffoutHalverwege || storing == Storing::SchijfVol) {
        // Some 4 kB a person: the file would take 12 MB; its third block fails
        // (on the disk: the system refuses bytes past 2 MB in any file).
        if (storing == Storing::SchrijffoutHalverwege) run.testFoutNaBytes = 2 << 20;
        // Taken by value into the lambda, because this copy goes out of scope at the end of the
        // block while the hook is used later.
        auto persoon = run.schrijvers.persoon;
        run.schrijvers.persoon = [persoon, &aanroepen](GedcomExport& r, std::uint32_t positie) {
            ++aanroepen;
            persoon(r, positie);
            r.SchrijfRegel(1, QStringLiteral("1 NOTE ") + QString(2000, u'x'), false);
        };
    }
    if (storing == Storing::SchrijverGooit) {
        auto persoon = run.schrijvers.persoon;
        // Position 2000 of 3000 persons: far enough in that records have already been written, and
        // with more still to come.
        run.schrijvers.persoon = [persoon](GedcomExport& r, std::uint32_t positie) {
            if (positie == 2000) throw StwError(QStringLiteral("Testfout"));
            persoon(r, positie);
        };
    }
    // The limit applies to the whole process. It is lowered only after the tree has been made and
    // put back straight after the run, so it covers the export and not the test's own files.
    rlimit grens{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &grens), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // fails with an error instead, and that is what the export must handle.
    const auto oudSignaal = std::signal(SIGXFSZ, SIG_IGN);
    if (storing == Storing::SchijfVol) {
        rlimit klein = grens;
        // Only the soft limit is lowered. The hard one stays, so the process can raise its own
        // limit again without special rights.
        klein.rlim_cur = 2 << 20;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &klein), 0);
    }
    const Uitkomst uitkomst = run.SchrijfBestand(pad);
    // Restored before any check on the outcome: a failing ASSERT returns from the test, and the
    // limit and signal setting would stay in force for the tests after it.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &grens), 0);
    std::signal(SIGXFSZ, oudSignaal);

    if (storing == Storing::NeeOpVraag) {
        EXPECT_EQ(uitkomst, Uitkomst::Geweigerd);
        EXPECT_TRUE(fouten.isEmpty());
        ASSERT_EQ(vragen.size(), 1);
        EXPECT_EQ(vragen[0], pad + QStringLiteral(" bestaat al.\r\nWilt u het vervangen?"));
    } else {
        EXPECT_EQ(uitkomst, Uitkomst::Mislukt);
        // One message exactly, also when both the writing thread and the loop meet the same
        // failure.
        ASSERT_EQ(fouten.size(), 1);
        if (storing == Storing::SchrijverGooit) EXPECT_EQ(fouten[0], QStringLiteral("Testfout"));
        else if (storing == Storing::MapIsBestand)
            EXPECT_TRUE(fouten[0].startsWith(QStringLiteral("De opgegeven padnaam is niet correct."))) << fouten[0].toStdString();
        else EXPECT_TRUE(fouten[0].contains(pad)) << fouten[0].toStdString();
    }
    // The loop stops at the failed block instead of writing on.
    if (storing == Storing::SchrijffoutHalverwege) {
        // 2 MB at about 4000 bytes a person is reached after some 520 persons, so fewer than 1000
        // calls shows that the remaining ones were skipped.
        EXPECT_LT(aanroepen, 1000);
    }
    // The disk's refusal is met by the writing thread a block or two later.
    if (storing == Storing::SchijfVol) {
        // The lower bound shows that the refusal came around the 2 MB limit and not at the start;
        // the upper one, below the 3000 persons in the tree, that the loop was cut short. The
        // margin is wide because the moment at which the loop hears of it depends on the threads.
        EXPECT_GT(aanroepen, 400);
        EXPECT_LT(aanroepen, 2500);
        ASSERT_EQ(fouten.size(), 1);
        EXPECT_TRUE(fouten[0].contains(QStringLiteral("Kan niet schrijven naar bestand"))) << fouten[0].toStdString();
    }
    EXPECT_EQ(dir.Read(QStringLiteral("uit/a.ged")), oud);
    // Any working file the run had made beside the target must be gone again, hidden or not.
    EXPECT_EQ(Inhoud(map), QStringList{QStringLiteral("a.ged")});
    // The collections are cleared on failure as well as on success, and the busy state is
    // released, so the same object can start again.
    EXPECT_TRUE(run.gezinnen.empty());
    EXPECT_FALSE(run.Bezig());
}

INSTANTIATE_TEST_SUITE_P(Alle, StoringTest, ::testing::ValuesIn(kStoringen),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(ExportTest, ANewTargetThatFailsLeavesNoFile)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 3000, 5);
    ASSERT_TRUE(boom);
    GedcomExport run(boom.get());
    Inrichten(run, 6);
    run.schrijvers = TestRecordSchrijvers();
    // The first block is handed over only at the end, and fails there.
    run.testFoutNaBytes = 0;
    const QString map = dir.MakeDir(QStringLiteral("nieuw"));
    // The path has no extension, so the target would be "a.ged". The folder is there and empty,
    // hence no question about replacing.
    EXPECT_EQ(run.SchrijfBestand(map + QStringLiteral("/a")), Uitkomst::Mislukt);
    EXPECT_TRUE(Inhoud(map).isEmpty());
    EXPECT_TRUE(vragen.isEmpty());
}

TEST_F(ExportTest, APathWithoutAFileNameWritesNothing)
{
    const QString map = dir.MakeDir(QStringLiteral("leeg"));
    // An empty path and a folder with a closing slash: adding the extension to either would leave
    // a file named just ".ged", in the working folder or in the given one.
    for (const QString& pad : {QString(), map + u'/'}) {
        GedcomExport run(nullptr);
        Inrichten(run, 3);
        // The list belongs to the fixture and not to the run, so the first path's message would
        // otherwise count for the second.
        fouten.clear();
        EXPECT_EQ(run.SchrijfBestand(pad), Uitkomst::Mislukt) << pad.toStdString();
        EXPECT_EQ(fouten, QStringList{QStringLiteral("De opgegeven padnaam is niet correct.")});
        EXPECT_TRUE(Inhoud(map).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".ged")));
    }
}

TEST_F(ExportTest, ASecondStartDuringARunDoesNothing)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 10, 2);
    ASSERT_TRUE(boom);
    GedcomExport run(boom.get());
    Inrichten(run, 4);
    run.schrijvers = TestRecordSchrijvers();
    const QString tweede = dir.FilePath(QStringLiteral("tweede.ged"));
    std::vector<Uitkomst> binnen;
    auto persoon = run.schrijvers.persoon;
    run.schrijvers.persoon = [&](GedcomExport& r, std::uint32_t positie) {
        // Called from within a record writer, so the first run is certainly in progress. It has to
        // return at once, without touching the path, the output or the collections of the run
        // around it.
        binnen.push_back(r.SchrijfBestand(tweede));
        persoon(r, positie);
    };
    const QString pad = dir.FilePath(QStringLiteral("eerste.ged"));
    ASSERT_EQ(run.SchrijfBestand(pad), Uitkomst::Gereed);
    EXPECT_EQ(binnen, std::vector<Uitkomst>(10, Uitkomst::AlBezig));
    EXPECT_FALSE(QFileInfo::exists(tweede));
    // The refused starts must not have replaced the stored path with their own.
    EXPECT_EQ(run.Pad(), pad);
    // Each of the 10 persons has one INDI line; more or fewer would mean that the inner calls
    // disturbed the outer run.
    EXPECT_EQ(dir.Read(QStringLiteral("eerste.ged")).count("INDI"), 10);
    // Once the run is over, a new one may start.
    EXPECT_FALSE(run.Bezig());
}

// ---------------------------------------------------------------- round trip

class RoundTripExportTest : public ExportTest, public ::testing::WithParamInterface<SetGeval>
{
protected:
    // Imports the file into a new tree at boomPad and answers it open.
    std::unique_ptr<Stamboom> Importeer(const QString& gedcom, const QString& boomPad)
    {
        Gedcom reader;
        GedcomImport imp(reader);
        TestHandlerTabel tabel;
        InstalleerTestHandlers(imp, tabel);
        QStringList log;
        imp.onLog = [&log](const QString& r, int) { log.append(r); };
        GedcomImportOpties o;
        o.gedcomPad = gedcom;
        o.boomPad = boomPad;
        // The import's log goes into the failure message. Callers get null and must check it
        // before using the tree.
        if (!imp.Run(o)) {
            ADD_FAILURE() << log.join(u'\n').toStdString();
            return nullptr;
        }
        // A new tree object is opened from the file, so the tests see what the import stored on
        // disk and not what it still held in memory.
        auto boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(boomPad, false)) return nullptr;
        return boom;
    }
    QByteArray Exporteer(Stamboom& boom, const QString& pad, int set, QDateTime moment)
    {
        GedcomExport run(&boom);
        Inrichten(run, set);
        // Overrides the clock that Inrichten has just set, so the order of these two matters.
        run.klok = [moment] { return moment; };
        run.schrijvers = TestRecordSchrijvers();
        // EXPECT and not ASSERT, because ASSERT returns without a value and can only stand in a
        // void function. After a failure the bytes are read all the same and may be empty.
        EXPECT_EQ(run.SchrijfBestand(pad), Uitkomst::Gereed);
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The bytes without the HEAD's date and time lines.
    static QByteArray ZonderMoment(QByteArray bytes, const SetGeval& s)
    {
        for (const char* regel : {"1 DATE ", "2 TIME "}) {
            // The search text is encoded like the file. Verwacht puts the byte order mark in
            // front, which occurs only at the start of the file, so it is cut off here.
            const QByteArray sleutel = Verwacht(s, regel).mid(s.bom.size());
            const qsizetype begin = bytes.indexOf(sleutel);
            const qsizetype eind = bytes.indexOf(Verwacht(s, "\n").mid(s.bom.size()), begin);
            // Removes up to the line end but not the line end itself, which leaves an empty line
            // in both files compared. The first match is the one in the HEAD, as that opens the
            // file. A line that is not found leaves the bytes as they are.
            if (begin >= 0 && eind > begin) bytes.remove(begin, eind - begin);
        }
        return bytes;
    }
};

TEST_P(RoundTripExportTest, ExportImportExportGivesTheSameBytes)
{
    const SetGeval& s = GetParam();
    auto bron = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Bron.stwf")), 300, 11);
    ASSERT_TRUE(bron);
    // The first export numbers the persons as the import will: from then on
    // the numbers are the file's order.
    Exporteer(*bron, dir.FilePath(QStringLiteral("0.ged")), s.set, kKlok);
    auto a = Importeer(dir.FilePath(QStringLiteral("0.ged")), dir.FilePath(QStringLiteral("a/A.stwf")));
    ASSERT_TRUE(a);
    const QByteArray eerste = Exporteer(*a, dir.FilePath(QStringLiteral("1.ged")), s.set, kKlok);
    auto b = Importeer(dir.FilePath(QStringLiteral("1.ged")), dir.FilePath(QStringLiteral("b/B.stwf")));
    ASSERT_TRUE(b);
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds: the HEAD then reads 08:10:14 instead of
    // 07:08:09, on the same day.
    const QByteArray tweede = Exporteer(*b, dir.FilePath(QStringLiteral("2.ged")), s.set, kKlok.addSecs(3725));
    ASSERT_EQ(a->Personenlijst().SortedCount(), 300u);
    // Also proves that the clock reaches the file; otherwise the comparison without the moment
    // would show less than it seems to.
    EXPECT_NE(eerste, tweede); // the moments differ
    EXPECT_EQ(ZonderMoment(eerste, s), ZonderMoment(tweede, s));
    // Guards against two empty or nearly empty files that would be equal for the wrong reason: 300
    // persons must give more than 6000 bytes.
    EXPECT_GT(eerste.size(), 300 * 20);
}

INSTANTIATE_TEST_SUITE_P(Alle, RoundTripExportTest, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return "Set" + std::to_string(info.param.set); });

// Names with combining marks: decomposed letters, marks without a precomposed
// letter, two marks on one letter, ANSEL's ligature halves, marks on ANSEL's
// own letters.
const char16_t* const kGemarkeerdeNamen[][2] = {
    {u"Jose\u0301", u"Dvor\u030Ca\u0301k"}, {u"Ta\u030Cna", u"T\uFE20s\uFE21vetaeva"},
    {u"Nguye\u0302\u0303n", u"Thi\u0323"},  {u"Q\u030Cendrim", u"Ho\u0302\u0300"},
    {u"E\u0301lise", u"Mu\u0308ller"},      {u"\u01A1\u0300n", u"Pha\u0323m"},
    {u"Zoe\u0308", u"\u00D8\u0301ster"},    {u"Anna", u"de Vries"},
};

// Starts from names written as text in a GEDCOM file, because the generated trees do not offer
// control over which marks occur.
class GemarkeerdeNamenTest : public RoundTripExportTest
{
protected:
    // A tree of persons with the marked names, a couple and a child, made by
    // importing a UTF-8 file (which keeps the names as they are written).
    std::unique_ptr<Stamboom> MaakBron()
    {
        QString tekst = QStringLiteral("0 HEAD\r\n1 CHAR UTF-8\r\n");
        int nummer = 0;
        for (const auto& naam : kGemarkeerdeNamen) {
            ++nummer;
            // Odd numbers become M and even ones F, so that person 1 fits as husband and person 2
            // as wife in the family added below.
            tekst += QStringLiteral("0 @I%1@ INDI\r\n1 NAME %2 /%3/\r\n1 SEX %4\r\n")
                         .arg(nummer)
                         .arg(QString::fromUtf16(naam[0]), QString::fromUtf16(naam[1]),
                              nummer % 2 ? QStringLiteral("M") : QStringLiteral("F"));
        }
        tekst += QStringLiteral("0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n");
        const QString pad = dir.Write(QStringLiteral("bron.ged"), "\xEF\xBB\xBF" + tekst.toUtf8());
        return Importeer(pad, dir.FilePath(QStringLiteral("bron/Bron.stwf")));
    }

    // Every person's given names and surname, sorted.
    static QStringList Namen(Stamboom& boom)
    {
        // The record holds numbers into the text stores, so both names are looked up there.
        // Sorting makes the result independent of the tree's display order, which need not be the
        // order of kGemarkeerdeNamen.
        QStringList namen;
        const objPersonenLijst& lijst = boom.Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            const PERSOON p = lijst.GetPersoon(lijst.SortedAt(i)).Persoon;
            namen.append(boom.Tekstbestand(stwf::Voornaam)->Tekst(p.Voornamen) + u'/' +
                         boom.Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(p.Achternaam)));
        }
        namen.sort();
        return namen;
    }
};

// The export in ANSEL keeps every mark: the names read back are the names as
// Unicode composes them, and export, import and export again give the same bytes.
TEST_P(GemarkeerdeNamenTest, AnselKeepsEveryMarkThroughExportAndImport)
{
    const SetGeval& s = GetParam();
    auto bron = MaakBron();
    ASSERT_TRUE(bron);
    // The source has decomposed letters, but after the trip through ANSEL they are expected
    // composed: "e" with U+0301 becomes "é", while "Q" with a caron has no composed form and stays
    // two characters. The list is sorted like the result of Namen.
    QStringList verwacht;
    for (const auto& naam : kGemarkeerdeNamen)
        verwacht.append((QString::fromUtf16(naam[0]) + u'/' + QString::fromUtf16(naam[1]))
                            .normalized(QString::NormalizationForm_C));
    verwacht.sort();

    const QByteArray nul = Exporteer(*bron, dir.FilePath(QStringLiteral("0.ged")), s.set, kKlok);
    // A caron without a precomposed letter, the ligature halves, a decomposed
    // acute, two marks on one letter, a mark on ANSEL's own letter.
    for (const char* bytes : {"\xE9Q", "\xEBT\xECs",
                              "Jos\xE2"
                              "e",
                              "Nguy\xE3\xE4"
                              "en",
                              "\xE1\xBCn", "\xE2\xA2ster"})
        EXPECT_TRUE(nul.contains(bytes)) << QByteArray(bytes).toHex(' ').toStdString();
    // No question mark occurs in the names or the HEAD, so one in the file would mean that a
    // character was replaced.
    EXPECT_FALSE(nul.contains('?'));

    auto a = Importeer(dir.FilePath(QStringLiteral("0.ged")), dir.FilePath(QStringLiteral("a/A.stwf")));
    ASSERT_TRUE(a);
    // Checked after both imports: equal bytes alone would not notice a mark that was lost in the
    // first trip and stayed lost in the second.
    EXPECT_EQ(Namen(*a), verwacht);
    const QByteArray eerste = Exporteer(*a, dir.FilePath(QStringLiteral("1.ged")), s.set, kKlok);
    auto b = Importeer(dir.FilePath(QStringLiteral("1.ged")), dir.FilePath(QStringLiteral("b/B.stwf")));
    ASSERT_TRUE(b);
    EXPECT_EQ(Namen(*b), verwacht);
    const QByteArray tweede =
        Exporteer(*b, dir.FilePath(QStringLiteral("2.ged")), s.set, kKlok.addSecs(3725));
    EXPECT_NE(eerste, tweede); // the moments differ
    EXPECT_EQ(ZonderMoment(eerste, s), ZonderMoment(tweede, s));
}

// Takes the ANSEL row by its index in kSets, so that row has to stay second. The bytes checked in
// the test hold for ANSEL only.
INSTANTIATE_TEST_SUITE_P(Ansel, GemarkeerdeNamenTest, ::testing::Values(kSets[1]),
                         [](const auto& info) { return "Set" + std::to_string(info.param.set); });

} // namespace
