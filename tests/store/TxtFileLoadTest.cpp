// Loading text stores from their bytes (intact, damaged and foreign files), the
// case rule a file records, the companions of an interrupted pack, every lookup,
// and the 8-bit reader of older trees.

#include "TxtFileTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"

#include <QFileInfo>

#include <vector>

namespace {

// One text a load must bring to light. It is looked up both ways, id to text and text to id, so
// within one case the texts must differ by more than case.
struct Live
{
    std::uint32_t id;
    QString text;
};

struct LoadCase
{
    const char* what;
    QByteArray bytes;
    // The list has to be complete, because its size is compared with Count(). A damaged record
    // that slips through fails the case even when its id is not asked for.
    std::vector<Live> live; // every live text; nothing else may be found
};

// In UTF-16 little-endian these two units are the bytes 10 7B 4E 0C. A search for record starts
// therefore meets them in the middle of a text and must not begin a record there.
const QString kMagicText = QString(QChar(0x7B10)) + QChar(0x0C4E); // the bytes of a magic number

QByteArray Stray(const char* hex)
{
    return HexBytes(hex);
}

// Most cases put damage between or after the same small records. Where an intact record follows
// the damage, that record must still load. The header claiming 0x7FFFFFF0 bytes shows why: a
// loader that skipped ahead by the claimed length would lose "Cor". Lengths count bytes including
// the terminator, so length 4 over 42 00 43 00 is two letters without an end, and that record is
// dropped.
std::vector<LoadCase> LoadCases()
{
    // Only the first record carries a case rule; the others use kNext. With case ignored, the
    // order check in the test can compare texts without regard to case.
    const QByteArray a = WideRec(kIgnoreCase, 1, 0, "Anna");
    const QByteArray b = WideRec(kNext, 2, 0, "Bert");
    const QByteArray c = WideRec(kNext, 3, 0, "Cor");
    return {
        {"three intact records", a + b + c, {{1, "Anna"}, {2, "Bert"}, {3, "Cor"}}},
        {"stray bytes between records",
         a + Stray("01 02 03 04 05 06") + b + Stray("FF") + c,
         {{1, "Anna"}, {2, "Bert"}, {3, "Cor"}}},
        {"an odd number of stray bytes leaves later records unaligned",
         a + Stray("01 02 03") + b,
         {{1, "Anna"}, {2, "Bert"}}},
        {"a released record is skipped with its text",
         a + WideRec(kNext, 0, 0, "Bert") + c,
         {{1, "Anna"}, {3, "Cor"}}},
        {"a magic number inside a text",
         a + WideRec(kNext, 2, 0, "x" + kMagicText + "y") + c,
         {{1, "Anna"}, {2, "x" + kMagicText + "y"}, {3, "Cor"}}},
        {"a text cut off by the end of the file", a + b + c.left(c.size() - 3), {{1, "Anna"}, {2, "Bert"}}},
        {"a header cut off by the end of the file", a + b + c.left(10), {{1, "Anna"}, {2, "Bert"}}},
        {"a length past the end, then an intact record",
         a + TxtHeader(kNext, 2, 0, 0x7FFFFFF0) + Stray("42 00 00 00") + c,
         {{1, "Anna"}, {3, "Cor"}}},
        {"a text without its terminator",
         a + TxtHeader(kNext, 2, 0, 4) + Stray("42 00 43 00") + c,
         {{1, "Anna"}, {3, "Cor"}}},
        {"an odd length", a + TxtHeader(kNext, 2, 0, 3) + Stray("42 00 00") + c, {{1, "Anna"}, {3, "Cor"}}},
        {"a zero length", a + TxtHeader(kNext, 2, 0, 0) + c, {{1, "Anna"}, {3, "Cor"}}},
        {"two records with one id: the later one holds",
         a + WideRec(kNext, 2, 0, "Oud") + WideRec(kNext, 2, 0, "Nieuw"),
         {{1, "Anna"}, {2, "Nieuw"}}},
        {"nothing but stray bytes", Stray("10 7B 4E 0C 00 01 02"), {}},
        {"records whose ids do not grow along the file", c + a + b, {{1, "Anna"}, {2, "Bert"}, {3, "Cor"}}},
    };
}

class TxtFileLoad : public TxtFileFixture, public ::testing::WithParamInterface<LoadCase>
{
};

// Damage is not an error here: Init succeeds and nothing is shown to the user, while Count() and
// the lookups prove which records were kept.
TEST_P(TxtFileLoad, FindsEveryIntactRecordAndNothingElse)
{
    const LoadCase& c = GetParam();
    TxtFile<char16_t>& s = Load(c.bytes);
    EXPECT_TRUE(initResult);
    // IsEmpty follows the bytes of the file, not the number of texts. The case with only stray
    // bytes has Count() 0 and yet is not empty.
    EXPECT_EQ(s.IsEmpty(), c.bytes.isEmpty());
    EXPECT_TRUE(ShownErrors().isEmpty());
    ASSERT_EQ(s.Count(), c.live.size());
    for (const Live& live : c.live) {
        EXPECT_EQ(s.Tekst(live.id), live.text) << live.id;
        EXPECT_EQ(s.FindText(live.text), live.id) << live.text.toStdString();
    }
    // The text order walks the same texts in ascending order.
    QString previous;
    for (std::uint32_t i = 0; i < s.Count(); ++i) {
        // The alias starts at 99 so that the 0 expected below proves the call wrote it. No live
        // record in these cases has an alias.
        std::uint32_t id = 0, aliasId = 99;
        const QString text = s.TextAndAliasBySortedPosition(i, id, aliasId);
        EXPECT_EQ(s.Tekst(id), text);
        EXPECT_EQ(aliasId, 0u);
        if (i > 0) {
            // Zero is allowed as well as less, so neighbours that compare equal would not break
            // the order.
            EXPECT_LE(QString::compare(previous, text, Qt::CaseInsensitive), 0);
        }
        previous = text;
    }
    // Id 0 marks a released record and 99 occurs in no case, so both must give a null text and not
    // merely an empty one.
    EXPECT_TRUE(s.Tekst(0).isNull());
    EXPECT_TRUE(s.Tekst(99).isNull());
}

// Test names may hold only letters, digits and underscores, so the descriptions cannot serve as
// names. The index does instead, which means that a case inserted halfway renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Files, TxtFileLoad, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- the case rule

struct RuleCase
{
    const char* what;
    QByteArray bytes;
    // The store number handed to Init. With an empty file, 1 ignores case and 2 keeps it, whatever
    // the argument says.
    std::int32_t number;
    // The case argument given to Init. It counts only when the first magic records no rule, or
    // when the file is empty and the store number has no rule of its own.
    bool passed;
    bool expected;
};

class TxtFileRule : public TxtFileFixture, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(TxtFileRule, ComesFromTheFirstMagicOrFromInit)
{
    const RuleCase& c = GetParam();
    Load(c.bytes, c.passed, c.number);
    EXPECT_EQ(store->IsCaseSensitive(), c.expected) << c.what;
    EXPECT_EQ(store->InitKind(), c.number);
}

// Where a recorded or built-in rule should win, the argument is set to the opposite of the
// expected value, so a store that simply took the argument would fail. The kNext cases run with
// both true and false, since there the argument must come through unchanged. The last case shows a
// recorded rule beating the built-in rule of store 1.
INSTANTIATE_TEST_SUITE_P(
    Files, TxtFileRule,
    ::testing::Values(RuleCase{"first magic ignores case", WideRec(kIgnoreCase, 1, 0, "a"), 3, true, false},
                      RuleCase{"first magic keeps case", WideRec(kCaseSensitive, 1, 0, "a"), 3, false, true},
                      RuleCase{"first magic records no rule", WideRec(kNext, 1, 0, "a"), 3, true, true},
                      RuleCase{"first magic records no rule, other way", WideRec(kNext, 1, 0, "a"), 3, false,
                               false},
                      RuleCase{"a released first record keeps its rule", WideRec(kCaseSensitive, 0, 0, "a"),
                               3, false, true},
                      RuleCase{"empty surname store ignores case", {}, 1, true, false},
                      RuleCase{"empty prefix store keeps case", {}, 2, false, true},
                      RuleCase{"an empty other store takes the argument", {}, 5, true, true},
                      RuleCase{"a surname store with a rule of its own", WideRec(kCaseSensitive, 1, 0, "a"),
                               1, false, true}));

// Both records use kNext, so the file leaves the rule open and the same bytes can be loaded under
// either one.
TEST_F(TxtFileFixture, CaseRuleDecidesWhichSpellingsAreOneText)
{
    const QByteArray bytes = WideRec(kNext, 1, 0, "van") + WideRec(kNext, 2, 0, "Van");
    Load(bytes, false);
    // Ignoring case both spellings find one and the same id.
    EXPECT_EQ(store->FindText(u"VAN"), store->FindText(u"van"));
    // Without this check the comparison above would also pass if neither spelling were found, as
    // both calls would then return 0.
    EXPECT_NE(store->FindText(u"VAN"), 0u);
    Load(bytes, true);
    EXPECT_EQ(store->FindText(u"van"), 1u);
    EXPECT_EQ(store->FindText(u"Van"), 2u);
    // Keeping case, "VAN" equals neither stored spelling, so there is no text to return.
    EXPECT_EQ(store->FindText(u"VAN"), 0u);
}

// ---- lookups

class TxtFileLookup : public TxtFileFixture
{
protected:
    void SetUp() override
    {
        TxtFileFixture::SetUp();
        // 1 sorts as 2, 2 sorts as 3 (not followed further), 4 names a released text.
        Load(WideRec(kIgnoreCase, 1, 2, "Jansen") + WideRec(kNext, 2, 3, "Janssen") +
             WideRec(kNext, 3, 0, "Jans") + WideRec(kNext, 4, 5, "Pieters") + WideRec(kNext, 0, 0, "Weg") +
             WideRec(kNext, 6, 0, "Zwart"));
    }
};

TEST_F(TxtFileLookup, AliasesAreFollowedOneStep)
{
    struct Case
    {
        std::uint32_t id;
        QString sortText, aliasText;
    };
    const Case cases[] = {
        {1, "Janssen", "Janssen"},                          // its alias, not the alias's alias
        {2, "Jans", "Jans"},        {3, "Jans", QString()}, // no alias: its own text
        {4, "Pieters", QString()},                          // the alias was released
        {0, QString(), QString()},                          // no text
        {5, QString(), QString()},                          // released
        {77, QString(), QString()},                         // never held
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->SorteerTekst(c.id), c.sortText) << c.id;
        // Qt treats a null and an empty QString as equal, so the comparison above cannot tell "no
        // text" from an empty one. The null state needs its own check.
        EXPECT_EQ(store->SorteerTekst(c.id).isNull(), c.sortText.isNull()) << c.id;
        EXPECT_EQ(store->AliasTekst(c.id), c.aliasText) << c.id;
        EXPECT_EQ(store->AliasTekst(c.id).isNull(), c.aliasText.isNull()) << c.id;
    }
    // With false the alias is left alone and id 1 gives its own text, where SorteerTekst gives
    // "Janssen".
    EXPECT_EQ(store->Tekst(1, false), "Jansen");
}

