// Every writer that makes temporaries (a backup, a restore under a new name, a
// clean-up that packs, a check and repair, the save of a container) killed at a
// spread of its file-system changes: after the clean-up of the next start and
// the reopening of the tree, no name of the program's temporaries is left and
// the tree opens whole. The test runs this binary again as the writer and
// kills it at the chosen change (KillStappen.h).

#include "filemaint/Backup.h"
#include "filemaint/Bestandherstel.h"
#include "filemaint/Bestandreparatie.h"
#include "filemaint/OpschoonStappen.h"
#include "filemaint/RestoreBackup.h"

#include "KillStappen.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "platform/TijdelijkeNamen.h"
#include "platform/ZipArchief.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/ChildRun.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomPaden.h"
#include "tree/StamboomResten.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>

namespace {

const char* const kMapVariabele = "STW_RESTEN_CRASH_MAP";
const char* const kStapVariabele = "STW_RESTEN_CRASH_STAP";
const char* const kSoortVariabele = "STW_RESTEN_CRASH_SOORT";

enum class Schrijver
{
    Backup,
    Terugzetten,
    Inpakken,
    Reparatie,
    Bewaren
};

constexpr std::uint32_t kPersonen = 30;

// A run's folder: the tree in "bomen" (where the next start knows it from the
// recent list), the backup folder "backups" and the trees folder "terug" that
// a restore under a new name writes into.
QString Boom(const QString& map)
{
    return map + QStringLiteral("/bomen/Smit.stwf");
}
QString Archief(const QString& map)
{
    return map + QStringLiteral("/backups/Smit.qix");
}
QString Teruggezet(const QString& map)
{
    return map + QStringLiteral("/terug/Kopie.stwf");
}

void Voorbereid()
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
}

// The worker of a clean-up or a repair, run as the program runs it: the tree
// read-only for the main thread while the worker has it.
template <class Werker> OnderhoudAfloop DraaiWerker(Stamboom& boom)
{
    nsStirwen::ReadOnlyMode = true;
    OnderhoudAfloop afloop;
    {
        Werker werker(boom);
        nsStirwen::ZetPrivacyPerThread(werker.ThreadID(), false);
        killstappen::Bewapen(true);
        werker.Start();
        werker.WaitFor();
        afloop = werker.Afloop();
    }
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ReadOnlyMode = false;
    return afloop;
}

// Every name below map that is one of the program's temporaries.
QStringList Tijdelijk(const QString& map)
{
    QStringList uit;
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        if (TijdelijkeNamen::IsTijdelijk(QFileInfo(pad).fileName())) uit << pad.mid(map.size() + 1);
    }
    return uit;
}

// The persons of the tree at pad as opened; -1 when it does not open.
std::int64_t Personen(const QString& pad)
{
    Voorbereid();
    Stamboom boom(nullptr, true);
    if (!boom.BoomOpenen(pad, false)) return -1;
    const std::int64_t aantal = boom.Personenlijst().Count();
    boom.WijzigingenVerworpen();
    return aantal;
}

// The kind of temporary (in the list) the writer itself makes, known by a name
// of its form: an archive beside its place, a restore's folder beside the
// chosen tree, a rewritten member file in the working folder, the container's
// save beside it.
std::string EigenSoort(Schrijver soort)
{
    const char* naam = "";
    switch (soort) {
    case Schrijver::Backup:
        naam = ".Smit.qix.tmp1f";
        break;
    case Schrijver::Terugzetten:
        naam = ".stirwen-tmp.terug.Kopie.a1B2c3";
        break;
    case Schrijver::Inpakken:
    case Schrijver::Reparatie:
        naam = ".stirwen-tmp.1f";
        break;
    case Schrijver::Bewaren:
        naam = "Smit.stwf_tmp.1f";
        break;
    }
    const TijdelijkeNamen::Soort* gevonden = TijdelijkeNamen::Zoek(QString::fromLatin1(naam));
    return gevonden ? gevonden->wat : "";
}

} // namespace

