// The clean-up of a text store: the walk that finds unused, released, shadowed
// and damaged records, and the pack that writes the store anew without them,
// checked on the bytes of the file and on the store loaded again.

#include "TxtFileTestSupport.h"

#include "platform/FileAttributes.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <vector>

namespace {

const QByteArray kAnna = WideRec(kIgnoreCase, 1, 0, "Anna");
const QByteArray kBert = WideRec(kNext, 2, 0, "Bert");
const QByteArray kCor = WideRec(kNext, 3, 1, "Cor");
const QByteArray kDirk = WideRec(kNext, 4, 0, "Dirk");

// Each text with its id and alias, in text order.
std::vector<QString> Texts(TxtFile<char16_t>& store)
{
    std::vector<QString> texts;
    for (std::uint32_t p = 0; p < store.Count(); ++p) {
        std::uint32_t id = 0, alias = 0;
        const QString text = store.TextAndAliasBySortedPosition(p, id, alias);
        texts.push_back(text + QStringLiteral("/%1/%2").arg(id).arg(alias));
    }
    return texts;
}

const std::function<bool(std::uint32_t)> kAlways = [](std::uint32_t) { return true; };

// What a store answers: texts by id and in text order, searches by text, alias
// targets and the ranks of its text order.
QStringList Answers(TxtFile<char16_t>& s)
{
    const QString probes[] = {QStringLiteral("Anna"), QStringLiteral("anna"),  QStringLiteral("Bert"),
                              QStringLiteral("Berta"), QStringLiteral("Berg"), QStringLiteral("berg"),
                              QStringLiteral("Mies"), QStringLiteral("Zeger"), QStringLiteral("B"),
                              QStringLiteral("zz"),   QString()};
    QStringList out;
    for (const QString& t : Texts(s)) out << t;
    for (std::uint32_t id = 0; id <= 10; ++id)
        out << QStringLiteral("%1:%2:%3").arg(id).arg(QString(s.Tekst(id))).arg(s.IsAliasTarget(id));
    for (const QString& p : probes)
        out << QStringLiteral("%1=%2~%3").arg(p).arg(s.FindText(p)).arg(s.FindNearest(p));
    for (const int flags : {0, 1})
        for (const std::uint32_t r : s.RanksInTextOrder(11, flags)) out << QString::number(r);
    return out;
}

// ---- the walk

struct SurveyCase
{
    const char* name;
    QByteArray bytes;
    std::vector<std::uint32_t> used;
    std::vector<std::uint32_t> unused;
    std::uint32_t released, shadowed, damaged;
};

TEST_F(TxtFileFixture, SurveyFindsWhatAPackLeavesOut)
{
    const SurveyCase cases[] = {
        {"all used", kAnna + kBert + kCor, {1, 2, 3}, {}, 0, 0, 0},
        // Cor sorts as Anna: Anna stays although no record names it.
        {"alias target kept", kAnna + kBert + kCor, {}, {2, 3}, 0, 0, 0},
        {"released records", kAnna + WideRec(kNext, 0, 2, "Bert") + kCor, {1, 3}, {}, 1, 0, 0},
        // A respelling cut short: the later record holds the id.
        {"shadowed", kAnna + kBert + WideRec(kNext, 2, 0, "Berta"), {1, 2}, {}, 0, 1, 0},
        {"damage between records", kAnna + QByteArray("\x01\x02\x03\x04\x05", 5) + kBert, {1, 2}, {}, 0, 0, 1},
        // A text whose length runs past the end of the file is damage too.
        {"length past the end", kAnna + TxtHeader(kNext, 5, 0, 400) + QByteArray(6, 'x'), {1}, {}, 0, 0, 1},
        {"empty store", QByteArray(), {}, {}, 0, 0, 0},
    };
    for (const SurveyCase& c : cases) {
        Load(c.bytes);
        ASSERT_TRUE(initResult) << c.name;
        std::vector<std::uint32_t> starts;
        const objTxtFile::PackSurvey s = store->SurveyForPack(c.used, [&](std::uint32_t offset) {
            starts.push_back(offset);
            return true;
        });
        EXPECT_EQ(s.texts, store->Count()) << c.name;
        EXPECT_EQ(s.unused, c.unused) << c.name;
        EXPECT_EQ(s.released, c.released) << c.name;
        EXPECT_EQ(s.shadowed, c.shadowed) << c.name;
        EXPECT_EQ(s.damaged, c.damaged) << c.name;
        EXPECT_FALSE(s.stopped) << c.name;
        EXPECT_EQ(OnDisk(), c.bytes) << c.name << ": the walk changes nothing";
        if (!c.bytes.isEmpty()) {
            ASSERT_FALSE(starts.empty()) << c.name;
            EXPECT_EQ(starts.front(), 0u) << c.name;
        }
    }
}

TEST_F(TxtFileFixture, SurveyStopsWhenAsked)
{
    Load(kAnna + kBert + kCor + kDirk);
    int steps = 0;
    // Anna (a sort-as target) and Bert are seen; the walk ends at Cor.
    const objTxtFile::PackSurvey s = store->SurveyForPack({}, [&](std::uint32_t) { return ++steps < 3; });
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(s.unused, (std::vector<std::uint32_t>{2})) << "only what was seen before the stop";
}

// ---- the pack

struct PackCase
{
    const char* name;
    QByteArray bytes;
    bool caseSensitive;
    QByteArray packed;
};

TEST_F(TxtFileFixture, PackWritesTheLiveRecordsOnly)
{
    const PackCase cases[] = {
        {"released and damaged records go",
         kAnna + WideRec(kNext, 0, 2, "Bert") + QByteArray("\xFF\xFF\xFF\xFF", 4) + kCor + kDirk, false,
         kAnna + kCor + kDirk},
        // The first record dropped: the new first one carries the store's case flag.
        {"first record dropped, case kept", WideRec(kCaseSensitive, 0, 1, "Anna") + kBert + kCor + kDirk, true,
         WideRec(kCaseSensitive, 2, 0, "Bert") + kCor + kDirk},
        {"first record dropped, case ignored", WideRec(kIgnoreCase, 0, 1, "Anna") + kBert + kCor + kDirk,
         false, WideRec(kIgnoreCase, 2, 0, "Bert") + kCor + kDirk},
        {"shadowed record goes", kAnna + kBert + kCor + kDirk + WideRec(kNext, 2, 0, "Berta"), false,
         kAnna + kCor + kDirk + WideRec(kNext, 2, 0, "Berta")},
        // The highest id was released: a released record with an empty text keeps it.
        {"highest id carried", kAnna + kBert + WideRec(kNext, 0, 7, "Zeven"), false,
         kAnna + kBert + TxtHeader(kNext, 0, 7, 2) + QByteArray(2, '\0')},
        // A record that runs past the end counts for no id: loading never took it.
        {"length past the end", kAnna + kBert + TxtHeader(kNext, 9, 0, 400) + QByteArray(10, 'x'), false,
         kAnna + kBert},
    };
    for (const PackCase& c : cases) {
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        const std::vector<QString> before = Texts(*store);
        store->SetDirty(false);
        const objTxtFile::PackOutcome o = store->PackStore(kAlways);
        EXPECT_FALSE(o.stopped) << c.name;
        EXPECT_EQ(OnDisk(), c.packed) << c.name;
        EXPECT_EQ(QByteArray(store->Buffer(), static_cast<qsizetype>(store->BufferSize())), c.packed)
            << c.name << ": the loaded bytes are the packed file's";
        EXPECT_EQ(o.bytesAfter, static_cast<std::uint32_t>(c.packed.size())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path + "$$$")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path + "bak")) << c.name;
        // The store was loaded again from the packed file: the same texts
        // under the same ids, marked changed, and the file read-only again.
        EXPECT_EQ(Texts(*store), before) << c.name;
        EXPECT_EQ(store->IsCaseSensitive(), c.caseSensitive) << c.name;
        EXPECT_TRUE(store->IsDirty()) << c.name;
        EXPECT_FALSE(store->IsDirtyFlag()) << c.name << ": the tree's own dirty flag is kept";
        EXPECT_EQ(ReadFileAttributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE)
            << c.name;
        Reload(c.caseSensitive);
        EXPECT_EQ(Texts(*store), before) << c.name << ": loading the packed file gives the same store";
    }
}

