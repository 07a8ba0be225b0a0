// Changing text stores: find-or-append, release, respelling, aliases, appending
// under given ids, the case rule, the store guard, the change flags, and what a
// failed write leaves, each checked on the bytes of the file.

#include "TxtFileTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/StoreGuard.h"

#include <functional>
#include <vector>

namespace {

const QByteArray kAnna = WideRec(kIgnoreCase, 1, 0, "Anna");
const QByteArray kBert = WideRec(kNext, 2, 0, "Bert");

TEST_F(TxtFileFixture, FirstTextCarriesTheCaseRuleAndLaterOnesTheNextMagic)
{
    for (const bool caseSensitive : {false, true}) {
        Load({}, caseSensitive, 5);
        EXPECT_EQ(store->SetText(u"Utrecht", true), 1u);
        EXPECT_EQ(store->SetText(u"Zwolle", true), 2u);
        EXPECT_EQ(OnDisk(), WideRec(caseSensitive ? kCaseSensitive : kIgnoreCase, 1, 0, "Utrecht") +
                                WideRec(kNext, 2, 0, "Zwolle"));
        EXPECT_EQ(Reload(!caseSensitive, 5).IsCaseSensitive(), caseSensitive);
        EXPECT_EQ(store->Tekst(1), "Utrecht");
    }
}

TEST_F(TxtFileFixture, OtherSpellingIsOneTextOnlyWhenCaseIsIgnored)
{
    Load(kAnna + kBert, false);
    EXPECT_EQ(store->SetText(u"ANNA", true), 1u);
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    EXPECT_EQ(store->WriteCount(), 0);

    Load(WideRec(kCaseSensitive, 1, 0, "Anna") + kBert, true);
    EXPECT_EQ(store->SetText(u"ANNA", true), 3u);
    EXPECT_EQ(OnDisk(), WideRec(kCaseSensitive, 1, 0, "Anna") + kBert + WideRec(kNext, 3, 0, "ANNA"));
    EXPECT_EQ(store->Tekst(3), "ANNA");
    EXPECT_EQ(store->FindText(u"Anna"), 1u);
}

TEST_F(TxtFileFixture, NewTextIsFoundInBothOrdersAtOnce)
{
    Load(kAnna + kBert);
    const std::uint32_t id = store->SetText(u"Aad", false);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(store->Count(), 3u);
    std::uint32_t first = 0, alias = 0;
    EXPECT_EQ(store->TextAndAliasBySortedPosition(0, first, alias), "Aad");
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(store->Tekst(3), "Aad");
    EXPECT_EQ(store->SetText(u"aad", false), 3u);
}

// With live ids 1 to 5, which id the next new text gets.
struct NextIdCase
{
    const char* what;
    std::vector<std::uint32_t> release;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aliases; // id, aliasId
    std::uint32_t expected;
};

class TxtFileNextId : public TxtFileFixture, public ::testing::WithParamInterface<NextIdCase>
{
};

TEST_P(TxtFileNextId, IsOneAboveEveryIdEverPresentAndNeverAReleasedOne)
{
    const NextIdCase& c = GetParam();
    QByteArray bytes;
    for (std::uint32_t id = 1; id <= 5; ++id)
        bytes += WideRec(id == 1 ? kIgnoreCase : kNext, id, 0, QString("T%1").arg(id));
    Load(bytes);
    for (const auto& [id, aliasId] : c.aliases)
        ASSERT_TRUE(store->SetAlias(id, aliasId, true));
    for (const std::uint32_t id : c.release)
        store->DeleteText(id, true);
    EXPECT_EQ(store->SetText(u"Nieuw", true), c.expected) << c.what;
    // The same after loading the file again.
    Reload();
    EXPECT_EQ(store->FindText(u"Nieuw"), c.expected);
}

// Released ids are not given out again, whichever they were: the notes tree
// and the link records may still hold them.
INSTANTIATE_TEST_SUITE_P(
    Ids, TxtFileNextId,
    ::testing::Values(NextIdCase{"nothing released", {}, {}, 6},
                      NextIdCase{"a middle id released", {3}, {}, 6},
                      NextIdCase{"the highest released", {5}, {}, 6},
                      NextIdCase{"the two highest released", {5, 4}, {}, 6},
                      NextIdCase{"the highest released but still an alias", {5}, {{1, 5}}, 6},
                      NextIdCase{"the alias was removed again", {5}, {{1, 5}, {1, 0}}, 6},
                      NextIdCase{"the text naming it was released too", {5, 1}, {{1, 5}}, 6}));

// The next id as the loaded bytes give it: damaged ids (above the highest id a
// text can have) count for nothing, released records count with the alias they
// name, and no id ever wraps to 0.
struct LoadedNextIdCase
{
    const char* what;
    QByteArray bytes;
    std::uint32_t expected; // 0: the store refuses new texts
};

class TxtFileLoadedNextId : public TxtFileFixture, public ::testing::WithParamInterface<LoadedNextIdCase>
{
};

TEST_P(TxtFileLoadedNextId, FollowsTheFileAndNeverWraps)
{
    const LoadedNextIdCase& c = GetParam();
    Load(c.bytes);
    const std::uint32_t count = store->Count();
    LogCapture log;
    EXPECT_EQ(store->SetText(u"Nieuw", true), c.expected) << c.what;
    if (c.expected != 0) {
        EXPECT_EQ(OnDisk(), c.bytes + WideRec(kNext, c.expected, 0, "Nieuw")) << c.what;
        EXPECT_EQ(store->Tekst(c.expected), "Nieuw") << c.what;
        EXPECT_TRUE(ShownErrors().isEmpty()) << c.what;
    } else {
        const QString refusal = "Voornaam: alle tekstnummers zijn vergeven, tekst niet opgeslagen";
        EXPECT_EQ(OnDisk(), c.bytes) << c.what;
        EXPECT_EQ(store->Count(), count) << c.what;
        EXPECT_EQ(ShownErrors(), QStringList{refusal}) << c.what;
        EXPECT_TRUE(log.Contains(refusal)) << c.what;
    }
    // Every text of the file is still there, the damaged ones included.
    EXPECT_EQ(store->Tekst(1), "Anna") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ids, TxtFileLoadedNextId,
    ::testing::Values(
        LoadedNextIdCase{"damaged id 0xFFFFFFFF", kAnna + kBert + WideRec(kNext, 0xFFFFFFFF, 0, "Kapot"), 3},
        LoadedNextIdCase{"damaged id just above the range", kAnna + WideRec(kNext, 0x80000000, 0, "Kapot"), 2},
        LoadedNextIdCase{"damaged alias id", WideRec(kIgnoreCase, 1, 0xFFFFFFFF, "Anna") + kBert, 3},
        LoadedNextIdCase{"released record naming an alias", kAnna + WideRec(kNext, 0, 9, "Weg") + kBert, 10},
        LoadedNextIdCase{"the highest id in use", kAnna + WideRec(kNext, 0x7FFFFFFF, 0, "Laatste"), 0},
        LoadedNextIdCase{"the highest id as an alias", WideRec(kIgnoreCase, 1, 0x7FFFFFFF, "Anna"), 0}));

TEST_F(TxtFileFixture, ADamagedIdIsLoggedAndItsTextKept)
{
    std::vector<QString> logged;
    auto previous =
        ZetDeveloperLogWriter([&](const QString&, const QString& text) { logged.push_back(text); });
    Load(kAnna + WideRec(kNext, 0xFFFFFFFF, 0, "Kapot"));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(store->Tekst(0xFFFFFFFF), "Kapot");
    EXPECT_EQ(logged, std::vector<QString>{
                          "Voornaam: 1 tekst(en) met een onjuist nummer; nieuwe nummers tellen verder vanaf 1"});
}

TEST_F(TxtFileFixture, ReleaseChangesOnlyTheIdsOfItsHeader)
{
    Load(kAnna + kBert + WideRec(kNext, 3, 1, "Cor"));
    EXPECT_EQ(store->DeleteText(1, true), 0u);
    // The first record keeps its magic, so the store keeps its rule.
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 0, 1, "Anna") + kBert + WideRec(kNext, 3, 1, "Cor"));
    EXPECT_TRUE(store->Tekst(1).isNull());
    EXPECT_EQ(store->FindText(u"Anna"), 0u);
    EXPECT_EQ(store->Count(), 2u);
    // The text naming it keeps its alias and now sorts by its own spelling.
    EXPECT_EQ(store->SorteerTekst(3), "Cor");
    EXPECT_TRUE(store->IsAliasTarget(1));
    // A released record never comes back: the text is appended anew.
    EXPECT_EQ(store->SetText(u"Anna", true), 4u);
    EXPECT_EQ(store->DeleteText(99, true), 0u);
    EXPECT_EQ(Reload().Count(), 3u);
}

