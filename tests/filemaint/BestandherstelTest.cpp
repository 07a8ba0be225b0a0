// The clean-up worker on a generated tree: what the packed files, the rebuilt
// indexes and lists hold afterwards, the pack decision, Stop, a failed run and
// the marker that sets a half-cleaned working folder aside.

#include "filemaint/Bestandherstel.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "platform/GehoudenMap.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/OpschoonMarkering.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

struct PackFactorCase
{
    std::uint32_t verwijderd, totaal, factor;
    bool packen;
};

TEST(BestandherstelNeedsPack, Table)
{
    const PackFactorCase gevallen[] = {
        {0, 0, 10, false},
        {0, 100, 0, false},
        {1, 100, 0, true},
        {9, 100, 10, false},
        {10, 100, 10, true},
        {5, 0, 10, false},
        // Products past 32 bits: 50,000,000 * 100 and 10 * 500,000,000.
        {50000000, 500000000, 10, true},
        {49999999, 500000000, 10, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 100, true},
    };
    for (const PackFactorCase& g : gevallen)
        EXPECT_EQ(Bestandherstel::NeedsPack(g.verwijderd, g.totaal, g.factor), g.packen)
            << g.verwijderd << " of " << g.totaal << " at " << g.factor;
}

// A saved tree of 40 persons; the worker runs as the window runs it: read-only
// on, the worker the store's one thread, unfiltered.
class BestandherstelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_factor = Nsprogrammasettings::ProgramSettings.Main.PackFactor;
        Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
        m_vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { m_getoond << m; });
        container = dir.FilePath(QStringLiteral("Smit.stwf"));
        boom = MaakGevuldeBoom(container, 40, 3);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
    }
    void TearDown() override
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = 0;
        Bestandherstel::ZetKoppelingenStap({});
        boom.reset();
        StoreSupport::ZetErrorSink(m_vorigeSink);
        Nsprogrammasettings::ProgramSettings.Main.PackFactor = m_factor;
    }

    // Runs the worker to its end; answers how it ended.
    OnderhoudAfloop Draai(const std::function<void(Bestandherstel&)>& voor = {})
    {
        nsStirwen::ReadOnlyMode = true;
        Bestandherstel werker(*boom);
        nsStirwen::ZetPrivacyPerThread(werker.ThreadID(), false);
        if (voor) voor(werker);
        werker.Start();
        werker.WaitFor();
        StwThread::CheckSynchronize();
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        stapMaximum = werker.Stand().stapMaximum;
        totaalPositie = werker.Stand().totaalPositie;
        totaalMaximum = werker.Stand().totaalMaximum;
        fout = werker.Fout();
        return werker.Afloop();
    }

    QString Markering() const
    {
        return boom->Werkmap() + QLatin1Char('/') + QLatin1String(kOpschoonMarkering);
    }

    // Deletes the birth record in slot n with its index entry.
    void VerwijderGeboorte(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < boom->GeboorteIdx.Count(); ++i)
            if (boom->GeboorteIdx[i].Record == n) {
                ASSERT_TRUE(boom->GeboorteIdx.Delete(static_cast<std::int32_t>(i), true));
                break;
            }
        ASSERT_TRUE(boom->Geboortes.Delete(n, true));
    }

    TempDir dir;
    QString container;
    std::unique_ptr<Stamboom> boom;
    QStringList m_getoond;
    std::int32_t stapMaximum = 0, totaalPositie = 0, totaalMaximum = 0;
    QString fout;

private:
    std::int32_t m_factor = 10;
    StoreSupport::MessageSink m_vorigeSink;
};

