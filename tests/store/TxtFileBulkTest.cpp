// Many texts at once (ZetTexts) against one SetText per text, and the order of
// the texts built from sort keys against the comparison itself.

#include "TxtFileTestSupport.h"

#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "platform/StwError.h"

#include <QFile>

#include <map>
#include <random>
#include <vector>

namespace {

// Texts with what makes the order and equality hard: case and accent variants,
// digits, hyphen and apostrophe, repeats inside the batch, empty texts.
std::vector<QString> Batch(std::uint32_t seed, int count)
{
    static const char16_t* const kSyllables[] = {u"jan", u"Jan",   u"JAN",   u"é", u"e",  u"de", u"De",
                                                 u"ij",  u"IJ",    u"y",     u"2", u"10", u"-",  u"'",
                                                 u"van", u"Vries", u"vriës", u"ß", u"ss", u" ",  u"Ö"};
    std::mt19937 rng(seed);
    std::vector<QString> texts;
    for (int i = 0; i < count; ++i) {
        if (rng() % 25 == 0) {
            texts.emplace_back(); // empty: id 0
            continue;
        }
        if (!texts.empty() && rng() % 6 == 0) {
            texts.push_back(texts[rng() % texts.size()]); // a repeat within the batch
            continue;
        }
        QString text;
        const int syllables = 1 + static_cast<int>(rng() % 3);
        for (int p = 0; p < syllables; ++p)
            text += QString::fromUtf16(kSyllables[rng() % std::size(kSyllables)]);
        texts.push_back(text);
    }
    return texts;
}

// The store as its readers see it: every position of the text order with its id,
// alias and text, and each id's text.
struct Seen
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> byText;
    std::uint32_t count;
    std::int32_t writes;
    bool dirty, dirtyFlag;
    bool operator==(const Seen&) const = default;
};

Seen Look(TxtFile<char16_t>& s)
{
    Seen seen{{}, s.Count(), s.WriteCount(), s.IsDirty(), s.IsDirtyFlag()};
    for (std::uint32_t p = 0; p < s.Count(); ++p) {
        std::uint32_t id = 0, alias = 0;
        const QString text = s.TextAndAliasBySortedPosition(p, id, alias);
        seen.byText.emplace_back(id, alias, text);
        EXPECT_EQ(s.Tekst(id), text);
        EXPECT_EQ(s.FindText(text), id);
    }
    return seen;
}

// A loaded store to start from: live texts with an alias, a released record, and
// a record start that runs past the end of the file.
QByteArray Start()
{
    return WideRec(kIgnoreCase, 1, 0, "Jan") + WideRec(kNext, 2, 0, "de") + WideRec(kNext, 0, 0, "weg") +
           WideRec(kNext, 4, 1, "Vries") + TxtHeader(kNext, 9, 0, 400) + QByteArray(6, 'x');
}

