// The one list of the program's temporary names, and the clean-up that goes by
// it: every name a maker makes is on the list, the sources make no temporary
// name of their own, and the clean-up removes only what a run that ended left.

#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/TijdelijkeNamen.h"
#include "platform/ZipArchief.h"
#include "support/BronMap.h"
#include "support/TempDir.h"
#include "tree/ImportMarkering.h"
#include "tree/StamboomPaden.h"
#include "tree/StamboomResten.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Bron()
{
    return BronMap();
}

} // namespace

// The names the makers make, made by them: each is on the list, as the kind
// (file or folder) it is.
TEST(TijdelijkeNamen, EveryMakersNameIsOnTheList)
{
    TempDir dir;
    const GehoudenMap map(dir.Path());
    StwFileStream uit;
    const QString bestand = map.OpenTijdelijk(uit);
    uit.Close();
    const TijdelijkeNamen::Soort* soort = TijdelijkeNamen::Zoek(bestand);
    ASSERT_NE(soort, nullptr) << bestand.toStdString();
    EXPECT_FALSE(soort->map);
    for (const QString& prefix : {StamboomResten::UitpakPrefix(QStringLiteral("Smit")),
                                  StamboomResten::TerugzetPrefix(QStringLiteral("De Vries")),
                                  ImportMarkering::KopiePrefix()}) {
        const QString naam = QFileInfo(map.MaakTijdelijk(prefix).Pad()).fileName();
        soort = TijdelijkeNamen::Zoek(naam);
        ASSERT_NE(soort, nullptr) << naam.toStdString();
        EXPECT_TRUE(soort->map) << naam.toStdString();
    }
    // An archive (a backup, a container) while it is written beside its place.
    {
        ZipSchrijver zip(dir.FilePath(QStringLiteral("Smit 2024.qix")));
        QStringList gemaakt;
        for (const QString& naam : QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden))
            if (naam != bestand) gemaakt << naam;
        ASSERT_EQ(gemaakt.size(), 1) << gemaakt.join(u' ').toStdString();
        EXPECT_TRUE(TijdelijkeNamen::IsTijdelijk(gemaakt.front())) << gemaakt.front().toStdString();
    }
    // The stems of the makers that put a random tail on a name of their own.
    for (const QString& naam :
         {QStringLiteral("Smit.stwf") + QLatin1String(TijdelijkeNamen::kContainerStaart) + QStringLiteral("9a0f"),
          QStringLiteral(".Smit 2024-01-01.qix") + QLatin1String(TijdelijkeNamen::kArchiefStaart) +
              QStringLiteral("3e"),
          QLatin1String(TijdelijkeNamen::kNieuw) + QStringLiteral("aB3xZ9"),
          QLatin1String(TijdelijkeNamen::kKopie) + QStringLiteral("aB3xZ9"),
          QLatin1String(TijdelijkeNamen::kAlleenLezen) + QStringLiteral("aB3xZ9"),
          QLatin1String(TijdelijkeNamen::kConversie) + QStringLiteral("Smit.aB3xZ9"),
          QLatin1String(TijdelijkeNamen::kImport) + QStringLiteral("aB3xZ9")})
        EXPECT_TRUE(TijdelijkeNamen::IsTijdelijk(naam)) << naam.toStdString();
    // The user's own names are none of ours.
    for (const char* naam : {"Smit.stwf", ".Smit.stwf", "stirwen-import.bezig", ".stirwen-tmp.", ".stirwen-tmp.xyz",
                             "Smit_tmp.txt", ".bashrc", ".stirwen-import.", "notities.tmp"})
        EXPECT_FALSE(TijdelijkeNamen::IsTijdelijk(QString::fromUtf8(naam))) << naam;
}

