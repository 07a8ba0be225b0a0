// The opening's unpack leaves the syncs of its members to a worker. Until that
// worker has them on the disk the folder carries the unpack marker, which makes
// the next opening remove the folder as holding no work; the first change of the
// run waits for the worker. So a run killed at any file-system change of opening
// and editing reopens either as saved or with its edit, and an edit that was made
// survives a kill.

#include "BoomFixture.h"
#include "TreeTestSupport.h"

#include "base/FileOperations.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/StwThread.h"
#include "platform/SyncGathering.h"
#include "support/ChildRun.h"
#include "support/FileSystemStepsState.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kMapVariabele = "STW_UITPAK_SCHIJF_MAP";
const char* const kStapVariabele = "STW_UITPAK_SCHIJF_STAP";

constexpr std::uint32_t kPersonen = 12;
// The person the killed run adds: no generated person has this number.
constexpr std::uint32_t kNieuw = 7001;

void Voorbereid(const QString& map)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ZetProgramFolder(map);
}

QString Container(const QString& map)
{
    return map + QStringLiteral("/Fam.stwf");
}

QString Werkmap(const QString& map)
{
    return map + QStringLiteral("/_0x5C3E1350_Fam");
}

bool MaakOpgeslagenBoom(const QString& map)
{
    Voorbereid(map);
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(Container(map), kPersonen);
    return boom && boom->BoomBewaren();
}

bool HeeftPersoon(Stamboom& boom, std::uint32_t nummer)
{
    const objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
        if (lijst.SortedAt(i) == nummer) return true;
    return false;
}

// Messages of the opening, gathered instead of shown.
class Meldingen
{
public:
    Meldingen()
    {
        StamboomDiensten d;
        d.Fout = [this](const QString& t) { lijst << QStringLiteral("fout: ") + t; };
        d.Informatie = [this](const QString& t) { lijst << QStringLiteral("info: ") + t; };
        d.Vraag = [this](const QString& t) {
            lijst << QStringLiteral("vraag: ") + t;
            return true;
        };
        vorige = ZetStamboomDiensten(d);
    }
    ~Meldingen() { ZetStamboomDiensten(vorige); }
    QStringList lijst;

private:
    StamboomDiensten vorige;
};

} // namespace

// The run that is killed: opens the saved tree and adds a person, counting every
// file-system change from the opening on (the worker's syncs included), then
// kills itself: the edit made must outlive that kill too.
TEST(UitpakOpSchijfKind, OpenenEnWijzigen)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of UitpakOpSchijf";
    filesystem_steps::killAt = qEnvironmentVariable(kStapVariabele).toLongLong();
    // This run only ever ends by SIGKILL, which loses nothing of the page cache.
    filesystem_steps::skipSync = true;
    Voorbereid(map);
    Stamboom boom(nullptr, true);
    filesystem_steps::armed = true;
    ASSERT_TRUE(boom.BoomOpenen(Container(map), false));
    // Made by the open alone, which counts no step: the edit begins.
    const int fd = ::open(QFile::encodeName(map + QStringLiteral("/bewerking")).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(boom.Personen.Append(PERSOON(kNieuw), true));
    filesystem_steps::armed = false;
    if (filesystem_steps::killAt == 0)
        WriteFileBytes(map + QStringLiteral("/steps"), QByteArray::number(filesystem_steps::taken.load()));
    WriteFileBytes(map + QStringLiteral("/gewijzigd"), "1");
    ::kill(::getpid(), SIGKILL);
}