TEST_F(TxtFileFixture, SetTextWithAnIdReleasesOnlyForAbsentText)
{
    Load(kAnna + kBert);
    EXPECT_EQ(store->SetText(2, u"", true), 0u);
    EXPECT_EQ(store->SetText(u"", true), 0u);
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    // A new text is found or added; the id given is left alone.
    EXPECT_EQ(store->SetText(2, u"anna", true), 1u);
    EXPECT_EQ(store->Tekst(2), "Bert");
    EXPECT_EQ(store->SetText(2, QStringView(), true), 0u);
    EXPECT_TRUE(store->Tekst(2).isNull());
}

TEST_F(TxtFileFixture, AliasRewritesOnlyItsHeader)
{
    Load(kAnna + kBert);
    EXPECT_TRUE(store->SetAlias(2, 1, true));
    EXPECT_EQ(OnDisk(), kAnna + WideRec(kNext, 2, 1, "Bert"));
    EXPECT_EQ(store->SorteerTekst(2), "Anna");
    EXPECT_EQ(store->WriteCount(), 1);
    EXPECT_TRUE(store->SetAlias(2, 2, true)); // a text cannot sort as itself
    EXPECT_EQ(store->WriteCount(), 1);
    EXPECT_TRUE(store->SetAlias(2, 0, true));
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    EXPECT_EQ(store->SorteerTekst(2), "Bert");
    EXPECT_FALSE(store->SetAlias(7, 1, true));
}

