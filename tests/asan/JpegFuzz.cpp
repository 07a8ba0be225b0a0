// JPEG files written by our own encoder, damaged at random, cut off and made to
// claim absurd sizes, read back under the address and undefined-behaviour
// sanitizers: the header reader and the decoder answer or refuse with a reason,
// never end the process, never give a picture larger than the pixel limit, and
// a picture they give has exactly the bytes its size says.

#include "FuzzTools.h"
#include "platform/Jpeg.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

QByteArray Encoded(std::mt19937& rng, int w, int h, int quality)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    // Smooth gradients with some noise, so every kind of block occurs.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<unsigned char>(rng());
        }
    QByteArray out;
    QString error;
    EXPECT_TRUE(Jpeg::Encode(rgb.data(), w, h, w * 3, quality, out, error)) << error.toStdString();
    return out;
}

// The offset of the first start-of-frame marker's height field, or -1.
qsizetype SofSize(const QByteArray& b)
{
    for (qsizetype i = 2; i + 9 < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF && (static_cast<unsigned char>(b[i + 1]) & 0xF0) == 0xC0 &&
            static_cast<unsigned char>(b[i + 1]) != 0xC4 && static_cast<unsigned char>(b[i + 1]) != 0xC8 &&
            static_cast<unsigned char>(b[i + 1]) != 0xCC)
            return i + 5;
    return -1;
}

void ClaimSize(QByteArray& b, int w, int h)
{
    const qsizetype at = SofSize(b);
    ASSERT_GE(at, 0);
    b[at] = static_cast<char>(h >> 8);
    b[at + 1] = static_cast<char>(h & 0xFF);
    b[at + 2] = static_cast<char>(w >> 8);
    b[at + 3] = static_cast<char>(w & 0xFF);
}

struct Outcome
{
    bool header = false;
    bool decoded = false;
};

Outcome ReadBoth(const QByteArray& bytes, int wantW, int wantH)
{
    Outcome o;
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Jpeg::Header header;
        QString error;
        o.header = Jpeg::ReadHeader(in, header, error);
        if (o.header) {
            EXPECT_GT(header.width, 0);
            EXPECT_GT(header.height, 0);
            EXPECT_LE(std::int64_t(header.width) * header.height, Jpeg::kMaxPixels);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    Jpeg::Picture picture;
    QString error;
    o.decoded = Jpeg::Decode(in, wantW, wantH, picture, error);
    if (o.decoded) {
        EXPECT_GT(picture.width, 0);
        EXPECT_GT(picture.height, 0);
        EXPECT_EQ(picture.rgb.size(), qsizetype(picture.width) * picture.height * 3);
    } else {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(picture.rgb.isEmpty());
    }
    return o;
}

TEST(JpegFuzz, DamagedFilesAreDecodedOrRefused)
{
    std::mt19937 rng(FuzzSeed());
    int refused = 0, decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        const int w = 1 + int(rng() % 70), h = 1 + int(rng() % 50);
        QByteArray bytes = Encoded(rng, w, h, 10 + int(rng() % 91));
        FuzzDamage(bytes, rng);
        const bool scaled = rng() % 2 == 0;
        const Outcome o = ReadBoth(bytes, scaled ? 1 + int(rng() % 20) : 0, scaled ? 1 + int(rng() % 20) : 0);
        (o.decoded ? decoded : refused)++;
    }
    // Both roads were taken.
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0);
}

TEST(JpegFuzz, HostileSizesAreRefusedBeforeDecoding)
{
    std::mt19937 rng(FuzzSeed());
    const QByteArray klein = Encoded(rng, 16, 16, 80);
    const struct
    {
        int w, h;
        bool accepted;
    } gevallen[] = {{60000, 60000, false}, {65500, 65500, false}, {65500, 3053, true}, {65500, 3054, false}, {20000, 10001, false},
                    {20000, 10000, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.w << "x" << g.h);
        QByteArray bytes = klein;
        ClaimSize(bytes, g.w, g.h);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Jpeg::Header header;
        QString error;
        EXPECT_EQ(Jpeg::ReadHeader(in, header, error), g.accepted) << error.toStdString();
        if (!g.accepted) {
            EXPECT_TRUE(error.contains(QStringLiteral("te groot"))) << error.toStdString();
            // Never decoded, also not scaled down.
            for (const int want : {0, 64}) {
                QBuffer again;
                again.setData(bytes);
                again.open(QIODevice::ReadOnly);
                Jpeg::Picture picture;
                EXPECT_FALSE(Jpeg::Decode(again, want, want, picture, error));
                EXPECT_TRUE(picture.rgb.isEmpty());
            }
        }
    }
}

TEST(JpegFuzz, EveryCutOfAFileIsReadOrRefused)
{
    std::mt19937 rng(FuzzSeed());
    const QByteArray whole = Encoded(rng, 40, 30, 85);
    int withWarnings = 0;
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const QByteArray cut = whole.left(n);
        ReadBoth(cut, 0, 0);
        QBuffer in;
        in.setData(cut);
        in.open(QIODevice::ReadOnly);
        Jpeg::Picture picture;
        QString error;
        if (Jpeg::Decode(in, 0, 0, picture, error) && picture.warnings > 0) ++withWarnings;
    }
    // A file cut inside its data is decoded to its end, and says so.
    EXPECT_GT(withWarnings, 0);
}

} // namespace