class TxtFileBulk : public TxtFileFixture
{
protected:
    void TearDown() override
    {
        nsStirwen::NaturalTextCompare = false;
        TxtFileFixture::TearDown();
    }
    // Runs the batch both ways over the same starting bytes and compares all.
    void Compare(const QByteArray& start, const std::vector<QString>& batch, bool caseSensitive, bool direct)
    {
        TxtFile<char16_t>& one = Load(start, caseSensitive, 3, direct);
        std::vector<std::uint32_t> oneIds;
        for (const QString& text : batch)
            oneIds.push_back(one.SetText(text, false));
        const Seen oneSeen = Look(one);
        ASSERT_TRUE(one.FlushStore());
        const QByteArray oneBytes = OnDisk();
        const std::uint32_t oneNext = one.SetText(u"nog een", true);

        TxtFile<char16_t>& bulk = Load(start, caseSensitive, 3, direct);
        const std::vector<std::uint32_t> bulkIds = bulk.ZetTexts(batch, false);
        EXPECT_EQ(bulkIds, oneIds);
        EXPECT_EQ(Look(bulk), oneSeen);
        ASSERT_TRUE(bulk.FlushStore());
        EXPECT_EQ(OnDisk(), oneBytes);
        // The file loads again into the same store.
        {
            TxtFile<char16_t> again(path, QStringLiteral("Voornaam"), true);
            ASSERT_TRUE(again.Init(3, caseSensitive));
            EXPECT_EQ(Look(again).byText, oneSeen.byText);
        }
        EXPECT_EQ(bulk.SetText(u"nog een", true), oneNext);

        // New texts appended unordered by a caller that keeps its own table,
        // and ordered once: the same ids, store and bytes.
        TxtFile<char16_t>& waiting = Load(start, caseSensitive, 3, direct);
        const int flags = waiting.IsCaseSensitive() ? 0 : nsStringTool::CompareIgnoreCase;
        std::map<QByteArray, std::uint32_t> given;
        std::vector<std::uint32_t> waitingIds;
        std::uint32_t appended = 0;
        for (const QString& text : batch) {
            if (text.isEmpty()) {
                waitingIds.push_back(0);
                continue;
            }
            const QByteArray key = nsStringTool::CompareSortKey(text, flags);
            std::uint32_t id = given.count(key) ? given[key] : waiting.FindText(text);
            if (id == 0) {
                id = waiting.AppendUnordered(text, false);
                ++appended;
                // Waiting: found by its id, not by its text.
                EXPECT_EQ(waiting.Tekst(id), text);
                EXPECT_EQ(waiting.FindText(text), 0u);
            }
            given[key] = id;
            waitingIds.push_back(id);
        }
        EXPECT_EQ(waiting.WaitingCount(), appended);
        waiting.OrderTexts();
        EXPECT_EQ(waiting.WaitingCount(), 0u);
        EXPECT_EQ(waitingIds, oneIds);
        EXPECT_EQ(Look(waiting), oneSeen);
        ASSERT_TRUE(waiting.FlushStore());
        EXPECT_EQ(OnDisk(), oneBytes);
    }
};

TEST_F(TxtFileBulk, AnyOtherChangePlacesTheWaitingTextsFirst)
{
    TxtFile<char16_t>& s = Load(Start());
    const std::uint32_t zwolle = s.AppendUnordered(u"Zwolle", true);
    const std::uint32_t assen = s.AppendUnordered(u"Assen", true);
    ASSERT_NE(zwolle, 0u);
    EXPECT_EQ(assen, zwolle + 1);
    EXPECT_EQ(s.WaitingCount(), 2u);
    // SetText searches the whole order: the waiting text is found, not added again.
    EXPECT_EQ(s.SetText(u"assen", true), assen);
    EXPECT_EQ(s.WaitingCount(), 0u);
    EXPECT_EQ(s.FindText(u"Zwolle"), zwolle);
    const std::uint32_t delft = s.AppendUnordered(u"Delft", true);
    EXPECT_EQ(s.DeleteText(zwolle, true), 0u);
    EXPECT_EQ(s.WaitingCount(), 0u);
    EXPECT_EQ(s.FindText(u"Delft"), delft);
    EXPECT_EQ(s.FindText(u"Zwolle"), 0u);
}

// In memory mode a waiting text is held once, by the store, until it gets its
// place; then it reaches the image with its alias, in the bytes SetText gives.
TEST_F(TxtFileBulk, InMemoryModeWaitingTextsReachTheImageWhenPlaced)
{
    TxtFile<char16_t>& one = Load(Start(), false, 3, true);
    const std::uint32_t zwolle = one.SetText(u"Zwolle", true);
    const std::uint32_t assen = one.SetText(u"Assen", true);
    ASSERT_TRUE(one.SetAlias(zwolle, assen, true));
    const Seen oneSeen = Look(one);
    const QByteArray oneBytes = OnDisk();

    TxtFile<char16_t>& s = Load(Start(), false, 3, false);
    const QByteArray before = OnDisk();
    EXPECT_EQ(s.AppendUnordered(u"Zwolle", true), zwolle);
    EXPECT_EQ(s.AppendUnordered(u"Assen", true), assen);
    ASSERT_TRUE(s.SetAlias(zwolle, assen, true));
    EXPECT_EQ(s.AliasTekst(zwolle), QStringLiteral("Assen"));
    // Not saved yet, also not by the member-file flush.
    EXPECT_FALSE(s.Flush());
    ASSERT_TRUE(s.FlushStore());
    EXPECT_NE(before, oneBytes);
    EXPECT_EQ(s.WaitingCount(), 0u);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(OnDisk(), oneBytes);
    EXPECT_EQ(Look(s), oneSeen);
}