TEST_F(TxtFileFixture, RespellingOfEqualLengthIsWrittenInPlace)
{
    Load(kAnna + kBert + WideRec(kNext, 3, 1, "Cor"));
    EXPECT_EQ(store->ChangeText(u"BERT", true), 2u);
    EXPECT_EQ(OnDisk(), kAnna + WideRec(kNext, 2, 0, "BERT") + WideRec(kNext, 3, 1, "Cor"));
    EXPECT_EQ(store->Tekst(2), "BERT");
    EXPECT_EQ(store->FindText(u"bert"), 2u);
    EXPECT_EQ(store->TextPosition(u"Bert"), 1u);
    EXPECT_EQ(store->ChangeText(u"Dirk", true), 0u);
}

TEST_F(TxtFileFixture, RespellingOfAnotherLengthKeepsTheIdInANewRecord)
{
    // An accent as a combining character and the same letter precomposed are
    // one text, but not of one length.
    const QString decomposed = QStringLiteral("Rene\u0301");
    const QString precomposed = QStringLiteral("Ren\u00E9");
    Load(WideRec(kIgnoreCase, 1, 0, decomposed) + WideRec(kNext, 2, 1, "Weg"));
    ASSERT_EQ(store->FindText(precomposed), 1u);
    EXPECT_EQ(store->ChangeText(precomposed, true), 1u);
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 0, 1, decomposed) + WideRec(kNext, 2, 1, "Weg") +
                            WideRec(kNext, 1, 0, precomposed));
    EXPECT_EQ(store->Tekst(1), precomposed);
    EXPECT_EQ(store->SorteerTekst(2), precomposed);
    EXPECT_EQ(store->Count(), 2u);
    EXPECT_EQ(store->WriteCount(), 2);
    Reload();
    EXPECT_EQ(store->Tekst(1), precomposed);
    EXPECT_EQ(store->Count(), 2u);
}

TEST_F(TxtFileFixture, AppendTextKeepsTheGivenIdsAndTheNextMagic)
{
    Load({});
    EXPECT_EQ(store->AppendText(u"Oud", 4, 0), 4u);
    EXPECT_EQ(store->AppendText(u"Ouder", 9, 4), 9u);
    EXPECT_EQ(store->AppendText(u"", 10, 0), 0u);
    EXPECT_EQ(store->AppendText(u"Dubbel", 9, 0), 0u); // an id held already
    // The first record carries the case rule, as every first append does.
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 4, 0, "Oud") + WideRec(kNext, 9, 4, "Ouder"));
    EXPECT_FALSE(store->IsDirty());
    EXPECT_EQ(store->SorteerTekst(9), "Oud");
    // The conversion then gives the store the old store's rule.
    store->SetCaseSensitive(true);
    EXPECT_EQ(OnDisk(), WideRec(kCaseSensitive, 4, 0, "Oud") + WideRec(kNext, 9, 4, "Ouder"));
    EXPECT_EQ(store->SetText(u"Nieuw", true), 10u);
}

