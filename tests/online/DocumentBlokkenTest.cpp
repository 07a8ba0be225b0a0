// Texts laid side by side in shared blocks behave as texts of their own: each
// keeps exactly its bytes and its terminating zero, a change to one never
// reaches another, and they outlive the blocks' owner.

#include "online/DocumentBlokken.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// n bytes that differ from text to text and from place to place.
QByteArray Patroon(qsizetype n, int zaad)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + (i * 7 + zaad * 13) % 26);
    return b;
}

TEST(DocumentBlokken, EveryTextKeepsItsBytesAndItsZero)
{
    // Empty, around the 8-byte steps, a usual document, just below and at the
    // size from which a text is made alone, and far above it.
    constexpr qsizetype kAlleen = DocumentBlokken::kAlleenVanaf;
    const std::vector<qsizetype> maten = {0,     1,           7,       8,     9,       3'600, kAlleen - 1,
                                          3'600, 1,           kAlleen, 15,    200'000, 3'600, kAlleen - 1};
    auto blokken = std::make_unique<DocumentBlokken>();
    std::vector<QByteArray> verwacht, teksten;
    for (std::size_t i = 0; i < maten.size(); ++i) {
        verwacht.push_back(Patroon(maten[i], int(i)));
        if (i % 2 == 0) {
            teksten.push_back(blokken->Kopie(verwacht.back().constData(), verwacht.back().size()));
        } else {
            char* schrijf = nullptr;
            teksten.push_back(blokken->Ruimte(verwacht.back().size(), schrijf));
            std::copy(verwacht.back().cbegin(), verwacht.back().cend(), schrijf);
        }
    }
    // Read back after all were made (a later text never overwrote an earlier
    // one), and again once the owner is gone.
    for (int ronde = 0; ronde < 2; ++ronde) {
        for (std::size_t i = 0; i < maten.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "text " << i << " of " << maten[i] << " bytes, round " << ronde);
            ASSERT_EQ(teksten[i].size(), maten[i]);
            EXPECT_TRUE(teksten[i] == verwacht[i]);
            EXPECT_EQ(teksten[i].constData()[maten[i]], '\0');
            EXPECT_EQ(qstrlen(teksten[i].constData()), std::size_t(maten[i]));
            // One made alone carries no slack.
            if (maten[i] >= kAlleen) EXPECT_LE(teksten[i].capacity(), maten[i] + 16);
        }
        blokken.reset();
    }
}

TEST(DocumentBlokken, AChangeToOneTextReachesNoOther)
{
    DocumentBlokken blokken;
    std::vector<QByteArray> teksten;
    for (int i = 0; i < 6; ++i) {
        const QByteArray b = Patroon(40, i);
        teksten.push_back(blokken.Kopie(b.constData(), b.size()));
    }
    const std::vector<QByteArray> voor(teksten.begin(), teksten.end());
    // A write in place, an append (which would run into the next text's
    // bytes), a prepend, a copy changed, and a resize.
    teksten[1][0] = 'X';
    teksten[2].append("appended after the text");
    teksten[3].prepend("before ");
    QByteArray kopie = teksten[4];
    kopie[5] = '#';
    teksten[5].resize(100, '=');

    EXPECT_EQ(teksten[0], voor[0]);
    EXPECT_EQ(teksten[1], QByteArray("X") + voor[1].mid(1));
    EXPECT_EQ(teksten[2], voor[2] + "appended after the text");
    EXPECT_EQ(teksten[3], "before " + voor[3]);
    EXPECT_EQ(teksten[4], voor[4]);
    EXPECT_EQ(kopie.mid(5, 1), "#");
    EXPECT_EQ(teksten[5], voor[5] + QByteArray(60, '='));
    for (const QByteArray& t : teksten)
        EXPECT_EQ(t.constData()[t.size()], '\0');
}

TEST(DocumentBlokken, TheLastTextOfABlockCanGrowAlone)
{
    QByteArray laatste;
    {
        DocumentBlokken blokken;
        std::vector<QByteArray> andere;
        for (int i = 0; i < 4; ++i)
            andere.push_back(blokken.Kopie("abcdefgh", 8));
        laatste = blokken.Kopie("middle", 6);
        andere.push_back(blokken.Kopie("zyxwvuts", 8));
    }
    // The owner and the other texts are gone: the block is this text's alone.
    laatste.append(QByteArray(5000, 'q'));
    EXPECT_EQ(laatste, QByteArray("middle") + QByteArray(5000, 'q'));
    EXPECT_EQ(laatste.constData()[laatste.size()], '\0');
}

TEST(DocumentBlokken, ABatchTakesFewBlocks)
{
    DocumentBlokken blokken;
    std::vector<QByteArray> teksten;
    const QByteArray document = Patroon(3'600, 1);
    teksten.push_back(blokken.Kopie(document.constData(), document.size()));
    // A batch of one carries no block.
    EXPECT_EQ(blokken.Blokken(), 0);
    for (int i = 1; i < 2'000; ++i)
        teksten.push_back(blokken.Kopie(document.constData(), document.size()));
    // Seven megabytes of documents: blocks that double take a handful.
    EXPECT_GE(blokken.Blokken(), 1);
    EXPECT_LE(blokken.Blokken(), 10);
    for (const QByteArray& t : teksten)
        ASSERT_EQ(t, document);
}

} // namespace