// A waiting text the image cannot take is taken back out of the store, which
// then refuses changes: an id of it may have been handed out.
TEST_F(TxtFileBulk, AWaitingTextTheImageCannotTakeIsTakenBack)
{
    for (const bool bySwitch : {false, true}) {
        SCOPED_TRACE(bySwitch ? "placed by the switch to direct mode" : "placed by OrderTexts");
        TxtFile<char16_t>& s = Load(Start(), false, 3, false);
        const QByteArray before = OnDisk();
        const std::uint32_t count = s.Count();
        ASSERT_NE(s.AppendUnordered(u"Zwolle", true), 0u);
        s.ZetTestFaults(MemberFaults::Writes(0));
        if (bySwitch) {
            // The store is loaded again from its file, in direct mode.
            EXPECT_TRUE(s.SetDirect(true));
            EXPECT_TRUE(s.AcceptsChanges());
        } else {
            s.OrderTexts();
            EXPECT_FALSE(s.AcceptsChanges());
            EXPECT_EQ(s.SetText(u"Assen", true), 0u);
        }
        EXPECT_EQ(s.Count(), count);
        EXPECT_EQ(s.FindText(u"Zwolle"), 0u);
        EXPECT_EQ(s.WaitingCount(), 0u);
        EXPECT_EQ(OnDisk(), before);
    }
}

// A switch of mode keeps the loaded texts: it places the waiting ones, and an
// id released before it is not given out again after it.
TEST_F(TxtFileBulk, AModeSwitchKeepsTheTextsAndTheUsedIds)
{
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "from direct mode" : "from memory mode");
        TxtFile<char16_t>& s = Load(Start(), false, 3, direct);
        const std::uint32_t zwolle = s.AppendUnordered(u"Zwolle", true);
        EXPECT_EQ(s.WaitingCount(), 1u);
        ASSERT_TRUE(s.SetDirect(!direct));
        EXPECT_EQ(s.WaitingCount(), 0u);
        EXPECT_EQ(s.FindText(u"Zwolle"), zwolle);
        EXPECT_EQ(s.FindText(u"Jan"), 1u);
        EXPECT_EQ(s.Tekst(4, true), QStringLiteral("Jan"));
        const std::uint32_t weg = s.SetText(u"Weg", true);
        EXPECT_EQ(s.DeleteText(weg, true), 0u);
        ASSERT_TRUE(s.SetDirect(direct));
        EXPECT_GT(s.SetText(u"Assen", true), weg);
        ASSERT_TRUE(s.SetDirect(true));
        ASSERT_TRUE(s.FlushStore());
        const QByteArray bytes = OnDisk();
        // What the store holds is what its file holds.
        const Seen held = Look(s);
        TxtFile<char16_t>& again = Reload();
        EXPECT_EQ(Look(again).byText, held.byText);
        EXPECT_EQ(OnDisk(), bytes);
    }
}

TEST_F(TxtFileBulk, SetTextsEqualsOneSetTextPerText)
{
    for (bool natural : {false, true}) {
        nsStirwen::NaturalTextCompare = natural;
        for (bool caseSensitive : {false, true}) {
            for (bool direct : {true, false}) {
                for (const QByteArray& start : {QByteArray(), Start()}) {
                    SCOPED_TRACE(testing::Message() << "natural " << natural << ", case " << caseSensitive
                                                    << ", direct " << direct << ", start " << start.size());
                    Compare(start, Batch(17 + natural, 400), caseSensitive, direct);
                }
            }
        }
    }
}