// The sources make no temporary name outside the list: every literal that
// spells a temporary's beginning or a random tail is in platform/TijdelijkeNamen.h.
// The system's own temporary folder (QTemporaryDir, QTemporaryFile) is the
// system's to clear and is no folder of a tree.
TEST(TijdelijkeNamen, NoSourceSpellsATemporaryNameOfItsOwn)
{
    const QString root = Bron();
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/src/platform/TijdelijkeNamen.h"))) << root.toStdString();
    // A string literal holding a beginning or tail of the list's kind, or a
    // mkdtemp tail (the import's marker is no temporary).
    const QRegularExpression letterlijk(
        QStringLiteral("\"[^\"\\n]*(stirwen-tmp|stirwen-import\\.(?!bezig)|_tmp|\\.tmp|XXXXXX)[^\"\\n]*\""),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression toegestaan(
        QStringLiteral("^\"XXXXXX\"$|^\"/stirwen-XXXXXX\"$|^\"/stirwen-pakket-XXXXXX\\.qplg\"$|-XXXXXX\"$"));
    int gelezen = 0;
    QStringList fout;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        if (pad.endsWith(QStringLiteral("/platform/TijdelijkeNamen.h"))) continue;
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pad.toStdString();
        ++gelezen;
        int regelnummer = 0;
        for (const QByteArray& regel : f.readAll().split('\n')) {
            ++regelnummer;
            const QString tekst = QString::fromUtf8(regel).trimmed();
            if (tekst.startsWith(QStringLiteral("//"))) continue;
            auto treffers = letterlijk.globalMatch(tekst);
            while (treffers.hasNext()) {
                const QString gevonden = treffers.next().captured();
                // Messages that name a temporary ("Kan tijdelijk ...") are no names.
                if (gevonden.contains(u' ') || toegestaan.match(gevonden).hasMatch()) continue;
                fout << pad.mid(root.size()) + u':' + QString::number(regelnummer) + QStringLiteral(": ") + gevonden;
            }
        }
    }
    EXPECT_GT(gelezen, 100);
    EXPECT_EQ(fout, QStringList()) << fout.join(u'\n').toStdString();
}

// The clean-up of a start: only names on the list, only of their kind, only
// what was made before the given moment and what nothing holds; the copies an
// unfinished import's marker names stay for the opening that puts them back.
TEST(TijdelijkeNamen, CleanUpTakesOnlyEndedRunsTemporaries)
{
    TempDir dir;
    const QString map = dir.MakeDir(QStringLiteral("bomen"));
    const auto maakMap = [&](const QString& naam) { return QDir().mkpath(map + u'/' + naam + QStringLiteral("/x")); };
    WriteFileBytes(map + QStringLiteral("/.stirwen-tmp.9f0e"), "rest");
    WriteFileBytes(map + QStringLiteral("/Smit.stwf_tmp.3f"), "rest");
    WriteFileBytes(map + QStringLiteral("/.Smit.qix.tmp77"), "rest");
    ASSERT_TRUE(maakMap(QStringLiteral(".stirwen-import.k3x9")));
    ASSERT_TRUE(maakMap(QStringLiteral(".stirwen-tmp.terug.Jansen.k3x9")));
    ASSERT_TRUE(maakMap(QStringLiteral(".stirwen-tmp.nieuw.aB3xZ9")));
    // Kept: the user's files, a file kind that is a folder, a folder someone holds.
    WriteFileBytes(map + QStringLiteral("/Smit.stwf"), "boom");
    WriteFileBytes(map + QStringLiteral("/.bashrc"), "eigen");
    ASSERT_TRUE(maakMap(QStringLiteral(".stirwen-tmp.abc")));
    ASSERT_TRUE(maakMap(QStringLiteral(".stirwen-import.bezet")));
    WriteFileBytes(map + QStringLiteral("/.stirwen-import.bezet/HK"), "");
    StwFileLock slot = StwFileLock::Acquire(map + QStringLiteral("/.stirwen-import.bezet/HK"));
    ASSERT_TRUE(slot.IsHeld());
    WriteFileBytes(map + QStringLiteral("/.stirwen-tmp.77aa"), "open");
    StwFileStream open(map + QStringLiteral("/.stirwen-tmp.77aa"), StwOpenMode::Read);

    // Nothing is older than a moment before all of them.
    EXPECT_EQ(StamboomResten::RuimMapOp(map, QDateTime::currentDateTime().addSecs(-3600)), QStringList());
    QStringList weg = StamboomResten::RuimMapOp(map, QDateTime::currentDateTime().addSecs(1));
    weg.sort();
    QStringList verwacht;
    for (const char* naam : {".Smit.qix.tmp77", ".stirwen-import.k3x9", ".stirwen-tmp.9f0e", ".stirwen-tmp.nieuw.aB3xZ9",
                             ".stirwen-tmp.terug.Jansen.k3x9", "Smit.stwf_tmp.3f"})
        verwacht << map + u'/' + QString::fromUtf8(naam);
    EXPECT_EQ(weg, verwacht);
    for (const char* naam : {"Smit.stwf", ".bashrc", ".stirwen-tmp.abc", ".stirwen-import.bezet", ".stirwen-tmp.77aa"})
        EXPECT_TRUE(QFileInfo::exists(map + u'/' + QString::fromUtf8(naam))) << naam;

    // In a working folder with an import's marker its copies stay, the rest goes.
    const QString werkmap = dir.MakeDir(QStringLiteral("werk"));
    ASSERT_TRUE(QDir().mkpath(werkmap + QStringLiteral("/.stirwen-import.k3x9")));
    WriteFileBytes(werkmap + QStringLiteral("/.stirwen-tmp.1"), "rest");
    ImportMarkering::Schrijf(werkmap, QStringLiteral(".stirwen-import.k3x9"), {QStringLiteral("Smit_pl.qdt")});
    EXPECT_EQ(StamboomResten::RuimMapOp(werkmap, QDateTime::currentDateTime().addSecs(1)),
              QStringList{werkmap + QStringLiteral("/.stirwen-tmp.1")});
    EXPECT_TRUE(QFileInfo::exists(werkmap + QStringLiteral("/.stirwen-import.k3x9")));
}