TEST_F(BestandherstelTest, PackedFilesAgreeWithTheirIndexesAndLists)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    // Births: three slots go, with their entries.
    const std::uint32_t geboortes = boom->Geboortes.Count();
    ASSERT_GE(geboortes, 6u);
    std::set<std::uint32_t> blijvend;
    for (std::uint32_t n = 0; n < geboortes; ++n) {
        GEBOORTE g;
        ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(g, n), objDataFile::LeesOk);
        if (n != 0 && n != 2 && n != 5) blijvend.insert(static_cast<std::uint32_t>(g.Persoon));
    }
    for (const std::uint32_t n : {0u, 2u, 5u})
        VerwijderGeboorte(n);
    // Persons: slots 1 and 3 go; one kept person is colour-marked without a colour.
    const std::uint32_t personen = boom->Personen.Count();
    PERSOON weg1, weg3, kleur;
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(weg1, 1), objDataFile::LeesOk);
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(weg3, 3), objDataFile::LeesOk);
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(kleur, 4), objDataFile::LeesOk);
    ASSERT_TRUE(boom->Personen.Delete(1, true));
    ASSERT_TRUE(boom->Personen.Delete(3, true));
    // Groups: the third of four is removed.
    std::vector<std::uint32_t> groepen;
    for (int i = 0; i < 4; ++i) {
        GROEP g;
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groepen.push_back(g.Nummer());
    }
    ASSERT_TRUE(boom->GroepVerwijderen(groepen[2]));
    ASSERT_TRUE(boom->BoomBewaren());
    const std::uint32_t overlijdens = boom->Overlijdens.Count();

    LogCapture log;
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_TRUE(m_getoond.isEmpty()) << m_getoond.join('\n').toStdString();
    EXPECT_EQ(totaalPositie, 100);
    EXPECT_EQ(totaalMaximum, 100);
    EXPECT_FALSE(QFileInfo::exists(Markering())) << "the marker goes after a normal end";

    // Births: slots closed up, every entry leads to its person's record.
    EXPECT_EQ(boom->Geboortes.Count(), geboortes - 3);
    EXPECT_EQ(boom->Geboortes.GetDeletedCount(), 0);
    ASSERT_EQ(boom->GeboorteIdx.Count(), geboortes - 3);
    std::set<std::uint32_t> gevonden;
    for (std::uint32_t i = 0; i < boom->GeboorteIdx.Count(); ++i) {
        const GEBOORTE_IDX e = boom->GeboorteIdx[i];
        GEBOORTE g;
        ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(g, e.Record), objDataFile::LeesOk);
        EXPECT_EQ(static_cast<std::uint32_t>(g.Persoon), e.Persoon);
        gevonden.insert(e.Persoon);
    }
    EXPECT_EQ(gevonden, blijvend);

    // Persons: the list is read from the packed file; each slot holds its person.
    EXPECT_EQ(boom->Personen.Count(), personen - 2);
    const objPersonenLijst& lijst = boom->Personenlijst();
    EXPECT_EQ(lijst.Count(), personen - 2);
    EXPECT_FALSE(lijst.Find(weg1.Nummer));
    EXPECT_FALSE(lijst.Find(weg3.Nummer));
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::optional<PERSOON_REC> p = lijst.Find(lijst.SortedAt(i));
        ASSERT_TRUE(p);
        PERSOON opgeslagen;
        ASSERT_EQ(
            boom->Personen.LeesRecordUitDataBestand(opgeslagen, static_cast<std::uint32_t>(p->Persoon.Slot)),
            objDataFile::LeesOk);
        EXPECT_EQ(opgeslagen.Nummer, p->Persoon.Nummer);
    }

    // Groups: the fourth moved into the third slot with its record-number word.
    ASSERT_EQ(boom->Groepen.Count(), 3u);
    GROEP vierde;
    ASSERT_EQ(boom->Groepen.LeesRecordUitDataBestand(vierde, 2), objDataFile::LeesOk);
    EXPECT_EQ(vierde.Nummer(), groepen[3]);
    EXPECT_EQ(vierde.reserve, 2u);
    EXPECT_EQ(boom->LeesGroep(groepen[3]).Nummer(), groepen[3]);
    EXPECT_EQ(boom->LeesGroep(groepen[1]).Nummer(), groepen[1]);

    // Untouched files keep their slots and say why.
    EXPECT_EQ(boom->Overlijdens.Count(), overlijdens);
    const QString geenPack = QStringLiteral("Bestandsherstel ") + boom->Overlijdens.GetAlias() +
                             QStringLiteral(": geen pack, want 0 verwijderde records van de ") +
                             QString::number(overlijdens);
    EXPECT_TRUE(log.Contains(geenPack)) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestandsherstel geboorte: pack bestand.")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Materialenkoppeling: niet beschikbaar")));

    // The cleaned tree saves and opens again with the same content.
    ASSERT_TRUE(boom->BoomBewaren());
    boom.reset();
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    EXPECT_EQ(boom->Personenlijst().Count(), personen - 2);
    EXPECT_EQ(boom->GeboorteIdx.Count(), geboortes - 3);
    EXPECT_EQ(boom->LeesGroep(groepen[3]).Nummer(), groepen[3]);
}

