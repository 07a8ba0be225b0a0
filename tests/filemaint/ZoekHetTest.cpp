// The tree finder's walk over generated folder trees: which files become rows
// and with which texts, what it never enters or follows, hostile archives, stop.

#include "filemaint/ZoekHet.h"
#include "platform/FileSystem.h"
#include "platform/VersionMarker.h"
#include "platform/ZipArchief.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace {

// First words of the layouts: up to 0x5C3E1350 a tree keeps its persons in a
// file of its own (3.x); above it the file is a container (0x5C3E16FF: a 6.x
// tree of the older container layout; 0x5C3E1700: this program's own).
constexpr std::uint32_t kNieuw = 0x5C3E1300u;
// Equal to kNieuw: that name is used as the bound where the version field moves from 840 to 916,
// this one as the first word of a sample 3.x tree.
constexpr std::uint32_t kDrie = 0x5C3E1300u;
constexpr std::uint32_t kZes = 0x5C3E16FFu;
constexpr std::uint32_t kOud = 0x5C3E1350u;

// The packed version number a tree records: 6.3 is 6030000, 6.3 RC 2 is 6030200.
constexpr std::uint32_t Versie(std::uint32_t major, std::uint32_t minor, std::uint32_t rc = 0)
{
    // The minor number and the RC number each have two decimal digits of room; a minor of 100
    // would carry into the major number.
    return major * 1000000 + minor * 10000 + rc * 100;
}

// The head of a tree file: first word, version (at 840 in the oldest layout, at
// 916 after it) and person count at 1180. A container (first word above
// 0x5C3E1350) gets a sound member table behind its record: one person file,
// its name one byte per character before 0x5C3E1700 and two from it on.
QByteArray Kop(std::uint32_t woord, std::uint32_t versie, std::uint32_t personen, int grootte = 2400)
{
    // Above 0x5C3E1999 the word is no tree at all, so such a head stays plain. For a container
    // grootte is ignored: the record is exactly 1956 bytes and the member table starts right
    // behind it.
    const bool container = woord > kOud && woord <= 0x5C3E1999u;
    QByteArray b(container ? 1956 : grootte, '\0');
    auto zet = [&](int at, std::uint32_t w) {
        // A field that does not fit in a short head is left out instead of being written past the
        // end of the buffer.
        if (at + 4 <= b.size()) qToLittleEndian(w, b.data() + at);
    };
    zet(0, woord);
    // Words below kNieuw, such as 999, are the oldest layout. A version put at the wrong offset
    // would read back as zero.
    zet(woord < kNieuw ? 840 : 916, versie);
    zet(1180, personen);
    if (container) {
        auto woordErbij = [&](std::uint32_t w) {
            char c[4];
            qToLittleEndian(w, c);
            b.append(c, 4);
        };
        const QString naam = QStringLiteral("file_sp.qdt");
        // The length counts characters, not bytes. For "file_sp.qdt" it is 11 in both layouts,
        // followed by 11 bytes before 0x5C3E1700 and by 22 bytes from it on.
        woordErbij(std::uint32_t(naam.size()));
        if (woord >= 0x5C3E1700u)
            b.append(reinterpret_cast<const char*>(naam.utf16()), naam.size() * 2);
        else
            b.append(naam.toLatin1());
        // Each member is a name length, the name, a data length and the data. The 8 here must
        // match the bytes appended next, or the table no longer ends at the end of the file. With
        // kZes the whole is 1956 + 4 + 11 + 4 + 8 = 1983 bytes. The text is only filler: the
        // expected person counts come from the word at 1180.
        woordErbij(8);
        b.append("personen", 8);
    }
    return b;
}

// A person file of an older tree: 20-byte header with the record length at 8.
QByteArray Persoonbestand(std::uint32_t lengte, int records)
{
    // The number of records is not stored; it follows from the size. With 100 and 7 the file is
    // 720 bytes, and (720 - 20) / 100 gives 7 again. A length of 0 leaves just the header.
    QByteArray b(20 + int(lengte) * records, 'x');
    qToLittleEndian(lengte, b.data() + 8);
    return b;
}

