// Releasing texts of a store: the released record's bytes, ids that never come
// back, many ids released as one change, and the case pairs found without
// switching the store; each checked on the bytes of the file.

#include "TxtFileTestSupport.h"

#include <vector>

namespace {

const QByteArray kAnna = WideRec(kIgnoreCase, 1, 0, "Anna");
const QByteArray kBert = WideRec(kNext, 2, 0, "Bert");
const QByteArray kCor = WideRec(kNext, 3, 1, "Cor");
const QByteArray kDirk = WideRec(kNext, 4, 0, "Dirk");
const QByteArray kEva = WideRec(kNext, 5, 4, "Eva");

std::vector<QString> InOrder(TxtFile<char16_t>& store)
{
    std::vector<QString> texts;
    for (std::uint32_t p = 0; p < store.Count(); ++p) {
        std::uint32_t id = 0;
        const QString text = store.TextBySortedPosition(p, id, false);
        texts.push_back(text + QString::number(id));
    }
    return texts;
}

TEST_F(TxtFileFixture, ReleasedRecordKeepsItsFormerIdInTheAliasField)
{
    Load(kAnna + kBert + kCor);
    EXPECT_EQ(store->DeleteText(3, true), 0u);
    EXPECT_EQ(OnDisk(), kAnna + kBert + WideRec(kNext, 0, 3, "Cor"));
    EXPECT_FALSE(store->IsAliasTarget(1)) << "the released text named 1; nothing does now";

    // The highest id was released: after a reload it is still not given out.
    Reload();
    EXPECT_EQ(store->Count(), 2u);
    EXPECT_TRUE(store->Tekst(3).isNull());
    EXPECT_EQ(store->SetText(u"Cor", true), 4u);
    EXPECT_EQ(OnDisk(), kAnna + kBert + WideRec(kNext, 0, 3, "Cor") + WideRec(kNext, 4, 0, "Cor"));
}

TEST_F(TxtFileFixture, RespellingReleasesTheOldRecordInTheSameFormat)
{
    const QString decomposed = QStringLiteral("Rene\u0301");
    const QString precomposed = QStringLiteral("Ren\u00E9");
    Load(WideRec(kIgnoreCase, 1, 2, decomposed) + kBert);
    EXPECT_EQ(store->ChangeText(precomposed, true), 1u);
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 0, 1, decomposed) + kBert + WideRec(kNext, 1, 2, precomposed));
}

// Direct mode writes the file anew; memory mode changes the image.
class TxtFileBatch : public TxtFileFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TxtFileBatch, ManyIdsAreReleasedAsOneChange)
{
    const bool direct = GetParam();
    const QByteArray before = kAnna + kBert + kCor + kDirk + kEva;
    Load(before, false, 3, direct);
    // Unknown and repeated ids are passed over; the answer is ascending.
    EXPECT_EQ(store->DeleteTexts({4, 2, 99, 2}, true), (std::vector<std::uint32_t>{2, 4}));
    const QByteArray after =
        kAnna + WideRec(kNext, 0, 2, "Bert") + kCor + WideRec(kNext, 0, 4, "Dirk") + kEva;
    if (!direct) {
        EXPECT_EQ(OnDisk(), before) << "memory mode writes at the flush";
        ASSERT_TRUE(store->FlushStore());
    }
    EXPECT_EQ(OnDisk(), after);
    EXPECT_TRUE(store->IsDirty());

    // Both orders lost exactly the released texts.
    EXPECT_EQ(InOrder(*store), (std::vector<QString>{"Anna1", "Cor3", "Eva5"}));
    EXPECT_EQ(store->Count(), 3u);
    EXPECT_TRUE(store->Tekst(2).isNull());
    EXPECT_EQ(store->Tekst(5), "Eva");
    EXPECT_EQ(store->FindText(u"dirk"), 0u);
    EXPECT_EQ(store->SorteerTekst(5), "Eva") << "its alias is gone";
    EXPECT_TRUE(store->IsAliasTarget(4)) << "a live text still names it";
    EXPECT_EQ(store->SetText(u"Frits", true), 6u);
    EXPECT_EQ(store->DeleteTexts({2, 4}, true), std::vector<std::uint32_t>{}) << "already released";

    if (!direct) ASSERT_TRUE(store->FlushStore());
    Reload();
    EXPECT_EQ(InOrder(*store), (std::vector<QString>{"Anna1", "Cor3", "Eva5", "Frits6"}));
}

TEST_P(TxtFileBatch, FailedWriteReleasesNothing)
{
    const bool direct = GetParam();
    const QByteArray before = kAnna + kBert + kCor + kDirk;
    Load(before, false, 3, direct);
    // Enough for the first header in memory mode, never for a whole file; the
    // disk takes writes again after the short one, so what got out is put back.
    MemberFaults fault = MemberFaults::Writes(20);
    fault.transient = true;
    store->ZetTestFaults(fault);
    EXPECT_TRUE(store->DeleteTexts({1, 2, 3}, true).empty());
    store->ZetTestFaults({});
    EXPECT_EQ(store->Count(), 4u);
    EXPECT_EQ(InOrder(*store), (std::vector<QString>{"Anna1", "Bert2", "Cor3", "Dirk4"}));
    if (!direct) ASSERT_TRUE(store->FlushStore());
    EXPECT_EQ(OnDisk(), before);

    // Once the disk takes it, the same batch goes through.
    EXPECT_EQ(store->DeleteTexts({1, 2, 3}, true), (std::vector<std::uint32_t>{1, 2, 3}));
    if (!direct) ASSERT_TRUE(store->FlushStore());
    EXPECT_EQ(OnDisk(), WideRec(kIgnoreCase, 0, 1, "Anna") + WideRec(kNext, 0, 2, "Bert") +
                            WideRec(kNext, 0, 3, "Cor") + kDirk);
}

INSTANTIATE_TEST_SUITE_P(Modes, TxtFileBatch, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "Memory"; });

TEST_F(TxtFileFixture, CasePairIsFoundWithoutSwitchingTheStore)
{
    const QByteArray bytes = WideRec(kCaseSensitive, 1, 0, "van") + WideRec(kNext, 2, 0, "Ten") +
                             WideRec(kNext, 3, 0, "Van") + WideRec(kNext, 4, 0, "ten") +
                             WideRec(kNext, 5, 0, "de");
    Load(bytes, true, 2);
    ASSERT_TRUE(store->IsCaseSensitive());
    QString first, second;
    // In the order the store would take: "de", then the t's, then the v's.
    ASSERT_TRUE(store->HoofdletterPaar(first, second));
    EXPECT_EQ(first, "Ten");
    EXPECT_EQ(second, "ten");
    EXPECT_TRUE(store->IsCaseSensitive());
    EXPECT_EQ(OnDisk(), bytes);

    Load(WideRec(kCaseSensitive, 1, 0, "van") + WideRec(kNext, 2, 0, "ten"), true, 2);
    EXPECT_FALSE(store->HoofdletterPaar(first, second));
}

} // namespace