TEST_F(TxtFileLookup, AliasTargetsAreKnown)
{
    EXPECT_TRUE(store->IsAliasTarget(2));
    EXPECT_TRUE(store->IsAliasTarget(3));
    EXPECT_TRUE(store->IsAliasTarget(5)); // named, though released
    EXPECT_FALSE(store->IsAliasTarget(1));
    // Records 3 and 6 carry alias 0, meaning no alias. That value must not be taken for a target.
    EXPECT_FALSE(store->IsAliasTarget(0));
}

TEST_F(TxtFileLookup, NearestAndPositionsFollowTheTextOrder)
{
    // Text order: Jans, Jansen, Janssen, Pieters, Zwart.
    struct Case
    {
        QString text;
        std::uint32_t nearest, position;
    };
    // The position is that of the first text not below the one asked for. "Jansz" comes after
    // "Janssen" at 2, so it gets 3, "Pieters", whose id is 4. "Zz" gets 5, equal to the count,
    // while its nearest falls back to "Zwart", id 6. An empty text gives nearest 0, and its
    // position 0 is the same as that of "A", so the position alone does not tell them apart.
    const Case cases[] = {
        {"jans", 3, 0}, {"Jansz", 4, 3}, {"Janssen", 2, 2},
        {"A", 3, 0},    {"Zz", 6, 5}, // after every text: the last one, position past the end
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->FindNearest(c.text), c.nearest) << c.text.toStdString();
        EXPECT_EQ(store->TextPosition(c.text), c.position) << c.text.toStdString();
    }
    // FindText wants an equal text, whereas FindNearest returned "Pieters" for the same input.
    EXPECT_EQ(store->FindText(u"Jansz"), 0u);
}

