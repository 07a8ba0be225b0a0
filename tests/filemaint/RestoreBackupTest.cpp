// Restoring backup archives: the kinds of entries, the room check with its
// messages, the folders and totals of the preparation, the archive's tree file,
// and the unpacking of tree and media as chosen, with hostile entries kept inside.

#include "filemaint/RestoreBackup.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <utility>
#include <vector>

namespace {

constexpr qint64 MiB = 1048576;

// One entry to be put into a test archive. With koppeling set, data holds the path the link points
// to instead of file content.
struct Entry
{
    QString naam;
    QByteArray data;
    bool koppeling = false;
};

// An archive of the entries in order. Without links it is written by our own
// writer, as a backup is; with a link entry libzip writes it.
QString Archief(const TempDir& dir, const QString& naam, const std::vector<Entry>& entries)
{
    // One link among the entries is enough to send the whole archive through libzip, so the
    // ordinary entries beside it are then written by libzip too.
    const QString pad = dir.FilePath(naam);
    bool koppeling = false;
    for (const Entry& e : entries)
        koppeling = koppeling || e.koppeling;
    if (!koppeling) {
        ZipSchrijver zip(pad);
        int n = 0;
        for (const Entry& e : entries) {
            // Each source gets its own numbered folder. All of them are called "bron", and without
            // the number each would overwrite the one before. The name in the archive comes only
            // from e.naam.
            const QString bron = dir.Write(QStringLiteral("bronnen/%1/bron").arg(n++), e.data);
            zip.VoegToe(bron, e.naam);
        }
        zip.Sluit();
        return pad;
    }
    int fout = 0;
    zip_t* za = zip_open(QFile::encodeName(pad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fout);
    EXPECT_NE(za, nullptr);
    for (const Entry& e : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only when the
        // archive is closed, so the entries must stay alive and unchanged until zip_close.
        zip_source_t* bron = zip_source_buffer(za, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.naam.toUtf8().constData(), bron, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0);
        // For a Unix entry the file mode sits in the upper 16 bits of the external attributes.
        // S_IFLNK | 0777 is 0xA1FF, so the stored value is 0xA1FF0000, which marks the entry as a
        // symbolic link.
        if (e.koppeling)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk here, so a failure to write shows up in this answer and not
    // in the calls above.
    EXPECT_EQ(zip_close(za), 0);
    return pad;
}

// Every file below the folder, relative, sorted.
QStringList Bestanden(const QString& map)
{
    QStringList lijst;
    // Hidden and system files are listed as well, so a leftover working file would show up in a
    // comparison. The iterator promises no order, hence the sort before the list is returned.
    QDirIterator it(map, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        lijst << QDir(map).relativeFilePath(it.next());
    lijst.sort();
    return lijst;
}

// The services with every message, question and progress step recorded.
struct Opname
{
    QStringList fouten;
    QStringList vragen;
    QStringList ruimteGevraagd;
    QStringList voortgang;
    int opbouwUit = 0;
    // The answer given to each question; true stands for Ja.
    bool antwoord = true;
    // By default there is 1 TiB free (1 << 40 bytes), so a test that is not about room never meets
    // the room messages.
    std::function<qint64(const QString&)> vrij = [](const QString&) { return qint64(1) << 40; };

    // The callbacks keep a pointer to this object, so it must outlive the services and must not be
    // moved. They read antwoord and vrij at the moment of the call, so a change made after
    // Diensten() still counts. The bestandssysteem service is not set here; a test that wants to
    // steer it does so on the returned object.
    TerugzetDiensten Diensten()
    {
        TerugzetDiensten d;
        d.fout = [this](const QString& t) { fouten << t; };
        d.vraag = [this](const QString& t) {
            vragen << t;
            return antwoord;
        };
        d.schermOpbouwUit = [this] { ++opbouwUit; };
        d.voortgangToon = [this](const QString& t) { voortgang << QStringLiteral("toon ") + t; };
        d.voortgangNul = [this] { voortgang << QStringLiteral("nul"); };
        d.voortgangVerberg = [this] { voortgang << QStringLiteral("verberg"); };
        d.vrijeRuimte = [this](const QString& pad) {
            ruimteGevraagd << pad;
            return vrij(pad);
        };
        return d;
    }
};

// The full text expected when the restore is refused for lack of room. mb is the room needed,
// already rounded to whole megabytes.
QString Fout(qint64 mb)
{
    return QStringLiteral("Er is onvoldoende ruimte om de veiligheidskopie terug te zetten. Maak ruimte op deze "
                          "schijf of open de veiligheidskopie op een schijf met minimaal %1 Mb beschikbare ruimte.")
        .arg(mb);
}

// The full question expected when the files fit but the tree could not be opened afterwards. The
// letter is the first character of the target folder, which is '/' for the paths used here.
QString Vraag(qint64 mb, QChar letter)
{
    return QStringLiteral("Er is voldoende ruimte om de veiligheidskopie terug te zetten, maar er is onvoldoende "
                          "ruimte om de stamboom vanaf deze schijf te kunnen openen.\r\nOm de stamboom te kunnen "
                          "openen moet er namelijk minimaal %1 Mb beschikbare ruimte zijn.\r\nDe veiligheidskopie "
                          "toch op %2: terug zetten?")
        .arg(mb)
        .arg(letter);
}

// The three name checks are independent of each other: "../Familie.stwf" counts as a main file by
// its extension and still may not be unpacked. Only the last extension counts, so
// "Familie.stwf.bak" is no main file. The old layout is recognised by a last folder that ends in
// "genealogie", in either case, which is why "xgenealogie/a.jpg" matches and "genealogie.jpg",
// having no folder, does not.
TEST(RestoreEntries, KindsByName)
{
    struct Case
    {
        const char* naam;
        bool hoofd;
        bool oud;
        bool veilig;
    };
    const Case cases[] = {
        {"Familie.stwf", true, false, true},
        {"Familie.LOG", true, false, true},
        {"oud/Familie.Stw", true, false, true},
        {"Familie.stwf.bak", false, false, true},
        {"Fotos\\opa.jpg", false, false, true},
        {"x/genealogie/a.jpg", false, true, true},
        {"xx\\Genealogie\\a.jpg", false, true, true},           // 14: old layout, either separator
        {"Mijn/GENEALOGIE/foto/a.jpg", false, false, true},     // genealogie not the last folder
        {"abc/genealogie/Familie.stwf", true, false, true},     // a main file never marks the layout
        {"genealogie/a.jpg", false, true, true},
        {"xgenealogie/a.jpg", false, true, true},
        {"genealogie.jpg", false, false, true},
        {"../Familie.stwf", true, false, false},
        {"/tmp/a.jpg", false, false, false},
        {"C:\\Fotos\\a.jpg", false, false, false},
        {"Fotos//a.jpg", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.naam);
        const QString naam = QString::fromUtf8(c.naam);
        EXPECT_EQ(Terugzetten::IsHoofdbestand(naam), c.hoofd);
        EXPECT_EQ(Terugzetten::IsOudeIndeling(naam), c.oud);
        EXPECT_EQ(Terugzetten::MagUitpakken(naam, false), c.veilig);
        EXPECT_FALSE(Terugzetten::MagUitpakken(naam, true)); // a link entry never
    }
}

// The room needed is twice the bytes to restore. Less than that is an error; enough for that but
// less than 5 MiB gives the question, where the user decides. For 3 MiB the limit is 6 MiB:
// exactly 6 passes in silence and one byte less is refused.
TEST(RestoreSpace, ErrorQuestionOrNothingByTheFreeSpace)
{
    struct Case
    {
        const char* wat;
        qint64 bytes;
        qint64 vrij;
        bool antwoord;
        bool uitkomst;
        QString fout;
        QString vraag;
    };
    // The message names the larger of twice the bytes and the floor of 5 MiB: 1 MiB to restore
    // asks for 5, and 10 MiB asks for 20. Free space of -1 means unknown and leads to the question
    // instead of the error. In the last case 5.25 MiB doubles to 10.5, which is shown as 11.
    const Case cases[] = {
        {"100 MiB with 150 MiB free", 100 * MiB, 150 * MiB, true, false, Fout(200), {}},
        {"4 MiB with 10 MiB free", 4 * MiB, 10 * MiB, true, true, {}, {}},
        {"1 MiB with 3 MiB free, Ja", 1 * MiB, 3 * MiB, true, true, {}, Vraag(5, u'/')},
        {"1 MiB with 3 MiB free, Nee", 1 * MiB, 3 * MiB, false, false, {}, Vraag(5, u'/')},
        {"twice the bytes free, above the floor", 3 * MiB, 6 * MiB, true, true, {}, {}},
        {"one byte short of twice", 3 * MiB, 6 * MiB - 1, true, false, Fout(6), {}},
        {"room for the bytes, not for the floor", 1000, 5 * MiB - 1, false, false, {}, Vraag(5, u'/')},
        {"free space unknown", 10 * MiB, -1, true, true, {}, Vraag(20, u'/')},
        {"half MiB rounds in the message", 5 * MiB + MiB / 4, 0, true, false, Fout(11), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        Opname o;
        o.antwoord = c.antwoord;
        o.vrij = [&c](const QString&) { return c.vrij; };
        EXPECT_EQ(Terugzetten::CheckRestoreSpace(QStringLiteral("/doel/"), c.bytes, o.Diensten()), c.uitkomst);
        // Comparing whole lists also proves that no second message appeared, and that an error and
        // a question never come together in one case.
        EXPECT_EQ(o.fouten, c.fout.isEmpty() ? QStringList{} : QStringList{c.fout});
        EXPECT_EQ(o.vragen, c.vraag.isEmpty() ? QStringList{} : QStringList{c.vraag});
        EXPECT_EQ(o.ruimteGevraagd, QStringList{QStringLiteral("/doel/")});
        // The call is expected once for each refusal, whether it comes from the error or from the
        // answer Nee, and not at all when the restore may go on.
        EXPECT_EQ(o.opbouwUit, c.uitkomst ? 0 : 1);
    }
}

// Gives each test a temporary folder and puts the process-wide state back afterwards: the current
// folder and TestMode.
class RestoreTest : public ::testing::Test
{
protected:
    void SetUp() override { m_vorigeMap = QDir::currentPath(); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed and also after a failed ASSERT. The
        // process has therefore left the temporary folder before m_dir goes, and the next test
        // starts with TestMode off.
        QDir::setCurrent(m_vorigeMap);
        nsStirwen::TestMode = false;
    }
    TempDir m_dir;
    QString m_vorigeMap;
};

// Main files of 3 MiB and media of 4 MiB (zeros pack small; the sizes are the
// headers' uncompressed ones), a link entry and a hostile one left out of the sums.
QString Gemengd(const TempDir& dir)
{
    // The main files are 2 + 1 MiB and the media 3 + 1 MiB. The two entries that must not count
    // are 50 MiB each, so counting even one of them would push a total far beyond the numbers the
    // tests expect.
    return Archief(dir, QStringLiteral("Gemengd.qix"),
                   {{QStringLiteral("Fotos/a.jpg"), QByteArray(3 * MiB, '\0')},
                    {QStringLiteral("b.jpg"), QByteArray(1 * MiB, '\0')},
                    {QStringLiteral("../c.jpg"), QByteArray(50 * MiB, '\0')},
                    {QStringLiteral("d.jpg"), QByteArray(50 * MiB, '\0'), true},
                    {QStringLiteral("Familie.stwf"), QByteArray(2 * MiB, '\0')},
                    {QStringLiteral("Familie.log"), QByteArray(1 * MiB, '\0')}});
}

// The room is a file system's: tree and media on one file system are checked
// once with their sum, on two file systems each on its own, the tree first. The
// file system and the free space of each folder come through the services.
TEST_F(RestoreTest, PreparationChecksThePartsChosenWithTheirTotalsPerFileSystem)
{
    const QString archief = Gemengd(m_dir); // main files 3 MiB, media 4 MiB
    struct Case
    {
        const char* wat;
        bool boomTerug;
        bool mediaTerug;
        bool eenSysteem; // tree and media folders on one file system
        qint64 vrijBoom;
        qint64 vrijMedia;
        QStringList gevraagd; // "boom" and "media": whose free space was asked
        QStringList fouten;
        bool uitkomst;
    };
    // The limits follow from twice the parts: 6 MiB for the tree, 8 for the media and 14 for both.
    // 13 MiB free is chosen because it holds either part but not the sum, so a wrong choice
    // between one check and two changes the outcome. Where both folders share a file system only
    // the tree folder is asked, so the 0 for the media in "room for both" does no harm.
    const Case cases[] = {
        {"tree only: the main files", true, false, true, 0, 0, {"boom"}, {Fout(6)}, false},
        {"media only: the media files", false, true, true, 0, 0, {"media"}, {Fout(8)}, false},
        {"the material box off: the tree alone, though the sum would not fit",
         true,
         false,
         true,
         13 * MiB,
         13 * MiB,
         {"boom"},
         {},
         true},
        {"one file system: once with the sum",
         true,
         true,
         true,
         13 * MiB,
         13 * MiB,
         {"boom"},
         {Fout(14)},
         false},
        {"one file system with room for both", true, true, true, 14 * MiB, 0, {"boom"}, {}, true},
        {"two file systems each short: the tree first, stop",
         true,
         true,
         false,
         0,
         0,
         {"boom"},
         {Fout(6)},
         false},
        {"two file systems: the tree passes, then the media",
         true,
         true,
         false,
         13 * MiB,
         7 * MiB,
         {"boom", "media"},
         {Fout(8)},
         false},
        {"two file systems each with room for its part",
         true,
         true,
         false,
         6 * MiB,
         8 * MiB,
         {"boom", "media"},
         {},
         true},
    };
    const QString boom = m_dir.FilePath(QStringLiteral("t/boom/"));
    const QString media = m_dir.FilePath(QStringLiteral("m/media/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        Opname o;
        const auto naam = [&](const QString& pad) {
            return pad == boom ? QStringLiteral("boom") : QStringLiteral("media");
        };
        o.vrij = [&](const QString& pad) { return pad == boom ? c.vrijBoom : c.vrijMedia; };
        QStringList systeemGevraagd;
        TerugzetDiensten d = o.Diensten();
        // Replaces the real lookup, because both folders really lie in one temporary folder. The
        // numbers 1 and 2 have no meaning beyond being equal or different.
        d.bestandssysteem = [&](const QString& pad) -> std::optional<quint64> {
            systeemGevraagd << naam(pad);
            return pad == boom || c.eenSysteem ? 1 : 2;
        };
        EXPECT_EQ(Terugzetten::PrepareRestoreBackup(archief, boom, media, c.boomTerug, c.mediaTerug, d),
                  c.uitkomst);
        QStringList gevraagd;
        for (const QString& pad : o.ruimteGevraagd)
            gevraagd << naam(pad);
        EXPECT_EQ(gevraagd, c.gevraagd);
        EXPECT_EQ(o.fouten, c.fouten);
        // The file systems matter only when both parts are restored.
        EXPECT_EQ(systeemGevraagd.isEmpty(), !(c.boomTerug && c.mediaTerug));
        // The folders of the chosen parts must exist even when the room check refuses, including
        // the media folder in the case that stops at the tree. So both are made before any room is
        // checked, and a part that was not chosen leaves no folder.
        EXPECT_EQ(QFileInfo(boom).isDir(), c.boomTerug);
        EXPECT_EQ(QFileInfo(media).isDir(), c.mediaTerug);
        // Removed after each case, since a folder left behind would make the checks above pass or
        // fail on the work of an earlier case.
        QDir(boom).removeRecursively();
        QDir(media).removeRecursively();
    }
}

// A folder's file system is that of its nearest folder that exists, so a folder
// still to be made counts where it will be made.
TEST_F(RestoreTest, TheFileSystemOfAFolderIsThatOfItsNearestExistingFolder)
{
    const std::optional<quint64> hier = Terugzetten::Bestandssysteem(m_dir.Path());
    // Must hold before the comparisons below: two empty answers would also be equal and would
    // prove nothing.
    ASSERT_TRUE(hier.has_value());
    EXPECT_EQ(Terugzetten::Bestandssysteem(m_dir.FilePath(QStringLiteral("nog/niet/gemaakt/"))), hier);
    // Asking for the file system of a folder that does not exist must not create any part of its
    // path.
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("nog"))));
    // /proc is a file system of its own on Linux.
    EXPECT_NE(Terugzetten::Bestandssysteem(QStringLiteral("/proc/self")), hier);
    EXPECT_FALSE(Terugzetten::Bestandssysteem(QString()).has_value());
    // The default: two folders of one file system are checked once, with the sum.
    const QString archief = Gemengd(m_dir);
    Opname o;
    // Checked apart, the tree (6 MiB) and the media (8 MiB) would both fit in 13 MiB. Only a
    // single check of the sum gives the refusal with 14.
    o.vrij = [](const QString&) { return qint64(13) * MiB; };
    EXPECT_FALSE(Terugzetten::PrepareRestoreBackup(archief, m_dir.FilePath(QStringLiteral("a/")),
                                                   m_dir.FilePath(QStringLiteral("b/")), true, true,
                                                   o.Diensten()));
    EXPECT_EQ(o.ruimteGevraagd, QStringList{m_dir.FilePath(QStringLiteral("a/"))});
    EXPECT_EQ(o.fouten, QStringList{Fout(14)});
}

// The archive here is plain text, so any attempt to read it would throw. A quiet false with the
// folder message therefore shows that the folders are made first.
TEST_F(RestoreTest, FolderThatCannotBeMadeStopsBeforeTheArchiveIsRead)
{
    // An ordinary file stands where a folder would be needed, so nothing can be made below it,
    // whatever rights the user running the test has.
    const QString bestand = m_dir.Write(QStringLiteral("bezet"), "geen map");
    const QString archief = m_dir.Write(QStringLiteral("geen.qix"), "geen archief");
    struct Case
    {
        const char* wat;
        bool boomTerug;
        bool mediaTerug;
        QString boom;
        QString media;
        QString fout;
    };
    const QString goed = m_dir.FilePath(QStringLiteral("goed/"));
    const QString slecht = bestand + QStringLiteral("/onder/");
    // In the second case the tree folder can be made and the media folder cannot, which must still
    // stop everything. The empty media folder leaves two spaces in its message, because the path
    // between them is empty.
    const Case cases[] = {
        {"tree folder", true, false, slecht, goed, QStringLiteral("Kan map ") + slecht + QStringLiteral(" niet maken")},
        {"media folder", true, true, goed, slecht, QStringLiteral("Kan map ") + slecht + QStringLiteral(" niet maken")},
        {"empty media folder", false, true, goed, QString(), QStringLiteral("Kan map  niet maken")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        Opname o;
        // No archive is read: a non-archive would throw.
        EXPECT_FALSE(Terugzetten::PrepareRestoreBackup(archief, c.boom, c.media, c.boomTerug, c.mediaTerug,
                                                       o.Diensten()));
        EXPECT_EQ(o.fouten, QStringList{c.fout});
        EXPECT_TRUE(o.ruimteGevraagd.isEmpty());
    }
    EXPECT_EQ(m_dir.Read(QStringLiteral("bezet")), QByteArray("geen map"));
    Opname o;
    // The counterpart of the loop: with a usable folder the same archive is read and does throw,
    // so the cases above really did stop before that point.
    EXPECT_THROW(Terugzetten::PrepareRestoreBackup(archief, goed, goed, true, false, o.Diensten()), StwError);
}

TEST_F(RestoreTest, TreeEntryOfGoodForeignAndDamagedArchives)
{
    struct Case
    {
        const char* wat;
        std::vector<Entry> entries;
        QString verwacht;
    };
    // The answer is the name of the first usable tree entry, without its folders and with its
    // letters unchanged: "oud/Oud.STW" gives "Oud.STW", although "Nieuw.stwf" follows. A log file
    // does not count as a tree. An archive without a tree gives an empty name and is no error.
    const Case cases[] = {
        {"a backup", {{"Fotos/a.jpg", "jpg"}, {"Familie.stwf", "boom"}, {"Familie.log", "log"}}, "Familie.stwf"},
        {"the first in archive order, folders dropped",
         {{"Familie.log", "log"}, {"oud/Oud.STW", "boom"}, {"Nieuw.stwf", "boom"}}, "Oud.STW"},
        {"no tree entry", {{"Familie.log", "log"}, {"Familie.stwf.bak", "x"}}, ""},
        {"a hostile tree entry is passed over",
         {{"../Ander.stwf", "x"}, {"Link.stwf", "x", true}, {"Goed.stwf", "boom"}}, "Goed.stwf"},
        {"a foreign archive", {{"readme.txt", "tekst"}, {"data/a.bin", "x"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        const QString archief = Archief(m_dir, QStringLiteral("a.qix"), c.entries);
        EXPECT_EQ(Terugzetten::InspectBackupZip(archief), c.verwacht);
    }
    // A file that starts like an archive but cannot be read as one throws, as does a file that is
    // not there. That keeps both apart from a readable archive without a tree.
    EXPECT_THROW(Terugzetten::InspectBackupZip(m_dir.Write(QStringLiteral("kapot.qix"), "PK\x03\x04 kapot")),
                 StwError);
    EXPECT_THROW(Terugzetten::InspectBackupZip(m_dir.FilePath(QStringLiteral("weg.qix"))), StwError);
}

TEST_F(RestoreTest, TreeOnlyWritesTheMainFilesIntoTheTreeFolder)
{
    // The tree entry lies in a folder of the archive, but main files are written straight into the
    // tree folder, so "sub" must not appear there.
    const QString archief = Archief(m_dir, QStringLiteral("Familie.qix"),
                                    {{QStringLiteral("Fotos/opa.jpg"), "opa"},
                                     {QStringLiteral("sub/Familie.stwf"), "boom"},
                                     {QStringLiteral("Familie.log"), "log"}});
    const QString boom = m_dir.MakeDir(QStringLiteral("bomen")) + QLatin1Char('/');
    const QString media = m_dir.MakeDir(QStringLiteral("media")) + QLatin1Char('/');
    // A read-only file of that name is replaced.
    m_dir.Write(QStringLiteral("bomen/Familie.stwf"), "oud");
    ASSERT_TRUE(WriteFileAttributes(boom + QStringLiteral("Familie.stwf"), FILE_ATTRIBUTE_READONLY));
    nsStirwen::TestMode = true;
    LogCapture log;
    Opname o;
    // False is the answer of a completed restore. The result tells whether the archive has the old
    // layout, and not whether the restore succeeded.
    EXPECT_FALSE(Terugzetten::RestoreBackup(archief, boom + QStringLiteral("Familie.stwf"), media, true,
                                            false, o.Diensten()));
    EXPECT_EQ(Bestanden(boom), (QStringList{QStringLiteral("Familie.log"), QStringLiteral("Familie.stwf")}));
    EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Familie.stwf")), QByteArray("boom"));
    EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Familie.log")), QByteArray("log"));
    EXPECT_TRUE(Bestanden(media).isEmpty());
    EXPECT_TRUE(o.fouten.isEmpty());
    EXPECT_EQ(o.voortgang, (QStringList{QStringLiteral("toon Familie.qix terugzetten"), QStringLiteral("nul"),
                                        QStringLiteral("verberg")}));
    // The log names the tree's folder without the file name that was passed in. Each unpacked file
    // is followed by a line of dashes, and one more closes the list.
    const QStringList verwacht = {QString(),
                                  QStringLiteral("*** VEILIGHEIDSKOPIE ***"),
                                  QStringLiteral("    Parameters:"),
                                  QStringLiteral("    Filename : ") + archief,
                                  QStringLiteral("    Tree : ") + boom,
                                  QStringLiteral("    Archive : ") + media,
                                  QStringLiteral("    RestoreTree : true"),
                                  QStringLiteral("    RestoreArchive : false"),
                                  QString(),
                                  QStringLiteral("    Hoofdbestanden:"),
                                  QStringLiteral("    unzipped : Familie.stwf"),
                                  QStringLiteral("----"),
                                  QStringLiteral("    unzipped : Familie.log"),
                                  QStringLiteral("----"),
                                  QStringLiteral("----"),
                                  QString(),
                                  QStringLiteral("*** EINDE VEILIGHEIDSKOPIE ***")};
    QStringList regels;
    for (const QString& regel : log.Lines())
    {
        // The text after the time stamp and thread of the line.
        const qsizetype na = regel.indexOf(QStringLiteral(" -> "));
        // The separator is four characters long. A line without it gives an empty text, which
        // matches the blank lines of the expected log.
        const QString tekst = na < 0 ? QString() : regel.mid(na + 4);
        // Lines about setting attributes are left out of the comparison; they do not belong to the
        // restore's own report.
        if (!tekst.startsWith(QStringLiteral("Zet attribuut"))) regels << tekst;
    }
    // Joined into one text so that a failure shows the whole log with its differences line by
    // line.
    EXPECT_EQ(regels.join(u'\n').toStdString(), verwacht.join(u'\n').toStdString());
}

TEST_F(RestoreTest, MediaOnlyKeepsTheStoredFoldersUnderTheMediaFolder)
{
    // One name uses backslashes, as archives made on Windows can. It must end up in real folders
    // and not as one file with backslashes in its name.
    const QString archief = Archief(m_dir, QStringLiteral("Familie.qix"),
                                    {{QStringLiteral("Fotos/opa.jpg"), "opa"},
                                     {QStringLiteral("Fotos\\2019\\oma.jpg"), "oma"},
                                     {QStringLiteral("los.png"), "los"},
                                     {QStringLiteral("Familie.stwf"), "boom"},
                                     {QStringLiteral("Familie.log"), "log"}});
    const QString boom = m_dir.MakeDir(QStringLiteral("bomen")) + QLatin1Char('/');
    // This folder does not exist yet and has no closing slash; the restore has to make both levels
    // and still put the separator before the stored names.
    const QString media = m_dir.FilePath(QStringLiteral("nieuw/media"));
    Opname o;
    EXPECT_FALSE(Terugzetten::RestoreBackup(archief, boom, media, false, true, o.Diensten()));
    EXPECT_EQ(Bestanden(media), (QStringList{QStringLiteral("Fotos/2019/oma.jpg"), QStringLiteral("Fotos/opa.jpg"),
                                             QStringLiteral("los.png")}));
    EXPECT_EQ(m_dir.Read(QStringLiteral("nieuw/media/Fotos/2019/oma.jpg")), QByteArray("oma"));
    EXPECT_TRUE(Bestanden(boom).isEmpty());
}

TEST_F(RestoreTest, OldLayoutIsRefusedWithNothingWritten)
{
    // The entry that gives the layout away is the last one. An unpacker that judged entry by entry
    // would already have written the tree and its log, so the whole archive must be looked through
    // first.
    const QString archief = Archief(m_dir, QStringLiteral("Oud.qix"),
                                    {{QStringLiteral("Familie.stwf"), "boom"},
                                     {QStringLiteral("Familie.log"), "log"},
                                     {QStringLiteral("x\\genealogie\\a.jpg"), "a"}});
    const QString boom = m_dir.MakeDir(QStringLiteral("bomen"));
    const QString media = m_dir.MakeDir(QStringLiteral("media"));
    // The refusal does not depend on the choice: even a restore of the tree alone is refused
    // because of a media entry.
    for (const auto& [boomTerug, mediaTerug] : {std::pair{true, false}, {false, true}, {true, true}}) {
        Opname o;
        EXPECT_TRUE(Terugzetten::RestoreBackup(archief, boom, media, boomTerug, mediaTerug, o.Diensten()));
        EXPECT_TRUE(Bestanden(boom).isEmpty());
        EXPECT_TRUE(Bestanden(media).isEmpty());
        // The progress display is hidden on this early way out too. With an empty list, value(-1)
        // gives an empty string, so the check fails without reading out of range.
        EXPECT_EQ(o.voortgang.value(o.voortgang.size() - 1), QStringLiteral("verberg"));
    }
}

TEST_F(RestoreTest, HostileEntriesRestoreNothingOutsideTheirFolders)
{
    // The current tree sits beside the folders restored into; the archive aims at it.
    const QString huidig = m_dir.Write(QStringLiteral("Huidig.stwf"), "huidige boom");
    m_dir.Write(QStringLiteral("Huidig.log"), "huidige log");
    // From herstel/boom, "../../Huidig.log" and "Fotos/../../../Huidig.stwf" lead exactly to the
    // current tree's files, as does the absolute path in huidig. The links carry their target as
    // data. One ordinary picture and one tree with its log are mixed in, to show that the rest of
    // the archive is still restored.
    const QString archief = Archief(m_dir, QStringLiteral("Vijandig.qix"),
                                    {{QStringLiteral("../Huidig.stwf"), "overschreven"},
                                     {QStringLiteral("../../Huidig.log"), "overschreven"},
                                     {huidig, "overschreven"},
                                     {QStringLiteral("Fotos/../../../Huidig.stwf"), "overschreven"},
                                     {QStringLiteral("Koppeling.stwf"), "/etc/passwd", true},
                                     {QStringLiteral("link.jpg"), "/etc/passwd", true},
                                     {QStringLiteral("..\\buiten.jpg"), "buiten"},
                                     {QStringLiteral("Fotos/goed.jpg"), "goed"},
                                     {QStringLiteral("Goed.stwf"), "boom"},
                                     {QStringLiteral("Goed.log"), "log"}});
    const QString boom = m_dir.MakeDir(QStringLiteral("herstel/boom"));
    const QString media = m_dir.MakeDir(QStringLiteral("herstel/media"));
    // Taken after the archive and the folders are made, so that whatever is extra afterwards comes
    // from the restore.
    const QStringList voor = Bestanden(m_dir.Path());
    Opname o;
    EXPECT_EQ(Terugzetten::InspectBackupZip(archief), QStringLiteral("Goed.stwf"));
    EXPECT_FALSE(Terugzetten::RestoreBackup(archief, boom + QStringLiteral("/Goed.stwf"), media, true, true,
                                            o.Diensten()));
    EXPECT_EQ(Bestanden(boom), (QStringList{QStringLiteral("Goed.log"), QStringLiteral("Goed.stwf")}));
    EXPECT_EQ(Bestanden(media), QStringList{QStringLiteral("Fotos/goed.jpg")});
    // What remains after removing the earlier files is what the restore added anywhere below the
    // temporary folder. An overwritten file would not show up here, which is why the contents are
    // compared as well.
    QStringList erbij = Bestanden(m_dir.Path());
    for (const QString& f : voor)
        erbij.removeOne(f);
    EXPECT_EQ(erbij, (QStringList{QStringLiteral("herstel/boom/Goed.log"), QStringLiteral("herstel/boom/Goed.stwf"),
                                  QStringLiteral("herstel/media/Fotos/goed.jpg")}));
    EXPECT_EQ(m_dir.Read(QStringLiteral("Huidig.stwf")), QByteArray("huidige boom"));
    EXPECT_EQ(m_dir.Read(QStringLiteral("Huidig.log")), QByteArray("huidige log"));
    // All refused entries are reported together in one message, each name on its own line. The
    // size is asserted first because the checks below take the first element.
    ASSERT_EQ(o.fouten.size(), 1);
    for (const QString& naam : {QStringLiteral("../Huidig.stwf"), QStringLiteral("../../Huidig.log"), huidig,
                               QStringLiteral("Koppeling.stwf"), QStringLiteral("link.jpg"),
                               QStringLiteral("../buiten.jpg")})
        EXPECT_TRUE(o.fouten.first().contains(QStringLiteral("\r\n") + naam)) << naam.toStdString();
    // The backslash name is reported with a forward slash, and entries that were restored are not
    // mentioned.
    EXPECT_FALSE(o.fouten.first().contains(QStringLiteral("goed.jpg")));
}

TEST_F(RestoreTest, DamagedEntryThrowsAndLeavesTheChosenTreeAsItWas)
{
    const QString archief = Archief(m_dir, QStringLiteral("Kapot.qix"),
                                    {{QStringLiteral("Familie.stwf"), "boom"},
                                     {QStringLiteral("Familie.log"), "logregels van de stamboom"}});
    // The stored CRC of the second entry (in its local header and in the
    // directory) no longer matches its data.
    QByteArray bytes = m_dir.Read(QStringLiteral("Kapot.qix"));
    // The first local header is at offset 0, so the search from 4 finds the second. The check on
    // the directory entries does the same from the first directory header onwards.
    const qsizetype tweede = bytes.indexOf("PK\x03\x04", 4);
    ASSERT_GT(tweede, 0);
    const qsizetype dir = bytes.indexOf("PK\x01\x02");
    const qsizetype dirTweede = bytes.indexOf("PK\x01\x02", dir + 4);
    ASSERT_GT(dirTweede, dir);
    // The CRC starts at byte 14 of a local header and at byte 16 of a directory entry. Flipping
    // the same byte in both keeps them equal to each other, so what fails is the comparison with
    // the unpacked data. XOR with 0xFF changes the byte whatever its value was.
    bytes[tweede + 14] = static_cast<char>(bytes[tweede + 14] ^ 0xFF);
    bytes[dirTweede + 16] = static_cast<char>(bytes[dirTweede + 16] ^ 0xFF);
    WriteFileBytes(archief, bytes);
    const QString boom = m_dir.MakeDir(QStringLiteral("bomen"));
    Opname o;
    m_dir.Write(QStringLiteral("bomen/Familie.stwf"), "de boom die er stond");
    // The tree entry comes first and is intact; only the log after it is damaged. The existing
    // tree may therefore not be replaced until every main file has been unpacked.
    EXPECT_THROW(Terugzetten::RestoreBackup(archief, boom + QStringLiteral("/Familie.stwf"), QString(), true,
                                            false, o.Diensten()),
                 StwError);
    // The restored tree is whole or not there: the chosen tree stays as it was.
    EXPECT_EQ(Bestanden(boom), QStringList{QStringLiteral("Familie.stwf")});
    EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Familie.stwf")), QByteArray("de boom die er stond"));
    // Bestanden lists files only; this count includes folders, so an empty working folder left
    // behind would be noticed too.
    EXPECT_TRUE(QDir(boom).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1);
    // The progress display must also be hidden when the restore ends in an exception.
    EXPECT_EQ(o.voortgang.value(o.voortgang.size() - 1), QStringLiteral("verberg"));
}

// The archive's tree and its log become the chosen tree's files; no other file
// of the folder is written, renamed or removed: not the same-named tree of the
// archive, not another tree's log the archive also holds.
TEST_F(RestoreTest, ARestoreUnderAnotherNameWritesOnlyTheChosenTree)
{
    // "Familie.log" has the base name of the archive's tree and follows it to the new name.
    // "Ander.log" belongs to another tree and must not be written at all.
    const QString archief = Archief(m_dir, QStringLiteral("Familie.qix"),
                                    {{QStringLiteral("Familie.stwf"), "teruggezette boom"},
                                     {QStringLiteral("Familie.log"), "teruggezette log"},
                                     {QStringLiteral("Ander.log"), "log van een andere boom"}});
    const QString boom = m_dir.MakeDir(QStringLiteral("bomen")) + QLatin1Char('/');
    struct Bestand
    {
        const char* naam;
        QByteArray bytes;
    };
    // Files with the same names as the archive's entries but different contents, so an overwrite
    // shows in the bytes. The last one lies in a folder beside the trees and must survive as well.
    const Bestand eigen[] = {{"bomen/Familie.stwf", "eigen boom"},
                             {"bomen/Familie.log", "eigen log"},
                             {"bomen/Ander.log", "log van Ander"},
                             {"bomen/_0x5C3E1350_Familie/Familie_sp.qdt", "werk"}};
    for (const Bestand& b : eigen)
        m_dir.Write(QString::fromUtf8(b.naam), b.bytes);
    // The order matters: the first round needs a folder without "Anders", and its result is still
    // there in the second. That round first puts old contents in both files, so a restore that
    // wrote nothing could not pass on the first round's work.
    for (const bool bestaat : {false, true}) {
        SCOPED_TRACE(bestaat ? "over an older Anders" : "a new name");
        if (bestaat) {
            m_dir.Write(QStringLiteral("bomen/Anders.stwf"), "oud");
            // The chosen tree is read-only in this round, which must not prevent it from being
            // replaced.
            ASSERT_TRUE(WriteFileAttributes(boom + QStringLiteral("Anders.stwf"), FILE_ATTRIBUTE_READONLY));
            m_dir.Write(QStringLiteral("bomen/Anders.log"), "oude log");
        }
        Opname o;
        EXPECT_FALSE(Terugzetten::RestoreBackup(archief, boom + QStringLiteral("Anders.stwf"), QString(),
                                                true, false, o.Diensten()));
        EXPECT_TRUE(o.fouten.isEmpty());
        EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Anders.stwf")), QByteArray("teruggezette boom"));
        EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Anders.log")), QByteArray("teruggezette log"));
        for (const Bestand& b : eigen)
            EXPECT_EQ(m_dir.Read(QString::fromUtf8(b.naam)), b.bytes) << b.naam;
        // The full listing, hidden entries and folders included, shows that no temporary name
        // stays behind and that nothing was renamed or removed.
        EXPECT_EQ(QDir(boom).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral("Ander.log"), QStringLiteral("Anders.log"),
                               QStringLiteral("Anders.stwf"), QStringLiteral("Familie.log"),
                               QStringLiteral("Familie.stwf"), QStringLiteral("_0x5C3E1350_Familie")}));
    }
}

} // namespace