TEST_F(BestandherstelTest, ColourFlagSurvivesOnlyWithAColourOfItsOwn)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    struct Geval
    {
        std::uint32_t slot;
        std::int32_t kleur;
        bool blijft;
    };
    const Geval gevallen[] = {
        {2, 0, false}, {3, static_cast<std::int32_t>(0xFF000008u), false}, {4, 0x00123456, true}};
    std::vector<std::uint32_t> nummers;
    for (const Geval& g : gevallen) {
        PERSOON p;
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, g.slot), objDataFile::LeesOk);
        p.Kleur = g.kleur;
        p.ZetVlag(PersoonVlag::KleurGebruiken, true);
        ASSERT_TRUE(boom->Personen.Write(p, g.slot, true));
        nummers.push_back(p.Nummer);
    }
    ASSERT_TRUE(boom->Personen.Delete(0, true));
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    for (std::size_t i = 0; i < nummers.size(); ++i) {
        const std::optional<PERSOON_REC> p = boom->Personenlijst().Find(nummers[i]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Persoon.Vlag(PersoonVlag::KleurGebruiken), gevallen[i].blijft) << i;
    }
}

// The person list after the pack is the list opening the cleaned tree would
// read (with the colour rule), whether it matched the person file before the
// run or not: every person once, each with its file record and new slot,
// nothing else of before kept, all shown, in the order a fresh load gives.
TEST_F(BestandherstelTest, PersonListAfterThePackIsTheListOpeningWouldRead)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    enum class Lijst
    {
        AlsGeopend,        // read anew after the changes, as opening would
        MetVerwijderden,   // still holding the persons deleted in the file
        RecordVerschilt,   // as opened, but one record changed in the file only
        AnderePersoon,     // as opened, but one person of the file replaced by one the file lacks
    };
    struct Geval
    {
        const char* naam;
        Lijst lijst;
    };
    const Geval gevallen[] = {{"as opened", Lijst::AlsGeopend},
                              {"holding deleted persons", Lijst::MetVerwijderden},
                              {"a record changed in the file only", Lijst::RecordVerschilt},
                              {"one person replaced by one the file lacks", Lijst::AnderePersoon}};
    int nr = 0;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        boom.reset();
        boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Lijst%1.stwf").arg(++nr)), 40, 3);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
        // Colour-marked persons: without a colour, with the default colour, with one of its own.
        const std::pair<std::uint32_t, std::uint32_t> kleuren[] = {{2, 0}, {3, 0xFF000008u}, {4, 0x00123456u}};
        for (const auto& [slot, kleur] : kleuren) {
            PERSOON p;
            ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, slot), objDataFile::LeesOk);
            p.Kleur = static_cast<std::int32_t>(kleur);
            p.ZetVlag(PersoonVlag::KleurGebruiken, true);
            ASSERT_TRUE(boom->Personen.Write(p, slot, true));
        }
        ASSERT_TRUE(boom->Personen.Delete(1, true));
        ASSERT_TRUE(boom->Personen.Delete(5, true));
        if (g.lijst != Lijst::MetVerwijderden) {
            ASSERT_TRUE(boom->VulPersonenlijst());
        }
        if (g.lijst == Lijst::RecordVerschilt) {
            PERSOON p;
            ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, 6), objDataFile::LeesOk);
            p.AanmaakDatum += 1;
            ASSERT_TRUE(boom->Personen.Write(p, 6, true));
        }
        if (g.lijst == Lijst::AnderePersoon) {
            // The same count of persons, one of them under a number no record has.
            objPersonenLijst& l = boom->Personenlijst();
            const std::optional<PERSOON_REC> weg = l.Find(l.SortedAt(2));
            ASSERT_TRUE(weg);
            l.RemoveSorted(*weg);
            PERSOON_REC vreemd = *weg;
            vreemd.Persoon.Nummer = l.NextFreeNumber() + 1;
            ASSERT_TRUE(l.AddSorted(vreemd));
            ASSERT_EQ(l.Count(), boom->Personen.Count() - boom->Personen.GetDeletedCount());
        }
        // What the list adds to a record, and a display order of a few persons.
        objPersonenLijst& lijst = boom->Personenlijst();
        const std::uint32_t eerste = lijst.SortedAt(0);
        ASSERT_TRUE(lijst.Wijzig(eerste, [](PERSOON_REC& r) { r.SetReferentie(5); }));
        lijst.ToonAlleen({eerste, lijst.SortedAt(7)});

        ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
        std::vector<std::uint32_t> volgorde;
        std::vector<PERSOON_REC> records;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            volgorde.push_back(lijst.SortedAt(i));
            const std::optional<PERSOON_REC> p = lijst.Find(volgorde.back());
            ASSERT_TRUE(p);
            records.push_back(*p);
        }
        EXPECT_EQ(lijst.Count(), lijst.SortedCount()) << "every person is shown";

        // The packed file, read slot by slot, and the order of a fresh load.
        std::map<std::uint32_t, PERSOON> verwacht;
        for (std::uint32_t n = 0; n < boom->Personen.Count(); ++n) {
            PERSOON p;
            ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, n), objDataFile::LeesOk);
            p.Slot = static_cast<std::int32_t>(n);
            if (p.Kleur == 0 || static_cast<std::uint32_t>(p.Kleur) == 0xFF000008u)
                p.ZetVlag(PersoonVlag::KleurGebruiken, false);
            verwacht[p.Nummer] = p;
        }
        ASSERT_TRUE(boom->VulPersonenlijst());
        std::vector<std::uint32_t> vers;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            vers.push_back(lijst.SortedAt(i));
        EXPECT_EQ(volgorde, vers);
        ASSERT_EQ(records.size(), verwacht.size());
        for (const PERSOON_REC& r : records) {
            const auto at = verwacht.find(r.Persoon.Nummer);
            ASSERT_NE(at, verwacht.end()) << r.Persoon.Nummer;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&r.Persoon), sizeof(PERSOON)),
                      QByteArray(reinterpret_cast<const char*>(&at->second), sizeof(PERSOON)))
                << "person " << r.Persoon.Nummer;
            EXPECT_EQ(r.Nummering(), 0) << "person " << r.Persoon.Nummer;
        }
    }
}

