// The backup worker: the archive it writes (entries, order, names, bytes), the
// media pass with its free-space rule and its confinement to the material
// folder, the progress it reports, and a stopped or failing backup, which
// leaves the older archive at the target as it was.

#include "BackupBoom.h"

#include "filemaint/Backup.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Records what the worker tells its window; can stop the worker at a step.
class Venster : public BackupVoortgang
{
public:
    // Both values are stored before the stop test, so the step that triggers a stop is itself the
    // last one recorded.
    void Voortgang(std::uint32_t maximum, std::int32_t positie) override
    {
        maxima.push_back(maximum);
        posities.push_back(positie);
        if (werker && positie == stopBij) werker->Stop();
    }
    void Informatie(const QString& tekst) override { meldingen << tekst; }

    std::vector<std::uint32_t> maxima;
    std::vector<std::int32_t> posities;
    QStringList meldingen;
    // Set by Maak for the length of one run only: the worker is a local there, so the pointer must
    // be null again before it goes.
    Veiligheidskopie* werker = nullptr;
    // Steps count from 1, so -1 matches none and the run goes to its end.
    std::int32_t stopBij = -1;
};

// Shared ground for the backup tests: Maak runs one worker against the tree and archive path of
// BackupBoom and leaves what it reported in venster, maximum and fout, for the test to check
// afterwards.
class BackupWerker : public BackupBoom
{
protected:
    // Runs a backup to the end and gives its outcome.
    BackupAfloop Maak(bool sluiten = false, Veiligheidskopie::VrijeRuimteBron vrij = {})
    {
        Veiligheidskopie werker(*boom, archief, &venster, sluiten);
        // The window must know its worker before Start, since a step that asks for a stop may be
        // reported as soon as the thread runs.
        venster.werker = &werker;
        // An empty source is not passed on, so the worker keeps the one it has by itself.
        if (vrij) werker.ZetVrijeRuimteBron(std::move(vrij));
        maximum = werker.StapMaximum();
        werker.Start();
        werker.WaitFor();
        // Read after WaitFor, when the thread has ended, and before the worker goes out of scope.
        fout = werker.FatalException();
        venster.werker = nullptr;
        return werker.Afloop();
    }

    // Builds the expected archive: the given media in their order, then the tree file and its log.
    // Those two are read from disk at the moment of the call, so call it while they are as the
    // backup saw them.
    std::vector<ArchiefEntry> Media(std::initializer_list<std::pair<const char*, QByteArray>> lijst)
    {
        std::vector<ArchiefEntry> uit;
        for (const auto& [naam, bytes] : lijst) uit.push_back({QString::fromUtf8(naam), bytes});
        for (const ArchiefEntry& e : HoofdBestanden()) uit.push_back(e);
        return uit;
    }

    // Its lists grow over successive runs; a test with several cases assigns a fresh Venster
    // before each.
    Venster venster;
    std::uint32_t maximum = 0;
    QString fout;
};

struct ZonderMedia
{
    const char* geval;
    bool files;
    bool materiaalMap;
    bool sluiten;
};