TEST(UitpakOpSchijf, ElkeStapLaatDeOpgeslagenBoomOfDeWijzigingNa)
{
    // The saved tree, made once; each run gets a copy of its container.
    TempDir bron;
    ASSERT_TRUE(MaakOpgeslagenBoom(bron.Path()));
    const QByteArray opgeslagen = ReadFileBytes(Container(bron.Path()));
    const auto draai = [&opgeslagen](const QString& map, std::int64_t stap) {
        WriteFileBytes(Container(map), opgeslagen);
        return RunTestChild(QStringLiteral("UitpakOpSchijfKind.OpenenEnWijzigen"),
                            {{QString::fromLatin1(kMapVariabele), map},
                             {QString::fromLatin1(kStapVariabele), QString::number(stap)}});
    };
    // Opens what the killed run left; true when it holds the edit.
    const auto heropen = [](const QString& map) {
        // Killed before the edit began: the saved tree, unchanged.
        const bool bewerkt = QFileInfo::exists(map + QStringLiteral("/bewerking"));
        Voorbereid(map);
        Meldingen meldingen;
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(Container(map), false));
        const bool metWijziging = HeeftPersoon(boom, kNieuw);
        EXPECT_EQ(boom.Personenlijst().Count(), kPersonen + (metWijziging ? 1u : 0u));
        // The edit is unsaved work. A run killed between marking a member and
        // writing it leaves the mark without the edit: changed, nothing lost.
        if (metWijziging) {
            EXPECT_TRUE(boom.IsGewijzigd());
        }
        if (!bewerkt) {
            EXPECT_FALSE(boom.IsGewijzigd());
        }
        EXPECT_TRUE(bewerkt || !metWijziging);
        EXPECT_TRUE(meldingen.lijst.isEmpty()) << meldingen.lijst.join(u'\n').toStdString();
        return metWijziging;
    };

    TempDir heel;
    const ChildRunResult volledig = draai(heel.Path(), 0);
    ASSERT_FALSE(volledig.normalExit) << volledig.output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(heel.FilePath(QStringLiteral("gewijzigd")))) << volledig.output.toStdString();
    const std::int64_t stappen = ReadFileBytes(heel.FilePath(QStringLiteral("steps"))).toLongLong();
    ASSERT_GT(stappen, 50) << "the unpack, its syncs and the edit must reach the disk";
    {
        SCOPED_TRACE("killed after the edit");
        EXPECT_TRUE(heropen(heel.Path()));
    }

    for (std::int64_t stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(testing::Message() << "killed at step " << stap << " of " << stappen);
        TempDir dir;
        const ChildRunResult run = draai(dir.Path(), stap);
        ASSERT_FALSE(run.normalExit) << run.output.toStdString();
        ASSERT_FALSE(QFileInfo::exists(dir.FilePath(QStringLiteral("gewijzigd"))));
        (void)heropen(dir.Path());
    }
}

namespace {

// Holds the unpack's worker before its first sync until released.
class VastgehoudenWerker
{
public:
    VastgehoudenWerker()
    {
        StamboomContainer::ZetDuurzaamHaak([this] {
            std::unique_lock lock(m_slot);
            m_gestart = true;
            m_wissel.notify_all();
            m_wissel.wait(lock, [this] { return m_vrij; });
        });
    }
    ~VastgehoudenWerker()
    {
        LaatGaan();
        StamboomContainer::WachtOpUitpakken();
        StamboomContainer::ZetDuurzaamHaak({});
    }
    void WachtOpStart()
    {
        std::unique_lock lock(m_slot);
        m_wissel.wait(lock, [this] { return m_gestart; });
    }
    void LaatGaan()
    {
        std::lock_guard lock(m_slot);
        m_vrij = true;
        m_wissel.notify_all();
    }

private:
    std::mutex m_slot;
    std::condition_variable m_wissel;
    bool m_gestart = false;
    bool m_vrij = false;
};

} // namespace