// The birth index after the pack: every kept birth once, pointing at its new
// slot, in index order, in memory and on disk byte for byte; whether the kept
// slots already stood in index order, the index of before shows the order, or
// neither (two births of one person, an entry the index lacked).
TEST_F(BestandherstelTest, BirthIndexAfterThePackHoldsEveryKeptBirthInOrder)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    enum class Vorm
    {
        OpVolgorde,
        SlotsVerwisseld,
        DrieSlotsRond,
        TweeGeboortesEenPersoon,
        IngangOntbreekt,
    };
    struct Geval
    {
        const char* naam;
        Vorm vorm;
    };
    const Geval gevallen[] = {{"slots in index order", Vorm::OpVolgorde},
                              {"two slots exchanged", Vorm::SlotsVerwisseld},
                              {"three slots passed round", Vorm::DrieSlotsRond},
                              {"two births of one person", Vorm::TweeGeboortesEenPersoon},
                              {"an entry missing from the index", Vorm::IngangOntbreekt}};
    int nr = 0;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        boom.reset();
        boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Index%1.stwf").arg(++nr)), 40, 3);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
        const std::uint32_t slots = boom->Geboortes.Count();
        ASSERT_GE(slots, 8u);
        const std::uint32_t a = 2, b = slots - 2;
        GEBOORTE ga, gb;
        ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(ga, a), objDataFile::LeesOk);
        ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(gb, b), objDataFile::LeesOk);
        const auto zetIndex = [&](std::uint32_t slot, std::uint32_t persoon, std::uint32_t record) {
            for (std::uint32_t i = 0; i < boom->GeboorteIdx.Count(); ++i)
                if (boom->GeboorteIdx[i].Record == slot) {
                    boom->GeboorteIdx[i].Persoon = persoon;
                    boom->GeboorteIdx[i].Record = record;
                    return;
                }
            FAIL() << "no entry for slot " << slot;
        };
        switch (g.vorm) {
        case Vorm::OpVolgorde:
            break;
        case Vorm::SlotsVerwisseld:
            ASSERT_TRUE(boom->Geboortes.Write(gb, a, true));
            ASSERT_TRUE(boom->Geboortes.Write(ga, b, true));
            zetIndex(a, static_cast<std::uint32_t>(ga.Persoon), 0xFFFFFFF0u);
            zetIndex(b, static_cast<std::uint32_t>(gb.Persoon), a);
            zetIndex(0xFFFFFFF0u, static_cast<std::uint32_t>(ga.Persoon), b);
            ASSERT_TRUE(boom->GeboorteIdx.Write(true));
            break;
        case Vorm::DrieSlotsRond: {
            // a's birth goes to b, b's to m, m's to a: the index order is a
            // cycle of three over the kept slots.
            const std::uint32_t m = slots / 2;
            ASSERT_TRUE(m != 5 && m > a && m < b);
            GEBOORTE gm;
            ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(gm, m), objDataFile::LeesOk);
            ASSERT_TRUE(boom->Geboortes.Write(gm, a, true));
            ASSERT_TRUE(boom->Geboortes.Write(gb, m, true));
            ASSERT_TRUE(boom->Geboortes.Write(ga, b, true));
            zetIndex(a, static_cast<std::uint32_t>(ga.Persoon), 0xFFFFFFF0u);
            zetIndex(m, static_cast<std::uint32_t>(gm.Persoon), a);
            zetIndex(b, static_cast<std::uint32_t>(gb.Persoon), m);
            zetIndex(0xFFFFFFF0u, static_cast<std::uint32_t>(ga.Persoon), b);
            ASSERT_TRUE(boom->GeboorteIdx.Write(true));
            break;
        }
        case Vorm::TweeGeboortesEenPersoon: {
            GEBOORTE dubbel = gb;
            dubbel.Persoon = ga.Persoon;
            ASSERT_TRUE(boom->Geboortes.Write(dubbel, b, true));
            zetIndex(b, static_cast<std::uint32_t>(ga.Persoon), b);
            boom->GeboorteIdx.Sort();
            ASSERT_TRUE(boom->GeboorteIdx.Write(true));
            break;
        }
        case Vorm::IngangOntbreekt:
            for (std::uint32_t i = 0; i < boom->GeboorteIdx.Count(); ++i)
                if (boom->GeboorteIdx[i].Record == 3) {
                    ASSERT_TRUE(boom->GeboorteIdx.Delete(static_cast<std::int32_t>(i), true));
                    break;
                }
            break;
        }
        VerwijderGeboorte(0);
        VerwijderGeboorte(5);

        ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
        // The kept births by person, a tie in slot order.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> verwacht;
        for (std::uint32_t n = 0; n < boom->Geboortes.Count(); ++n) {
            GEBOORTE r;
            ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(r, n), objDataFile::LeesOk);
            verwacht.emplace_back(static_cast<std::uint32_t>(r.Persoon), n);
        }
        ASSERT_EQ(verwacht.size(), slots - 2);
        std::stable_sort(verwacht.begin(), verwacht.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::pair<std::uint32_t, std::uint32_t>> index;
        QByteArray bytes;
        for (std::uint32_t i = 0; i < boom->GeboorteIdx.Count(); ++i) {
            const GEBOORTE_IDX e = boom->GeboorteIdx[i];
            index.emplace_back(e.Persoon, e.Record);
            char le[8];
            qToLittleEndian(e.Persoon, le);
            qToLittleEndian(e.Record, le + 4);
            bytes.append(le, 8);
        }
        const QByteArray bestand = ReadFileBytes(boom->BestandsNaam(stwf::GeboorteIdx));
        EXPECT_EQ(bestand.right(bytes.size()), bytes) << "the file holds the entries as memory does";
        if (g.vorm == Vorm::TweeGeboortesEenPersoon) {
            // Equal persons may stand either way round.
            EXPECT_TRUE(std::is_sorted(index.begin(), index.end(),
                                       [](const auto& x, const auto& y) { return x.first < y.first; }));
            EXPECT_EQ(std::multiset(index.begin(), index.end()), std::multiset(verwacht.begin(), verwacht.end()));
        } else {
            EXPECT_EQ(index, verwacht);
            QByteArray verwachtBytes;
            for (const auto& [persoon, record] : verwacht) {
                char le[8];
                qToLittleEndian(persoon, le);
                qToLittleEndian(record, le + 4);
                verwachtBytes.append(le, 8);
            }
            EXPECT_EQ(bestand.right(verwachtBytes.size()), verwachtBytes);
        }
    }
}