TEST_F(TxtFileLookup, PositionalReadsGiveTheEntryOrItsAlias)
{
    std::uint32_t id = 42;
    EXPECT_EQ(store->TextBySortedPosition(1, id, false), "Jansen");
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(store->TextBySortedPosition(1, id, true), "Janssen");
    // Following the alias changes the id too: it belongs to the text returned, not to the entry at
    // position 1.
    EXPECT_EQ(id, 2u);
    id = 42;
    EXPECT_TRUE(store->TextBySortedPosition(5, id, false).isNull());
    // Five texts fill positions 0 to 4. Past the end the output arguments keep what the caller put
    // in them, so only the null text signals failure.
    EXPECT_EQ(id, 42u);
    std::uint32_t aliasId = 42;
    EXPECT_TRUE(store->TextAndAliasBySortedPosition(5, id, aliasId).isNull());
    EXPECT_EQ(aliasId, 42u);
}

TEST_F(TxtFileLookup, PrefixOnlyWhileCompletionIsOn)
{
    EXPECT_TRUE(store->FindPrefix(u"Pie").isNull());
    store->SetAutoComplete(true);
    EXPECT_EQ(store->FindPrefix(u"Pie"), "Pieters");
    // The nearest text, whether or not it begins with the typed one.
    EXPECT_EQ(store->FindPrefix(u"Q"), "Zwart");
}