TEST_F(TxtFileFixture, NoIdComesBackAfterAPackAndAReload)
{
    Load(kAnna + kBert + kCor + kDirk);
    ASSERT_EQ(store->DeleteTexts({2, 4}, true), (std::vector<std::uint32_t>{2, 4}));
    store->PackStore(kAlways);
    EXPECT_EQ(OnDisk(), kAnna + kCor + TxtHeader(kNext, 0, 4, 2) + QByteArray(2, '\0'));
    EXPECT_EQ(store->SetText(u"Eva", true), 5u) << "in the store that was packed";
    Reload();
    EXPECT_EQ(store->SetText(u"Frits", true), 6u) << "and after loading it again";
    // A second pack keeps the ids as well: the carried id moves up to 6.
    ASSERT_EQ(store->DeleteTexts({5, 6}, true).size(), 2u);
    store->PackStore(kAlways);
    Reload();
    EXPECT_EQ(store->SetText(u"Gijs", true), 7u);
}

// What the packed store answers, right after the pack, is what its file
// loaded anew answers: texts by id and in text order, searches by text, alias
// targets and the next id; also when the text order differs from the file
// order and for the stores whose orders the reload has to build again.
TEST_F(TxtFileFixture, ThePackedStoreAnswersAsItsFileLoadedAnew)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool caseSensitive;
        std::vector<std::uint32_t> release;
    };
    const Case cases[] = {
        {"text order against file order",
         WideRec(kIgnoreCase, 1, 0, "Zeger") + WideRec(kNext, 2, 0, "anna") + WideRec(kNext, 3, 0, "Mies") +
             WideRec(kNext, 4, 2, "Anna") + WideRec(kNext, 5, 0, "bert"),
         false, {3}},
        {"case kept, a released alias",
         WideRec(kCaseSensitive, 1, 0, "Berg") + WideRec(kNext, 2, 0, "berg") + WideRec(kNext, 3, 1, "Bergh") +
             WideRec(kNext, 4, 0, "Aa"),
         true, {3}},
        {"shadowed and released", kAnna + kBert + kCor + kDirk + WideRec(kNext, 2, 0, "Berta"), false, {4}},
        {"damage between records", kAnna + QByteArray("\x01\x02\x03\x04\x05", 5) + kBert + kDirk, false, {}},
        {"a record past the end", kAnna + kBert + TxtHeader(kNext, 9, 0, 400) + QByteArray(10, 'x'), false, {}},
        {"highest id released", kAnna + kBert + kCor + kDirk, false, {4}},
    };
    const auto answers = [](TxtFile<char16_t>& s) { return Answers(s); };
    for (const Case& c : cases) {
        // Answers right after the pack, and the id the next text gets.
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        if (!c.release.empty()) ASSERT_EQ(store->DeleteTexts(c.release, true), c.release) << c.name;
        ASSERT_FALSE(store->PackStore(kAlways).stopped) << c.name;
        const QByteArray packed = OnDisk();
        const QStringList na = answers(*store);
        const std::uint32_t volgende = store->SetText(u"Nieuw", true);
        // The same pack, then its file loaded anew.
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        if (!c.release.empty()) ASSERT_EQ(store->DeleteTexts(c.release, true), c.release) << c.name;
        ASSERT_FALSE(store->PackStore(kAlways).stopped) << c.name;
        ASSERT_EQ(OnDisk(), packed) << c.name;
        Reload(c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        EXPECT_EQ(answers(*store), na) << c.name;
        EXPECT_EQ(store->SetText(u"Nieuw", true), volgende) << c.name;
    }
}