TEST_F(BestandherstelTest, StopDuringStepThreeEndsAfterIt)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    VerwijderGeboorte(1);
    const QByteArray huwelijken = ReadFileBytes(boom->BestandsNaam(stwf::Huwelijk));
    ASSERT_TRUE(boom->Huwelijken.Delete(0, true));
    const QByteArray huwelijkenNa = ReadFileBytes(boom->BestandsNaam(stwf::Huwelijk));
    ASSERT_NE(huwelijken, huwelijkenNa);
    // The death file's first opening in the run presses Stop.
    boom->Overlijdens.Close();
    Bestandherstel* lopend = nullptr;
    const OnderhoudAfloop afloop = Draai([&](Bestandherstel& w) {
        lopend = &w;
        boom->Overlijdens.ZetTestFaults(MemberFaults::Opens([&](StwOpenMode) {
            lopend->Stop();
            return false;
        }));
    });
    boom->Overlijdens.ZetTestFaults({});
    EXPECT_EQ(afloop, OnderhoudAfloop::Gestopt);
    EXPECT_EQ(totaalPositie, 3) << "steps 1 to 3 ran, step 4 did not begin";
    EXPECT_EQ(totaalMaximum, 42);
    EXPECT_EQ(boom->Geboortes.GetDeletedCount(), 0) << "step 2 packed the births";
    EXPECT_EQ(ReadFileBytes(boom->BestandsNaam(stwf::Huwelijk)), huwelijkenNa) << "step 4 never ran";
    EXPECT_FALSE(QFileInfo::exists(Markering()));
}

