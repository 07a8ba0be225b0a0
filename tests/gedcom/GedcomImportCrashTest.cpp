// An import killed at any file-system change, into the open tree or into a new
// one: the tree reopens as it was before the import or with the import whole,
// never mixed, and after the reopening (and the clean-up of a start) none of
// the run's temporaries is left. The test runs this binary again as the run
// that is killed, at each of its changes in turn.

#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "base/FileOperations.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "platform/TijdelijkeNamen.h"
#include "support/ChildRun.h"
// The killed run's file-system changes, counted.
#include "support/FileSystemSteps.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/ImportMarkering.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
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

namespace {

const char* const kMapVariabele = "STW_IMPORT_CRASH_MAP";
const char* const kStapVariabele = "STW_IMPORT_CRASH_STAP";
const char* const kSoortVariabele = "STW_IMPORT_CRASH_SOORT";

const QString kMelding =
    QStringLiteral("De GEDCOM-import werd onderbroken; de stamboom is teruggezet zoals hij voor de import was.");

// Three persons in two families, one of them with a child pointer to nobody.
const QByteArray kGedcom = QByteArrayLiteral("0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n"
                                             "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                             "0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @I99@\n"
                                             "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 SEX M\n"
                                             "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                                             "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"
                                             "0 TRLR\n");

void Voorbereid(const QString& map)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ZetProgramFolder(map);
}

QString OpenPad(const QString& map)
{
    QDir().mkpath(map + QStringLiteral("/open"));
    return map + QStringLiteral("/open/Open.stwf");
}

QString NieuwPad(const QString& map)
{
    return map + QStringLiteral("/doel/Nieuw.stwf");
}

// What a reopened tree holds, read from its files: per person of the list its
// number, its names read from its record in the person file, and its relation
// entries; then the counts of the person file and the relation index.
QStringList Beeld(Stamboom& boom)
{
    QStringList uit;
    TxtFile<char16_t>& voornamen = *boom.Tekstbestand(stwf::Voornaam);
    TxtFile<char16_t>& achternamen = *boom.Tekstbestand(stwf::Achternaam);
    for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount(); ++i) {
        const std::uint32_t nummer = boom.Personenlijst().SortedAt(i);
        const std::optional<PERSOON_REC> inLijst = boom.Personenlijst().Find(nummer);
        QString regel = QString::number(nummer);
        if (!inLijst) {
            uit << regel + QStringLiteral(" niet in de lijst");
            continue;
        }
        PERSOON p(0);
        if (boom.Personen.LeesRecordUitDataBestand(p, std::uint32_t(inLijst->Persoon.Slot)) != objDataFile::LeesOk) {
            uit << regel + QStringLiteral(" onleesbaar");
            continue;
        }
        regel += u' ' + QString::number(p.Nummer) + u' ' + voornamen.Tekst(p.Voornamen) + u' ' +
                 achternamen.Tekst(std::uint32_t(p.Achternaam));
        for (const RELATIE_IDX& r : boom.RelatiesVan(nummer))
            regel += QStringLiteral(" r%1/%2/%3").arg(r.AnderePersoon).arg(r.Type).arg(r.RelatieCode);
        uit << regel;
    }
    uit << QStringLiteral("personen %1 relaties %2").arg(boom.Personen.Count()).arg(boom.RelatieIdx.Count());
    return uit;
}

// Every name below map that is one of the program's temporaries, or the
// import's marker.
QStringList Tijdelijk(const QString& map)
{
    QStringList uit;
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        const QString naam = QFileInfo(pad).fileName();
        if (TijdelijkeNamen::IsTijdelijk(naam) || naam == QLatin1String(kImportMarkering))
            uit << pad.mid(map.size() + 1);
    }
    return uit;
}

} // namespace