// A pack given the ids to release writes what releasing them first and then
// packing writes, byte for byte, and the store answers as after those two
// and as its file loaded anew; ids the store does not hold are passed over.
TEST_F(TxtFileFixture, APackThatReleasesWritesWhatAReleaseAndAPackWrite)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool caseSensitive;
        std::vector<std::uint32_t> release;
        std::uint32_t released;
        QByteArray packed;
    };
    const Case cases[] = {
        {"text order against file order",
         WideRec(kIgnoreCase, 1, 0, "Zeger") + WideRec(kNext, 2, 0, "anna") + WideRec(kNext, 3, 0, "Mies") +
             WideRec(kNext, 4, 2, "Anna") + WideRec(kNext, 5, 0, "bert"),
         false, {3, 5}, 2,
         WideRec(kIgnoreCase, 1, 0, "Zeger") + WideRec(kNext, 2, 0, "anna") + WideRec(kNext, 4, 2, "Anna") +
             TxtHeader(kNext, 0, 5, 2) + QByteArray(2, '\0')},
        // The first record released: the new first one carries the case flag.
        {"first record released, case kept", WideRec(kCaseSensitive, 1, 0, "Anna") + kBert + kDirk, true, {1}, 1,
         WideRec(kCaseSensitive, 2, 0, "Bert") + kDirk},
        {"a released alias holder", kAnna + kBert + kCor + kDirk, false, {3}, 1, kAnna + kBert + kDirk},
        {"the highest id released", kAnna + kBert + kCor + kDirk, false, {4}, 1,
         kAnna + kBert + kCor + TxtHeader(kNext, 0, 4, 2) + QByteArray(2, '\0')},
        // Id 2 is held by the later record; the earlier one is shadowed.
        {"a shadowed id released", kAnna + kBert + kCor + kDirk + WideRec(kNext, 2, 0, "Berta"), false, {2}, 1,
         kAnna + kCor + kDirk},
        {"ids not held passed over", kAnna + WideRec(kNext, 0, 2, "Bert") + kCor + kDirk, false, {0, 2, 8, 4}, 1,
         kAnna + kCor + TxtHeader(kNext, 0, 4, 2) + QByteArray(2, '\0')},
        {"damage and a release", kAnna + QByteArray("\x01\x02\x03\x04\x05", 5) + kBert + kDirk, false, {2}, 1,
         kAnna + kDirk},
        {"every text released", kAnna + kBert + kDirk, false, {1, 2, 4}, 3,
         TxtHeader(kIgnoreCase, 0, 4, 2) + QByteArray(2, '\0')},
        {"nothing to release", kAnna + WideRec(kNext, 0, 2, "Bert") + kDirk, false, {}, 0, kAnna + kDirk},
    };
    for (const Case& c : cases) {
        // A release followed by a pack.
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        store->DeleteTexts(c.release, true);
        ASSERT_FALSE(store->PackStore(kAlways).stopped) << c.name;
        const QByteArray twice = OnDisk();
        const QStringList twiceAnswers = Answers(*store);
        const std::uint32_t next = store->SetText(u"Nieuw", true);

        // The same in one pack.
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        store->SetDirty(false);
        const objTxtFile::PackOutcome o = store->PackStore(kAlways, c.release);
        EXPECT_FALSE(o.stopped) << c.name;
        EXPECT_EQ(o.released, c.released) << c.name;
        EXPECT_EQ(OnDisk(), c.packed) << c.name;
        EXPECT_EQ(twice, c.packed) << c.name << ": release, then pack";
        EXPECT_EQ(QByteArray(store->Buffer(), static_cast<qsizetype>(store->BufferSize())), c.packed)
            << c.name << ": the loaded bytes are the packed file's";
        EXPECT_EQ(o.bytesAfter, static_cast<std::uint32_t>(c.packed.size())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path + "$$$")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path + "bak")) << c.name;
        EXPECT_EQ(store->IsDirtyFlag(), c.released > 0) << c.name << ": a release marks the tree dirty";
        EXPECT_EQ(Answers(*store), twiceAnswers) << c.name;
        EXPECT_EQ(store->SetText(u"Nieuw", true), next) << c.name;

        // The packed file loaded anew.
        Load(c.bytes, c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        ASSERT_FALSE(store->PackStore(kAlways, c.release).stopped) << c.name;
        Reload(c.caseSensitive);
        ASSERT_TRUE(initResult) << c.name;
        EXPECT_EQ(Answers(*store), twiceAnswers) << c.name << ": loaded anew";
        EXPECT_EQ(store->SetText(u"Nieuw", true), next) << c.name << ": loaded anew";
    }
}