// Runs the whole walk on the calling thread, so the rows are complete on return. The folder passed
// in replaces whatever mappen the choice already held; its other settings are kept.
std::vector<ZoekRegel> Zoek(const QString& map, ZoekKeuze keuze = {})
{
    keuze.mappen = {map};
    ZoekHet zoeker(keuze);
    zoeker.Voeruit();
    EXPECT_TRUE(zoeker.Klaar());
    return zoeker.NeemRegels();
}

// Gives the first row with exactly this name, case included, or nullptr. The pointer points into
// the vector, so the vector must outlive it and stay unchanged.
const ZoekRegel* Vind(const std::vector<ZoekRegel>& regels, const QString& naam)
{
    auto it = std::find_if(regels.begin(), regels.end(), [&](const ZoekRegel& r) { return r.naam == naam; });
    return it == regels.end() ? nullptr : &*it;
}

QStringList Namen(const std::vector<ZoekRegel>& regels)
{
    QStringList uit;
    for (const ZoekRegel& r : regels)
        uit << r.naam;
    // Sorted, so that comparisons do not depend on the order in which the disk lists folders. The
    // order is by character code: capitals come before small letters, and expected lists must
    // follow that.
    uit.sort();
    return uit;
}

// Every path below the folder with its size, to show that nothing was written.
QStringList Inhoud(const QString& map)
{
    QStringList uit;
    // Hidden and System make dot files and dangling links show up too; without them a stray file
    // of that kind would go unnoticed.
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        uit << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    uit.sort();
    return uit;
}

// An archive written by the program's own writer.
QString Archief(const TempDir& dir, const QString& naam, const QList<std::pair<QString, QByteArray>>& entries)
{
    const QString pad = dir.FilePath(naam);
    ZipSchrijver zip(pad);
    int n = 0;
    for (const auto& [entry, data] : entries) {
        // The sources get bare numbers, from 0 up, in a hidden folder the walk does not enter, so
        // they never add rows of their own. A second call on the same TempDir starts at 0 again
        // and overwrites them.
        const QString bron = dir.Write(QStringLiteral(".bronnen/%1").arg(n++), data);
        zip.VoegToe(bron, entry);
    }
    zip.Sluit();
    return pad;
}

// One stored entry, written byte by byte: any name, a link mark, or ZIP64 sizes
// declaring far more than the data holds.
QByteArray RuwArchief(const QByteArray& naam, const QByteArray& data, bool koppeling, quint64 verklaard = 0)
{
    const bool zip64 = verklaard != 0;
    const quint32 crc =
        static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), data.size()));
    QByteArray extra;
    // The ZIP64 extra field: tag 1, a payload of 16 bytes, then the unpacked and the packed size
    // of 8 bytes each, 20 bytes together.
    if (zip64) {
        extra.resize(20);
        qToLittleEndian<quint16>(1, extra.data());
        qToLittleEndian<quint16>(16, extra.data() + 2);
        qToLittleEndian<quint64>(verklaard, extra.data() + 4);
        qToLittleEndian<quint64>(verklaard, extra.data() + 12);
    }
    // In ZIP64 a size of 0xFFFFFFFF means that the real value is in the extra field, so the
    // declared size has to go there. Without it the plain size of the data is written.
    const quint32 grootte = zip64 ? 0xFFFFFFFFu : quint32(data.size());
    auto u16 = [](QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    auto u32 = [](QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    QByteArray z;
    // The local header. Version 45 is the level that ZIP64 needs, and method 0 means stored, so
    // the data follows as it is and its checksum is taken over the same bytes.
    u32(z, 0x04034b50);
    u16(z, 45);
    u16(z, 0);
    u16(z, 0);
    u16(z, 0);
    u16(z, 0x5821);
    u32(z, crc);
    u32(z, grootte);
    u32(z, grootte);
    u16(z, quint16(naam.size()));
    u16(z, quint16(extra.size()));
    z += naam + extra + data;
    // Taken before the central directory is appended: its offset is the length of everything so
    // far, which is 30 + name + extra + data. The end record repeats it.
    const quint32 cd = quint32(z.size());
    u32(z, 0x02014b50);
    // The 3 in the high byte says the entry was made on Unix. Only then do the upper 16 bits of
    // the external attributes count as a file mode, which the link mark below relies on.
    u16(z, koppeling ? 0x0300 | 45 : 45);
    u16(z, 45);
    u16(z, 0);
    u16(z, 0);
    u16(z, 0);
    u16(z, 0x5821);
    u32(z, crc);
    u32(z, grootte);
    u32(z, grootte);
    u16(z, quint16(naam.size()));
    u16(z, quint16(extra.size()));
    u16(z, 0);
    u16(z, 0);
    u16(z, 0);
    // Octal 0120777 is the Unix mode of a symbolic link with all rights; the mode sits in the
    // upper half of this word. For such an entry the data is the path the link points to.
    u32(z, koppeling ? quint32(0120777) << 16 : 0);
    // Offset of the local header: 0, as the single entry opens the archive.
    u32(z, 0);
    z += naam + extra;
    // Must be computed before the end record is added, otherwise that record would be counted in
    // the size of the directory.
    const quint32 cdGrootte = quint32(z.size()) - cd;
    // The end record, by which a reader finds the directory: one entry on this disk, one in total,
    // and no archive comment behind it.
    u32(z, 0x06054b50);
    u16(z, 0);
    u16(z, 0);
    u16(z, 1);
    u16(z, 1);
    u32(z, cdGrootte);
    u32(z, cd);
    u16(z, 0);
    return z;
}

} // namespace