TEST_F(TxtFileFixture, CaseSwitchRewritesTheFirstMagicAndResorts)
{
    Load(WideRec(kIgnoreCase, 1, 0, "b") + WideRec(kNext, 2, 0, "B") + WideRec(kNext, 3, 0, "a"), false);
    store->SetCaseSensitive(false);
    EXPECT_FALSE(store->IsDirty());
    store->SetCaseSensitive(true);
    EXPECT_EQ(OnDisk(),
              WideRec(kCaseSensitive, 1, 0, "b") + WideRec(kNext, 2, 0, "B") + WideRec(kNext, 3, 0, "a"));
    EXPECT_TRUE(store->IsCaseSensitive());
    EXPECT_TRUE(store->IsDirty());
    EXPECT_TRUE(store->IsDirtyFlag());
    EXPECT_EQ(store->FindText(u"b"), 1u);
    EXPECT_EQ(store->FindText(u"B"), 2u);
    store->SetCaseSensitive(false);
    EXPECT_EQ(OnDisk().left(4), Le32(kIgnoreCase));
}

TEST_F(TxtFileFixture, EmptyStoreKeepsANewCaseRuleWithoutWriting)
{
    Load({}, false, 5);
    store->SetCaseSensitive(true);
    EXPECT_EQ(OnDisk(), QByteArray());
    EXPECT_TRUE(store->IsCaseSensitive());
    EXPECT_EQ(store->SetText(u"x", true), 1u);
    EXPECT_EQ(OnDisk(), WideRec(kCaseSensitive, 1, 0, "x"));
}

TEST_F(TxtFileFixture, CopyTakesTheAliasAlong)
{
    Load(kAnna + WideRec(kNext, 2, 1, "Annie"));
    const QString otherPath = PutFile("t_kopie.qdt", WideRec(kIgnoreCase, 1, 0, "Zus"));
    TxtFile<char16_t> target(otherPath, "Voornaam", true);
    ASSERT_TRUE(target.Init(3, false));
    const std::uint32_t id = TxtFile<char16_t>::CopyTextWithAlias(2, *store, target);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(ReadFileBytes(otherPath), WideRec(kIgnoreCase, 1, 0, "Zus") + WideRec(kNext, 2, 3, "Annie") +
                                            WideRec(kNext, 3, 0, "Anna"));
    EXPECT_EQ(TxtFile<char16_t>::CopyTextWithAlias(5, *store, target), 0u);
}

// ---- the guard, the flags and the log

TEST_F(TxtFileFixture, ReadOnlyModeRefusesAllButTheOwnerThread)
{
    Load(kAnna + kBert);
    nsStirwen::ReadOnlyMode = true;
    EXPECT_EQ(store->SetText(u"Cor", true), 0u);
    EXPECT_EQ(store->SetText(u"anna", true), 0u);
    EXPECT_EQ(store->DeleteText(1, true), 0u);
    EXPECT_EQ(store->ChangeText(u"ANNA", true), 0u);
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    EXPECT_FALSE(store->IsDirty());
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_EQ(store->SetText(u"Cor", true), 3u);
}

TEST_F(TxtFileFixture, ChangesMarkTheStoreAndLogInTestMode)
{
    Load(kAnna);
    nsStirwen::TestMode = true;
    LogCapture log;
    store->SetText(u"Bert", false);
    EXPECT_FALSE(store->IsDirtyFlag());
    EXPECT_TRUE(store->IsDirty());
    store->DeleteText(1, true);
    EXPECT_TRUE(store->IsDirtyFlag());
    const QStringList expected = {"Voornaam: write Bert",     "Voornaam: dirty false",
                                  "Voornaam: realdirty true", "Voornaam: del text id1",
                                  "Voornaam: dirty true",     "Voornaam: realdirty true"};
    QStringList lines;
    for (const QString& line : BareLines(log))
        if (line.startsWith("Voornaam:")) lines << line;
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(store->WriteCount(), 2);
    // Between changes the file is read-only and carries the archive mark.
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    store->SetDirty(false);
    EXPECT_FALSE(store->IsDirty());
    EXPECT_FALSE(store->IsDirtyFlag());
}