TEST_F(TxtFileFixture, EmptyStoreAnswersNothing)
{
    TxtFile<char16_t>& s = Load({});
    EXPECT_TRUE(initResult) << "an empty store is loaded, not failed";
    EXPECT_TRUE(s.IsEmpty());
    // A store whose load failed also has no texts, but refuses changes. An empty file that loaded
    // well takes them.
    EXPECT_TRUE(s.AcceptsChanges());
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.FindNearest(u"a"), 0u);
    EXPECT_EQ(s.TextPosition(u"a"), 0u);
    EXPECT_EQ(s.FindText(u"a"), 0u);
    EXPECT_EQ(s.Size(), 0u);
}

// ---- the file around the load

TEST_F(TxtFileFixture, LoadLeavesTheFileReadOnlyAndLogsInTestMode)
{
    nsStirwen::TestMode = true;
    // The capture has to exist before Load, as the expected line is written while the store
    // initializes.
    LogCapture log;
    Load(WideRec(kIgnoreCase, 1, 0, "a"));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(BareLines(log).contains(path + " alias 'Voornaam': initialized"));
    EXPECT_EQ(store->Size(), WideRec(kIgnoreCase, 1, 0, "a").size());
}

TEST_F(TxtFileFixture, MissingFileIsShownWithItsPath)
{
    const QString missing = WorkPath("nergens.qdt");
    TxtFile<char16_t> s(missing, "Plaats", true);
    EXPECT_FALSE(s.Init(5, false));
    EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + missing + " is niet aanwezig"});
    EXPECT_FALSE(s.AcceptsChanges());
    // The refused text returns id 0, and the check below makes sure the attempt did not create the
    // file after all.
    EXPECT_EQ(s.SetText(u"Utrecht", true), 0u);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(TxtFileFixture, CreateMakesAnEmptyReadOnlyFileOnce)
{
    const QString fresh = WorkPath("t_nieuw.qdt");
    dir.MakeDir("bomen/werk");
    TxtFile<char16_t> s(fresh, "Plaats", true);
    EXPECT_TRUE(s.Create());
    EXPECT_EQ(ReadFileBytes(fresh), QByteArray());
    EXPECT_TRUE(Attributes(fresh) & FILE_ATTRIBUTE_READONLY);
    // The file is there now, so a second Create reports false. The store can still be loaded from
    // it afterwards.
    EXPECT_FALSE(s.Create());
    EXPECT_TRUE(s.Init(5, false));
    EXPECT_TRUE(s.IsEmpty());
}

struct CompanionCase
{
    const char* what;
    bool fileThere, bakThere, tempThere;
    QByteArray expected; // the store's file afterwards
};

class TxtFileCompanions : public TxtFileFixture, public ::testing::WithParamInterface<CompanionCase>
{
};

