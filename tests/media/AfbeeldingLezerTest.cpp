// The picture reader: pictures decoded whole or at a wanted size (JPEG scaled
// by the decoder), proportions kept, never enlarged; hostile files refused.

#include "media/AfbeeldingLezer.h"

#include "Beelden.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// An empty wanted size means the whole picture; otherwise it is a box to fit in. For 800 x 600 in
// 100 x 100 the width decides: 600 * 100 / 800 gives 75. For 30 x 90 in 10 x 10 the height
// decides: 30 * 10 / 90 gives 3. The 40 x 30 picture already fits and keeps its size.
TEST(AfbeeldingLezer, PicturesAreDecodedToFitTheWantedSize)
{
    TempDir map;
    map.Write(QStringLiteral("groot.jpg"), beelden::Jpeg(800, 600));
    map.Write(QStringLiteral("klein.jpg"), beelden::Jpeg(40, 30));
    map.Write(QStringLiteral("staand.bmp"), beelden::Bmp(30, 90));
    const struct
    {
        const char* naam;
        QSize gewenst;
        QSize uit;
    } gevallen[] = {
        {"groot.jpg", QSize(), QSize(800, 600)},        {"groot.jpg", QSize(100, 100), QSize(100, 75)},
        {"groot.jpg", QSize(400, 400), QSize(400, 300)}, {"klein.jpg", QSize(100, 100), QSize(40, 30)},
        {"staand.bmp", QSize(), QSize(30, 90)},          {"staand.bmp", QSize(10, 10), QSize(3, 10)},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.naam << " " << g.gewenst.width());
        QString reden;
        const QImage beeld = Media::LeesAfbeelding(map.FilePath(QString::fromLatin1(g.naam)), g.gewenst, reden);
        ASSERT_FALSE(beeld.isNull()) << reden.toStdString();
        EXPECT_EQ(beeld.size(), g.uit);
        QSize maat;
        // Only success is checked here; the size that was read is not compared.
        EXPECT_TRUE(Media::LeesMaat(map.FilePath(QString::fromLatin1(g.naam)), maat, reden));
    }
}

TEST(AfbeeldingLezer, HostileFilesAreRefusedWithAReason)
{
    TempDir map;
    TempDir buiten;
    const struct
    {
        const char* naam;
        QByteArray bytes;
        const char* reden;
    } gevallen[] = {
        {"reus.jpg", beelden::JpegMetMaat(60000, 60000), "te groot"},
        {"bom.png", beelden::Png(100000, 100000), "te groot"},
        {"reus.gif", beelden::Gif(60000, 60000), "te groot"},
        {"leeg.png", QByteArray(), "kan niet gedecodeerd worden"},
        {"tekst.png", QByteArray("geen afbeelding"), "kan niet gedecodeerd worden"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const QString pad = map.Write(QString::fromLatin1(g.naam), g.bytes);
        // Each file is tried whole and with a small box, since asking for a small result must not
        // let a huge picture through.
        for (const QSize gewenst : {QSize(), QSize(64, 64)}) {
            // A fresh string for each attempt, so a reason left by an earlier one cannot satisfy
            // the check.
            QString reden;
            EXPECT_TRUE(Media::LeesAfbeelding(pad, gewenst, reden).isNull());
            EXPECT_TRUE(reden.contains(QString::fromLatin1(g.reden))) << reden.toStdString();
        }
        QSize maat;
        QString reden;
        EXPECT_FALSE(Media::LeesMaat(pad, maat, reden));
        EXPECT_TRUE(reden.contains(QString::fromLatin1(g.reden))) << reden.toStdString();
    }
    // A link is not opened.
    const QString doel = buiten.Write(QStringLiteral("x.jpg"), beelden::Jpeg(8, 8));
    ASSERT_TRUE(QFile::link(doel, map.FilePath(QStringLiteral("link.jpg"))));
    QSize maat;
    QString reden;
    EXPECT_FALSE(Media::LeesMaat(map.FilePath(QStringLiteral("link.jpg")), maat, reden));
    EXPECT_TRUE(Media::LeesAfbeelding(map.FilePath(QStringLiteral("link.jpg")), QSize(), reden).isNull());
}

} // namespace