// The marker names the copies; opening puts them back over what a killed
// flush wrote, removes the marker and then the copies; a second look finds
// nothing to do.
TEST(TijdelijkeNamen, ImportMarkerPutsTheCopiesBack)
{
    TempDir dir;
    const QString werkmap = dir.MakeDir(QStringLiteral("werk"));
    const QString kopie = QStringLiteral(".stirwen-import.k3x9");
    ASSERT_TRUE(QDir().mkpath(werkmap + u'/' + kopie));
    WriteFileBytes(werkmap + QStringLiteral("/Smit_pl.qdt"), "half nieuw");
    WriteFileBytes(werkmap + QStringLiteral("/Smit_ri.qix"), "nieuw");
    WriteFileBytes(werkmap + QStringLiteral("/Smit_xx.qdt"), "ongemoeid");
    WriteFileBytes(werkmap + u'/' + kopie + QStringLiteral("/Smit_pl.qdt"), "oud pl");
    // One copy already put back by an opening that was itself cut short.
    ImportMarkering::Schrijf(werkmap, kopie, {QStringLiteral("Smit_pl.qdt"), QStringLiteral("Smit_ri.qix")});
    EXPECT_EQ(ImportMarkering::Terugzetten(werkmap), ImportMarkering::Terugzet::Teruggezet);
    EXPECT_EQ(ReadFileBytes(werkmap + QStringLiteral("/Smit_pl.qdt")), QByteArray("oud pl"));
    EXPECT_EQ(ReadFileBytes(werkmap + QStringLiteral("/Smit_ri.qix")), QByteArray("nieuw"));
    EXPECT_EQ(ReadFileBytes(werkmap + QStringLiteral("/Smit_xx.qdt")), QByteArray("ongemoeid"));
    EXPECT_FALSE(QFileInfo::exists(werkmap + u'/' + QLatin1String(kImportMarkering)));
    EXPECT_FALSE(QFileInfo::exists(werkmap + u'/' + kopie));
    EXPECT_EQ(ImportMarkering::Terugzetten(werkmap), ImportMarkering::Terugzet::Geen);

    // A marker naming a folder outside, or a file by a path, is refused.
    for (const QByteArray& inhoud : {QByteArrayLiteral("GEDCOM-import\n../elders\n"),
                                     QByteArrayLiteral("GEDCOM-import\n.stirwen-import.k3x9\n../Smit_pl.qdt\n"),
                                     QByteArrayLiteral("iets anders\n")}) {
        ASSERT_TRUE(QDir().mkpath(werkmap + u'/' + kopie));
        WriteFileBytes(werkmap + u'/' + QLatin1String(kImportMarkering), inhoud);
        EXPECT_EQ(ImportMarkering::Terugzetten(werkmap), ImportMarkering::Terugzet::Mislukt) << inhoud.constData();
        EXPECT_EQ(ReadFileBytes(werkmap + QStringLiteral("/Smit_pl.qdt")), QByteArray("oud pl"));
    }
}