TEST_P(TxtFileCompanions, AreSettledByTheWriterOnly)
{
    const CompanionCase& c = GetParam();
    // Each of the three files holds a different text under the same id, so the surviving bytes
    // tell which file they came from.
    const QByteArray current = WideRec(kIgnoreCase, 1, 0, "huidig");
    const QByteArray packed = WideRec(kIgnoreCase, 1, 0, "gepakt");
    dir.MakeDir("bomen/werk");
    path = WorkPath("t_vn.qdt");
    if (c.fileThere) PutFile("t_vn.qdt", current);
    if (c.bakThere) PutFile("t_vn.qdtbak", WideRec(kIgnoreCase, 1, 0, "oud"));
    if (c.tempThere) PutFile("t_vn.qdt$$$", packed);
    {
        // A reader (not holding the tree's lock) moves nothing: the companions
        // may be another process's pack in progress.
        TxtFile<char16_t> reader(path, "Voornaam", true);
        if (c.fileThere) {
            EXPECT_TRUE(reader.Init(3, false));
            EXPECT_EQ(reader.Tekst(1), QString("huidig"));
        } else {
            EXPECT_FALSE(reader.Init(3, false));
        }
        EXPECT_EQ(QFileInfo::exists(path), c.fileThere);
        EXPECT_EQ(QFileInfo::exists(path + "bak"), c.bakThere);
        EXPECT_EQ(QFileInfo::exists(path + "$$$"), c.tempThere);
    }
    TxtFile<char16_t> s(path, "Voornaam", true);
    // This must be set before Init, which is where the companions are settled. The reader above
    // left it off and changed nothing, so the writer starts from the same files.
    s.ZetRepairsCompanions(true);
    EXPECT_TRUE(s.Init(3, false));
    EXPECT_FALSE(QFileInfo::exists(path + "bak"));
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_EQ(ReadFileBytes(path), c.expected);
    EXPECT_EQ(s.Count(), 1u);
}

// A file that is present wins over both companions. Only when it is missing does the $$$ file take
// its place, and the bak file is removed then as well.
INSTANTIATE_TEST_SUITE_P(Pack, TxtFileCompanions,
                         ::testing::Values(CompanionCase{"bak left over", true, true, false,
                                                         WideRec(kIgnoreCase, 1, 0, "huidig")},
                                           CompanionCase{"$$$ beside the file is dropped", true, false, true,
                                                         WideRec(kIgnoreCase, 1, 0, "huidig")},
                                           CompanionCase{"$$$ takes the place of a missing file", false, true,
                                                         true, WideRec(kIgnoreCase, 1, 0, "gepakt")}));

TEST_F(TxtFileFixture, FileThatCannotBeOpenedRefusesChanges)
{
    const QByteArray bytes = WideRec(kIgnoreCase, 1, 0, "Anna");
    path = PutFile("t_vn.qdt", bytes);
    TxtFile<char16_t> s(path, "Voornaam", true);
    objTxtFile::TestFaults faults;
    // Each open fails, whatever the mode asked for.
    faults.failOpen = [](StwOpenMode) { return true; };
    s.ZetTestFaults(faults);
    EXPECT_FALSE(s.Init(3, false));
    EXPECT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_FALSE(s.AcceptsChanges());
    // Id 1 is in the file already: nothing may be given out.
    s.ZetTestFaults({});
    // The fault is gone by now, so the refusal comes from the failed load itself and lasts until
    // an Init succeeds. Numbering from the empty store would hand out id 1, which belongs to
    // "Anna".
    EXPECT_EQ(s.SetText(u"Bert", true), 0u);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // A successful reload takes changes again.
    EXPECT_TRUE(s.Init(3, false));
    EXPECT_EQ(s.SetText(u"Bert", true), 2u);
}

TEST_F(TxtFileFixture, StuckPackCompanionFailsTheLoadAndIsShown)
{
    path = PutFile("t_vn.qdt", WideRec(kIgnoreCase, 1, 0, "huidig"));
    const QString held = PutFile("t_vn.qdtbak", WideRec(kIgnoreCase, 1, 0, "oud"));
    // Holding the bak file open for writing keeps the store from deleting it, which is the failure
    // the message below reports.
    StwFileStream holder(held, StwOpenMode::Write);
    LogCapture log;
    TxtFile<char16_t> s(path, "Voornaam", true);
    s.ZetRepairsCompanions(true); // the tree's writer
    EXPECT_FALSE(s.Init(3, false));
    const QString message = "Bestand Voornaam niet geïnitialiseerd (bak bestand niet verwijderd).";
    EXPECT_EQ(ShownErrors(), QStringList{message});
    EXPECT_TRUE(BareLines(log).contains(message));
    EXPECT_FALSE(s.AcceptsChanges());
    EXPECT_EQ(s.SetText(u"Bert", true), 0u);
    EXPECT_EQ(ReadFileBytes(path), WideRec(kIgnoreCase, 1, 0, "huidig"));
}

// ---- memory mode

