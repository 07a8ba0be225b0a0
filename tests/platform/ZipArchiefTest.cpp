// Backup archives: the bytes the writer leaves, the reader's view of them, and
// the refusal of entries that would be written outside their folder.

#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Sets access and modification time to whole seconds, so the time stored in the archive can be
// predicted. ASSERT_EQ leaves only this helper when it fails; the calling test goes on.
void ZetTijd(const QString& pad, const QDateTime& tijd)
{
    const timeval t[2] = {{static_cast<time_t>(tijd.toSecsSinceEpoch()), 0},
                          {static_cast<time_t>(tijd.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(pad).constData(), t), 0);
}

// Lists the direct children sorted by name, hidden and system entries included, so a temporary
// file left under a dot name makes a comparison fail.
QStringList Inhoud(const QString& map)
{
    return QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ZipSchrijver, OneEntryByteForByte)
{
    TempDir dir;
    const QString bron = dir.Write(QStringLiteral("bron/A.stwf"), "abc");
    // ZIP keeps DOS times in steps of two seconds, hence the even 10. The time is 15<<11 | 30<<5 |
    // 5 = 0x7BC5, stored as C5 7B; the date is 39<<9 | 12<<5 | 24 = 0x4F98, stored as 98 4F, with
    // years counted from 1980.
    ZetTijd(bron, QDateTime(QDate(2019, 12, 24), QTime(15, 30, 10)));
    const QString archief = dir.FilePath(QStringLiteral("A.qix"));
    ZipSchrijver zip(archief);
    // An empty name stores the entry under the source's own file name, here A.stwf without its
    // folder.
    zip.VoegToe(bron, QString());
    zip.Sluit();
    // The directory offset follows from the parts before it: 30 bytes of local header, 6 of name
    // and 5 of packed data make 41. The directory itself is 46 + 6 = 52 bytes.
    const QByteArray verwacht = HexBytes(
        // local header: version 20, flag bit 11, deflate, 15:30:10, 24-12-2019, CRC, sizes, name
        "50 4B 03 04 14 00 00 08 08 00 C5 7B 98 4F C2 41 24 35 05 00 00 00 03 00 00 00 06 00 00 00"
        "41 2E 73 74 77 66 4B 4C 4A 06 00"
        // central directory entry, offset 0
        "50 4B 01 02 14 00 14 00 00 08 08 00 C5 7B 98 4F C2 41 24 35 05 00 00 00 03 00 00 00"
        "06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 41 2E 73 74 77 66"
        // end record: one entry, directory of 52 bytes at offset 41, no comment
        "50 4B 05 06 00 00 00 00 01 00 01 00 34 00 00 00 29 00 00 00 00 00");
    // Compared as spaced hex text, so a failure shows which byte differs.
    EXPECT_EQ(dir.Read(QStringLiteral("A.qix")).toHex(' ').toStdString(), verwacht.toHex(' ').toStdString());
    EXPECT_EQ(Inhoud(dir.Path()), (QStringList{QStringLiteral("A.qix"), QStringLiteral("bron")}));
}

TEST(ZipSchrijver, EntriesInOrderReadBackWhole)
{
    TempDir dir;
    QByteArray groot;
    groot.reserve(3'000'000);
    // Gives repeatable data of 3 MB with byte values 0 to 250. The product exceeds 32 bits for
    // large i; because it is unsigned it wraps in a defined way.
    for (std::uint32_t i = 0; i < 3'000'000; ++i)
        groot.append(static_cast<char>((i * 7919u) % 251u));
    const QString a = dir.Write(QStringLiteral("m/Fotos/opa é.jpg"), groot);
    const QString b = dir.Write(QStringLiteral("m/leeg.txt"), QByteArray());
    const QString c = dir.Write(QStringLiteral("Familie.stwf"), "boom");
    ZipSchrijver zip(dir.FilePath(QStringLiteral("F.qix")));
    // The name goes in with a backslash and is stored that way; the reader below hands it out with
    // a forward slash.
    zip.VoegToe(a, QStringLiteral("Fotos\\opa é.jpg"));
    zip.VoegToe(b, QStringLiteral("leeg.txt"));
    zip.VoegToe(c, QString());
    zip.Sluit();

    const QByteArray bytes = dir.Read(QStringLiteral("F.qix"));
    // The non-ASCII name is stored as UTF-8 under flag bit 11 like every other.
    const QByteArray naam = QStringLiteral("Fotos\\opa é.jpg").toUtf8();
    // The name follows the fixed 30 bytes of the local header, and the flags sit at offset 6: bit
    // 11 is 0x0800, stored as 00 08.
    EXPECT_EQ(bytes.mid(30, naam.size()), naam);
    EXPECT_EQ(bytes.mid(6, 2), HexBytes("00 08"));

    ZipLezer lezer(dir.FilePath(QStringLiteral("F.qix")));
    ASSERT_EQ(lezer.Aantal(), 3);
    EXPECT_EQ(lezer.Naam(0), QStringLiteral("Fotos/opa é.jpg"));
    EXPECT_EQ(lezer.Naam(1), QStringLiteral("leeg.txt"));
    EXPECT_EQ(lezer.Naam(2), QStringLiteral("Familie.stwf"));
    EXPECT_EQ(lezer.Grootte(0), static_cast<std::uint32_t>(groot.size()));
    EXPECT_EQ(lezer.Grootte(1), 0u);
    // The folder starts empty, so extracting the first entry also has to create Fotos below it.
    const QString uit = dir.MakeDir(QStringLiteral("uit"));
    for (int i = 0; i < 3; ++i)
        lezer.PakUit(i, uit, lezer.Naam(i));
    EXPECT_EQ(dir.Read(QStringLiteral("uit/Fotos/opa é.jpg")), groot);
    EXPECT_TRUE(dir.Exists(QStringLiteral("uit/leeg.txt")));
    EXPECT_EQ(dir.Read(QStringLiteral("uit/Familie.stwf")), QByteArray("boom"));
}

TEST(ZipSchrijver, UnfinishedArchiveLeavesTheOlderOne)
{
    TempDir dir;
    const QString archief = dir.Write(QStringLiteral("A.qix"), "ouder archief");
    const QString bron = dir.Write(QStringLiteral("x.stwf"), "x");
    {
        // The inner block makes the writer's destructor run before the folder is examined. Until
        // Sluit the older archive must keep its content, and the dropped writer may leave no
        // temporary file behind.
        ZipSchrijver zip(archief);
        zip.VoegToe(bron, QString());
        EXPECT_THROW(zip.VoegToe(dir.FilePath(QStringLiteral("ontbreekt.log")), QString()), StwError);
        // No Sluit: dropped.
    }
    EXPECT_EQ(dir.Read(QStringLiteral("A.qix")), QByteArray("ouder archief"));
    EXPECT_EQ(Inhoud(dir.Path()), (QStringList{QStringLiteral("A.qix"), QStringLiteral("x.stwf")}));
}

TEST(ZipSchrijver, FailedAddKeepsTheEntriesBefore)
{
    TempDir dir;
    const QString a = dir.Write(QStringLiteral("a.stwf"), "aaaa");
    const QString link = dir.FilePath(QStringLiteral("koppeling.log"));
    // The link points to a readable file that was itself accepted, so only its being a link can
    // cause the refusal.
    ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(link).constData()), 0);
    ZipSchrijver zip(dir.FilePath(QStringLiteral("A.qix")));
    zip.VoegToe(a, QString());
    EXPECT_THROW(zip.VoegToe(link, QString()), StwError); // never through a link
    EXPECT_THROW(zip.VoegToe(dir.Path(), QStringLiteral("map")), StwError);
    // Closing after two refused sources must still give a readable archive, whose directory counts
    // only the entry that succeeded.
    zip.Sluit();
    ZipLezer lezer(dir.FilePath(QStringLiteral("A.qix")));
    ASSERT_EQ(lezer.Aantal(), 1);
    EXPECT_EQ(lezer.Naam(0), QStringLiteral("a.stwf"));
}

