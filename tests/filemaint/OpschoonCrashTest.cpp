// A clean-up killed at any moment must leave a tree that opens as it was saved
// or as the whole clean-up left it, never a mix (a packed data file beside an
// index of before, a link file cleaned for persons that are still there, a text
// store packed half). The test runs this binary again as the cleaner and kills
// it at each file-system change it makes in turn; the tree it left is opened
// as the program opens it.

#include "filemaint/Bestandherstel.h"
#include "filemaint/OpschoonStappen.h"

#include "KillStappen.h"
#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "platform/FileSystem.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/ChildRun.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kFolderVariable = "STW_OPSCHOON_CRASH_FOLDER";
const char* const kKillVariable = "STW_OPSCHOON_CRASH_KILL_AT";

QString Container(const QString& folder)
{
    return folder + QStringLiteral("/Boom.stwf");
}

// The cleaner: opens the tree in the folder and cleans it up with every step,
// killed at the step the parent chose. Without a step it writes down how many
// steps it took. The tree is never closed: what the run left in the working
// folder stays as a killed run leaves it.
TEST(OpschoonCrashChild, CleanerChild)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of AKilledCleanUpLeavesTheTreeSavedOrCleaned";
    const std::int64_t kill = qEnvironmentVariable(kKillVariable).toLongLong();
    killstappen::ZetKillStap(kill);
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
    OpschoonStappen::Installeer();
    auto* boom = new Stamboom(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(Container(folder), false));
    nsStirwen::ReadOnlyMode = true;
    OnderhoudAfloop afloop;
    {
        Bestandherstel werker(*boom);
        nsStirwen::ZetPrivacyPerThread(werker.ThreadID(), false);
        // The opening's unpack takes its members to the disk on a worker; its steps
        // are not the run's, so they are over before the count starts.
        StamboomContainer::WachtOpUitpakken();
        killstappen::Bewapen(true);
        werker.Start();
        werker.WaitFor();
        killstappen::Bewapen(false);
        afloop = werker.Afloop();
    }
    ASSERT_EQ(afloop, OnderhoudAfloop::Gelukt);
    if (kill == 0) WriteFileBytes(folder + QStringLiteral("/steps"), QByteArray::number(killstappen::Genomen()));
}

// What the opened tree holds, file by file: every slot of the data files, the
// entries of the indexes and link files and the texts of every store.
template <class T> void Voeg(QCryptographicHash& h, DataFile<T>& bestand)
{
    h.addData(QByteArray::number(bestand.Count()));
    static_cast<void>(bestand.ReadAll([&](const T& r, std::uint32_t n, bool inUse) {
        h.addData(QByteArray::number(n) + (inUse ? "+" : "-"));
        if (inUse) h.addData(QByteArrayView(reinterpret_cast<const char*>(&r), sizeof r));
    }));
}
template <class F> void VoegLijst(QCryptographicHash& h, F& bestand)
{
    h.addData(QByteArray::number(bestand.Count()));
    for (std::uint32_t i = 0; i < bestand.Count(); ++i) {
        const auto e = bestand[i];
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&e), sizeof e));
    }
}

QByteArray Inhoud(Stamboom& b)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    Voeg(h, b.Personen);
    Voeg(h, b.Geboortes);
    Voeg(h, b.Overlijdens);
    Voeg(h, b.Huwelijken);
    Voeg(h, b.Groepen);
    Voeg(h, b.Feiten);
    Voeg(h, b.MateriaalRecords);
    Voeg(h, b.Condities);
    Voeg(h, b.Matches);
    VoegLijst(h, b.GeboorteIdx);
    VoegLijst(h, b.OverlijdenIdx);
    VoegLijst(h, b.HuwelijkIdx);
    VoegLijst(h, b.GroepIdx);
    VoegLijst(h, b.ConditieIdx);
    VoegLijst(h, b.MatchIdx);
    VoegLijst(h, b.MateriaalKoppelingen);
    VoegLijst(h, b.FeitKoppelingen);
    VoegLijst(h, b.BronKoppelingen);
    VoegLijst(h, b.GroepKoppelingen);
    for (const StamboomTekstbestand& t : kStamboomTekstbestanden) {
        TxtFile<char16_t>& store = *b.Tekstbestand(t.sleutel);
        h.addData(QByteArray::number(store.Count()));
        for (std::uint32_t p = 0; p < store.Count(); ++p) {
            std::uint32_t id = 0, alias = 0;
            const QString tekst = store.TextAndAliasBySortedPosition(p, id, alias);
            h.addData(QByteArray::number(id) + '/' + QByteArray::number(alias) + '=' + tekst.toUtf8() + ';');
        }
    }
    h.addData(QByteArray::number(b.Personenlijst().Count()));
    return h.result();
}

class OpschoonCrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        m_sink = StoreSupport::ZetErrorSink([](const QString&) {});
    }
    void TearDown() override
    {
        StoreSupport::ZetErrorSink(m_sink);
        nsStirwen::StoreThreadId = 0;
    }

    // A saved tree in which every step has work: deleted slots in every record
    // file, a fact of a deleted person, a material item without a link, a
    // membership of a removed group and unused texts.
    void MaakBoom(const QString& folder)
    {
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(Container(folder), QString()));
        }
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(Container(folder), false));
        TxtFile<char16_t>& namen = *boom.Tekstbestand(stwf::Voornaam);
        const std::vector<std::uint32_t> ids =
            namen.ZetTexts({QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Cor"),
                            QStringLiteral("Dirk"), QStringLiteral("Eva"), QStringLiteral("Frits"),
                            QStringLiteral("Ongebruikt")},
                           true);
        for (std::uint32_t n = 1; n <= 6; ++n) {
            PERSOON p(n);
            p.Voornamen = ids[n - 1];
            ASSERT_TRUE(boom.Personen.Append(p, true));
        }
        ASSERT_TRUE(boom.VulPersonenlijst());
        for (std::uint32_t n = 1; n <= 6; ++n) {
            GEBOORTE g(static_cast<std::int32_t>(n));
            ASSERT_TRUE(boom.GeboorteSchrijven(g));
        }
        for (std::uint32_t n = 1; n <= 6; ++n) {
            FEIT f;
            f.Soort = FeitEigen;
            f.Tekst = boom.Tekstbestand(stwf::Categorie)->SetText(QStringLiteral("Categorie %1").arg(n), true);
            ASSERT_NE(boom.FeitToevoegen(n, LinkSoortPersoon, f, false), 0u);
        }
        GROEP weg, blijft;
        ASSERT_TRUE(boom.GroepToevoegen(weg));
        ASSERT_TRUE(boom.GroepToevoegen(blijft));
        ASSERT_TRUE(boom.GroepKoppelingToevoegen(1, KoppelSoortPersoon, weg.Nummer()));
        ASSERT_TRUE(boom.GroepKoppelingToevoegen(2, KoppelSoortPersoon, blijft.Nummer()));
        // Deaths, relation events, conditions, material items and matches:
        // each of these files loses a slot too, so that every record step packs.
        for (std::uint32_t n = 1; n <= 6; ++n)
            ASSERT_TRUE(boom.OverlijdenSchrijven(OVERLIJDEN(static_cast<std::int32_t>(n))));
        for (const std::int32_t code : {700, 701}) {
            HUWELIJK h(code);
            h.Persoon1 = code == 700 ? 1 : 3;
            h.Persoon2 = code == 700 ? 2 : 4;
            ASSERT_TRUE(boom.HuwelijkSchrijven(h));
        }
        ASSERT_TRUE(boom.HuwelijkVerwijderen(3, 4, 701));
        Conditie<char16_t> regel1(blijft.Nummer(), 0), regel2(blijft.Nummer(), 0);
        ASSERT_TRUE(boom.ConditieToevoegen(regel1));
        ASSERT_TRUE(boom.ConditieToevoegen(regel2));
        ASSERT_TRUE(boom.ConditieVerwijderen(blijft.Nummer(), regel1.RecordNummer()));
        for (const std::int32_t nummer : {10, 11}) {
            ARCHIVE a(nummer);
            ARCHIVE_KOPPELING k;
            ASSERT_TRUE(boom.MateriaalToevoegen(nummer == 10 ? 1 : 2, LinkSoortPersoon, a, k));
        }
        ASSERT_TRUE(boom.MateriaalKoppelingVerwijderen(2, LinkSoortPersoon, 11));
        for (const std::int32_t persoon : {1, 2}) {
            MyHeritageMatch m(persoon, 1);
            ASSERT_TRUE(boom.MatchToevoegen(m, true));
        }
        ASSERT_TRUE(boom.MatchVerwijderen(MyHeritageMatch(2, 1), true));
        // Person 6 and its birth go; the first group loses its record.
        ASSERT_TRUE(boom.Personen.Delete(5, true));
        for (std::uint32_t i = 0; i < boom.GeboorteIdx.Count(); ++i)
            if (boom.GeboorteIdx[i].Persoon == 6) {
                const std::uint32_t slot = boom.GeboorteIdx[i].Record;
                ASSERT_TRUE(boom.GeboorteIdx.Delete(static_cast<std::int32_t>(i), true));
                ASSERT_TRUE(boom.Geboortes.Delete(slot, true));
                break;
            }
        for (std::uint32_t i = 0; i < boom.OverlijdenIdx.Count(); ++i)
            if (boom.OverlijdenIdx[i].Persoon == 6) {
                const std::uint32_t slot = boom.OverlijdenIdx[i].Record;
                ASSERT_TRUE(boom.OverlijdenIdx.Delete(static_cast<std::int32_t>(i), true));
                ASSERT_TRUE(boom.Overlijdens.Delete(slot, true));
                break;
            }
        for (std::uint32_t i = 0; i < boom.GroepIdx.Count(); ++i)
            if (boom.GroepIdx[i].Groep == weg.Nummer()) {
                const std::uint32_t slot = boom.GroepIdx[i].Record;
                ASSERT_TRUE(boom.GroepIdx.Delete(static_cast<std::int32_t>(i), true));
                ASSERT_TRUE(boom.Groepen.Delete(slot, true));
                break;
            }
        // Facts and material have their sweeps; every other record file a
        // deleted slot for its pack.
        EXPECT_GT(boom.Personen.GetDeletedCount(), 0);
        EXPECT_GT(boom.Geboortes.GetDeletedCount(), 0);
        EXPECT_GT(boom.Overlijdens.GetDeletedCount(), 0);
        EXPECT_GT(boom.Huwelijken.GetDeletedCount(), 0);
        EXPECT_GT(boom.Groepen.GetDeletedCount(), 0);
        EXPECT_GT(boom.Condities.GetDeletedCount(), 0);
        EXPECT_GT(boom.Matches.GetDeletedCount(), 0);
        ASSERT_TRUE(boom.BoomBewaren());
    }

    // Opens the tree at the folder as the program would after the run and
    // answers what it holds.
    QByteArray Open(const QString& folder)
    {
        Stamboom boom(nullptr, true);
        if (!boom.BoomOpenen(Container(folder), false)) {
            ADD_FAILURE() << "the tree in " << folder.toStdString() << " did not open";
            return {};
        }
        const QByteArray inhoud = Inhoud(boom);
        // Given up, so that closing leaves no working folder behind.
        boom.WijzigingenVerworpen();
        return inhoud;
    }

    static bool RunCleaner(const QString& folder, std::int64_t killAt, QString& output)
    {
        const ChildRunResult run =
            RunTestChild(QStringLiteral("OpschoonCrashChild.CleanerChild"),
                         {{kFolderVariable, folder}, {kKillVariable, QString::number(killAt)}});
        output = run.output;
        return run.normalExit && run.exitCode == 0;
    }

    QString Kopie(const QString& naam)
    {
        const QString folder = m_dir.MakeDir(naam);
        EXPECT_TRUE(CopyOneFile(Container(m_bron), Container(folder), false));
        return folder;
    }

    TempDir m_dir;
    QString m_bron;