// ---- memory mode

TEST_F(TxtFileFixture, MemoryModeReachesTheFileOnlyWhenSwitchedBack)
{
    Load(kAnna, false, 3, false);
    EXPECT_EQ(store->SetText(u"Bert", true), 2u);
    EXPECT_EQ(OnDisk(), kAnna);
    EXPECT_TRUE(store->SetDirect(true));
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    EXPECT_EQ(store->Tekst(2), "Bert");
    // Direct now: the next change goes straight to the file.
    store->SetText(u"Cor", true);
    EXPECT_EQ(OnDisk(), kAnna + kBert + WideRec(kNext, 3, 0, "Cor"));
}

TEST_F(TxtFileFixture, MemoryModeChangesAreDroppedWhenClosed)
{
    Load(kAnna, false, 3, false);
    store->SetText(u"Bert", true);
    store->CloseStore();
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_EQ(OnDisk(), kAnna);
    EXPECT_EQ(Reload().Count(), 1u);
}

// ---- failures

// A write that comes up short: one row per change, at several budgets. The
// change answers 0 or false, the failure is shown once, the file holds what it
// held before, and the change is taken once the fault is gone. An append is cut
// back even under a lasting fault; what was overwritten in place goes back once
// the fault has passed.
struct ShortWriteCase
{
    const char* name;
    std::int64_t budget;
    bool passing;
    // Answers whether the change was taken.
    std::function<bool(TxtFile<char16_t>&)> change;
    QByteArray after; // the file once the change is taken
};

const QByteArray kBertAlias = WideRec(kNext, 2, 1, "Bert");

const ShortWriteCase kShortWrites[] = {
    {"AppendNothing", 0, false, [](auto& s) { return s.SetText(u"Cornelis", true) == 3; },
     kAnna + kBertAlias + WideRec(kNext, 3, 0, "Cornelis")},
    {"AppendHeaderAndPartOfText", 20, false, [](auto& s) { return s.SetText(u"Cornelis", true) == 3; },
     kAnna + kBertAlias + WideRec(kNext, 3, 0, "Cornelis")},
    {"BulkFirstRecordShort", 9, false,
     [](auto& s) {
         return s.ZetTexts({"Cor", "Anna", "Dirk"}, true) == std::vector<std::uint32_t>{3, 1, 4};
     },
     kAnna + kBertAlias + WideRec(kNext, 3, 0, "Cor") + WideRec(kNext, 4, 0, "Dirk")},
    {"BulkSecondRecordShort", 30, false,
     [](auto& s) {
         return s.ZetTexts({"Cor", "Anna", "Dirk"}, true) == std::vector<std::uint32_t>{3, 1, 4};
     },
     kAnna + kBertAlias + WideRec(kNext, 3, 0, "Cor") + WideRec(kNext, 4, 0, "Dirk")},
    {"RespellInPlace", 3, true, [](auto& s) { return s.ChangeText(u"BERT", true) == 2; },
     kAnna + WideRec(kNext, 2, 1, "BERT")},
};

class TxtFileShortWrite : public TxtFileFixture, public ::testing::WithParamInterface<ShortWriteCase>
{
};

