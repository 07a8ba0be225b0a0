// A held folder: files below it are made, opened and removed through its
// descriptor, so a folder swapped for a link after it was taken leads nothing
// out of it, and the step is refused.

#include "platform/GehoudenMap.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Inhoud(const QString& map)
{
    return QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Swaps the folder pad for a link to doel the first time the hook runs for it
// (the folder itself moves to pad + ".echt").
struct Wissel
{
    QString pad;
    QString doel;
    int keer = 0;
    Wissel(const QString& p, const QString& d) : pad(p), doel(d)
    {
        GehoudenMap::ZetWisselHaak([this](const QString& map) {
            if (map != pad || keer++ > 0) return;
            ASSERT_TRUE(QDir().rename(pad, pad + QStringLiteral(".echt")));
            ASSERT_EQ(::symlink(QFile::encodeName(doel).constData(), QFile::encodeName(pad).constData()), 0);
        });
    }
    ~Wissel() { GehoudenMap::ZetWisselHaak({}); }
};

TEST(GehoudenMap, RefusesALinkInItsPlaceAndOnTheWay)
{
    TempDir dir;
    OutsideFile buiten;
    const QString link = buiten.PlantFolderLink(dir.FilePath(QStringLiteral("koppeling")));
    EXPECT_THROW(GehoudenMap{link}, StwError);
    EXPECT_NO_THROW(GehoudenMap(link, true)); // a folder the user chose may be a link
    EXPECT_THROW(GehoudenMap(dir.Write(QStringLiteral("bestand"), "x")), StwError);
    EXPECT_THROW(GehoudenMap(dir.FilePath(QStringLiteral("weg"))), StwError);

    const GehoudenMap map(dir.Path());
    EXPECT_THROW((void)map.Sub(QStringLiteral("koppeling"), true), StwError);
    dir.MakeDir(QStringLiteral("a"));
    buiten.PlantFolderLink(dir.FilePath(QStringLiteral("a/k")));
    EXPECT_THROW((void)map.Onder(QStringLiteral("a/k/b"), true), StwError);
    for (const QString& naam : {QStringLiteral(".."), QStringLiteral("a/b"), QString(), QStringLiteral(".")})
        EXPECT_THROW((void)map.Sub(naam, true), StwError) << naam.toStdString();
    const GehoudenMap diep = map.Onder(QStringLiteral("a/b/c"), true);
    EXPECT_TRUE(QFileInfo(dir.FilePath(QStringLiteral("a/b/c"))).isDir());
    EXPECT_EQ(diep.Pad(), dir.FilePath(QStringLiteral("a/b/c")));
    buiten.ExpectUnchanged();
    EXPECT_EQ(Inhoud(buiten.Folder()), QStringList{QFileInfo(buiten.Path()).fileName()});
}

TEST(GehoudenMap, TemporaryFoldersAndRenamesStayInside)
{
    TempDir dir;
    const GehoudenMap map(dir.Path());
    const GehoudenMap tijdelijk = map.MaakTijdelijk(QStringLiteral(".stirwen-tmp.test."));
    const QString tijdelijkeNaam = QFileInfo(tijdelijk.Pad()).fileName();
    EXPECT_TRUE(tijdelijkeNaam.startsWith(QStringLiteral(".stirwen-tmp.test.")))
        << tijdelijkeNaam.toStdString();
    StwFileStream uit;
    tijdelijk.Open(uit, QStringLiteral("a"), StwOpenMode::CreateNew);
    uit.Write(QByteArray("inhoud"));
    uit.Close();
    const GehoudenMap doel = map.Sub(QStringLiteral("doel"), true);
    ASSERT_TRUE(tijdelijk.Verplaats(QStringLiteral("a"), doel, QStringLiteral("b")));
    EXPECT_EQ(dir.Read(QStringLiteral("doel/b")), QByteArray("inhoud"));
    EXPECT_TRUE(map.VerwijderBoom(tijdelijkeNaam));
    EXPECT_EQ(Inhoud(dir.Path()), QStringList{QStringLiteral("doel")});
}

// The folder is swapped for a link to an outside folder after it was taken:
// the open and the delete are refused and nothing outside changes.
TEST(GehoudenMap, ASwappedFolderLeadsNoWriteOrDeleteOut)
{
    TempDir dir;
    OutsideFile buiten;
    const QString naam = QFileInfo(buiten.Path()).fileName();
    const QString pad = dir.MakeDir(QStringLiteral("werk"));
    dir.Write(QStringLiteral("werk/") + naam, "van ons");
    {
        const GehoudenMap map(pad);
        Wissel wissel(pad, buiten.Folder());
        StwFileStream uit;
        EXPECT_THROW(map.Open(uit, naam, StwOpenMode::Create), StwError);
        EXPECT_FALSE(uit.IsOpen());
    }
    buiten.ExpectUnchanged();
    ASSERT_TRUE(QFile::remove(pad));
    ASSERT_TRUE(QDir().rename(pad + QStringLiteral(".echt"), pad));
    {
        const GehoudenMap map(pad);
        Wissel wissel(pad, buiten.Folder());
        EXPECT_THROW((void)map.Verwijder(naam), StwError);
    }
    buiten.ExpectUnchanged();
    EXPECT_EQ(ReadFileBytes(pad + QStringLiteral(".echt/") + naam), QByteArray("van ons"));
}

// The exchange a pack makes: the file to "bak" without replacing anything, the
// copy in its place; the attributes, in a sidecar where the file system keeps
// them there, go with each file.
TEST(GehoudenMap, RenamesWithoutReplacingAndReplacesOnlyByAFile)
{
    for (const bool sidecar : {false, true}) {
        SCOPED_TRACE(sidecar ? "sidecar" : "extended attribute");
        ForceAttributeSidecarForTests(sidecar);
        TempDir dir;
        const GehoudenMap map(dir.Path());
        const QString bestand = dir.Write(QStringLiteral("a_sp"), "oud");
        dir.Write(QStringLiteral("a_sp$$$"), "nieuw");
        ASSERT_TRUE(WriteFileAttributes(bestand, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(WriteFileAttributes(dir.FilePath(QStringLiteral("a_sp$$$")), FILE_ATTRIBUTE_ARCHIVE));
        dir.Write(QStringLiteral("bezet"), "bezet");

        EXPECT_TRUE(map.Bestaat(QStringLiteral("a_sp")));
        EXPECT_FALSE(map.Bestaat(QStringLiteral("a_spbak")));
        EXPECT_FALSE(map.HernoemNieuw(QStringLiteral("a_sp"), QStringLiteral("bezet"))) << "never replaces";
        EXPECT_EQ(dir.Read(QStringLiteral("bezet")), QByteArray("bezet"));
        EXPECT_EQ(dir.Read(QStringLiteral("a_sp")), QByteArray("oud"));

        ASSERT_TRUE(map.HernoemNieuw(QStringLiteral("a_sp"), QStringLiteral("a_spbak")));
        EXPECT_FALSE(map.Bestaat(QStringLiteral("a_sp")));
        EXPECT_EQ(dir.Read(QStringLiteral("a_spbak")), QByteArray("oud"));
        EXPECT_EQ(ReadFileAttributes(dir.FilePath(QStringLiteral("a_spbak"))),
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

        ASSERT_TRUE(map.Vervang(QStringLiteral("a_sp$$$"), QStringLiteral("a_sp")));
        EXPECT_EQ(dir.Read(QStringLiteral("a_sp")), QByteArray("nieuw"));
        EXPECT_EQ(ReadFileAttributes(bestand), FILE_ATTRIBUTE_ARCHIVE);
        EXPECT_FALSE(map.Bestaat(QStringLiteral("a_sp$$$")));

        EXPECT_TRUE(map.Verwijder(QStringLiteral("a_spbak")));
        // Only the file in place keeps attributes beside it; none of "bak" stays.
        QStringList verwacht{QStringLiteral("a_sp"), QStringLiteral("bezet")};
        if (sidecar) verwacht.prepend(QStringLiteral(".stirwen-attrib.a_sp"));
        EXPECT_EQ(Inhoud(dir.Path()), verwacht);

        // A link never takes a file's place.
        ASSERT_EQ(::symlink(QFile::encodeName(dir.FilePath(QStringLiteral("bezet"))).constData(),
                            QFile::encodeName(dir.FilePath(QStringLiteral("k$$$"))).constData()),
                  0);
        EXPECT_FALSE(map.Vervang(QStringLiteral("k$$$"), QStringLiteral("a_sp")));
        EXPECT_EQ(dir.Read(QStringLiteral("a_sp")), QByteArray("nieuw"));
        for (const QString& naam : {QStringLiteral(".."), QStringLiteral("x/y"), QString()}) {
            EXPECT_FALSE(map.HernoemNieuw(QStringLiteral("a_sp"), naam)) << naam.toStdString();
            EXPECT_FALSE(map.Vervang(QStringLiteral("bezet"), naam)) << naam.toStdString();
        }
        ForceAttributeSidecarForTests(false);
    }
}

// A folder swapped after it was taken: the renames are refused.
TEST(GehoudenMap, ASwappedFolderTakesNoRename)
{
    TempDir dir;
    OutsideFile buiten;
    const QString naam = QFileInfo(buiten.Path()).fileName();
    const QString pad = dir.MakeDir(QStringLiteral("werk"));
    dir.Write(QStringLiteral("werk/kopie"), "van ons");
    {
        const GehoudenMap map(pad);
        Wissel wissel(pad, buiten.Folder());
        EXPECT_THROW((void)map.Vervang(QStringLiteral("kopie"), naam), StwError);
    }
    buiten.ExpectUnchanged();
    EXPECT_EQ(ReadFileBytes(pad + QStringLiteral(".echt/kopie")), QByteArray("van ons"));
}

// The restore's media step: the stored folder below the media folder is swapped
// for a link after it was taken; the entry is refused and nothing outside changes.
TEST(GehoudenMap, ASwappedMediaFolderTakesNoEntryOut)
{
    TempDir dir;
    OutsideFile buiten;
    const QString naam = QFileInfo(buiten.Path()).fileName();
    const QString bron = dir.Write(QStringLiteral("bron/") + naam, "uit het archief");
    {
        ZipSchrijver zip(dir.FilePath(QStringLiteral("a.qix")));
        zip.VoegToe(bron, QStringLiteral("Fotos/") + naam);
        zip.Sluit();
    }
    const QString media = dir.MakeDir(QStringLiteral("media"));
    const QString fotos = dir.MakeDir(QStringLiteral("media/Fotos"));
    const ZipLezer lezer(dir.FilePath(QStringLiteral("a.qix")));
    {
        Wissel wissel(fotos, buiten.Folder());
        EXPECT_THROW(lezer.PakUit(0, media, lezer.Naam(0)), StwError);
    }
    buiten.ExpectUnchanged();
    EXPECT_EQ(Inhoud(buiten.Folder()), QStringList{naam});
    EXPECT_TRUE(Inhoud(fotos + QStringLiteral(".echt")).isEmpty());
}

} // namespace