// A pack that is stopped or fails releases none of the ids it was given.
TEST_F(TxtFileFixture, AStoppedOrFailedPackReleasesNothing)
{
    const QByteArray bytes = kAnna + WideRec(kNext, 0, 2, "Bert") + kCor + kDirk;
    const std::vector<std::uint32_t> release = {1, 4};
    Load(bytes);
    const std::vector<QString> before = Texts(*store);
    store->SetDirty(false);
    int steps = 0;
    const objTxtFile::PackOutcome o = store->PackStore([&](std::uint32_t) { return ++steps < 1; }, release);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.released, 0u);
    EXPECT_EQ(OnDisk(), bytes);
    EXPECT_EQ(Texts(*store), before);
    EXPECT_FALSE(store->IsDirtyFlag());

    store->ZetTestFaults(MemberFaults::Writes(10));
    EXPECT_THROW(store->PackStore(kAlways, release), StwError);
    store->ZetTestFaults({});
    EXPECT_EQ(OnDisk(), bytes);
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_EQ(Texts(*store), before);
    EXPECT_FALSE(store->IsDirtyFlag());
    EXPECT_EQ(store->SetText(u"Eva", true), 5u) << "the store still takes changes";
}

TEST_F(TxtFileFixture, AStoppedPackWritesNothing)
{
    const QByteArray bytes = kAnna + WideRec(kNext, 0, 2, "Bert") + kCor + kDirk;
    Load(bytes);
    int steps = 0;
    const objTxtFile::PackOutcome o = store->PackStore([&](std::uint32_t) { return ++steps < 2; });
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(OnDisk(), bytes);
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_EQ(store->Count(), 3u);
}