// While the worker has not synced, the opened tree's folder carries the marker;
// once it has, the marker is gone and every member holds the container's bytes.
TEST(UitpakOpSchijf, DeMarkeringBlijftTotDeLedenOpDeSchijfStaan)
{
    TempDir dir;
    ASSERT_TRUE(MaakOpgeslagenBoom(dir.Path()));
    const QString marker = Werkmap(dir.Path()) + u'/' + QLatin1String(StamboomContainer::kUitpakMarkering);
    Voorbereid(dir.Path());
    Meldingen meldingen;
    Stamboom boom(nullptr, true);
    {
        VastgehoudenWerker werker;
        ASSERT_TRUE(boom.BoomOpenen(Container(dir.Path()), false));
        werker.WachtOpStart();
        EXPECT_TRUE(QFileInfo::exists(marker));
        EXPECT_EQ(boom.Personenlijst().Count(), kPersonen);
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(Werkmap(dir.Path()), QStringLiteral("Fam"), leden);
    int vergeleken = 0;
    for (const StirwenbestandInformatie& lid : leden) {
        const QByteArray inhoud = ReadFileBytes(lid.Pad);
        const std::optional<QByteArray> opgeslagen = StamboomContainer::LeesLid(
            Container(dir.Path()), QStringLiteral("Fam"), QFileInfo(lid.Pad).fileName(), 0, inhoud.size());
        ASSERT_TRUE(opgeslagen) << lid.Pad.toStdString();
        EXPECT_EQ(*opgeslagen, inhoud) << lid.Pad.toStdString();
        // Exactly read-only and unmarked: no member holds unsaved work.
        EXPECT_EQ(ReadFileAttributes(lid.Pad), FILE_ATTRIBUTE_READONLY) << lid.Pad.toStdString();
        ++vergeleken;
    }
    EXPECT_GE(vergeleken, 40);
    EXPECT_TRUE(meldingen.lijst.isEmpty()) << meldingen.lijst.join(u'\n').toStdString();
}

// A tree opened inside a folder that a crash leaves to be removed whole (where an
// import builds a new tree) needs nothing on the disk for a later opening: no
// marker and no worker, and its first change passes at once. Inside a kept
// folder's gathering the opening is guarded as always.
TEST(UitpakOpSchijf, InEenMapDieNaEenCrashWeggaatGeenMarkeringNochWerker)
{
    for (const bool weg : {true, false}) {
        SCOPED_TRACE(weg ? "removed after a crash" : "kept");
        TempDir dir;
        ASSERT_TRUE(MaakOpgeslagenBoom(dir.Path()));
        const QString marker =
            Werkmap(dir.Path()) + u'/' + QLatin1String(StamboomContainer::kUitpakMarkering);
        Voorbereid(dir.Path());
        Meldingen meldingen;
        std::atomic<int> werkers{0};
        StamboomContainer::ZetDuurzaamHaak([&werkers] { ++werkers; });
        const auto haakWeg = qScopeGuard([] { StamboomContainer::ZetDuurzaamHaak({}); });
        {
            StwSyncGathering syncs(dir.Path(), weg ? StwSyncGathering::Folder::RemovedAfterCrash
                                                   : StwSyncGathering::Folder::Kept);
            Stamboom boom(nullptr, true);
            ASSERT_TRUE(boom.BoomOpenen(Container(dir.Path()), false));
            if (weg) EXPECT_FALSE(QFileInfo::exists(marker));
            StamboomContainer::WachtOpUitpakken();
            EXPECT_EQ(werkers.load(), weg ? 0 : 1);
            EXPECT_EQ(boom.Personenlijst().Count(), kPersonen);
            // Members whole, exactly read-only, as the guarded opening leaves them.
            QList<StirwenbestandInformatie> leden;
            ListTreeFiles(Werkmap(dir.Path()), QStringLiteral("Fam"), leden);
            int vergeleken = 0;
            for (const StirwenbestandInformatie& lid : leden) {
                const QByteArray inhoud = ReadFileBytes(lid.Pad);
                const std::optional<QByteArray> opgeslagen =
                    StamboomContainer::LeesLid(Container(dir.Path()), QStringLiteral("Fam"),
                                               QFileInfo(lid.Pad).fileName(), 0, inhoud.size());
                ASSERT_TRUE(opgeslagen) << lid.Pad.toStdString();
                EXPECT_EQ(*opgeslagen, inhoud) << lid.Pad.toStdString();
                EXPECT_EQ(ReadFileAttributes(lid.Pad), FILE_ATTRIBUTE_READONLY) << lid.Pad.toStdString();
                ++vergeleken;
            }
            EXPECT_GE(vergeleken, 40);
            // A change is made and kept.
            ASSERT_TRUE(boom.Personen.Append(PERSOON(kNieuw), true));
            ASSERT_TRUE(boom.BoomBewaren());
        }
        EXPECT_FALSE(QFileInfo::exists(marker));
        Stamboom heropend(nullptr, true);
        ASSERT_TRUE(heropend.BoomOpenen(Container(dir.Path()), false));
        EXPECT_EQ(heropend.Personen.Count(), kPersonen + 1);
        EXPECT_TRUE(meldingen.lijst.isEmpty()) << meldingen.lijst.join(u'\n').toStdString();
    }
}

// A run that ended before its worker synced (a power loss may leave its members
// marked, as files whose marks never reached the disk read): the next opening
// removes the folder with a log line and opens the saved tree, unchanged.
TEST(UitpakOpSchijf, EenMapMetMarkeringHoudtGeenWerk)
{
    TempDir dir;
    ASSERT_TRUE(MaakOpgeslagenBoom(dir.Path()));
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        Voorbereid(dir.Path());
        StamboomContainer::ZetDuurzaamHaak([] { ::kill(::getpid(), SIGKILL); });
        Stamboom boom(nullptr, true);
        (void)boom.BoomOpenen(Container(dir.Path()), false);
        StamboomContainer::WachtOpUitpakken();
        ::_exit(3); // the worker never ran
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(Werkmap(dir.Path()) + u'/' + QLatin1String(StamboomContainer::kUitpakMarkering)));
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(Werkmap(dir.Path()), QStringLiteral("Fam"), leden);
    ASSERT_FALSE(leden.isEmpty());
    for (const StirwenbestandInformatie& lid : leden) {
        // Marked, and cut short as bytes that never reached the disk.
        ASSERT_TRUE(WriteFileAttributes(lid.Pad, FILE_ATTRIBUTE_ARCHIVE));
        ASSERT_TRUE(QFile::resize(lid.Pad, 0));
    }

    Voorbereid(dir.Path());
    Meldingen meldingen;
    LogCapture log;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(Container(dir.Path()), false));
    EXPECT_EQ(boom.Personenlijst().Count(), kPersonen);
    EXPECT_FALSE(boom.IsGewijzigd());
    EXPECT_TRUE(meldingen.lijst.isEmpty()) << meldingen.lijst.join(u'\n').toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("Uitpakken was niet op de schijf afgerond; werkmap verwijderd: ")));
}