TEST_F(BackupWerker, WithoutMediaTheArchiveHoldsTheTreeFileAndItsLogAndNothingElse)
{
    // A file and a record that would be taken if media were allowed, so that an archive without
    // them shows the condition at work.
    MediaBestand(QStringLiteral("a.jpg"), "beeld");
    MateriaalRecord(QStringLiteral("a.jpg"));
    // Each row has just one condition that keeps media out; the other two would let them in.
    const ZonderMedia gevallen[] = {
        {"Files off", false, true, false},
        {"no material folder", true, false, false},
        {"the tree is being closed", true, true, true},
    };
    for (const ZonderMedia& g : gevallen) {
        SCOPED_TRACE(g.geval);
        ZetMedia(g.files, g.materiaalMap ? media : QString());
        // Without this an archive left by the previous case could pass for the result of this one.
        QFile::remove(archief);
        venster = Venster();
        ASSERT_EQ(Maak(g.sluiten), BackupAfloop::Gelukt) << fout.toStdString();
        EXPECT_EQ(LeesArchief(archief), HoofdBestanden());
        EXPECT_EQ(RuweNamen(archief), (QStringList{QStringLiteral("Klein.stwf"), QStringLiteral("Klein.log")}));
        EXPECT_EQ(maximum, 2u);
        EXPECT_EQ(venster.posities, (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(venster.maxima, (std::vector<std::uint32_t>{2, 2}));
    }
}

TEST_F(BackupWerker, MediaComeFirstInSlotOrderUnderTheirStoredPathTexts)
{
    ZetMedia(true, media);
    // 70005 bytes with a different tail, so that a copy cut short or missing its last part does
    // not compare equal.
    const QByteArray foto = MediaBestand(QStringLiteral("foto/a.jpg"), QByteArray(70000, 'f') + "einde");
    const QByteArray tekst = MediaBestand(QStringLiteral("b.txt"), "tekst van b");
    const QByteArray leeg = MediaBestand(QStringLiteral("leeg.wav"), QByteArray());
    // This file does exist, so the two records that name it are skipped for where it lies and not
    // because it is missing.
    WriteFileBytes(tmp.path() + QStringLiteral("/buiten.jpg"), "buiten de map");
    MateriaalRecord(QStringLiteral("foto\\a.jpg"));
    MateriaalRecord(QStringLiteral("ontbreekt.jpg"));     // no such file
    MateriaalRecord(std::nullopt);                        // no path text
    MateriaalRecord(QStringLiteral("..\\buiten.jpg"));    // out of the material folder
    MateriaalRecord(tmp.path() + QStringLiteral("/buiten.jpg")); // absolute
    MateriaalRecord(QStringLiteral("b.txt"), true);       // a deleted slot still counts
    MateriaalRecord(QStringLiteral("foto\\a.jpg"));       // the same name again: one entry
    MateriaalRecord(QStringLiteral("leeg.wav"));

    ASSERT_EQ(Maak(), BackupAfloop::Gelukt) << fout.toStdString();
    // The archive reader refuses two entries of one name, so the second record
    // naming a file already taken adds nothing.
    EXPECT_EQ(LeesArchief(archief), Media({{"foto/a.jpg", foto}, {"b.txt", tekst}, {"leeg.wav", leeg}}));
    // The local header keeps the backslash of the record's text, while ZipLezer gives the same
    // entry as foto/a.jpg.
    EXPECT_EQ(RuweNamen(archief), (QStringList{QStringLiteral("foto\\a.jpg"), QStringLiteral("b.txt"),
                                               QStringLiteral("leeg.wav"), QStringLiteral("Klein.stwf"),
                                               QStringLiteral("Klein.log")}));
    // One step per slot visited and per main file.
    EXPECT_EQ(maximum, 8u + 2u);
    // Skipped records take their step too: eight slots and two main files give 1 to 10 without a
    // gap, though only three media are stored.
    std::vector<std::int32_t> stappen;
    for (std::int32_t i = 1; i <= 10; ++i) stappen.push_back(i);
    EXPECT_EQ(venster.posities, stappen);
    EXPECT_TRUE(venster.meldingen.isEmpty());
}

struct Ruimte
{
    const char* geval;
    // In bytes; -1 stands for a free space that could not be found out, which must not hold media
    // back.
    qint64 vrij;
    int mediaOpgenomen; // of the three files of 1000 bytes each
    bool melding;
};

TEST_F(BackupWerker, TheFreeSpaceMustHoldOnePointOneTimesTheMediaCountedSoFar)
{
    ZetMedia(true, media);
    std::vector<ArchiefEntry> bestanden;
    for (const char* naam : {"1.jpg", "2.jpg", "3.jpg"}) {
        const QString n = QString::fromLatin1(naam);
        // Each file is filled with its own digit, so files exchanged in the archive would be
        // noticed.
        bestanden.push_back({n, MediaBestand(n, QByteArray(1000, naam[0]))});
        MateriaalRecord(n);
    }
    // The test is on the running total: the first file needs 1.1 * 1000 = 1100, so 1099 admits
    // none; the second brings it to 2200, and with exactly that free the third is left out.
    const Ruimte gevallen[] = {
        {"too little for the first file", 1099, 0, true},
        {"just enough for the first", 1100, 1, true},
        {"enough for two", 2200, 2, true},
        // 1.1 * 3000 is a little more than 3300 as a floating-point value.
        {"enough for all", 3301, 3, false},
        {"free space unknown", -1, 3, false},
    };
    for (const Ruimte& g : gevallen) {
        SCOPED_TRACE(g.geval);
        venster = Venster();
        QString gevraagd;
        ASSERT_EQ(Maak(false, [&](const QString& pad) { gevraagd = pad; return g.vrij; }), BackupAfloop::Gelukt);
        EXPECT_EQ(gevraagd, archief);
        std::vector<ArchiefEntry> verwacht(bestanden.begin(), bestanden.begin() + g.mediaOpgenomen);
        for (const ArchiefEntry& e : HoofdBestanden()) verwacht.push_back(e);
        EXPECT_EQ(LeesArchief(archief), verwacht);
        // One message per run, however many files are left out: with 1099 free all three are, and
        // it still appears once.
        EXPECT_EQ(venster.meldingen, g.melding ? QStringList{QString::fromUtf8(kTeWeinigRuimte)} : QStringList{});
    }
}

TEST_F(BackupWerker, ASuccessfulBackupReplacesAnOlderArchiveAndLeavesNoTemporary)
{
    // This text is no archive, so entries read back afterwards can only come from the new backup.
    WriteFileBytes(archief, "een oudere kopie");
    ASSERT_EQ(Maak(), BackupAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(LeesArchief(archief), HoofdBestanden());
    EXPECT_EQ(BestandenIn(doelMap), QStringList{QFileInfo(archief).fileName()});
}

TEST_F(BackupWerker, AStopDuringTheMediaPassAddsNoMainFileAndKeepsTheOlderArchive)
{
    ZetMedia(true, media);
    for (const char* naam : {"1.jpg", "2.jpg", "3.jpg"}) {
        MediaBestand(QString::fromLatin1(naam), "beeld");
        MateriaalRecord(QString::fromLatin1(naam));
    }
    // The three slots report steps 1 to 3 and the main files 4 and 5, so the stops fall at the
    // first slot, the last slot and the first main file.
    for (const std::int32_t stap : {1, 3, 4}) {
        SCOPED_TRACE(stap);
        WriteFileBytes(archief, "een oudere kopie");
        venster = Venster();
        // Set after the fresh Venster, whose assignment puts stopBij back to -1.
        venster.stopBij = stap;
        EXPECT_EQ(Maak(), BackupAfloop::Gestopt);
        EXPECT_EQ(venster.posities.back(), stap);
        EXPECT_EQ(ReadFileBytes(archief), QByteArray("een oudere kopie"));
        // The older archive is the sole file left, so the stopped run has cleared away its
        // unfinished one.
        EXPECT_EQ(BestandenIn(doelMap), QStringList{QFileInfo(archief).fileName()});
    }
}

TEST_F(BackupWerker, AFileThatCannotBeReadFailsTheBackupAndKeepsTheOlderArchive)
{
    // The link's target is readable, so the second case fails because the tree file is a link and
    // not for want of bytes.
    WriteFileBytes(tmp.path() + QStringLiteral("/elders.stwf"), "elders");
    struct Fout
    {
        const char* geval;
        std::function<void()> maak;
    };
    const QByteArray container = ReadFileBytes(Container());
    // The faults are only described here and take effect when the loop calls maak, so the log can
    // still be read intact below.
    const Fout gevallen[] = {
        {"the tree file is missing", [&] { QFile::remove(Container()); }},
        {"the tree file is a link",
         [&] { QFile::remove(Container()); QFile::link(tmp.path() + QStringLiteral("/elders.stwf"), Container()); }},
        {"the log is a folder", [&] { QFile::remove(LogBestand()); QDir().mkdir(LogBestand()); }},
    };
    const QByteArray log = ReadFileBytes(LogBestand());
    for (const Fout& g : gevallen) {
        SCOPED_TRACE(g.geval);
        g.maak();
        WriteFileBytes(archief, "een oudere kopie");
        EXPECT_EQ(Maak(), BackupAfloop::Mislukt);
        EXPECT_FALSE(fout.isEmpty());
        EXPECT_EQ(ReadFileBytes(archief), QByteArray("een oudere kopie"));
        EXPECT_EQ(BestandenIn(doelMap), QStringList{QFileInfo(archief).fileName()});
        // Put the tree's files back for the next case.
        QFile::remove(Container());
        // Has effect only after the third case, where the folder must go before a file can take
        // its name; on a plain file rmdir just fails.
        QDir().rmdir(LogBestand());
        // The link of the second case has to be gone by now, or this write would follow it into
        // elders.stwf.
        WriteFileBytes(Container(), container);
        WriteFileBytes(LogBestand(), log);
    }
}

TEST_F(BackupWerker, AMediaFileThatCannotBeReadIsLeftOutAndTheBackupGoesOn)
{
    ZetMedia(true, media);
    const QByteArray goed = MediaBestand(QStringLiteral("goed.jpg"), "goed");
    WriteFileBytes(tmp.path() + QStringLiteral("/elders.jpg"), "elders");
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/elders.jpg"), media + QStringLiteral("/link.jpg")));
    // The link comes before the good file, so finding goed.jpg in the archive shows that the pass
    // went on after the failure.
    MateriaalRecord(QStringLiteral("link.jpg"));
    MateriaalRecord(QStringLiteral("goed.jpg"));
    ASSERT_EQ(Maak(), BackupAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(LeesArchief(archief), Media({{"goed.jpg", goed}}));
}

TEST_F(BackupWerker, WithoutAWindowTheLackOfRoomGoesToTheTreesInformationService)
{
    ZetMedia(true, media);
    MediaBestand(QStringLiteral("1.jpg"), QByteArray(1000, 'x'));
    MateriaalRecord(QStringLiteral("1.jpg"));
    QStringList meldingen;
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.Informatie = [&](const QString& tekst) { meldingen << tekst; };
    // Gives back the services that were in force; they are restored after the worker has ended,
    // because the replacement refers to the local meldingen.
    const StamboomDiensten vorig = ZetStamboomDiensten(d);
    Veiligheidskopie werker(*boom, archief, nullptr, false);
    // Ten bytes are far below the 1100 that the one file of 1000 bytes needs.
    werker.ZetVrijeRuimteBron([](const QString&) { return qint64{10}; });
    werker.Start();
    werker.WaitFor();
    ZetStamboomDiensten(vorig);
    EXPECT_EQ(werker.Afloop(), BackupAfloop::Gelukt);
    EXPECT_EQ(meldingen, QStringList{QString::fromUtf8(kTeWeinigRuimte)});
    EXPECT_EQ(LeesArchief(archief), HoofdBestanden());
}

} // namespace

namespace {

// A fresh install has no backup folder yet: the worker makes the archive's
// folder, parents included. A folder that cannot be made (a file in its place)
// fails the backup with a message naming it, and writes nothing.
TEST_F(BackupWerker, TheArchivesFolderIsMadeWithItsParentsOrTheBackupFailsNamingIt)
{
    const QString nieuw = tmp.path() + QStringLiteral("/Thuis/Stirwen/Veiligheidskopieen");
    archief = nieuw + QStringLiteral("/Klein_202401011200.qix");
    EXPECT_EQ(Maak(true), BackupAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(LeesArchief(archief), HoofdBestanden());

    const QString bezet = tmp.path() + QStringLiteral("/Bezet");
    WriteFileBytes(bezet, "een bestand");
    // The file stands first in the place of the folder itself, then in that of its parent; both
    // times the message names the whole folder asked for.
    for (const QString& map : {bezet, bezet + QStringLiteral("/Onder")}) {
        SCOPED_TRACE(map.toStdString());
        archief = map + QStringLiteral("/Klein_202401011200.qix");
        EXPECT_EQ(Maak(true), BackupAfloop::Mislukt);
        EXPECT_EQ(fout, QStringLiteral("Kan map ") + map + QStringLiteral(" niet aanmaken"));
        EXPECT_EQ(ReadFileBytes(bezet), QByteArray("een bestand"));
    }
}

} // namespace