TEST_F(TxtFileFixture, AFailedPackLeavesTheStoreAsItWas)
{
    const QByteArray bytes = kAnna + WideRec(kNext, 0, 2, "Bert") + kCor + kDirk;
    Load(bytes);
    const std::vector<QString> before = Texts(*store);
    store->ZetTestFaults(MemberFaults::Writes(10));
    EXPECT_THROW(store->PackStore(kAlways), StwError);
    store->ZetTestFaults({});
    EXPECT_EQ(OnDisk(), bytes);
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_EQ(Texts(*store), before);
    EXPECT_EQ(store->SetText(u"Eva", true), 5u) << "the store still takes changes";
}

TEST_F(TxtFileFixture, APackInMemoryModeWritesTheImage)
{
    Load(kAnna + kBert + kCor, false, 3, false);
    ASSERT_EQ(store->SetText(u"Dirk", true), 4u);
    ASSERT_EQ(store->DeleteTexts({2}, true).size(), 1u);
    store->PackStore(kAlways);
    EXPECT_EQ(OnDisk(), kAnna + kCor + kDirk) << "the packed file holds the image's changes";
    EXPECT_EQ(Texts(*store), (std::vector<QString>{"Anna/1/0", "Cor/3/1", "Dirk/4/0"}));
    EXPECT_TRUE(store->FlushStore());
    EXPECT_EQ(OnDisk(), kAnna + kCor + kDirk);
}

TEST_F(TxtFileFixture, AStoreThatRefusesChangesIsNotPacked)
{
    // A store whose file could not be opened at loading refuses every change.
    path = PutFile(QStringLiteral("t_vn.qdt"), kAnna + kBert);
    store = std::make_unique<TxtFile<char16_t>>(path, QStringLiteral("Voornaam"), true);
    store->ZetRepairsCompanions(true);
    store->ZetTestFaults(MemberFaults::Opens([](StwOpenMode) { return true; }));
    ASSERT_FALSE(store->Init(3, false));
    store->ZetTestFaults({});
    ASSERT_FALSE(store->AcceptsChanges());
    EXPECT_THROW(store->PackStore(kAlways), StwError);
    EXPECT_EQ(OnDisk(), kAnna + kBert);
}

} // namespace