// The writer: does its work with the file-system changes counted, killed at the
// change the parent chose. Without one it writes down how many it made. A
// killed run never closes its tree: its working folder stays as it left it.
TEST(TijdelijkeRestenCrashKind, Schrijver)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of TijdelijkeRestenCrash";
    const std::int64_t stap = qEnvironmentVariable(kStapVariabele).toLongLong();
    const auto soort = static_cast<Schrijver>(qEnvironmentVariable(kSoortVariabele).toInt());
    killstappen::ZetKillStap(stap);
    // The writer's messages end up in the run's output, which the parent shows.
    StoreSupport::ZetErrorSink([](const QString& tekst) { std::cerr << tekst.toStdString() << std::endl; });
    Voorbereid();
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
    OpschoonStappen::Installeer();
    if (soort == Schrijver::Terugzetten) {
        killstappen::Bewapen(true);
        (void)Terugzetten::RestoreBackup(Archief(map), Teruggezet(map), QString(), true, false,
                                         TerugzetDiensten{});
        killstappen::Bewapen(false);
        ASSERT_TRUE(QFileInfo::exists(Teruggezet(map)));
    } else {
        auto* boom = new Stamboom(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(Boom(map), false));
        // The opening's unpack takes its members to the disk on a worker; its
        // changes are not the writer's.
        StamboomContainer::WachtOpUitpakken();
        switch (soort) {
        case Schrijver::Backup: {
            // As the program does: the tree's log is closed so that the
            // backup can take its file whole.
            StwLog::HeropenLogs();
            StwLog::SluitStamboomLog();
            Veiligheidskopie kopie(*boom, Archief(map), nullptr, false);
            killstappen::Bewapen(true);
            kopie.Start();
            kopie.WaitFor();
            killstappen::Bewapen(false);
            ASSERT_EQ(kopie.Afloop(), BackupAfloop::Gelukt) << kopie.FatalException().toStdString();
            break;
        }
        case Schrijver::Inpakken:
            ASSERT_EQ(DraaiWerker<Bestandherstel>(*boom), OnderhoudAfloop::Gelukt);
            ASSERT_TRUE(boom->BoomBewaren());
            break;
        case Schrijver::Reparatie:
            ASSERT_EQ(DraaiWerker<Bestandreparatie>(*boom), OnderhoudAfloop::Gelukt);
            ASSERT_TRUE(boom->BoomBewaren());
            break;
        case Schrijver::Bewaren: {
            PERSOON p;
            ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, 3), objDataFile::LeesOk);
            p.Nummer = 5000;
            ASSERT_TRUE(boom->Personen.Append(p, true));
            ASSERT_TRUE(boom->VulPersonenlijst());
            killstappen::Bewapen(true);
            ASSERT_TRUE(boom->BoomBewaren());
            break;
        }
        case Schrijver::Terugzetten:
            break;
        }
        killstappen::Bewapen(false);
    }
    if (stap == 0)
        WriteFileBytes(map + QStringLiteral("/stappen"), QByteArray::number(killstappen::Genomen()));
}

class TijdelijkeRestenCrash : public ::testing::TestWithParam<Schrijver>
{
protected:
    void SetUp() override
    {
        m_vorigeSink = StoreSupport::ZetErrorSink([](const QString&) {});
        Voorbereid();
        // The saved tree, with deleted slots for the clean-up to pack, and an
        // archive of it for the restore.
        const QString bron = m_dir.MakeDir(QStringLiteral("bron"));
        ASSERT_TRUE(QDir().mkpath(bron + QStringLiteral("/bomen")));
        {
            std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(Boom(bron), kPersonen, 7);
            ASSERT_TRUE(boom);
            for (const std::uint32_t slot : {4u, 9u, 17u})
                ASSERT_TRUE(boom->Personen.Delete(slot, true));
            ASSERT_TRUE(boom->BoomBewaren());
        }
        ASSERT_TRUE(QDir().mkpath(bron + QStringLiteral("/backups")));
        ZipSchrijver zip(Archief(bron));
        zip.VoegToe(Boom(bron), QString());
        zip.Sluit();
        m_bron = bron;
        m_voor = Personen(Boom(bron));
        ASSERT_GT(m_voor, 0);
    }
    void TearDown() override
    {
        StoreSupport::ZetErrorSink(m_vorigeSink);
        nsStirwen::StoreThreadId = 0;
    }

    // A fresh run folder: the saved tree, the archive when the writer is the
    // restore, and the empty trees folder.
    QString Klaarzetten(const QString& naam)
    {
        const QString map = m_dir.MakeDir(naam);
        EXPECT_TRUE(QDir().mkpath(map + QStringLiteral("/bomen")));
        EXPECT_TRUE(QDir().mkpath(map + QStringLiteral("/backups")));
        EXPECT_TRUE(QDir().mkpath(map + QStringLiteral("/terug")));
        EXPECT_TRUE(QFile::copy(Boom(m_bron), Boom(map)));
        // The tree's log, which a backup takes with it.
        WriteFileBytes(map + QStringLiteral("/bomen/Smit.log"),
                       QByteArray("regels van de boom\n").repeated(200));
        if (GetParam() == Schrijver::Terugzetten) {
            EXPECT_TRUE(QFile::copy(Archief(m_bron), Archief(map)));
        }
        return map;
    }

    ChildRunResult Draai(const QString& map, std::int64_t stap)
    {
        return RunTestChild(QStringLiteral("TijdelijkeRestenCrashKind.Schrijver"),
                            {{QString::fromLatin1(kMapVariabele), map},
                             {QString::fromLatin1(kStapVariabele), QString::number(stap)},
                             {QString::fromLatin1(kSoortVariabele), QString::number(int(GetParam()))}});
    }