TEST(ZipNaam, OnlyNamesBelowTheFolder)
{
    struct Geval
    {
        const char* naam;
        bool veilig;
    };
    // Both slashes separate parts. Dots matter only when they are a whole part: "..a" and
    // "a/b../c" pass, "a/.." and "./x" do not. A colon is refused after a single leading letter,
    // as in "c:x", but allowed in "ab:c". Empty parts, a leading or trailing separator and the
    // control characters \n and 0x7F are refused too.
    const Geval gevallen[] = {
        {"Fotos/opa.jpg", true}, {"Fotos\\opa.jpg", true}, {"a..b.jpg", true},  {"..a", true},
        {"", false},             {"/etc/passwd", false},   {"\\x.jpg", false},  {"../x", false},
        {"a/../../x", false},    {"a\\..\\x", false},      {"C:/x", false},     {"c:x", false},
        {"./x", false},          {"a//b", false},          {"a/", false},       {"a\nb", false},
        {".", false},            {"..", false},            {"a/.", false},      {"a\\..", false},
        {"a/.b/c", true},        {"a/b../c", true},        {"ab:c", true},      {"a\x7f", false},
        {"a\\", false},          {"a\\\\b", false},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(Zip::VeiligeNaam(QString::fromUtf8(g.naam)), g.veilig) << g.naam;
}

// An archive made by another program, with names and a link entry of our choosing.
QString VreemdArchief(const TempDir& dir, const std::vector<std::pair<QString, bool>>& entries)
{
    const QString pad = dir.FilePath(QStringLiteral("vreemd.qix"));
    int fout = 0;
    zip_t* za = zip_open(QFile::encodeName(pad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fout);
    EXPECT_NE(za, nullptr);
    for (const auto& [naam, link] : entries) {
        // Static because libzip does not copy the buffer and reads it only in zip_close, after
        // this block has ended. The length leaves out the terminator, so the entry holds 11 bytes;
        // for a link entry they are the link's target.
        static const char data[] = "/etc/passwd";
        zip_source_t* bron = zip_source_buffer(za, data, sizeof data - 1, 0);
        const zip_int64_t i = zip_file_add(za, naam.toUtf8().constData(), bron, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0);
        // Unix file modes live in the upper 16 bits of the external attributes, hence the shift;
        // S_IFLNK there is what marks the entry as a symbolic link.
        if (link)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // The archive is written here, not in the calls above. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_EQ(zip_close(za), 0);
    return pad;
}

TEST(ZipLezer, HostileEntriesWriteNothingOutside)
{
    TempDir dir;
    const QString buiten = dir.MakeDir(QStringLiteral("buiten"));
    const QString map = dir.MakeDir(QStringLiteral("doel/materiaal"));
    // Puts a link named Fotos inside the target that leads to buiten. Entry 3, "Fotos/c.jpg", has
    // an acceptable name and is no link itself, yet would land outside through this folder.
    ASSERT_EQ(::symlink(QFile::encodeName(buiten).constData(), QFile::encodeName(map + "/Fotos").constData()), 0);
    const QString pad = VreemdArchief(dir, {{QStringLiteral("../../buiten/a.jpg"), false},
                                            {QStringLiteral("/tmp/b.jpg"), false},
                                            {QStringLiteral("koppeling.jpg"), true},
                                            {QStringLiteral("Fotos/c.jpg"), false},
                                            {QStringLiteral("goed/d.jpg"), false}});
    ZipLezer lezer(pad);
    ASSERT_EQ(lezer.Aantal(), 5);
    EXPECT_TRUE(lezer.IsKoppeling(2));
    EXPECT_FALSE(lezer.IsKoppeling(3));
    // Two entries fail on their names, the third as a link entry and the fourth on the link
    // already on disk.
    for (int i = 0; i < 4; ++i)
        EXPECT_THROW(lezer.PakUit(i, map, lezer.Naam(i)), StwError) << lezer.Naam(i).toStdString();
    // The same reader must still extract a good entry after four refusals.
    lezer.PakUit(4, map, lezer.Naam(4));
    EXPECT_TRUE(Inhoud(buiten).isEmpty());
    // Fotos is the link made above; only goed is new, so the refused entries left nothing in the
    // target either.
    EXPECT_EQ(Inhoud(map), (QStringList{QStringLiteral("Fotos"), QStringLiteral("goed")}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/b.jpg")));
    EXPECT_FALSE(QFileInfo(map + "/koppeling.jpg").isSymLink());
}

TEST(ZipLezer, DamagedDataIsRefusedAndLeavesNoFile)
{
    TempDir dir;
    QByteArray inhoud(100000, 'q');
    const QString bron = dir.Write(QStringLiteral("a.log"), inhoud);
    ZipSchrijver zip(dir.FilePath(QStringLiteral("A.qix")));
    zip.VoegToe(bron, QString());
    zip.Sluit();
    QByteArray bytes = dir.Read(QStringLiteral("A.qix"));
    // The CRC starts at offset 14 of the local header.
    bytes[14] = static_cast<char>(bytes[14] ^ 0x55); // local CRC
    bytes[14 + 0] = bytes[14];
    // The central directory's CRC counts for the reader: change it there as well.
    const qsizetype cd = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    // In a central directory entry the CRC starts at offset 16. The same bits are flipped as in
    // the local header, so the two headers still agree and only the data contradicts them.
    bytes[cd + 16] = static_cast<char>(bytes[cd + 16] ^ 0x55);
    dir.Write(QStringLiteral("A.qix"), bytes);
    const QString uit = dir.MakeDir(QStringLiteral("uit"));
    ZipLezer lezer(dir.FilePath(QStringLiteral("A.qix")));
    EXPECT_THROW(lezer.PakUit(0, uit, lezer.Naam(0)), StwError);
    // The mismatch can only be known once the data has been read to its end, so whatever was
    // written by then has to be gone again.
    EXPECT_TRUE(Inhoud(uit).isEmpty());
    // Bytes that are no archive at all are refused by the constructor, before any entry can be
    // asked for.
    EXPECT_THROW(ZipLezer(dir.Write(QStringLiteral("geen.qix"), "geen archief")), StwError);
}

// An entry whose data yields more than its headers declare is refused before
// more than the declared bytes are written, and leaves no file; one that yields
// less is damaged. The free-space check counted the declared sizes.
TEST(ZipLezer, AnEntryIsNeverWrittenPastItsDeclaredSize)
{
    TempDir dir;
    const QString bron = dir.Write(QStringLiteral("groot.jpg"), QByteArray(1 << 20, 'g'));
    {
        ZipSchrijver zip(dir.FilePath(QStringLiteral("A.qix")));
        zip.VoegToe(bron, QString());
        zip.Sluit();
    }
    const QByteArray goed = dir.Read(QStringLiteral("A.qix"));
    const qsizetype cd = goed.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(cd, 0);
    struct Geval
    {
        const char* wat;
        std::uint32_t grootte;
        bool gelukt;
    };
    // The real data is 1 << 20 = 1048576 bytes. Declaring less makes the data run over, declaring
    // one more makes it end too soon; both must fail, and the first case shows that patching the
    // size does no harm in itself.
    const Geval gevallen[] = {{"as declared", 1u << 20, true},
                              {"three declared", 3, false},
                              {"one byte less declared", (1u << 20) - 1, false},
                              {"one byte more declared", (1u << 20) + 1, false}};
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // Starts again from the good bytes, so the cases do not add up. The size is at offset 22
        // of the local header and 24 of the directory entry, low byte first: 3 becomes 03 00 00
        // 00.
        QByteArray bytes = goed;
        // The uncompressed size in the local header and in the central directory.
        for (const qsizetype plek : {qsizetype(22), cd + 24})
            for (int b = 0; b < 4; ++b)
                bytes[plek + b] = static_cast<char>((g.grootte >> (8 * b)) & 0xFF);
        const QString archief = dir.Write(QStringLiteral("B.qix"), bytes);
        const QString uit = dir.MakeDir(QStringLiteral("uit"));
        const ZipLezer lezer(archief);
        // The reader reports the declared size, not the size of the data, so this confirms that
        // the patch hit the right field.
        ASSERT_EQ(lezer.Grootte(0), g.grootte);
        if (g.gelukt) {
            lezer.PakUit(0, uit, lezer.Naam(0));
            EXPECT_EQ(ReadFileBytes(uit + QStringLiteral("/groot.jpg")), QByteArray(1 << 20, 'g'));
        } else {
            EXPECT_THROW(lezer.PakUit(0, uit, lezer.Naam(0)), StwError);
            EXPECT_TRUE(Inhoud(uit).isEmpty()) << Inhoud(uit).join(u',').toStdString();
        }
        // The cases share one folder name; without this, the file from the successful case would
        // make the later checks for an empty folder fail.
        QDir(uit).removeRecursively();
    }
}

} // namespace