// ---- which files are trees, and their texts

TEST(ZoekHetStambomen, FirstWordAtBothBoundsIsATreeAndOneBeyondIsNot)
{
    // All files go into one folder and are found in one walk. The pairs 999 and 1000, 0x5C3E12FF
    // and 0x5C3E1300, and 0x5C3E1999 and 0x5C3E199A lie on either side of a bound; 0x5C3E1351 is
    // the lowest word that makes a container.
    TempDir dir;
    struct Geval
    {
        const char* naam;
        std::uint32_t woord;
        bool boom;
    };
    const Geval gevallen[] = {
        {"oudste.stwf", 999, true},
        {"onder.stwf", 0x5C3E1300u, true},
        {"container.stwf", 0x5C3E1351u, true},
        {"boven.stwf", 0x5C3E1999u, true},
        {"eenonder.stwf", 0x5C3E12FFu, false},
        {"eenboven.stwf", 0x5C3E199Au, false},
        {"duizend.stwf", 1000, false},
    };
    for (const Geval& g : gevallen)
        dir.Write(QString::fromUtf8(g.naam), Kop(g.woord, Versie(6, 3), 12));
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    for (const Geval& g : gevallen) {
        const ZoekRegel* r = Vind(regels, QString::fromUtf8(g.naam));
        // A missing row is the right outcome for the words beyond the bounds, so this is no ASSERT
        // and the texts are checked only where a row exists.
        EXPECT_EQ(r != nullptr, g.boom) << g.naam;
        if (r && g.boom) {
            // Up to the older magic the persons are in a file of their own,
            // missing here, whatever version the head names.
            const bool container = g.woord > kOud;
            EXPECT_EQ(r->soort, container ? QStringLiteral("Stamboom") : QStringLiteral("Fout")) << g.naam;
            EXPECT_EQ(r->versie, QStringLiteral("6.3")) << g.naam;
            EXPECT_EQ(r->personen, container ? QStringLiteral("12") : QStringLiteral("-")) << g.naam;
            EXPECT_EQ(r->map, dir.Path()) << g.naam;
        }
    }
}