TEST_F(TxtFileFixture, MemoryModeLoadThatCannotOpenTheFileFailsAndIsShown)
{
    const QByteArray bytes = WideRec(kIgnoreCase, 1, 0, "Anna");
    path = PutFile("t_vn.qdt", bytes);
    // The false as third argument selects memory mode; the file-backed tests pass true.
    TxtFile<char16_t> s(path, "Voornaam", false);
    objTxtFile::TestFaults faults;
    faults.failOpen = [](StwOpenMode) { return true; };
    s.ZetTestFaults(faults);
    EXPECT_FALSE(s.Init(3, false));
    EXPECT_EQ(ShownErrors(),
              QStringList{"Het bestand Voornaam (" + path + ") kan om een onbekende reden niet geopend worden."});
    EXPECT_FALSE(s.AcceptsChanges());
    EXPECT_EQ(s.SetText(u"Bert", true), 0u);
    s.ZetTestFaults({});
    EXPECT_TRUE(s.Init(3, false));
    EXPECT_EQ(s.SetText(u"Bert", true), 2u);
    EXPECT_TRUE(s.FlushStore());
    // The old bytes stay as they were and one record follows them. The "Bert" refused after the
    // failed load left nothing behind, or a second record would show here.
    EXPECT_EQ(ReadFileBytes(path), bytes + WideRec(kNext, 2, 0, "Bert"));
}

TEST_F(TxtFileFixture, MemoryModeLoadsTheSameTexts)
{
    // The recorded rule overrides the false passed as case argument, and the last false selects
    // memory mode.
    Load(WideRec(kCaseSensitive, 1, 0, "Anna") + WideRec(kNext, 2, 1, "Bert"), false, 3, false);
    EXPECT_TRUE(initResult);
    EXPECT_TRUE(store->IsCaseSensitive());
    EXPECT_EQ(store->SorteerTekst(2), "Anna");
}

// ---- the 8-bit reader

TEST_F(TxtFileFixture, EightBitStoreReadsInIdOrder)
{
    // The file order is 3, 1, a released record, 2 and a cut-off 4, so three texts remain. When
    // changing these texts, mind that a hex escape in C++ takes in every hex digit after it:
    // "\xE9" directly followed by a letter from a to f would become another value.
    const QByteArray bytes = NarrowRec(kCaseSensitive, 3, 1, "\xE9tienne") + QByteArray("\x01\x02", 2) +
                             NarrowRec(kNext, 1, 0, "Zo\xEB") + NarrowRec(kNext, 0, 0, "weg") +
                             NarrowRec(kNext, 2, 0, "Anna") + NarrowRec(kNext, 4, 0, "kapot").left(18);
    path = PutFile("t_oud.qdt", bytes);
    TxtFile<char> old(path, "Voornaam", true);
    EXPECT_TRUE(old.Init(3, false));
    EXPECT_TRUE(old.IsCaseSensitive());
    ASSERT_EQ(old.Count(), 3u);
    struct Expected
    {
        std::uint32_t id, aliasId;
        QByteArray text;
    };
    const Expected expected[] = {{1, 0, "Zo\xEB"}, {2, 0, "Anna"}, {3, 1, "\xE9tienne"}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint32_t id = 0, aliasId = 0;
        // Positions here count along ascending ids, unlike the sorted positions of the wide store,
        // which follow the texts.
        EXPECT_EQ(old.TextAndAliasByIdPosition(i, id, aliasId), expected[i].text);
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(aliasId, expected[i].aliasId);
    }
    std::uint32_t id = 7, aliasId = 7;
    EXPECT_TRUE(old.TextAndAliasByIdPosition(3, id, aliasId).isNull());
    EXPECT_EQ(id, 7u);
    // With true the alias is followed: 3 names 1, so the text of id 1 comes back.
    EXPECT_EQ(old.Tekst(3, true), QByteArray("Zo\xEB"));
}

TEST_F(TxtFileFixture, EightBitStoreComparesThroughTheAnsiPage)
{
    // "É" (0xC9) and "é" (0xE9) are one letter once case is ignored.
    path = PutFile("t_oud.qdt", NarrowRec(kIgnoreCase, 1, 0, "\xC9mile") + NarrowRec(kNext, 2, 0, "Anna"));
    TxtFile<char> old(path, "Voornaam", true);
    ASSERT_TRUE(old.Init(3, false));
    // The query is UTF-16 and the stored text single bytes, so the two can only match after
    // conversion to a common form.
    EXPECT_EQ(old.FindText(u"émile"), 1u);
    EXPECT_EQ(old.FindText(u"anna"), 2u);
}

} // namespace