private:
    StoreSupport::MessageSink m_sink;
};

TEST_F(OpschoonCrash, AKilledCleanUpLeavesTheTreeSavedOrCleaned)
{
    m_bron = m_dir.MakeDir(QStringLiteral("bron"));
    MaakBoom(m_bron);
    if (HasFatalFailure()) return;
    const QByteArray bewaard = Open(Kopie(QStringLiteral("bewaard")));

    const QString heel = Kopie(QStringLiteral("heel"));
    QString output;
    ASSERT_TRUE(RunCleaner(heel, 0, output)) << output.toStdString();
    const std::int64_t steps = ReadFileBytes(heel + QStringLiteral("/steps")).toLongLong();
    ASSERT_GT(steps, 20) << "the clean-up must reach the disk";
    const QByteArray opgeschoond = Open(heel);
    ASSERT_NE(opgeschoond, bewaard) << "the clean-up must change the tree";

    // A kill costs a child process and a reopening: every change at the edges
    // (the marker, the first files, the marker's removal and the save) and every
    // 7th between them, which falls on each kind of change of a file in turn.
    // STW_OPSCHOON_CRASH_ALLE=1 tries every one.
    const bool alle = qEnvironmentVariableIsSet("STW_OPSCHOON_CRASH_ALLE");
    for (std::int64_t step = 1; step <= steps; ++step) {
        if (!alle && step > 30 && step <= steps - 20 && step % 7 != 0) continue;
        const QString folder = Kopie(QStringLiteral("kill%1").arg(step));
        ASSERT_FALSE(RunCleaner(folder, step, output)) << step << ": not killed\n" << output.toStdString();
        const QByteArray gevonden = Open(folder);
        EXPECT_TRUE(gevonden == bewaard || gevonden == opgeschoond) << "a mixed tree after step " << step;
        QDir(folder).removeRecursively();
    }
}

} // namespace
