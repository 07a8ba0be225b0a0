// Memory mode of an open tree is all or nothing: every index change made in it
// counts as a change, and it is left only by writing everything (the flush)
// or by giving everything up, never by a switch that writes some files and
// not others. The saved flag follows a successful save alone.

#include "tree/KleineBoom.h"

#include "store/StoreFileSupport.h"
#include "support/TempDir.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>

#include <map>

namespace {

// Every file of the folder with its bytes; the lock file "HK" holds nothing.
std::map<QString, QByteArray> Inhoud(const QString& map)
{
    // Taken once the opening's unpack worker has removed its marker.
    StamboomContainer::WachtOpUitpakken();
    std::map<QString, QByteArray> inhoud;
    const QDir folder(map);
    for (const QString& naam : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile bestand(folder.filePath(naam));
        inhoud[naam] = bestand.open(QIODevice::ReadOnly) ? bestand.readAll() : QByteArray("<onleesbaar>");
    }
    return inhoud;
}

class GeheugenModus : public KleineBoom
{
protected:
    void SetUp() override
    {
        Open();
        for (std::uint32_t n = 1; n <= 3; ++n)
            Persoon(n, n == 1 ? GeslachtMan : GeslachtVrouw);
        Laad();
        Ouder(2, 1);
        ASSERT_TRUE(boom->ZetStatus(false, false));
        boom->SetAllFilesDirty(false);
    }
};

} // namespace

TEST_F(GeheugenModus, LeavingWithoutFlushIsRefusedAndWritesNothing)
{
    Persoon(4, GeslachtMan);
    Tekst(stwf::Voornaam, QStringLiteral("Anna"));
    Ouder(3, 1);
    ASSERT_TRUE(boom->IsGewijzigd());
    const std::map<QString, QByteArray> voor = Inhoud(boom->Werkmap());
    ASSERT_GT(voor.size(), 40u);

    EXPECT_FALSE(boom->ZetStatus(true, false));
    EXPECT_EQ(Inhoud(boom->Werkmap()), voor) << "the working folder is byte-equal";
    EXPECT_FALSE(boom->IsDirect());
    EXPECT_FALSE(boom->Personen.IsDirect());
    EXPECT_FALSE(boom->RelatieIdx.IsDirect());
    EXPECT_FALSE(boom->Tekstbestand(stwf::Voornaam)->IsDirect());
    EXPECT_TRUE(boom->IsGewijzigd());

    // The flush is the way out: then everything reaches the disk together.
    ASSERT_TRUE(boom->ZetStatus(true, true));
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_NE(Inhoud(boom->Werkmap()), voor);
    EXPECT_EQ(boom->ZoekRelatie(3, 1, RelatieOuder).AnderePersoon, 1u);
    ASSERT_TRUE(boom->RelatieIdx.Read());
    EXPECT_EQ(boom->ZoekRelatie(3, 1, RelatieOuder).AnderePersoon, 1u);
}

// Each index change of memory mode alone makes the tree changed.
TEST_F(GeheugenModus, EveryIndexChangeCountsAsAChange)
{
    struct Wijziging
    {
        const char* naam;
        std::function<bool(Stamboom&)> doe;
    };
    const Wijziging wijzigingen[] = {
        {"add",
         [](Stamboom& b) {
             return b.GeboorteIdx.AddOwn(GEBOORTE_IDX{3, 1}) >= 0;
         }},
        {"append",
         [](Stamboom& b) {
             return b.GeboorteIdx.Append(GEBOORTE_IDX{9, 2});
         }},
        {"put at",
         [](Stamboom& b) {
             b.RelatieIdx.AddAt(b.RelatieIdx[0], 0);
             return true;
         }},
        {"count", [](Stamboom& b) { return b.GeboorteIdx.SetCount(b.GeboorteIdx.Count() + 1); }},
        {"order numbers",
         [](Stamboom& b) {
             RELATIE_IDX e = b.ZoekRelatie(1, 2, RelatieKind);
             e.Volgnummer = 7;
             return b.RelatieIdx.ZetVolgnummers({e});
         }},
        {"link",
         [](Stamboom& b) {
             GROEP_KOPPELING link;
             link.Nummer1 = 1;
             link.Soort1 = 1;
             link.Nummer2 = 5;
             link.Soort2 = 2;
             return b.GroepKoppelingen.Add(link);
         }},
    };
    for (const Wijziging& w : wijzigingen) {
        boom->SetAllFilesDirty(false);
        ASSERT_FALSE(boom->IsGewijzigd()) << w.naam;
        const std::map<QString, QByteArray> voor = Inhoud(boom->Werkmap());
        ASSERT_TRUE(w.doe(*boom)) << w.naam;
        EXPECT_TRUE(boom->IsGewijzigd()) << w.naam;
        EXPECT_EQ(Inhoud(boom->Werkmap()), voor) << w.naam << ": memory mode writes nothing";
    }
}

// IsBewaard tells whether a save of this run succeeded, nothing else.
TEST(BewaardeStaat, OnlyASuccessfulSaveCounts)
{
    struct Geval
    {
        const char* naam;
        bool bewaren;
        bool mislukt;
        bool bewaard;
    };
    const Geval gevallen[] = {
        {"no save", false, false, false},
        {"failed save", true, true, false},
        {"successful save", true, false, true},
    };
    for (const Geval& g : gevallen) {
        TempDir dir;
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        const QString container = dir.FilePath(QStringLiteral("Bewaard.stwf"));
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString())) << g.naam;
        }
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, false)) << g.naam;
        ASSERT_TRUE(boom.Personen.Append(PERSOON(1), true)) << g.naam;
        auto vorige = StoreSupport::ZetErrorSink([](const QString&) {});
        if (g.bewaren) {
            if (g.mislukt) {
                // Another reader holds the container: it cannot be replaced.
                StwFileStream lezer(container, StwOpenMode::Read);
                EXPECT_FALSE(boom.BoomBewaren()) << g.naam;
            } else {
                EXPECT_TRUE(boom.BoomBewaren()) << g.naam;
            }
        }
        StoreSupport::ZetErrorSink(vorige);
        EXPECT_EQ(boom.IsBewaard(), g.bewaard) << g.naam;
        EXPECT_EQ(boom.IsGewijzigd(), !g.bewaard) << g.naam;
    }
}