    // The next start as the program makes it: its clean-up of the folders it
    // knows (the recent tree's folder and working folder, the backup folder,
    // the trees folder), of everything made before it; then the tree opened.
    void VolgendeStart(const QString& map)
    {
        const QDateTime start = QDateTime::currentDateTime().addSecs(1);
        (void)StamboomResten::RuimBijStart(
            {Boom(map)}, {map + QStringLiteral("/backups"), map + QStringLiteral("/terug")}, start);
    }

    TempDir m_dir;
    QString m_bron;
    std::int64_t m_voor = 0;

private:
    StoreSupport::MessageSink m_vorigeSink;
};

TEST_P(TijdelijkeRestenCrash, AfterAKillAndTheNextStartNoTemporaryIsLeftAndTheTreeOpens)
{
    const Schrijver soort = GetParam();
    const std::int64_t na = soort == Schrijver::Bewaren ? m_voor + 1 : m_voor;

    // The whole run once: what it made, and the number of its changes.
    const QString heel = Klaarzetten(QStringLiteral("heel"));
    const ChildRunResult volledig = Draai(heel, 0);
    ASSERT_TRUE(volledig.normalExit && volledig.exitCode == 0) << volledig.output.toStdString();
    const std::int64_t stappen = ReadFileBytes(heel + QStringLiteral("/stappen")).toLongLong();
    ASSERT_GT(stappen, 3) << "the writer must reach the disk";
    if (soort == Schrijver::Backup) {
        ASSERT_TRUE(QFileInfo::exists(Archief(heel)));
    }
    if (soort == Schrijver::Terugzetten) {
        EXPECT_EQ(Personen(Teruggezet(heel)), m_voor);
    }
    EXPECT_EQ(Personen(Boom(heel)), na);

    // Every change at both ends, where the temporaries are made and put in
    // place, and about twenty spread between them.
    // STW_RESTEN_CRASH_ALLE=1 tries every one.
    const bool alle = qEnvironmentVariableIsSet("STW_RESTEN_CRASH_ALLE");
    const std::int64_t tussen = std::max<std::int64_t>(1, stappen / 20);
    std::set<std::int64_t> gekozen;
    for (std::int64_t stap = 1; stap <= stappen; ++stap)
        if (alle || stap <= 8 || stap > stappen - 8 || stap % tussen == 0) gekozen.insert(stap);

    // The kinds of temporaries the kills left before the clean-up.
    std::set<std::string> soorten;
    for (const std::int64_t stap : gekozen) {
        SCOPED_TRACE(testing::Message() << "killed at change " << stap << " of " << stappen);
        const QString map = Klaarzetten(QStringLiteral("stap%1").arg(stap));
        const ChildRunResult kind = Draai(map, stap);
        ASSERT_FALSE(kind.normalExit) << kind.output.toStdString();
        const QString werkmap = WerkmapVan(Boom(map));
        const bool buitenMap = !werkmap.startsWith(map + u'/');
        QStringList resten = Tijdelijk(map);
        if (buitenMap && QFileInfo(werkmap).isDir()) resten << Tijdelijk(werkmap);
        for (const QString& rest : resten)
            soorten.insert(TijdelijkeNamen::Zoek(QFileInfo(rest).fileName())->wat);

        VolgendeStart(map);
        const std::int64_t personen = Personen(Boom(map));
        EXPECT_TRUE(personen == m_voor || personen == na) << personen << " persons";
        // A restore under a new name is there whole or not at all.
        if (QFileInfo::exists(Teruggezet(map))) {
            EXPECT_EQ(Personen(Teruggezet(map)), m_voor);
        }

        QStringList over = Tijdelijk(map);
        if (buitenMap && QFileInfo(werkmap).isDir()) over << Tijdelijk(werkmap);
        EXPECT_TRUE(over.isEmpty()) << "left after the next start: "
                                    << over.join(QStringLiteral(", ")).toStdString();
        QDir(map).removeRecursively();
        if (buitenMap) QDir(werkmap).removeRecursively();
    }
    std::cout << "changes: " << stappen << ", kills: " << gekozen.size() << ", left:";
    for (const std::string& soort : soorten)
        std::cout << " [" << soort << "]";
    std::cout << std::endl;
    // Some kills left the writer's own temporaries, or the test shows nothing
    // of their clean-up.
    EXPECT_TRUE(soorten.count(EigenSoort(soort))) << EigenSoort(soort);
}

INSTANTIATE_TEST_SUITE_P(Schrijvers, TijdelijkeRestenCrash,
                         ::testing::Values(Schrijver::Backup, Schrijver::Terugzetten, Schrijver::Inpakken,
                                           Schrijver::Reparatie, Schrijver::Bewaren),
                         [](const auto& info) {
                             switch (info.param) {
                             case Schrijver::Backup:
                                 return "Backup";
                             case Schrijver::Terugzetten:
                                 return "RestoreUnderANewName";
                             case Schrijver::Inpakken:
                                 return "Pack";
                             case Schrijver::Reparatie:
                                 return "Repair";
                             case Schrijver::Bewaren:
                                 return "ContainerSave";
                             }
                             return "";
                         });