// The extension is matched without regard to case, but it must be the last one: "Familie.stwf.bak"
// holds a sound tree and still gives no row.
TEST(ZoekHetStambomen, EachTreeFileIsReadOnceWhateverTheCaseOfItsExtension)
{
    TempDir dir;
    dir.Write(QStringLiteral("Familie.stwf"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral("Oud.STW"), Kop(kZes, Versie(6, 1), 2));
    dir.Write(QStringLiteral("Familie.stwf.bak"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral("Kort.stw"), QByteArray("\xE7\x03", 2)); // 999 with missing bytes as zero
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    EXPECT_EQ(Namen(regels), (QStringList{"Familie.stwf", "Kort.stw", "Oud.STW"}));
    EXPECT_EQ(Vind(regels, "Kort.stw")->soort, QStringLiteral("Fout")); // no version, no person file
    EXPECT_EQ(Vind(regels, "Kort.stw")->versie, QStringLiteral("-"));
}

// The 999 in the heads of the 3.x trees must never show up, since their count comes from the
// person file. That file is "Familie.sp" for version 3.2 and "Familie_sp.qdt" for 3.4, in the
// folder Genealogie beside the tree.
TEST(ZoekHetStambomen, OlderTreesCountTheirPersonsInTheGenealogieFolder)
{
    TempDir dir;
    dir.Write(QStringLiteral("a/Familie.stw"), Kop(kDrie, Versie(3, 2), 999));
    dir.Write(QStringLiteral("a/Genealogie/Familie.sp"), Persoonbestand(100, 7));
    dir.Write(QStringLiteral("b/Familie.stw"), Kop(kDrie, Versie(3, 4), 999));
    dir.Write(QStringLiteral("b/Genealogie/Familie_sp.qdt"), Persoonbestand(50, 3));
    dir.Write(QStringLiteral("c/Familie.stw"), Kop(kDrie, Versie(3, 2), 999));
    dir.Write(QStringLiteral("d/Familie.stw"), Kop(kDrie, Versie(3, 4), 999));
    // A bare 20-byte header with record length 0 plus three loose bytes: 23 bytes in all. Dividing
    // the remaining 3 by the length would be a division by zero.
    dir.Write(QStringLiteral("d/Genealogie/Familie_sp.qdt"), Persoonbestand(0, 0) + "abc");
    // The first word decides, not the version: this tree calls itself 3.5 but is a container, so
    // its count of 41 comes from its own record and no Genealogie folder is needed.
    dir.Write(QStringLiteral("e/Familie.stwf"), Kop(kZes, Versie(3, 5), 41));
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    ASSERT_EQ(regels.size(), 5u);
    // Four of the five trees have the same file name, so Vind could not tell them apart; the name
    // of their folder can.
    std::map<QString, ZoekRegel> perMap;
    for (const ZoekRegel& r : regels)
        perMap[QDir(r.map).dirName()] = r;
    EXPECT_EQ(perMap["a"].personen, QStringLiteral("7"));
    EXPECT_EQ(perMap["a"].soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(perMap["b"].personen, QStringLiteral("3"));
    EXPECT_EQ(perMap["c"].soort, QStringLiteral("Fout"));
    EXPECT_EQ(perMap["c"].versie, QStringLiteral("3.2"));
    EXPECT_EQ(perMap["c"].personen, QStringLiteral("-"));
    // A record length of 0 counts no persons; the file is there, so the row is no "Fout".
    EXPECT_EQ(perMap["d"].soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(perMap["d"].personen, QStringLiteral("0"));
    EXPECT_EQ(perMap["e"].personen, QStringLiteral("41"));
}

// An RC number puts "TEST-" before the kind, for a loose tree and for one in an archive alike. The
// log comes first in the archive, so the tree must be found behind another entry, and of
// "sub\Kopie.stwf" only the part after the backslash becomes the name.
TEST(ZoekHetStambomen, ReleaseCandidateTreesAreTestRowsOnDiskAndInArchives)
{
    TempDir dir;
    const QByteArray rc = Kop(kZes, Versie(6, 3, 2), 5);
    dir.Write(QStringLiteral("RC.stwf"), rc);
    const QString archief =
        Archief(dir, QStringLiteral("RC_202601011200.qix"),
                {{QStringLiteral("RC.log"), "log"}, {QStringLiteral("sub\\Kopie.stwf"), rc}});
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    ASSERT_EQ(regels.size(), 2u);
    const ZoekRegel* schijf = Vind(regels, "RC.stwf");
    ASSERT_NE(schijf, nullptr);
    EXPECT_EQ(schijf->soort, QStringLiteral("TEST-Stamboom"));
    EXPECT_EQ(schijf->versie, QStringLiteral("6.3 RC 2"));
    const ZoekRegel* kopie = Vind(regels, "Kopie.stwf");
    ASSERT_NE(kopie, nullptr);
    EXPECT_EQ(kopie->soort, QStringLiteral("TEST-Veiligh.Kopie"));
    EXPECT_EQ(kopie->versie, QStringLiteral("6.3 RC 2"));
    EXPECT_EQ(kopie->personen, QStringLiteral("5"));
    // For a tree inside an archive the folder column holds the path of the archive file itself.
    EXPECT_EQ(kopie->map, archief);
    // The entry carries the source's time in DOS precision (two seconds).
    EXPECT_EQ(kopie->datum, ZoekHet::Bestandsdatum(dir.FilePath(".bronnen/1")));
}

// Four outcomes: a readable archive without a tree gives no row, one with a container gives the
// row of that tree, a 3.x tree without its person file is "Fout", and a file that cannot be read
// as an archive gives a row under its own name without ".qix", with dashes for version and
// persons.
TEST(ZoekHetVeiligheidskopie, ArchivesGiveTheirTreeRowFallbackRowOrNone)
{
    TempDir dir;
    Archief(dir, QStringLiteral("geenboom.qix"), {{QStringLiteral("foto.jpg"), "jpg"}});
    Archief(dir, QStringLiteral("gewoon.qix"),
            {{QStringLiteral("Familie.stwf"), Kop(kZes, Versie(6, 3), 9)}});
    Archief(dir, QStringLiteral("oud.qix"), {{QStringLiteral("Oud.stw"), Kop(kDrie, Versie(3, 2), 9)}});
    dir.Write(QStringLiteral("kapot.qix"), "geen zip");
    ZoekKeuze keuze;
    keuze.stambomen = false; // trees inside archives are still listed
    const std::vector<ZoekRegel> regels = Zoek(dir.Path(), keuze);
    EXPECT_EQ(Namen(regels), (QStringList{"Familie.stwf", "Oud.stw", "kapot"}));
    EXPECT_EQ(Vind(regels, "Familie.stwf")->soort, QStringLiteral("Veiligh.Kopie"));
    EXPECT_EQ(Vind(regels, "Familie.stwf")->personen, QStringLiteral("9"));
    EXPECT_EQ(Vind(regels, "Oud.stw")->soort, QStringLiteral("Fout"));
    const ZoekRegel* kapot = Vind(regels, "kapot");
    EXPECT_EQ(kapot->soort, QStringLiteral("Veiligh.Kopie"));
    EXPECT_EQ(kapot->versie, QStringLiteral("-"));
    EXPECT_EQ(kapot->personen, QStringLiteral("-"));
    EXPECT_EQ(kapot->map, dir.FilePath("kapot.qix"));
    EXPECT_EQ(kapot->datum, ZoekHet::Bestandsdatum(dir.FilePath("kapot.qix")));
}

// Each of the first four archives differs from the good one in a single respect: a name that
// climbs out of its folder, an absolute name, a link mark, or a declared size of 10 GiB (10 <<
// 30). The good one comes from the same helper and yields its tree, which shows that the fallback
// rows are due to that one difference.
TEST(ZoekHetVeiligheidskopie, HostileArchivesGiveTheirFallbackRowAndWriteNothing)
{
    TempDir dir;
    const QByteArray boom = Kop(kZes, Versie(6, 3), 9);
    dir.Write(QStringLiteral("buiten.qix"), RuwArchief("../x.stwf", boom, false));
    dir.Write(QStringLiteral("absoluut.qix"), RuwArchief("/tmp/x.stwf", boom, false));
    dir.Write(QStringLiteral("koppeling.qix"), RuwArchief("x.stwf", "/etc/passwd", true));
    dir.Write(QStringLiteral("groot.qix"), RuwArchief("x.stwf", boom, false, 10ull << 30));
    const QByteArray goed = RuwArchief("x.stwf", boom, false);
    // Cutting off the second half removes the central directory and the end record, both of which
    // stand at the end.
    dir.Write(QStringLiteral("afgekapt.qix"), goed.left(goed.size() / 2));
    dir.Write(QStringLiteral("goed.qix"), goed);
    // Taken after the last file is written and before the walk, so a difference afterwards can
    // only come from the walk.
    const QStringList voor = Inhoud(dir.Path());
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    EXPECT_EQ(Inhoud(dir.Path()), voor);
    EXPECT_EQ(Namen(regels), (QStringList{"absoluut", "afgekapt", "buiten", "groot", "koppeling", "x.stwf"}));
    for (const ZoekRegel& r : regels) {
        if (r.naam == QLatin1String("x.stwf")) continue;
        EXPECT_EQ(r.soort, QStringLiteral("Veiligh.Kopie")) << r.naam.toStdString();
        EXPECT_EQ(r.versie, QStringLiteral("-")) << r.naam.toStdString();
        // A fallback row is named after its archive without the extension, so adding ".qix" must
        // give back the path in its folder column.
        EXPECT_EQ(r.map, dir.FilePath(r.naam + ".qix"));
    }
    EXPECT_EQ(Vind(regels, "x.stwf")->personen, QStringLiteral("9"));
}

// ---- program files

TEST(ZoekHetProgramma, NameRulesGiveKindAndVersion)
{
    TempDir dir;
    // The 64 bytes of filler put the marker away from the start of the file, so it has to be
    // searched for.
    const QByteArray marker = QByteArray(64, 'x') + MakeVersionMarkerBlock({6, 3, 0, 0});
    const QByteArray rcMarker = MakeVersionMarkerBlock({6, 3, 2, 0});
    struct Geval
    {
        const char* naam;
        QByteArray data;
        const char* soort; // empty: no row
        const char* versie;
    };
    // Capitals are accepted in "STIRWEN" but not in ".EXE". An extension that merely starts with
    // "ini" still counts as configuration. One digit after the name makes it an installation, and
    // that digit is the version; "633" gives no row.
    const Geval gevallen[] = {
        {"stirwen", marker, "Programma", "6.3."},
        {"stirwen.exe", marker, "Programma", "6.3."},
        {"STIRWEN.exe", rcMarker, "TEST-Programma", "6.3. RC 2."},
        {"stirwen.EXE", marker, "", ""},
        {"stirwen.chm", "x", "Helpbestand", ""},
        {"stirwen.ini", "x", "Configuratie", ""},
        {"Stirwen.iniprogram", "x", "Configuratie", ""},
        {"stirwen.cfg", "x", "Configuratie", ""},
        {"stirwen5.exe", "x", "Installatie", "5."},
        {"stirwen2.ini", "x", "Installatie", "2."},
        {"stirwen633.exe", "x", "", ""},
        {"stirwen.txt", "x", "", ""},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A fresh folder for each name, so that the row found, or the absence of one, belongs to
        // this name alone.
        TempDir een;
        een.Write(QString::fromUtf8(g.naam), g.data);
        const std::vector<ZoekRegel> regels = Zoek(een.Path());
        if (!*g.soort) {
            EXPECT_TRUE(regels.empty());
            continue;
        }
        ASSERT_EQ(regels.size(), 1u);
        EXPECT_EQ(regels[0].soort, QString::fromUtf8(g.soort));
        EXPECT_EQ(regels[0].versie, QString::fromUtf8(g.versie));
        EXPECT_EQ(regels[0].personen, QStringLiteral("-"));
        EXPECT_EQ(regels[0].map, een.Path());
    }
    // Without its marker a file named "stirwen" is not the program.
    dir.Write(QStringLiteral("stirwen"), "#!/bin/sh\n");
    EXPECT_TRUE(Zoek(dir.Path()).empty());
}

// Every number gets a closing dot, and digits without dots are split one by one: "633" becomes
// "6.3.3.". A dash and an empty text stay as they are. A file that does not exist gives a fixed
// early date instead of an empty text.
TEST(ZoekHetTeksten, VersionWithDotsAndFileDate)
{
    EXPECT_EQ(ZoekHet::VersieMetPunten("6.3"), QStringLiteral("6.3."));
    EXPECT_EQ(ZoekHet::VersieMetPunten("633"), QStringLiteral("6.3.3."));
    EXPECT_EQ(ZoekHet::VersieMetPunten("6.3 RC 2"), QStringLiteral("6.3. RC 2."));
    EXPECT_EQ(ZoekHet::VersieMetPunten("-"), QStringLiteral("-"));
    EXPECT_EQ(ZoekHet::VersieMetPunten(""), QString());
    EXPECT_EQ(ZoekHet::Bestandsdatum("/geen/zulk/bestand"), QStringLiteral("1899-12-30 00:00"));
    TempDir dir;
    const QString pad = dir.Write("a", "a");
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime(QDate(2024, 2, 29), QTime(23, 7, 59)), QFileDevice::FileModificationTime));
    f.close();
    // The seconds are dropped, not rounded: 23:07:59 stays 23:07.
    EXPECT_EQ(ZoekHet::Bestandsdatum(pad), QStringLiteral("2024-02-29 23:07"));
}

// ---- what the walk never enters, and its end

TEST(ZoekHetWandeling, KindChoicesAreHonoured)
{
    TempDir dir;
    dir.Write(QStringLiteral("Familie.stwf"), Kop(kZes, Versie(6, 3), 1));
    Archief(dir, QStringLiteral("kopie.qix"), {{QStringLiteral("K.stwf"), Kop(kZes, Versie(6, 3), 1)}});
    dir.Write(QStringLiteral("stirwen.chm"), "x");
    // The three low bits of masker are the three choices, so 0 to 7 covers every combination. With
    // 5, for example, trees and program files are on and archives off, which leaves "Familie.stwf"
    // and "stirwen.chm". With 0 the list must be empty.
    for (int masker = 0; masker < 8; ++masker) {
        ZoekKeuze keuze;
        keuze.stambomen = masker & 1;
        keuze.veiligkopie = masker & 2;
        keuze.stirwen = masker & 4;
        QStringList verwacht;
        if (keuze.stambomen) verwacht << "Familie.stwf";
        // A tree inside an archive depends on veiligkopie alone; stambomen has no say in it.
        if (keuze.veiligkopie) verwacht << "K.stwf";
        if (keuze.stirwen) verwacht << "stirwen.chm";
        verwacht.sort();
        EXPECT_EQ(Namen(Zoek(dir.Path(), keuze)), verwacht) << masker;
    }
}

// Each place that must be skipped holds or leads to a sound tree, so entering it would show up as
// an extra name. The link "a/lus" points back to the top and would make the walk go round;
// "wortel" would lead it over the whole disk.
TEST(ZoekHetWandeling, LinksHiddenAndUnreadableFoldersAreNotEnteredAndTheRestIsListed)
{
    TempDir dir;
    TempDir buiten;
    const QString boom = buiten.Write(QStringLiteral("Buiten.stwf"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral("a/A.stwf"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral(".verborgen/V.stwf"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral("b/.diep/D.stwf"), Kop(kZes, Versie(6, 3), 1));
    dir.Write(QStringLiteral("dicht/X.stwf"), Kop(kZes, Versie(6, 3), 1));
    const QString bezet = dir.Write(QStringLiteral("z/Bezet.stwf"), Kop(kZes, Versie(6, 3), 4));
    ASSERT_TRUE(QFile::link(dir.Path(), dir.FilePath("a/lus")));
    ASSERT_TRUE(QFile::link("/", dir.FilePath("wortel")));
    ASSERT_TRUE(QFile::link(boom, dir.FilePath("a/Link.stwf")));
    ASSERT_TRUE(QFile::link(buiten.Path(), dir.FilePath("naarbuiten")));
    ASSERT_TRUE(QFile::setPermissions(dir.FilePath("dicht"), QFileDevice::Permissions()));
    QFile slot(bezet);
    ASSERT_TRUE(slot.open(QIODevice::ReadWrite));
    // This lock is advisory: it holds off others that ask for the same lock, not a plain read. The
    // walk must therefore still read the 4 persons while the lock is held, which lasts until slot
    // closes at the end of the test.
    ASSERT_EQ(::flock(slot.handle(), LOCK_EX), 0);

    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    // The rights are given back before dir goes out of scope, because an ordinary user cannot list
    // or empty a folder without them.
    QFile::setPermissions(dir.FilePath("dicht"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList verwacht{"A.stwf", "Bezet.stwf"};
    if (::geteuid() == 0) verwacht << "X.stwf"; // root reads every folder
    verwacht.sort();
    EXPECT_EQ(Namen(regels), verwacht);
    EXPECT_EQ(Vind(regels, "Bezet.stwf")->personen, QStringLiteral("4"));
}

// The hook is called once per folder: first for the top, which has no files itself, then for two
// of the m folders. Their order does not matter, as each holds one tree. The count staying at 3
// shows that no further folder is visited after the stop.
TEST(ZoekHetWandeling, AStopEndsTheWalkWithoutFurtherRows)
{
    TempDir dir;
    for (int i = 0; i < 5; ++i)
        dir.Write(QStringLiteral("m%1/T.stwf").arg(i), Kop(kZes, Versie(6, 3), 1));
    ZoekKeuze keuze;
    keuze.mappen = {dir.Path()};
    ZoekHet zoeker(keuze);
    int mappen = 0;
    // Voeruit runs on this thread, so the hook does too and a plain int is enough for the count.
    zoeker.ZetMapHaak([&](const QString&) {
        if (++mappen == 3) zoeker.Stop();
    });
    zoeker.Voeruit();
    EXPECT_TRUE(zoeker.Klaar());
    EXPECT_EQ(mappen, 3);
    EXPECT_EQ(zoeker.NeemRegels().size(), 1u); // the second folder's tree; the third is listed no further
}

TEST(ZoekHetWandeling, OnItsThreadRowsArriveInBatchesAndDestroyingStopsIt)
{
    TempDir dir;
    for (int i = 0; i < 20; ++i)
        dir.Write(QStringLiteral("m%1/T.stwf").arg(i), Kop(kZes, Versie(6, 3), 1));
    ZoekKeuze keuze;
    // "m3" is given twice, once through its parent and once by itself, and is walked both times:
    // 20 + 1 = 21 rows. Being last, it is also the current folder at the end.
    keuze.mappen = {dir.Path(), dir.FilePath("m3")};
    {
        ZoekHet zoeker(keuze);
        zoeker.Start();
        zoeker.Wacht();
        EXPECT_TRUE(zoeker.Klaar());
        EXPECT_EQ(zoeker.NeemRegels().size(), 21u);
        // Taking the rows empties the store, so a caller that asks repeatedly gets each row once.
        EXPECT_TRUE(zoeker.NeemRegels().empty());
        EXPECT_EQ(zoeker.HuidigeMap(), dir.FilePath("m3"));
    }
    // Holds the worker in its hook at the first folder until Stop has been called. Without this
    // the worker could finish some folders first and the empty result would depend on timing. It
    // is declared before the worker because the hook refers to it.
    std::atomic<bool> wacht{true};
    auto zoeker = std::make_unique<ZoekHet>(keuze);
    zoeker->ZetMapHaak([&](const QString&) {
        while (wacht.load())
            std::this_thread::yield();
    });
    zoeker->Start();
    zoeker->Stop();
    wacht.store(false);
    zoeker->Wacht();
    EXPECT_TRUE(zoeker->Klaar());
    EXPECT_TRUE(zoeker->NeemRegels().empty()); // stopped before its first folder was listed
    // A worker destroyed while it runs is stopped and joined.
    std::atomic<bool> begonnen{false};
    auto lopend = std::make_unique<ZoekHet>(keuze);
    // The hook uses this plain pointer because reset() clears the unique_ptr before it destroys
    // the object; reading lopend from the worker at that moment would find null.
    ZoekHet* p = lopend.get();
    lopend->ZetMapHaak([&begonnen, p](const QString&) {
        begonnen.store(true);
        // The worker leaves this loop only after a stop, and the test itself never calls Stop
        // here. The destructor must therefore set it before joining, or reset() would hang.
        while (!p->Gestopt())
            std::this_thread::yield();
    });
    lopend->Start();
    // Waits until the worker is really inside its hook, so that the destruction meets a running
    // thread and not one that has yet to begin.
    while (!begonnen.load())
        std::this_thread::yield();
    lopend.reset();
    EXPECT_TRUE(begonnen.load());
}

TEST(ZoekHetSchijven, EveryMountPointHasOneKindAndRootComesFirst)
{
    const std::vector<Schijf> schijven = ZoekSchijven();
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(schijven.empty());
    EXPECT_EQ(schijven.front().pad, QStringLiteral("/"));
    QStringList paden;
    for (const Schijf& s : schijven)
        paden << s.pad;
    // Compares the order as well as the contents: a mount point that is missing, listed twice or
    // moved makes the lists differ.
    EXPECT_EQ(paden, MountedDrives());
}