TEST_F(BestandherstelTest, MainThreadIsRefusedWhileTheWorkerRuns)
{
    std::uint32_t telling = 1;
    bool toegevoegd = true;
    Bestandherstel::ZetKoppelingenStap([&](Bestandherstel& w) {
        StwThread::Synchronize([&] {
            telling = boom->Geboortes.Count();
            toegevoegd = boom->Geboortes.Append(GEBOORTE(1), true);
        });
        w.TotaalVerder(3);
    });
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(telling, 0u);
    EXPECT_FALSE(toegevoegd);
    EXPECT_GT(boom->Geboortes.Count(), 0u) << "counts come back once the run is over";
}

TEST_F(BestandherstelTest, FailedReloadEndsTheRunWithOneMessageAndKeepsTheMarker)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    ASSERT_TRUE(boom->Personen.Delete(0, true));
    VerwijderGeboorte(0);
    const QByteArray geboortes = ReadFileBytes(boom->BestandsNaam(stwf::Geboorte));
    // The second opening of the person file (after the exchange) fails.
    boom->Personen.Close();
    int openingen = 0;
    boom->Personen.ZetTestFaults(MemberFaults::Opens([&](StwOpenMode) { return ++openingen == 2; }));
    const OnderhoudAfloop afloop = Draai();
    boom->Personen.ZetTestFaults({});
    EXPECT_EQ(afloop, OnderhoudAfloop::Mislukt);
    EXPECT_FALSE(fout.isEmpty());
    ASSERT_EQ(
        m_getoond.filter(QStringLiteral("Tijdens het bestand opschonen is de volgende fout opgetreden:"))
            .size(),
        1)
        << m_getoond.join('\n').toStdString();
    EXPECT_EQ(totaalPositie, 100);
    EXPECT_EQ(ReadFileBytes(boom->BestandsNaam(stwf::Geboorte)), geboortes) << "later steps did not run";
    EXPECT_TRUE(QFileInfo::exists(Markering())) << "a failed run keeps its marker";
}