TEST_P(TxtFileShortWrite, IsRefusedShownOnceAndLeavesTheFileAsItWas)
{
    const ShortWriteCase& c = GetParam();
    const QByteArray before = kAnna + kBertAlias;
    Load(before);
    LogCapture log;
    objTxtFile::TestFaults faults = objTxtFile::TestFaults::Writes(c.budget);
    faults.transient = c.passing;
    store->ZetTestFaults(faults);
    EXPECT_FALSE(c.change(*store));
    EXPECT_EQ(ShownErrors(), QStringList{"Kan recordinformatie niet schrijven naar Voornaam"});
    EXPECT_TRUE(log.Contains("Kan recordinformatie niet schrijven naar Voornaam")); // in every mode
    EXPECT_EQ(OnDisk().toHex(), before.toHex());
    // The store still answers as its file does.
    EXPECT_EQ(store->Count(), 2u);
    EXPECT_EQ(store->Tekst(2), "Bert");
    EXPECT_EQ(store->SorteerTekst(2), "Anna");
    EXPECT_EQ(store->FindText(u"Cor"), 0u);
    EXPECT_TRUE(store->AcceptsChanges());
    store->ZetTestFaults({});
    EXPECT_TRUE(c.change(*store));
    EXPECT_EQ(OnDisk().toHex(), c.after.toHex());
    EXPECT_EQ(ShownErrors().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, TxtFileShortWrite, ::testing::ValuesIn(kShortWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TxtFileFixture, TornAppendThatCannotBeCutStopsChangesUntilReloaded)
{
    Load(kAnna + kBert);
    objTxtFile::TestFaults faults;
    faults.writeBudget = 20;
    faults.failCut = true;
    store->ZetTestFaults(faults);
    EXPECT_EQ(store->SetText(u"Cornelis", true), 0u);
    EXPECT_EQ(ShownErrors(), QStringList{"Kan recordinformatie niet schrijven naar Voornaam"});
    const QByteArray torn = WideRec(kNext, 3, 0, "Cornelis").left(20);
    EXPECT_EQ(OnDisk(), kAnna + kBert + torn);
    EXPECT_FALSE(store->AcceptsChanges());
    store->ZetTestFaults({});
    EXPECT_EQ(store->SetText(u"Dirk", true), 0u);
    EXPECT_EQ(OnDisk(), kAnna + kBert + torn);
    // Loaded again, the torn record is not a text, and it can never become one
    // around the next text.
    Reload();
    EXPECT_EQ(store->Count(), 2u);
    EXPECT_EQ(store->SetText(u"Dirk", true), 3u);
    EXPECT_EQ(OnDisk(), kAnna + kBert + HexBytes("FF FF FF FF") + torn.mid(4) + WideRec(kNext, 3, 0, "Dirk"));
    EXPECT_EQ(Reload().Tekst(3), "Dirk");
}

TEST_F(TxtFileFixture, TornHeaderIsMadeUnreadableBeforeAppending)
{
    const QByteArray torn = WideRec(kNext, 1, 0, "Anna").left(9);
    Load(torn, true, 5);
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_EQ(store->SetText(u"x", true), 1u);
    EXPECT_EQ(OnDisk(), HexBytes("FF FF FF FF") + torn.mid(4) + WideRec(kNext, 1, 0, "x"));
    EXPECT_EQ(Reload().Tekst(1), "x");
}

TEST_F(TxtFileFixture, DanglingRecordStartCannotSwallowAnAppendedText)
{
    // A damaged header whose length runs past the end of the file, then an
    // intact record. Its length ends exactly where the next appended record will.
    const QByteArray cor = WideRec(kNext, 3, 0, "Cor");
    const QByteArray dirk = WideRec(kNext, 4, 0, "Dirk");
    const auto length = static_cast<std::uint32_t>(cor.size() + dirk.size());
    Load(kAnna + TxtHeader(kNext, 2, 0, length) + cor);
    ASSERT_EQ(store->Count(), 2u);
    EXPECT_EQ(store->SetText(u"Dirk", true), 4u);
    EXPECT_EQ(OnDisk(), kAnna + HexBytes("FF FF FF FF") + Le32(2) + Le32(0) + Le32(length) + cor + dirk);
    Reload();
    EXPECT_EQ(store->Count(), 3u);
    EXPECT_EQ(store->Tekst(3), "Cor");
    EXPECT_EQ(store->Tekst(4), "Dirk");
}

struct FailedOpenCase
{
    const char* what;
    std::function<std::uint32_t(TxtFile<char16_t>&)> change;
};

class TxtFileFailedOpen : public TxtFileFixture, public ::testing::WithParamInterface<FailedOpenCase>
{
};

TEST_P(TxtFileFailedOpen, ForWritingChangesNothing)
{
    Load(kAnna + WideRec(kNext, 2, 1, "Bert"));
    objTxtFile::TestFaults faults;
    faults.failOpen = [](StwOpenMode mode) { return mode == StwOpenMode::Write; };
    store->ZetTestFaults(faults);
    EXPECT_EQ(GetParam().change(*store), 0u);
    EXPECT_EQ(ShownErrors().size(), 1);
    EXPECT_EQ(OnDisk(), kAnna + WideRec(kNext, 2, 1, "Bert"));
    EXPECT_FALSE(store->IsDirty());
    // The store still answers as its file does.
    EXPECT_EQ(store->Count(), 2u);
    EXPECT_EQ(store->Tekst(1), "Anna");
    EXPECT_EQ(store->SorteerTekst(2), "Anna");
    EXPECT_EQ(store->FindText(u"Cor"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TxtFileFailedOpen,
    ::testing::Values(FailedOpenCase{"add", [](auto& s) { return s.SetText(u"Cor", true); }},
                      FailedOpenCase{"release",
                                     [](auto& s) {
                                         s.DeleteText(1, true);
                                         return s.FindText(u"Anna") == 1 ? 0u : 1u;
                                     }},
                      FailedOpenCase{"alias", [](auto& s) { return s.SetAlias(2, 0, true) ? 1u : 0u; }},
                      FailedOpenCase{"case rule", [](auto& s) {
                                         s.SetCaseSensitive(true);
                                         return s.IsCaseSensitive() ? 1u : 0u;
                                     }}),
    // Named by what they change: the default name would print the case's bytes,
    // pointers included, which differ from run to run.
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(TxtFileFixture, FailedReopenAfterAnAppendKeepsStoreAndFileAlike)
{
    Load(kAnna);
    int opensForReading = 0;
    objTxtFile::TestFaults faults;
    faults.failOpen = [&](StwOpenMode mode) { return mode == StwOpenMode::Read && ++opensForReading == 1; };
    store->ZetTestFaults(faults);
    EXPECT_EQ(store->SetText(u"Bert", true), 0u);
    EXPECT_EQ(OnDisk(), kAnna + kBert);
    // The text is in the file, so the store knows it too.
    EXPECT_EQ(store->FindText(u"Bert"), 2u);
    EXPECT_EQ(store->SetText(u"Cor", true), 3u);
    EXPECT_EQ(OnDisk(), kAnna + kBert + WideRec(kNext, 3, 0, "Cor"));
}

struct HeaderFaultCase
{
    const char* what;
    std::function<void(TxtFile<char16_t>&)> change;
    // What the store holds once the half-written header is loaded again.
    std::function<void(TxtFile<char16_t>&)> reloaded;
};

class TxtFileHeaderFault : public TxtFileFixture, public ::testing::WithParamInterface<HeaderFaultCase>
{
};

// Ten bytes of the new header reach the file: the id and half the alias id.
TEST_P(TxtFileHeaderFault, PassingFaultPutsTheHeaderBack)
{
    Load(kAnna + WideRec(kNext, 2, 1, "Bert"));
    objTxtFile::TestFaults faults;
    faults.writeBudget = 10;
    faults.transient = true;
    store->ZetTestFaults(faults);
    GetParam().change(*store);
    EXPECT_EQ(ShownErrors(), QStringList{"Kan recordinformatie niet schrijven naar Voornaam"});
    EXPECT_EQ(OnDisk(), kAnna + WideRec(kNext, 2, 1, "Bert"));
    EXPECT_EQ(store->Tekst(2), "Bert");
    EXPECT_EQ(store->SorteerTekst(2), "Anna");
    EXPECT_EQ(store->ChangeText(u"BERT", true), 2u);
}

TEST_P(TxtFileHeaderFault, LastingFaultStopsChangesUntilReloaded)
{
    Load(kAnna + WideRec(kNext, 2, 1, "Bert"));
    objTxtFile::TestFaults faults;
    faults.writeBudget = 10;
    store->ZetTestFaults(faults);
    GetParam().change(*store);
    EXPECT_EQ(ShownErrors(), QStringList{"Kan recordinformatie niet schrijven naar Voornaam"});
    EXPECT_FALSE(store->AcceptsChanges());
    store->ZetTestFaults({});
    EXPECT_EQ(store->SetText(u"Cor", true), 0u);
    // What the file says after reloading is what the store then holds.
    EXPECT_EQ(OnDisk().size(), QByteArray(kAnna + kBert).size());
    Reload();
    EXPECT_TRUE(store->AcceptsChanges());
    GetParam().reloaded(*store);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, TxtFileHeaderFault,
    ::testing::Values(HeaderFaultCase{"release", [](auto& s) { EXPECT_EQ(s.DeleteText(2, true), 2u); },
                                      [](auto& s) { EXPECT_TRUE(s.Tekst(2).isNull()); }},
                      HeaderFaultCase{"alias", [](auto& s) { EXPECT_FALSE(s.SetAlias(2, 0, true)); },
                                      [](auto& s) { EXPECT_EQ(s.SorteerTekst(2), "Bert"); }}));

} // namespace