TEST_F(TxtFileBulk, SecondBatchGoesAmongTheTextsOfTheFirst)
{
    TxtFile<char16_t>& s = Load(Start());
    const std::vector<QString> first = Batch(3, 300);
    std::vector<QString> both = first;
    const std::vector<QString> second = Batch(4, 300);
    both.insert(both.end(), second.begin(), second.end());
    std::vector<std::uint32_t> ids = s.ZetTexts(first, true);
    const std::vector<std::uint32_t> more = s.ZetTexts(second, true);
    ids.insert(ids.end(), more.begin(), more.end());
    const Seen twice = Look(s);
    const QByteArray bytes = OnDisk();
    Compare(Start(), both, false, true);
    // Compare added one text more after the batch.
    EXPECT_TRUE(OnDisk().startsWith(bytes));
    TxtFile<char16_t>& again = Load(Start());
    EXPECT_EQ(again.ZetTexts(both, true), ids);
    EXPECT_EQ(Look(again).byText, twice.byText);
}

TEST_F(TxtFileBulk, FailedWriteStoresNoneOfTheBatch)
{
    for (bool direct : {true, false}) {
        TxtFile<char16_t>& s = Load(WideRec(kIgnoreCase, 1, 0, "Jan"), false, 3, direct);
        const QByteArray before = s.Buffer() ? QByteArray(s.Buffer(), s.BufferSize()) : QByteArray();
        s.ZetTestFaults(objTxtFile::TestFaults::Writes(40));
        LogCapture log;
        EXPECT_EQ(s.ZetTexts({"Piet", "jan", "Klaas"}, true), (std::vector<std::uint32_t>{0, 1, 0}));
        EXPECT_TRUE(BareLines(log).contains("Kan recordinformatie niet schrijven naar Voornaam"));
        s.ZetTestFaults({});
        EXPECT_EQ(s.Count(), 1u);
        EXPECT_EQ(s.FindText(u"Piet"), 0u);
        EXPECT_EQ(QByteArray(s.Buffer(), s.BufferSize()), before);
        ASSERT_TRUE(s.FlushStore());
        EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 1, 0, "Jan"));
        // The store goes on: the next text gets the next id.
        EXPECT_EQ(s.ZetTexts({"Piet"}, true), std::vector<std::uint32_t>{2});
    }
}

TEST_F(TxtFileBulk, RefusedOrUnloadedStoreGivesNoNewIds)
{
    TxtFile<char16_t>& s = Load(WideRec(kIgnoreCase, 1, 0, "Jan"));
    nsStirwen::ReadOnlyMode = true;
    EXPECT_EQ(s.ZetTexts({"jan", "Piet"}, true), (std::vector<std::uint32_t>{0, 0}));
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 1, 0, "Jan"));
    EXPECT_FALSE(s.IsDirty());

    TxtFile<char16_t> unloaded(WorkPath("t_x.qdt"), "X", true);
    EXPECT_EQ(unloaded.ZetTexts({"Piet", ""}, true), (std::vector<std::uint32_t>{0, 0}));
}

// ---- the text order of a load, made from sort keys

TEST_F(TxtFileBulk, LoadedOrderFollowsTheComparisonAndKeepsFileOrderForEqualTexts)
{
    for (bool natural : {false, true}) {
        nsStirwen::NaturalTextCompare = natural;
        for (bool caseSensitive : {false, true}) {
            // A file may hold texts equal under the rule (written under another
            // rule, or by hand): they keep their file order.
            QByteArray bytes;
            std::uint32_t id = 0;
            std::vector<QString> texts = Batch(9, 500);
            texts.insert(texts.end(), {"Jan 10", "Jan 2", "jan 2", "JAN 2", "Éa", "ea", "Ea"});
            for (const QString& text : texts)
                if (!text.isEmpty()) {
                    ++id;
                    bytes += WideRec(id == 1 ? (caseSensitive ? kCaseSensitive : kIgnoreCase) : kNext, id, 0,
                                     text);
                }
            TxtFile<char16_t>& s = Load(bytes, caseSensitive);
            const int flags = caseSensitive ? 0 : nsStringTool::CompareIgnoreCase;
            ASSERT_EQ(s.Count(), id);
            std::uint32_t previousId = 0;
            QString previous;
            for (std::uint32_t p = 0; p < s.Count(); ++p) {
                std::uint32_t at = 0, alias = 0;
                const QString text = s.TextAndAliasBySortedPosition(p, at, alias);
                if (p > 0) {
                    const int c = nsStringTool::CompareText(previous, text, flags);
                    EXPECT_LE(c, 0) << previous.toStdString() << " / " << text.toStdString();
                    if (c == 0) EXPECT_LT(previousId, at) << text.toStdString(); // ids grow along the file
                }
                previous = text;
                previousId = at;
            }
        }
    }
}