TEST_F(BestandherstelTest, OpeningSetsAHalfCleanedFolderAsideAndUnpacksTheSavedTree)
{
    const std::uint32_t personen = boom->Personen.Count();
    ASSERT_TRUE(boom->Personen.Delete(0, true));
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    boom->Personen.Close();
    int openingen = 0;
    boom->Personen.ZetTestFaults(MemberFaults::Opens([&](StwOpenMode) { return ++openingen == 2; }));
    ASSERT_EQ(Draai(), OnderhoudAfloop::Mislukt);
    boom->Personen.ZetTestFaults({});
    // The run was killed here: the working folder stays as it is.
    const QString werkmap = boom->Werkmap();
    ASSERT_TRUE(QFileInfo::exists(Markering()));
    boom.reset();
    ASSERT_TRUE(QFileInfo::exists(werkmap + QLatin1Char('/') + QLatin1String(kOpschoonMarkering)));

    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    EXPECT_EQ(boom->Personen.Count(), personen) << "the tree as saved before the run";
    EXPECT_EQ(boom->Personen.GetDeletedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(Markering()));
    const QStringList opzij =
        QDir(dir.Path())
            .entryList({QStringLiteral("Stirwen-onvolledig-Smit-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(opzij.size(), 1) << "the half-cleaned folder is kept aside";
}

// Faults around the exchange of the person file (its companions, the reopened
// file and what is read back and written after it). Whatever fails, the person
// list agrees with the file: either the run went on with the file as it was,
// or it failed with one message, kept its marker and the next opening gives
// the tree as saved.
struct WisselFout
{
    const char* naam;
    // Sets the fault up; old is the size of the person file before the run.
    std::function<void(Stamboom& boom, std::int64_t oud)> zet;
    bool mislukt;
};

TEST_F(BestandherstelTest, FaultsAroundTheExchangeLeaveFileAndListInAgreement)
{
    const WisselFout gevallen[] = {
        // "bak" cannot be made (a folder with a file has its name): the pack
        // gives up before the exchange and the run goes on.
        {"bak taken",
         [](Stamboom& b, std::int64_t) {
             const QString bak = b.BestandsNaam(stwf::Persoon) + QStringLiteral("bak");
             ASSERT_TRUE(QDir().mkpath(bak));
             WriteFileBytes(bak + QStringLiteral("/bezet"), "x");
         },
         false},
        // The packed file cannot be opened again after the exchange.
        {"reopen",
         [](Stamboom& b, std::int64_t) {
             b.Personen.Close();
             auto openingen = std::make_shared<int>(0);
             b.Personen.ZetTestFaults(MemberFaults::Opens([openingen](StwOpenMode) { return ++*openingen == 2; }));
         },
         true},
        // The read back of the packed file comes up short.
        {"reload read",
         [](Stamboom& b, std::int64_t oud) { b.Personen.ZetTestFaults(MemberFaults::Reads(oud + 100)); },
         true},
        // The packed slots reach "$$$" whole; the header's counter cannot be
        // written afterwards.
        {"counter write",
         [](Stamboom& b, std::int64_t oud) {
             b.Personen.ZetTestFaults(MemberFaults::Writes(oud - 20 - 148));
         },
         true},
    };
    const std::uint32_t personen = boom->Personen.Count();
    boom->WijzigingenVerworpen();
    boom.reset();
    for (const WisselFout& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        m_getoond.clear();
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        ASSERT_EQ(boom->Personen.Count(), personen);
        Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
        ASSERT_TRUE(boom->Personen.Delete(3, true));
        const QString bestand = boom->BestandsNaam(stwf::Persoon);
        const QByteArray voor = ReadFileBytes(bestand);
        const std::uint32_t lijstVoor = boom->Personenlijst().Count();
        geval.zet(*boom, voor.size());
        if (HasFatalFailure()) return;
        const OnderhoudAfloop afloop = Draai();
        boom->Personen.ZetTestFaults({});
        if (!geval.mislukt) {
            EXPECT_EQ(afloop, OnderhoudAfloop::Gelukt) << fout.toStdString();
            EXPECT_EQ(ReadFileBytes(bestand), voor) << "the person file as it was";
            EXPECT_EQ(boom->Personenlijst().Count(), lijstVoor) << "the list was left as it was, with the file";
            EXPECT_EQ(boom->Personen.GetDeletedCount(), 1);
            EXPECT_FALSE(QFileInfo::exists(bestand + QStringLiteral("$$$")));
            EXPECT_FALSE(QFileInfo::exists(Markering()));
            QDir(bestand + QStringLiteral("bak")).removeRecursively();
            boom->WijzigingenVerworpen();
            boom.reset();
            continue;
        }
        EXPECT_EQ(afloop, OnderhoudAfloop::Mislukt);
        ASSERT_EQ(m_getoond.size(), 1) << m_getoond.join('\n').toStdString();
        EXPECT_TRUE(m_getoond[0].startsWith(QStringLiteral("Tijdens het bestand opschonen is de volgende fout opgetreden:")))
            << m_getoond[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(Markering())) << "a failed run keeps its marker";
        // The main window closes the tree unsaved and opens it again.
        boom->WijzigingenVerworpen();
        boom.reset();
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        EXPECT_EQ(boom->Personen.Count(), personen) << "the tree as saved";
        EXPECT_EQ(boom->Personen.GetDeletedCount(), 0);
        EXPECT_EQ(boom->Personenlijst().Count(), personen);
        EXPECT_FALSE(QFileInfo::exists(boom->Werkmap() + QLatin1Char('/') + QLatin1String(kOpschoonMarkering)));
        boom->WijzigingenVerworpen();
        boom.reset();
        // The folders set aside go, so that the next case finds none.
        for (const QString& opzij :
             QDir(dir.Path()).entryList({QStringLiteral("Stirwen-onvolledig-Smit-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(dir.FilePath(opzij)).removeRecursively();
    }
}

// The working folder is held for the whole run: a folder put in its place
// (here: the folder moved away and a link to another folder put at its name)
// receives no companion and no marker; the run fails.
TEST_F(BestandherstelTest, AFolderSwappedDuringTheRunReceivesNothing)
{
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 0;
    ASSERT_TRUE(boom->Personen.Delete(0, true));
    const QString werkmap = QDir::cleanPath(boom->Werkmap());
    const QString elders = dir.MakeDir(QStringLiteral("elders"));
    const QString weg = werkmap + QStringLiteral("-weg");
    bool gewisseld = false;
    GehoudenMap::ZetWisselHaak([&](const QString& pad) {
        if (gewisseld || QDir::cleanPath(pad) != werkmap) return;
        gewisseld = true;
        ASSERT_TRUE(QDir().rename(werkmap, weg));
        ASSERT_TRUE(QFile::link(elders, werkmap));
    });
    const OnderhoudAfloop afloop = Draai();
    GehoudenMap::ZetWisselHaak({});
    ASSERT_TRUE(gewisseld);
    EXPECT_EQ(afloop, OnderhoudAfloop::Mislukt);
    EXPECT_TRUE(QDir(elders).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        << "nothing reached the other folder";
    // The folder back in its place, so that the tree closes as usual.
    ASSERT_TRUE(QFile::remove(werkmap));
    ASSERT_TRUE(QDir().rename(weg, werkmap));
    boom->WijzigingenVerworpen();
}

} // namespace