// The run that is killed: opens the tree (unarmed) and imports the file into
// it, or imports the file into a new tree.
TEST(GedcomImportCrashKind, Import)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of GedcomImportCrash";
    killAtStep = qEnvironmentVariable(kStapVariabele).toLongLong();
    // The run only ever ends by SIGKILL: its page cache survives it.
    filesystem_steps::skipSync = true;
    const bool open = qEnvironmentVariable(kSoortVariabele) == QLatin1String("open");
    Voorbereid(map);
    Gedcom reader;
    GedcomImport run{reader};
    TestHandlerTabel tabel;
    InstalleerTestHandlers(run, tabel);
    ImportTestOmgeving omgeving{run};
    GedcomImportOpties opties;
    opties.gedcomPad = map + QStringLiteral("/in.ged");
    Stamboom boom(nullptr, true);
    if (open) {
        ASSERT_TRUE(boom.BoomOpenen(OpenPad(map), false));
        opties.boom = &boom;
    } else {
        opties.boomPad = NieuwPad(map);
    }
    stepsArmed = true;
    const bool ok = run.Run(opties);
    stepsArmed = false;
    EXPECT_TRUE(ok) << omgeving.log.join(u'\n').toStdString();
    if (killAtStep == 0) WriteFileBytes(map + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

class GedcomImportCrash : public ::testing::TestWithParam<bool>
{
protected:
    // A run in a fresh folder: the saved tree of 60 persons (for the open
    // tree), the GEDCOM file, and the child killed at stap (0: never).
    ChildRunResult Draai(const QString& map, std::int64_t stap, bool open)
    {
        WriteFileBytes(map + QStringLiteral("/in.ged"), kGedcom);
        if (open) {
            // The saved tree is made once and copied for each run.
            if (!m_sjabloon) {
                m_sjabloon = std::make_unique<TempDir>();
                Voorbereid(m_sjabloon->Path());
                auto boom = MaakGevuldeBoom(OpenPad(m_sjabloon->Path()), 60, 5);
                if (!boom || !boom->BoomBewaren()) return ChildRunResult{};
            }
            if (!CopyFolderTree(m_sjabloon->FilePath(QStringLiteral("open")), map + QStringLiteral("/open")))
                return ChildRunResult{};
        }
        return RunTestChild(QStringLiteral("GedcomImportCrashKind.Import"),
                            {{QString::fromLatin1(kMapVariabele), map},
                             {QString::fromLatin1(kStapVariabele), QString::number(stap)},
                             {QString::fromLatin1(kSoortVariabele),
                              open ? QStringLiteral("open") : QStringLiteral("nieuw")}});
    }

    // The tree at pad reopened: its image; {} when there is no tree file.
    std::optional<QStringList> Heropen(const QString& map, const QString& pad)
    {
        Voorbereid(map);
        if (!QFileInfo::exists(pad)) return std::nullopt;
        Stamboom boom(nullptr, true);
        if (!boom.BoomOpenen(pad, false)) return QStringList{QStringLiteral("niet te openen")};
        return Beeld(boom);
    }

    Gedcom reader;
    GedcomImport run{reader};
    ImportTestOmgeving omgeving{run};
    std::unique_ptr<TempDir> m_sjabloon;
};

TEST_P(GedcomImportCrash, EveryKillLeavesTheTreeBeforeOrWholeAndNoTemporaries)
{
    const bool open = GetParam();
    const QString pad = [&](const QString& map) { return open ? OpenPad(map) : NieuwPad(map); }(QString());

    // Before: the tree as saved (the open tree) or no tree at all.
    std::optional<QStringList> voor;
    if (open) {
        TempDir leeg;
        WriteFileBytes(leeg.FilePath(QStringLiteral("in.ged")), kGedcom);
        Voorbereid(leeg.Path());
        {
            auto boom = MaakGevuldeBoom(OpenPad(leeg.Path()), 60, 5);
            ASSERT_TRUE(boom && boom->BoomBewaren());
        }
        voor = Heropen(leeg.Path(), OpenPad(leeg.Path()));
        ASSERT_TRUE(voor);
        ASSERT_EQ(voor->size(), 61);
    }
    // After: the run that ends.
    TempDir heel;
    const ChildRunResult volledig = Draai(heel.Path(), 0, open);
    ASSERT_TRUE(volledig.normalExit && volledig.exitCode == 0) << volledig.output.toStdString();
    const std::int64_t stappen = ReadFileBytes(heel.FilePath(QStringLiteral("steps"))).toLongLong();
    ASSERT_GT(stappen, 10) << "the import must reach the disk";
    std::cout << "steps: " << stappen << std::endl;
    const std::optional<QStringList> na = Heropen(heel.Path(), heel.Path() + pad);
    ASSERT_TRUE(na);
    ASSERT_EQ(na->size(), open ? 64 : 4) << na->join(u'\n').toStdString();
    EXPECT_TRUE(na->filter(QStringLiteral("Piet Bakker")).size() == 1) << na->join(u'\n').toStdString();

    // Every step when STW_IMPORT_CRASH_ALLE is set; else about 150 steps spread
    // over the run and every step of its last tenth, where the flush is.
    const std::int64_t stapgrootte =
        qEnvironmentVariableIsSet("STW_IMPORT_CRASH_ALLE") ? 1 : std::max<std::int64_t>(1, stappen / 150);
    std::int64_t teruggezet = 0;
    for (std::int64_t stap = 1; stap <= stappen; stap += (stap > stappen - stappen / 10 ? 1 : stapgrootte)) {
        SCOPED_TRACE(testing::Message() << "killed at step " << stap << " of " << stappen);
        TempDir dir;
        const ChildRunResult kind = Draai(dir.Path(), stap, open);
        ASSERT_FALSE(kind.normalExit) << kind.output.toStdString();
        const QString werkmap = WerkmapVan(dir.Path() + pad);
        const bool marker = QFileInfo::exists(werkmap + u'/' + QLatin1String(kImportMarkering));
        omgeving.meldingen.clear();
        const std::optional<QStringList> beeld = Heropen(dir.Path(), dir.Path() + pad);
        if (open) {
            ASSERT_TRUE(beeld);
            EXPECT_TRUE(*beeld == *voor || *beeld == *na) << beeld->join(u'\n').toStdString();
            // A kill between the marker and its removal is put back, and told once.
            if (marker) {
                ++teruggezet;
                EXPECT_EQ(*beeld, *voor);
                EXPECT_EQ(omgeving.meldingen.count(kMelding), 1) << omgeving.meldingen.join(u'\n').toStdString();
            } else {
                EXPECT_EQ(omgeving.meldingen.count(kMelding), 0);
            }
        } else if (beeld) {
            EXPECT_EQ(*beeld, *na) << beeld->join(u'\n').toStdString();
        }
        // What the reopening leaves for the clean-up of the next start: the
        // folders this run knows, everything made before now.
        const QDateTime nu = QDateTime::currentDateTime().addSecs(1);
        StamboomResten::RuimMapOp(dir.Path() + QStringLiteral("/open"), nu);
        StamboomResten::RuimMapOp(dir.Path() + QStringLiteral("/doel"), nu);
        EXPECT_EQ(Tijdelijk(dir.Path()), QStringList());
    }
    // The marker was on disk at some kills of the open tree's import.
    if (open) EXPECT_GT(teruggezet, 0);
}

INSTANTIATE_TEST_SUITE_P(Beide, GedcomImportCrash, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OpenTree" : "NewTree"; });