// A store of many texts has its sort keys made in runs side by side: the order
// over the runs' borders is still the comparison's, and texts equal under it,
// spread over different runs, keep their file order.
TEST_F(TxtFileBulk, ManyTextsAreOrderedAcrossTheRunsOfKeys)
{
    nsStirwen::NaturalTextCompare = true;
    const std::vector<QString> words = Batch(11, 2000);
    QByteArray bytes;
    std::uint32_t id = 0;
    for (int i = 0; i < 150'000; ++i) {
        const QString& word = words[std::size_t(i) % words.size()];
        if (word.isEmpty()) continue;
        // Every text twenty times or so along the file, in other cases too.
        const QString text = (i / 2000) % 2 ? word.toUpper() : word + QString::number(i % 37);
        ++id;
        bytes += WideRec(id == 1 ? kIgnoreCase : kNext, id, 0, text);
    }
    TxtFile<char16_t>& s = Load(bytes, false);
    ASSERT_EQ(s.Count(), id);
    const int flags = nsStringTool::CompareIgnoreCase;
    std::uint32_t previousId = 0;
    QString previous;
    std::vector<bool> seen(std::size_t(id) + 1, false);
    for (std::uint32_t p = 0; p < s.Count(); ++p) {
        std::uint32_t at = 0, alias = 0;
        const QString text = s.TextAndAliasBySortedPosition(p, at, alias);
        ASSERT_TRUE(at > 0 && at <= id && !seen[at]) << "position " << p;
        seen[at] = true;
        if (p > 0) {
            const int c = nsStringTool::CompareText(previous, text, flags);
            ASSERT_LE(c, 0) << p << ": " << previous.toStdString() << " / " << text.toStdString();
            if (c == 0) ASSERT_LT(previousId, at) << p << ": " << text.toStdString();
        }
        previous = text;
        previousId = at;
    }
}

TEST_F(TxtFileBulk, NaturalCompareOrdersNumbersByValue)
{
    nsStirwen::NaturalTextCompare = true;
    TxtFile<char16_t>& s = Load(WideRec(kIgnoreCase, 1, 0, "Jan 10") + WideRec(kNext, 2, 0, "Jan 9") +
                                WideRec(kNext, 3, 0, "Jan 100"));
    std::uint32_t id = 0, alias = 0;
    EXPECT_EQ(s.TextAndAliasBySortedPosition(0, id, alias), "Jan 9");
    EXPECT_EQ(s.TextAndAliasBySortedPosition(1, id, alias), "Jan 10");
    EXPECT_EQ(s.TextAndAliasBySortedPosition(2, id, alias), "Jan 100");
    nsStirwen::NaturalTextCompare = false;
    Reload();
    EXPECT_EQ(store->TextAndAliasBySortedPosition(0, id, alias), "Jan 10");
}

} // namespace

// ---- texts under given ids (the conversion of an older tree)

