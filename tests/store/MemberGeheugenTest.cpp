// A member loaded into memory (memory mode: the GEDCOM import, the tree copy,
// the check and repair) holds its file byte for byte, however large (a large
// one is read in stretches side by side); one that does not fit in the memory
// left is refused with the store's message: the run goes on, never ends in an
// abort.

#include "GeheugenGrens.h"

#include "platform/FileStream.h"
#include "store/MemberFile.h"
#include "store/StoreFileSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Bytes that differ at every position: a stretch read into the wrong place,
// or a stretch of one left out, shows.
QByteArray Patroon(qint64 lengte)
{
    QByteArray bytes(lengte, Qt::Uninitialized);
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (qint64 i = 0; i < lengte; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        bytes[i] = static_cast<char>((x >> 56) ^ static_cast<std::uint64_t>(i >> 20));
    }
    return bytes;
}

TEST(MemberGeheugen, AMemberIsReadIntoMemoryByteForByteWhateverItsSize)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // One read, then two, three and four stretches (of 4 MiB at least, meeting
    // on the image's large-page boundaries); none a multiple of a page.
    const qint64 lengten[] = {0,
                              1,
                              (qint64{5} << 20) + 3,
                              (qint64{9} << 20) + 12345,
                              (qint64{13} << 20) + 1,
                              (qint64{67} << 20) + 7};
    for (const qint64 lengte : lengten) {
        SCOPED_TRACE(lengte);
        const QString pad = tmp.path() + QStringLiteral("/Fam_%1.qdt").arg(lengte);
        const QByteArray bytes = Patroon(lengte);
        {
            QFile f(pad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), lengte);
        }
        MemberStream stroom;
        ASSERT_TRUE(stroom.Open(pad, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                                QStringLiteral("test")));
        ASSERT_TRUE(stroom.HasImage());
        ASSERT_EQ(stroom.Length(), lengte);
        QByteArray beeld(lengte, '\0');
        ASSERT_EQ(stroom.GetAt(beeld.data(), lengte, 0), lengte);
        // Compared as bytes, and where they first differ when they do.
        const auto verschil = std::mismatch(bytes.begin(), bytes.end(), beeld.begin());
        EXPECT_EQ(verschil.first - bytes.begin(), lengte) << "first differing byte";
    }
}

#ifndef STW_NO_MEMORY_LIMIT
TEST(MemberGeheugen, AMemberLargerThanTheMemoryLeftIsRefusedWithAMessage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.path() + QStringLiteral("/Fam_sp.qdt");
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::resize(pad, qint64{1} << 30)); // sparse: no disk taken
    const QByteArray antwoord = AnswerWithinMemoryLimit(std::uint64_t{128} << 20, [&] {
        QByteArray melding = "geen melding";
        StoreSupport::ZetErrorSink([&melding](const QString& tekst) { melding = tekst.toUtf8(); });
        try {
            MemberStream stroom;
            if (stroom.Open(pad, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                            QStringLiteral("test")))
                melding = "geopend";
        } catch (...) {
            melding = "een uitzondering";
        }
        return melding;
    });
    EXPECT_EQ(QString::fromUtf8(antwoord),
              QStringLiteral("Kan bestand niet lezen (onvoldoende geheugen): ") + pad);
}
#endif

} // namespace