namespace {

// Texts with given ids as an old store hands them over: ascending ids with
// gaps, aliases, texts equal under the store's comparison, and what a single
// append refuses (an empty text, id 0, an id above MaxId, an id held by the
// store or by an earlier text of the batch).
std::vector<objTxtFile::TextWithId> GivenIds(std::uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    const std::vector<QString> texts = Batch(seed, count);
    std::vector<objTxtFile::TextWithId> given;
    std::uint32_t id = 3;
    for (const QString& text : texts) {
        id += 1 + rng() % 3;
        objTxtFile::TextWithId t{text, id, rng() % 5 == 0 ? id - 1 - static_cast<std::uint32_t>(rng() % 3) : 0u};
        const std::uint32_t kind = rng() % 30;
        if (kind == 0) t.id = 0;
        if (kind == 1) t.id = objTxtFile::MaxId + 1;
        if (kind == 2) t.id = 4; // held by the starting store
        if (kind == 3 && !given.empty()) t.id = given[rng() % given.size()].id;
        if (kind == 4) t.id = id + 100000 + rng() % 1000; // out of order
        given.push_back(t);
    }
    return given;
}

// The store as its readers see it where texts may compare equal: every
// position of the text order with id, alias, text and what a search for the
// text finds, and the count.
std::pair<std::vector<std::tuple<std::uint32_t, std::uint32_t, QString, std::uint32_t>>, std::uint32_t>
LookEqual(TxtFile<char16_t>& s)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, QString, std::uint32_t>> byText;
    for (std::uint32_t p = 0; p < s.Count(); ++p) {
        std::uint32_t id = 0, alias = 0;
        const QString text = s.TextAndAliasBySortedPosition(p, id, alias);
        EXPECT_EQ(s.Tekst(id), text);
        byText.emplace_back(id, alias, text, s.FindText(text));
    }
    return {byText, s.Count()};
}

} // namespace

TEST_F(TxtFileBulk, AppendTextsEqualsOneAppendTextPerText)
{
    const QByteArray start = WideRec(kIgnoreCase, 1, 0, "Jan") + WideRec(kNext, 4, 1, "Vries");
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        for (bool caseSensitive : {false, true}) {
            for (bool direct : {true, false}) {
                for (const QByteArray& from : {QByteArray(), start}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " case " << caseSensitive
                                                    << " direct " << direct << " start " << from.size());
                    const std::vector<objTxtFile::TextWithId> batch = GivenIds(seed, 300);

                    TxtFile<char16_t>& one = Load(from, caseSensitive, 3, direct);
                    std::vector<std::uint32_t> oneIds;
                    for (const objTxtFile::TextWithId& t : batch)
                        oneIds.push_back(one.AppendText(t.text, t.id, t.aliasId));
                    const auto oneSeen = LookEqual(one);
                    std::vector<QString> oneAliases;
                    for (const objTxtFile::TextWithId& t : batch)
                        oneAliases.push_back(one.AliasTekst(t.id));
                    ASSERT_TRUE(one.FlushStore());
                    const QByteArray oneBytes = OnDisk();
                    const std::uint32_t oneNext = one.SetText(u"nog een", true);

                    TxtFile<char16_t>& bulk = Load(from, caseSensitive, 3, direct);
                    EXPECT_EQ(bulk.AppendTexts(batch), oneIds);
                    EXPECT_EQ(LookEqual(bulk), oneSeen);
                    std::vector<QString> bulkAliases;
                    for (const objTxtFile::TextWithId& t : batch)
                        bulkAliases.push_back(bulk.AliasTekst(t.id));
                    EXPECT_EQ(bulkAliases, oneAliases);
                    ASSERT_TRUE(bulk.FlushStore());
                    EXPECT_EQ(OnDisk(), oneBytes);
                    EXPECT_EQ(bulk.SetText(u"nog een", true), oneNext);
                }
            }
        }
    }
}

TEST_F(TxtFileBulk, AppendTextsWriteFailureStoresNone)
{
    for (bool direct : {true, false}) {
        TxtFile<char16_t>& s = Load(WideRec(kIgnoreCase, 1, 0, "Jan"), false, 3, direct);
        s.ZetTestFaults(objTxtFile::TestFaults::Writes(40));
        LogCapture log;
        EXPECT_EQ(s.AppendTexts({{"Piet", 5, 0}, {"Klaas", 6, 5}}), (std::vector<std::uint32_t>{0, 0}));
        EXPECT_TRUE(BareLines(log).contains("Kan recordinformatie niet schrijven naar Voornaam"));
        s.ZetTestFaults({});
        EXPECT_EQ(s.Count(), 1u);
        EXPECT_TRUE(s.Tekst(5).isNull());
        ASSERT_TRUE(s.FlushStore());
        EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 1, 0, "Jan"));
        // The store goes on and the ids are still free.
        EXPECT_EQ(s.AppendTexts({{"Piet", 5, 0}}), std::vector<std::uint32_t>{5});
    }
}
