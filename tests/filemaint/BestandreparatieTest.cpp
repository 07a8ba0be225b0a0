// The check and repair worker on a generated tree with planted faults: what
// each step repairs and logs, the index entries that match their data files
// after every step, what a reopened tree reads back, Stop, a failure in each
// step, and a person hidden by the privacy filter.

#include "filemaint/Bestandreparatie.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwError.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/OpschoonMarkering.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include <sys/stat.h>

namespace {

// Every entry of a record index leads to a slot in use that holds its key, and
// every slot in use has one entry. The problems found, in words.
template <class Rec, class Idx, class Sleutel, class Slot, class Persoon>
void ControleerIndex(DataFile<Rec>& data, IndexFile<Idx>& index, const char* naam, Sleutel sleutelVan,
                     Slot slotVan, Persoon persoonVan, QStringList& uit)
{
    std::uint32_t inGebruik = 0;
    data.ReadAll([&](const Rec&, std::uint32_t, bool inUse) { inGebruik += inUse ? 1 : 0; });
    if (index.Count() != inGebruik)
        uit << QStringLiteral("%1: %2 ingangen, %3 records").arg(naam).arg(index.Count()).arg(inGebruik);
    for (std::uint32_t i = 0; i < index.Count(); ++i) {
        const Idx e = index[i];
        Rec record;
        if (data.LeesRecordUitDataBestand(record, slotVan(e)) != objDataFile::LeesOk) {
            uit << QStringLiteral("%1: ingang %2 naar slot %3 buiten gebruik").arg(naam).arg(i).arg(slotVan(e));
            continue;
        }
        if (persoonVan(record) != sleutelVan(e))
            uit << QStringLiteral("%1: ingang %2 past niet bij slot %3").arg(naam).arg(i).arg(slotVan(e));
    }
}

QStringList IndexProblemen(Stamboom& boom)
{
    QStringList uit;
    ControleerIndex(
        boom.Geboortes, boom.GeboorteIdx, "geboorte", [](const GEBOORTE_IDX& e) { return e.Persoon; },
        [](const GEBOORTE_IDX& e) { return e.Record; }, [](const GEBOORTE& r) { return std::uint32_t(r.Persoon); },
        uit);
    ControleerIndex(
        boom.Overlijdens, boom.OverlijdenIdx, "overlijden", [](const OVERLIJDEN_IDX& e) { return e.Persoon; },
        [](const OVERLIJDEN_IDX& e) { return e.Record; },
        [](const OVERLIJDEN& r) { return std::uint32_t(r.Persoon); }, uit);
    ControleerIndex(
        boom.Huwelijken, boom.HuwelijkIdx, "relatie", [](const HUWELIJK_IDX& e) { return e.RelatieCode; },
        [](const HUWELIJK_IDX& e) { return e.Record; },
        [](const HUWELIJK& r) { return std::uint32_t(r.RelatieCode); }, uit);
    ControleerIndex(
        boom.Matches, boom.MatchIdx, "match", [](const MyHeritageMatchIndex& e) { return e.Persoon; },
        [](const MyHeritageMatchIndex& e) { return e.Derde; },
        [](const MyHeritageMatch& r) { return std::uint32_t(r.GetPersonNumber()); }, uit);
    ControleerIndex(
        boom.ValueAdds, boom.ValueAddIdx, "value add", [](const MyHeritageValueAddIndex& e) { return e.Eerste; },
        [](const MyHeritageValueAddIndex& e) { return e.Vierde; },
        [](const MyHeritageValueAdd& r) { return std::uint32_t(r.GetPersonNumber()); }, uit);
    return uit;
}

template <class Rec> std::uint32_t InGebruik(DataFile<Rec>& data)
{
    std::uint32_t n = 0;
    data.ReadAll([&](const Rec&, std::uint32_t, bool inUse) { n += inUse ? 1 : 0; });
    return n;
}

// The slots in use whose record the test picks.
template <class Rec, class Test> std::vector<std::uint32_t> Slots(DataFile<Rec>& data, Test test)
{
    std::vector<std::uint32_t> uit;
    data.ReadAll([&](const Rec& r, std::uint32_t n, bool inUse) {
        if (inUse && test(r)) uit.push_back(n);
    });
    return uit;
}

constexpr std::uint32_t kGisteren = objDate::Pack(2026, 12, 14, 0, false);
constexpr std::uint32_t kVandaag = objDate::Pack(2026, 12, 15, 0, false);

// A saved tree of 40 persons with every fault the check repairs planted in it
// (see Plant); the worker runs as the window runs it: read-only on, the worker
// the store's one thread.
class BestandreparatieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { getoond << m; });
        m_vorigePad = nsStamboomSettings::Settings().Path;
        container = dir.FilePath(QStringLiteral("Smit.stwf"));
        boom = MaakGevuldeBoom(container, 40, 3);
        ASSERT_TRUE(boom);
        materiaal = dir.MakeDir(QStringLiteral("Materiaal")) + QLatin1Char('/');
        nsStamboomSettings::Settings().Path = materiaal;
    }
    void TearDown() override
    {
        Bestandreparatie::ZetStapHaak({});
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = 0;
        nsStirwenSettings::PreferencesPrivacy.Active = false;
        boom.reset();
        nsStamboomSettings::Settings().Path = m_vorigePad;
        StoreSupport::ZetErrorSink(m_vorigeSink);
    }

    // Runs the worker to its end; answers how it ended.
    OnderhoudAfloop Draai(const std::function<void(Bestandreparatie&)>& voor = {})
    {
        nsStirwen::ReadOnlyMode = true;
        Bestandreparatie werker(*boom);
        if (voor) voor(werker);
        werker.Start();
        werker.WaitFor();
        StwThread::CheckSynchronize();
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        totaalPositie = werker.Stand().totaalPositie;
        totaalMaximum = werker.Stand().totaalMaximum;
        fout = werker.Fout();
        return werker.Afloop();
    }

    QString Markering() const
    {
        return boom->Werkmap() + QLatin1Char('/') + QLatin1String(kReparatieMarkering);
    }

    void Bestand(const QString& relatief)
    {
        const QString pad = materiaal + relatief;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pad).path()));
        WriteFileBytes(pad, QByteArrayLiteral("beeld"));
    }

    // A material item with the stored path, linked to the person with an order.
    void Materiaal(std::int32_t nummer, const QString& pad, std::int32_t soort, std::uint32_t persoon,
                   std::int32_t volgorde)
    {
        ARCHIVE a(nummer);
        a.Pad = boom->Tekstbestand(stwf::MateriaalTekst)->SetText(pad, true);
        a.Mediasoort = soort;
        ARCHIVE_KOPPELING k;
        k.Volgorde = volgorde;
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
    }

    QString PadVan(std::int32_t nummer)
    {
        const ARCHIVE a = boom->Materiaal.Get(std::uint32_t(nummer));
        return boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(a.Pad);
    }

    std::vector<std::int32_t> Volgorden(std::uint32_t persoon)
    {
        std::vector<ARCHIVE_KOPPELING> links;
        boom->MateriaalKoppelingen.ZoekAlle(persoon, LinkSoortPersoon, links);
        std::vector<std::int32_t> uit;
        for (const ARCHIVE_KOPPELING& k : links) uit.push_back(k.Volgorde);
        std::sort(uit.begin(), uit.end());
        return uit;
    }

    std::uint32_t Groepkoppelingen(std::uint32_t persoon, std::uint32_t groep)
    {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < boom->GroepKoppelingen.Count(); ++i) {
            const GROEP_KOPPELING k = boom->GroepKoppelingen[i];
            if ((k.Nummer1 == persoon && k.Nummer2 == groep) || (k.Nummer1 == groep && k.Nummer2 == persoon)) ++n;
        }
        return n;
    }

    void VoegHuwelijkToe(std::int32_t p1, std::int32_t p2, std::int32_t code)
    {
        HUWELIJK h(code);
        h.Persoon1 = p1;
        h.Persoon2 = p2;
        h.Relatievorm = RelatievormHuwelijk;
        const std::uint32_t slot = boom->Huwelijken.Count();
        ASSERT_TRUE(boom->Huwelijken.Append(h, true));
        HUWELIJK_IDX e{static_cast<std::uint32_t>(code)};
        e.Persoon1 = std::uint32_t(p1);
        e.Persoon2 = std::uint32_t(p2);
        e.Record = slot;
        ASSERT_GE(boom->HuwelijkIdx.AddOwn(e), 0);
    }

    // Every fault the steps repair, then the tree saved.
    void Plant()
    {
        // Step 1: person 7 twice (changed yesterday in its own slot, today in a
        // new one), person 8 twice with the same moment, and a person 0 with a
        // birth record of its own.
        PERSOON zeven, acht;
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(zeven, 6), objDataFile::LeesOk);
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(acht, 7), objDataFile::LeesOk);
        ASSERT_EQ(zeven.Nummer, 7u);
        ASSERT_EQ(acht.Nummer, 8u);
        zeven.WijzigDatum = kGisteren;
        zeven.AanmaakDatum = kGisteren;
        ASSERT_TRUE(boom->Personen.Write(zeven, 6, true));
        PERSOON zevenVandaag = zeven;
        zevenVandaag.WijzigDatum = kVandaag;
        zevenVandaag.Geslacht = GeslachtVrouw;
        slotZevenVandaag = boom->Personen.Count();
        ASSERT_TRUE(boom->Personen.Append(zevenVandaag, true));
        slotAchtTweede = boom->Personen.Count();
        ASSERT_TRUE(boom->Personen.Append(acht, true));
        PERSOON nul(0);
        slotNul = boom->Personen.Count();
        ASSERT_TRUE(boom->Personen.Append(nul, true));
        // The tree itself refuses a birth of person 0: written as a damaged file holds it.
        const std::uint32_t geboorteNul = boom->Geboortes.Count();
        ASSERT_TRUE(boom->Geboortes.Append(GEBOORTE(0), true));
        ASSERT_GE(boom->GeboorteIdx.AddOwn(GEBOORTE_IDX{0, geboorteNul}), 0);
        geboortesZeven = std::uint32_t(Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 7; }).size());
        relatiesZeven = std::uint32_t(boom->RelatiesVan(7).size());
        ASSERT_GT(relatiesZeven, 0u);

        // Steps 2 and 4: a birth and a death of persons that do not exist.
        ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(9999)));
        ASSERT_TRUE(boom->OverlijdenSchrijven(OVERLIJDEN(9998)));

        // Step 3: a relation event twice, one with relation code 0, one whose
        // second person does not exist, and one of a missing person in the last slot.
        HUWELIJK eerste;
        ASSERT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(eerste, 0), objDataFile::LeesOk);
        dubbeleCode = eerste.RelatieCode;
        VoegHuwelijkToe(eerste.Persoon1, eerste.Persoon2, eerste.RelatieCode);
        VoegHuwelijkToe(1, 2, 0);
        VoegHuwelijkToe(3, 9997, 88001);
        VoegHuwelijkToe(9996, 4, 88002);

        // Step 5: the four path cases, a GIF picture of kind 1 and a path that
        // would lead out of the folder.
        Bestand(QStringLiteral("foto/a.jpg"));
        Bestand(QStringLiteral("foto/b.jpg"));
        Bestand(QStringLiteral("nieuw/sub/c.jpg"));
        Bestand(QStringLiteral("Scan.GIF"));
        Materiaal(501, materiaal + QStringLiteral("foto/a.jpg"), MediaAfbeelding, 1, 0);
        Materiaal(502, QStringLiteral("\\\\foto\\b.jpg"), MediaAfbeelding, 1, 1);
        Materiaal(503, QStringLiteral("oud\\c.jpg"), MediaAfbeelding, 1, 2);
        Materiaal(504, QStringLiteral("weg\\d.jpg"), MediaAfbeelding, 1, 3);
        Materiaal(505, QStringLiteral("Scan.GIF"), 1, 1, 4);
        Materiaal(506, QStringLiteral("..\\buiten\\e.jpg"), MediaAfbeelding, 1, 5);

        // Step 6: person 3's links in the orders 0, 2 and 5.
        Materiaal(601, QStringLiteral("foto\\a.jpg"), MediaAfbeelding, 3, 0);
        Materiaal(602, QStringLiteral("foto\\b.jpg"), MediaAfbeelding, 3, 2);
        Materiaal(603, QStringLiteral("Scan.GIF"), MediaAfbeelding, 3, 5);

        // Step 7: a relation of a person that does not exist, both halves.
        RELATIE_IDX los(5);
        los.AnderePersoon = 9995;
        los.Type = RelatiePartner;
        los.RelatieCode = 88003;
        ASSERT_TRUE(boom->RelatieToevoegen(los, false));

        // Steps 8 and 9: a match and a value-add of a person that does not exist.
        ASSERT_TRUE(boom->MatchToevoegen(MyHeritageMatch(9994, 1), true));
        MyHeritageValueAdd va;
        va.personNumber = 9994;
        va.kind = 1;
        ASSERT_TRUE(boom->ValueAddToevoegen(va, true));

        // Step 10: one membership three times, so its mirror is there three times too.
        GROEP g;
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groep = g.Nummer();
        GROEP_KOPPELING k;
        k.Nummer1 = 4;
        k.Soort1 = LinkSoortPersoon;
        k.Nummer2 = groep;
        k.Soort2 = LinkSoortGroep;
        ASSERT_TRUE(boom->GroepKoppelingen.AddAll({k, k, k}));
        ASSERT_EQ(Groepkoppelingen(4, groep), 6u);

        ASSERT_TRUE(IndexProblemen(*boom).isEmpty()) << IndexProblemen(*boom).join('\n').toStdString();
        ASSERT_TRUE(boom->BoomBewaren());
    }

    TempDir dir;
    QString container;
    QString materiaal;
    std::unique_ptr<Stamboom> boom;
    QStringList getoond;
    std::int32_t totaalPositie = 0, totaalMaximum = 0;
    QString fout;
    std::uint32_t slotZevenVandaag = 0, slotAchtTweede = 0, slotNul = 0;
    std::uint32_t geboortesZeven = 0, relatiesZeven = 0;
    std::int32_t dubbeleCode = 0;
    std::uint32_t groep = 0;

private:
    StoreSupport::MessageSink m_vorigeSink;
    QString m_vorigePad;
};

TEST_F(BestandreparatieTest, EveryStepRepairsItsFaultsAndLogsThem)
{
    ASSERT_NO_FATAL_FAILURE(Plant());
    const std::uint32_t huwelijkenVoor = InGebruik(boom->Huwelijken);
    const std::uint32_t relatieIngangenVoor = boom->RelatieIdx.Count();

    // After every step each record index matches its data file.
    std::vector<QString> naStap(Bestandreparatie::kStappen + 1);
    Bestandreparatie::ZetStapHaak([&](int stap, bool gedaan) {
        if (gedaan) naStap[std::size_t(stap)] = IndexProblemen(*boom).join('\n');
    });
    LogCapture log;
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_TRUE(getoond.isEmpty()) << getoond.join('\n').toStdString();
    for (int stap = 1; stap <= Bestandreparatie::kStappen; ++stap)
        EXPECT_TRUE(naStap[std::size_t(stap)].isEmpty()) << "after step " << stap << ":\n"
                                                          << naStap[std::size_t(stap)].toStdString();
    EXPECT_EQ(totaalPositie, 100);
    EXPECT_EQ(totaalMaximum, 100);
    EXPECT_FALSE(QFileInfo::exists(Markering())) << "the marker goes after a normal end";
    EXPECT_TRUE(boom->IsDirect()) << "the tree's former mode is back";

    const QStringList regels = {
        "Bestandsreparatie persoon: controleer op dubbelen en verweesde records",
        "Bestandsreparatie persoon: 2 dubbelen verwijderd en 1 verweesde records verwijderd",
        "Bestandsreparatie geboorte: controleer op verweesde records",
        "Bestandsreparatie geboorte: 1 verweesde records verwijderd",
        "Bestandsreparatie relatie: controleer op dubbele identieke records",
        "Het volgende relatierecord is tijdens het bestandscontrole en -reparatie verwijderd:",
        "Bestandsreparatie relatie: 1 dubbele identieke records gevonden en 1 verwijderd",
        "Bestandsreparatie relatie: controleer op verweesde records",
        "Bestandsreparatie relatie: 3 verweesde records verwijderd",
        "Bestandsreparatie overlijden: controleer op verweesde records",
        "Bestandsreparatie overlijden: 1 verweesde records verwijderd",
        "Bestandsreparatie materiaal: pad buiten de materiaalmap niet gewijzigd (materiaal 506): ..\\buiten\\e.jpg",
        "Bestandsreparatie materiaalkoppeling: controleer op volgorde.",
        "Bestandsreparatie Materiaalkoppeling: Persoon: 3 ; Materiaal: 602 ; Volgorde oud: 2 ; Volgorde nieuw: 1",
        "Bestandsreparatie Materiaalkoppeling: Persoon: 3 ; Materiaal: 603 ; Volgorde oud: 5 ; Volgorde nieuw: 2",
        "Bestandsreparatie koppeling: controleer op verweesde records.",
        "Bestandsreparatie koppeling: 2 koppelingen verweesd",
        "Bestandsreparatie groepkoppeling: verwijder dubbele regels.",
        "Bestandsreparatie Groepkoppeling: 4 dubbele koppelingen verwijderd",
    };
    // In this order, each once (the removed relation record's report starts
    // with its own line).
    QStringList gezien;
    for (const QString& regel : log.Lines()) {
        // The text after the line's date, time and thread.
        QString tekst = regel.mid(regel.indexOf(QStringLiteral(" -> ")) + 4);
        while (tekst.endsWith(u'\n') || tekst.endsWith(u'\r')) tekst.chop(1);
        for (const QString& verwacht : regels)
            if (tekst == verwacht || (verwacht.endsWith(u':') && tekst.startsWith(verwacht))) gezien << verwacht;
    }
    EXPECT_EQ(gezien, regels) << log.Lines().join('\n').toStdString();

    const objPersonenLijst& lijst = boom->Personenlijst();
    struct Geval
    {
        const char* wat;
        std::function<bool()> klopt;
    };
    const Geval gevallen[] = {
        {"person 7 changed today stays, in the list too",
         [&] {
             const auto p = lijst.Find(7);
             return p && std::uint32_t(p->Persoon.Slot) == slotZevenVandaag && p->Persoon.WijzigDatum == kVandaag &&
                    p->Persoon.Geslacht == GeslachtVrouw;
         }},
        {"person 7 changed yesterday lost its slot",
         [&] {
             PERSOON p;
             return boom->Personen.LeesRecordUitDataBestand(p, 6) == objDataFile::LeesVerwijderd;
         }},
        {"of person 8 with equal moments the later slot goes",
         [&] {
             PERSOON p;
             const auto lijst8 = lijst.Find(8);
             return boom->Personen.LeesRecordUitDataBestand(p, slotAchtTweede) == objDataFile::LeesVerwijderd &&
                    lijst8 && lijst8->Persoon.Slot == 7;
         }},
        {"person 7 keeps its birth and relations",
         [&] {
             return Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 7; }).size() == geboortesZeven &&
                    boom->RelatiesVan(7).size() == relatiesZeven;
         }},
        {"person 0 and its birth are gone",
         [&] {
             PERSOON p;
             return boom->Personen.LeesRecordUitDataBestand(p, slotNul) == objDataFile::LeesVerwijderd &&
                    Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 0; }).empty();
         }},
        {"the list holds each number once", [&] { return lijst.Count() == 40 && lijst.SortedCount() == 40; }},
        {"the orphan birth and death are gone",
         [&] {
             return Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 9999; }).empty() &&
                    Slots(boom->Overlijdens, [](const OVERLIJDEN& o) { return o.Persoon == 9998; }).empty();
         }},
        {"one record of the doubled relation event stays",
         [&] {
             return Slots(boom->Huwelijken, [&](const HUWELIJK& h) { return h.RelatieCode == dubbeleCode; }).size() ==
                    1;
         }},
        {"relation events without code or person are gone, the last slot too",
         [&] {
             HUWELIJK laatste;
             return InGebruik(boom->Huwelijken) == huwelijkenVoor - 4 &&
                    boom->Huwelijken.LeesRecordUitDataBestand(laatste, boom->Huwelijken.Count() - 1) ==
                        objDataFile::LeesVerwijderd;
         }},
        {"an absolute path inside the folder becomes relative", [&] { return PadVan(501) == "foto\\a.jpg"; }},
        {"leading backslashes go", [&] { return PadVan(502) == "foto\\b.jpg"; }},
        {"a moved file is found in its new subfolder", [&] { return PadVan(503) == "nieuw\\sub\\c.jpg"; }},
        {"a file found nowhere keeps its path", [&] { return PadVan(504) == "weg\\d.jpg"; }},
        {"a GIF file becomes a picture", [&] { return boom->Materiaal.Get(505).Mediasoort == MediaAfbeelding; }},
        {"a path out of the folder stays as stored", [&] { return PadVan(506) == "..\\buiten\\e.jpg"; }},
        {"the material file holds what the list holds",
         [&] {
             ARCHIVE a;
             const ARCHIVE lijstA = boom->Materiaal.Get(503);
             return boom->MateriaalRecords.LeesRecordUitDataBestand(a, std::uint32_t(lijstA.Slot)) ==
                        objDataFile::LeesOk &&
                    a.Pad == lijstA.Pad;
         }},
        {"orders 0, 2, 5 become 0, 1, 2", [&] { return Volgorden(3) == std::vector<std::int32_t>{0, 1, 2}; }},
        {"the orphan relation links are gone",
         [&] {
             return boom->RelatiesVan(9995).empty() && boom->RelatieIdx.Count() == relatieIngangenVoor - 2;
         }},
        {"the orphan match and value-add are gone",
         [&] { return InGebruik(boom->Matches) == 0 && InGebruik(boom->ValueAdds) == 0; }},
        {"the membership is there once, its mirror once", [&] { return Groepkoppelingen(4, groep) == 2; }},
    };
    for (const Geval& g : gevallen) EXPECT_TRUE(g.klopt()) << g.wat;

    // The repaired tree saves and opens again with the same content.
    const std::uint32_t personen = lijst.Count();
    const std::uint32_t geboortes = InGebruik(boom->Geboortes);
    const std::uint32_t huwelijken = InGebruik(boom->Huwelijken);
    const std::uint32_t relaties = boom->RelatieIdx.Count();
    ASSERT_TRUE(boom->BoomBewaren());
    boom.reset();
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    EXPECT_EQ(boom->Personenlijst().Count(), personen);
    EXPECT_EQ(InGebruik(boom->Geboortes), geboortes);
    EXPECT_EQ(InGebruik(boom->Huwelijken), huwelijken);
    EXPECT_EQ(boom->RelatieIdx.Count(), relaties);
    EXPECT_EQ(PadVan(503), QStringLiteral("nieuw\\sub\\c.jpg"));
    EXPECT_EQ(boom->Materiaal.Get(505).Mediasoort, MediaAfbeelding);
    EXPECT_EQ(Volgorden(3), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(Groepkoppelingen(4, groep), 2u);
    EXPECT_TRUE(IndexProblemen(*boom).isEmpty()) << IndexProblemen(*boom).join('\n').toStdString();
    EXPECT_EQ(boom->Personenlijst().Find(7)->Persoon.WijzigDatum, kVandaag);
}

TEST_F(BestandreparatieTest, AHealthyTreeIsLeftAsItIs)
{
    ASSERT_TRUE(boom->BoomBewaren());
    const std::uint32_t personen = boom->Personenlijst().Count();
    const QByteArray geboortes = ReadFileBytes(boom->BestandsNaam(stwf::Geboorte));
    const QByteArray relaties = ReadFileBytes(boom->BestandsNaam(stwf::RelatieIdx));
    LogCapture log;
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(boom->Personenlijst().Count(), personen);
    EXPECT_EQ(ReadFileBytes(boom->BestandsNaam(stwf::Geboorte)), geboortes);
    EXPECT_EQ(ReadFileBytes(boom->BestandsNaam(stwf::RelatieIdx)), relaties);
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestandsreparatie persoon: 0 dubbelen verwijderd en 0 verweesde records "
                                            "verwijderd")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestandsreparatie Groepkoppeling: 0 dubbele koppelingen verwijderd")));
}

// The closing flush writes a changed data file in place while the marker
// stands: the person file keeps its identity and ends byte for byte as the run
// left it (the copy's slot deleted, the header counting it). A memory-mode
// flush without the marker still puts a new file in the place of the old one.
TEST_F(BestandreparatieTest, UnderTheMarkerTheClosingFlushWritesInPlace)
{
    const auto inode = [](const QString& pad) {
        struct stat st;
        return ::lstat(QFile::encodeName(pad).constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
    };
    PERSOON p;
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, 3), objDataFile::LeesOk);
    const std::uint32_t kopie = boom->Personen.Count();
    ASSERT_TRUE(boom->Personen.Append(p, true));
    ASSERT_TRUE(boom->BoomBewaren());
    const QString pad = boom->BestandsNaam(stwf::Persoon);
    QByteArray verwacht = ReadFileBytes(pad);
    ASSERT_EQ(verwacht.size(), objDataFile::HeaderSize + std::int64_t{kopie + 1} * DataFile<PERSOON>::SlotSize);
    qToLittleEndian<std::int32_t>(qFromLittleEndian<std::int32_t>(verwacht.constData() + 16) + 1,
                                  verwacht.data() + 16);
    qToLittleEndian<std::int32_t>(1, verwacht.data() + objDataFile::HeaderSize +
                                         std::int64_t{kopie} * DataFile<PERSOON>::SlotSize);
    const std::uint64_t voor = inode(pad);
    ASSERT_NE(voor, 0u);

    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(inode(pad), voor);
    EXPECT_EQ(ReadFileBytes(pad).toHex(), verwacht.toHex());
    EXPECT_FALSE(QFileInfo::exists(Markering()));

    ASSERT_TRUE(boom->ZetStatus(false, false));
    ASSERT_TRUE(boom->Personen.Append(p, true));
    ASSERT_TRUE(boom->ZetStatus(true, true));
    EXPECT_NE(inode(pad), voor) << "without the marker the file is replaced whole";
    EXPECT_EQ(ReadFileBytes(pad).toHex(),
              (verwacht + QByteArray(4, '\0') + QByteArray(reinterpret_cast<const char*>(&p), sizeof p)).toHex());
}

// Persons twice without a person 0: whichever record of a number stays, the
// list holds it afterwards, and the persons that exist are judged from it (a
// birth of a missing person goes, those of the doubled persons stay).
TEST_F(BestandreparatieTest, TheListHoldsTheRecordThatStaysOfEveryDoubledPerson)
{
    struct Kopie
    {
        std::uint32_t nummer;
        std::uint32_t datum; // the copy's change date; the original is changed yesterday
    };
    struct Geval
    {
        const char* naam;
        std::vector<Kopie> kopieen; // appended behind the last slot, in this order
        std::uint32_t nummer;
        int blijft; // the copy that stays (its place in kopieen), -1: the original
    };
    const Geval gevallen[] = {
        {"equal moments: the original stays", {{8, kGisteren}}, 8, -1},
        {"a copy changed today stays", {{7, kVandaag}}, 7, 0},
        {"an older copy goes", {{9, objDate::Pack(2026, 12, 1, 0, false)}}, 9, -1},
        {"of three the newest copy stays", {{9, kVandaag}, {9, kGisteren}}, 9, 0},
        {"of three the last copy stays", {{9, kGisteren}, {9, kVandaag}}, 9, 1},
        {"doubles of several numbers", {{12, kGisteren}, {5, kVandaag}, {30, kGisteren}}, 5, 1},
    };
    int n = 0;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        boom.reset();
        boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Twee%1.stwf").arg(++n)), 40, 3);
        ASSERT_TRUE(boom);
        std::vector<std::uint32_t> slots;
        for (const Kopie& k : g.kopieen) {
            PERSOON p;
            ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, k.nummer - 1), objDataFile::LeesOk);
            ASSERT_EQ(p.Nummer, k.nummer);
            p.WijzigDatum = kGisteren;
            p.AanmaakDatum = kGisteren;
            ASSERT_TRUE(boom->Personen.Write(p, k.nummer - 1, true));
            p.WijzigDatum = k.datum;
            p.AanmaakDatum = k.datum;
            p.Geslacht = GeslachtVrouw;
            slots.push_back(boom->Personen.Count());
            ASSERT_TRUE(boom->Personen.Append(p, true));
        }
        ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(9999)));
        const auto geboortesVan = [&](std::uint32_t nummer) {
            return Slots(boom->Geboortes,
                         [nummer](const GEBOORTE& x) { return std::uint32_t(x.Persoon) == nummer; })
                .size();
        };
        const std::size_t geboortesVoor = geboortesVan(g.nummer);
        ASSERT_TRUE(boom->BoomBewaren());

        LogCapture log;
        ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
        EXPECT_TRUE(
            log.Contains(QStringLiteral("Bestandsreparatie persoon: %1 dubbelen verwijderd en 0 verweesde "
                                        "records verwijderd")
                             .arg(g.kopieen.size())));
        const std::uint32_t blijft = g.blijft < 0 ? g.nummer - 1 : slots[std::size_t(g.blijft)];
        const auto inLijst = boom->Personenlijst().Find(g.nummer);
        ASSERT_TRUE(inLijst);
        EXPECT_EQ(std::uint32_t(inLijst->Persoon.Slot), blijft);
        PERSOON p;
        EXPECT_EQ(boom->Personen.LeesRecordUitDataBestand(p, blijft), objDataFile::LeesOk);
        EXPECT_EQ(inLijst->Persoon.Geslacht, p.Geslacht);
        EXPECT_EQ(inLijst->Persoon.WijzigDatum, p.WijzigDatum);
        // Every other record of the numbers lost its slot.
        std::vector<std::uint32_t> weg;
        for (const Kopie& k : g.kopieen)
            if (k.nummer == g.nummer) weg.push_back(g.nummer - 1);
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (g.kopieen[i].nummer == g.nummer) weg.push_back(slots[i]);
        for (const std::uint32_t slot : weg) {
            if (slot != blijft) {
                EXPECT_EQ(boom->Personen.LeesRecordUitDataBestand(p, slot), objDataFile::LeesVerwijderd)
                    << slot;
            }
        }
        EXPECT_EQ(InGebruik(boom->Personen), 40u);
        EXPECT_EQ(boom->Personenlijst().Count(), 40u);
        EXPECT_EQ(boom->Personenlijst().SortedCount(), 40u);
        EXPECT_EQ(geboortesVan(9999), 0u);
        EXPECT_EQ(geboortesVan(g.nummer), geboortesVoor);
        EXPECT_TRUE(IndexProblemen(*boom).isEmpty()) << IndexProblemen(*boom).join('\n').toStdString();
    }
}

// Relation links of missing persons, a few and many spread through the index:
// afterwards the index is, entry for entry, what it was before they came.
TEST_F(BestandreparatieTest, OrphanRelationLinksGoWhereverTheyStand)
{
    const auto ingangen = [&] {
        std::vector<RELATIE_IDX> uit;
        for (std::uint32_t i = 0; i < boom->RelatieIdx.Count(); ++i)
            uit.push_back(boom->RelatieIdx[i]);
        return uit;
    };
    const auto gelijk = [](const std::vector<RELATIE_IDX>& a, const std::vector<RELATIE_IDX>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const RELATIE_IDX& x, const RELATIE_IDX& y) {
                   return std::memcmp(&x, &y, sizeof x) == 0;
               });
    };
    for (const std::uint32_t verweesd : {3u, 150u}) {
        SCOPED_TRACE(verweesd);
        boom.reset();
        boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Los%1.stwf").arg(verweesd)), 200, 3);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
        const std::vector<RELATIE_IDX> voor = ingangen();
        // Every person from the first on a partner that does not exist, with a
        // code of its own: one half under the person, the other behind all.
        for (std::uint32_t p = 1; p <= verweesd; ++p) {
            RELATIE_IDX los(p);
            los.AnderePersoon = 5000 + p;
            los.Type = RelatiePartner;
            los.RelatieCode = std::int32_t(90000 + p);
            ASSERT_TRUE(boom->RelatieToevoegen(los, false));
        }
        ASSERT_TRUE(boom->BoomBewaren());
        ASSERT_EQ(boom->RelatieIdx.Count(), voor.size() + 2 * verweesd);

        LogCapture log;
        ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
        EXPECT_TRUE(log.Contains(
            QStringLiteral("Bestandsreparatie koppeling: %1 koppelingen verweesd").arg(2 * verweesd)));
        EXPECT_TRUE(gelijk(ingangen(), voor));
        // What the file holds after the closing flush, read anew.
        ASSERT_TRUE(boom->BoomBewaren());
        boom.reset();
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(dir.FilePath(QStringLiteral("Los%1.stwf").arg(verweesd)), false));
        EXPECT_TRUE(gelijk(ingangen(), voor));
    }
}

// A relation event stored three times beside an orphan: of the three the
// fullest stays (one of unknown form and the emptier one go, in whatever
// order the pairs put them), and the index holds the entries of the records
// left and no others, also as saved.
TEST_F(BestandreparatieTest, OfARelationEventThriceTheFullestStaysAndTheIndexFollows)
{
    HUWELIJK eerste;
    ASSERT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(eerste, 0), objDataFile::LeesOk);
    const std::int32_t code = eerste.RelatieCode;
    HUWELIJK vormloos = eerste;
    vormloos.Relatievorm = RelatievormOnbekend;
    HUWELIJK leger = eerste;
    leger.RelatieDatum = 0;
    leger.RelatiePlaats = 0;
    ASSERT_LT(Stamboom::GevuldeVelden(leger), Stamboom::GevuldeVelden(eerste));
    const auto voegToe = [&](const HUWELIJK& h) {
        const std::uint32_t slot = boom->Huwelijken.Count();
        ASSERT_TRUE(boom->Huwelijken.Append(h, true));
        HUWELIJK_IDX e{static_cast<std::uint32_t>(h.RelatieCode)};
        e.Persoon1 = std::uint32_t(h.Persoon1);
        e.Persoon2 = std::uint32_t(h.Persoon2);
        e.Record = slot;
        ASSERT_GE(boom->HuwelijkIdx.AddOwn(e), 0);
    };
    const std::uint32_t ingangenVoor = boom->HuwelijkIdx.Count();
    // Entries of one code stand newest first: the emptier copy meets the one
    // of unknown form first (which goes), then the first record (and goes).
    ASSERT_NO_FATAL_FAILURE(voegToe(vormloos));
    ASSERT_NO_FATAL_FAILURE(voegToe(leger));
    ASSERT_NO_FATAL_FAILURE(VoegHuwelijkToe(3, 9997, 88001));
    ASSERT_TRUE(boom->BoomBewaren());

    LogCapture log;
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestandsreparatie relatie: 2 dubbele identieke records gevonden en 2 verwijderd")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestandsreparatie relatie: 1 verweesde records verwijderd")));
    const auto nagaan = [&](const char* wanneer) {
        SCOPED_TRACE(wanneer);
        const std::vector<std::uint32_t> blijven =
            Slots(boom->Huwelijken, [&](const HUWELIJK& h) { return h.RelatieCode == code; });
        ASSERT_EQ(blijven.size(), 1u);
        HUWELIJK gebleven;
        ASSERT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(gebleven, blijven[0]), objDataFile::LeesOk);
        EXPECT_EQ(std::memcmp(&gebleven, &eerste, sizeof gebleven), 0) << "the fullest stays";
        EXPECT_EQ(boom->HuwelijkIdx.Count(), ingangenVoor);
        EXPECT_EQ(IndexProblemen(*boom), QStringList());
    };
    nagaan("after the run");
    ASSERT_TRUE(boom->BoomBewaren());
    boom.reset();
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    nagaan("as saved");
}

TEST_F(BestandreparatieTest, StopDuringStepOneEndsTheRunAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(Plant());
    const std::uint32_t geboortes = InGebruik(boom->Geboortes);
    Bestandreparatie* lopend = nullptr;
    Bestandreparatie::ZetStapHaak([&](int stap, bool gedaan) {
        if (stap == 1 && !gedaan) lopend->Stop();
    });
    const OnderhoudAfloop afloop = Draai([&](Bestandreparatie& w) { lopend = &w; });
    EXPECT_EQ(afloop, OnderhoudAfloop::Gestopt);
    EXPECT_EQ(totaalPositie, 1) << "the overall bar shows one step done";
    EXPECT_EQ(totaalMaximum, Bestandreparatie::kStappen) << "no end of run";
    EXPECT_EQ(InGebruik(boom->Geboortes), geboortes) << "step 2 never ran";
    EXPECT_EQ(Groepkoppelingen(4, groep), 6u) << "step 10 never ran";
    EXPECT_FALSE(QFileInfo::exists(Markering())) << "a stopped run is on disk; its marker goes";
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_TRUE(IndexProblemen(*boom).isEmpty());
}

// The material folder is read while the first steps run; what that walk met
// is still told in step 5's place among the lines, and step 5 decides on it as
// before: with the folder gone, no path is found, only leading backslashes go.
TEST_F(BestandreparatieTest, AMaterialFolderThatCannotBeReadIsToldInStepFivesPlace)
{
    ASSERT_NO_FATAL_FAILURE(Plant());
    ASSERT_TRUE(QDir(materiaal).removeRecursively());
    LogCapture log;
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    const QString nietGelezen = QStringLiteral("Bestandsreparatie materiaal: map niet gelezen: ") + materiaal;
    const QStringList volgorde = {
        QStringLiteral("Bestandsreparatie overlijden: 1 verweesde records verwijderd"),
        nietGelezen,
        QStringLiteral("Bestandsreparatie materiaal: pad buiten de materiaalmap niet gewijzigd (materiaal 506): "
                       "..\\buiten\\e.jpg"),
        QStringLiteral("Bestandsreparatie materiaalkoppeling: controleer op volgorde."),
    };
    QStringList gezien;
    for (const QString& regel : log.Lines()) {
        QString tekst = regel.mid(regel.indexOf(QStringLiteral(" -> ")) + 4);
        while (tekst.endsWith(u'\n') || tekst.endsWith(u'\r')) tekst.chop(1);
        if (volgorde.contains(tekst)) gezien << tekst;
    }
    EXPECT_EQ(gezien, volgorde) << log.Lines().join('\n').toStdString();

    const struct
    {
        std::int32_t nummer;
        QString pad;
    } paden[] = {
        {501, materiaal + QStringLiteral("foto/a.jpg")},
        {502, QStringLiteral("foto\\b.jpg")},
        {503, QStringLiteral("oud\\c.jpg")},
        {504, QStringLiteral("weg\\d.jpg")},
        {506, QStringLiteral("..\\buiten\\e.jpg")},
    };
    for (const auto& p : paden) EXPECT_EQ(PadVan(p.nummer), p.pad) << p.nummer;
    EXPECT_EQ(boom->Materiaal.Get(505).Mediasoort, 0) << "a GIF is a picture, folder or not";
}

// The group-link file keeps a running balance of links and mirrors, which the
// clean-up trusts to pass over its search for missing mirrors. Repeats taken
// out by step 10 leave it as a fresh count of the file gives it: every link
// still has its mirror.
TEST_F(BestandreparatieTest, RepeatedGroupLinksLeaveTheMirrorBalanceAsTheFileHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(Plant());
    // More repeats of another membership (each added with its mirror), and the
    // balance known before the run, as after any earlier use of the file.
    GROEP_KOPPELING k;
    k.Nummer1 = 6;
    k.Soort1 = LinkSoortPersoon;
    k.Nummer2 = groep;
    k.Soort2 = LinkSoortGroep;
    ASSERT_TRUE(boom->GroepKoppelingen.AddAll({k, k, k, k, k}));
    ASSERT_TRUE(boom->BoomBewaren());
    ASSERT_TRUE(boom->GroepKoppelingen.IederHeeftTegenhanger());
    ASSERT_EQ(Draai(), OnderhoudAfloop::Gelukt) << fout.toStdString();
    EXPECT_EQ(Groepkoppelingen(4, groep), 2u);
    EXPECT_EQ(Groepkoppelingen(6, groep), 2u);
    EXPECT_TRUE(boom->GroepKoppelingen.IederHeeftTegenhanger()) << "the balance kept by the run";
    boom.reset();
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    EXPECT_TRUE(boom->GroepKoppelingen.IederHeeftTegenhanger()) << "a fresh count";
    EXPECT_EQ(Groepkoppelingen(6, groep), 2u);
}

TEST_F(BestandreparatieTest, AFailureInAnyStepShowsOneMessageAndSavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Plant());
    const QByteArray opgeslagen = ReadFileBytes(container);
    for (int stap = 1; stap <= Bestandreparatie::kStappen; ++stap) {
        SCOPED_TRACE(stap);
        getoond.clear();
        Bestandreparatie::ZetStapHaak([stap](int s, bool gedaan) {
            if (s == stap && !gedaan) throw StwError(QStringLiteral("proeffout in stap %1").arg(s));
        });
        LogCapture log;
        EXPECT_EQ(Draai(), OnderhoudAfloop::Mislukt);
        EXPECT_EQ(fout, QStringLiteral("proeffout in stap %1").arg(stap));
        ASSERT_EQ(getoond.size(), 1) << getoond.join('\n').toStdString();
        EXPECT_EQ(getoond[0],
                  QStringLiteral("Tijdens de bestandscontrole en -reparatie is de volgende fout opgetreden:\r\n\r\n"
                                 "proeffout in stap %1\r\n\r\nHerstart Stirwen om het probleem op te lossen. Zet een "
                                 "recente veiligheidskopie terug als het probleem zich dan nog steeds voordoet.")
                      .arg(stap));
        EXPECT_EQ(totaalPositie, 100);
        EXPECT_TRUE(QFileInfo::exists(Markering())) << "a failed run keeps its marker";
        EXPECT_TRUE(boom->IsDirect());
        EXPECT_EQ(Groepkoppelingen(4, groep), 6u) << "step 10 did not run";
        EXPECT_EQ(ReadFileBytes(container), opgeslagen) << "nothing is saved";

        // The tree comes back as saved: a working folder left with the marker
        // is set aside when the tree is opened again.
        boom.reset();
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        EXPECT_FALSE(QFileInfo::exists(Markering()));
        EXPECT_EQ(Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 9999; }).size(), 1u)
            << "the tree as saved, orphan and all";
        EXPECT_EQ(Groepkoppelingen(4, groep), 6u);
    }
}

TEST_F(BestandreparatieTest, AHiddenPersonIsNeitherAnOrphanNorPassedOver)
{
    // Person 3 may not be published, and the worker's thread filters.
    PERSOON drie;
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(drie, 2), objDataFile::LeesOk);
    drie.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->Personen.Write(drie, 2, true));
    ASSERT_TRUE(boom->VulPersonenlijst());
    ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(3)));
    Bestand(QStringLiteral("x.jpg"));
    Materiaal(701, QStringLiteral("x.jpg"), MediaAfbeelding, 3, 0);
    Materiaal(702, QStringLiteral("x.jpg"), MediaAfbeelding, 3, 4);
    RELATIE_IDX r(3);
    r.AnderePersoon = 4;
    r.Type = RelatiePartner;
    r.RelatieCode = 88100;
    ASSERT_TRUE(boom->RelatieToevoegen(r, false));
    ASSERT_TRUE(boom->BoomBewaren());
    const std::size_t relaties = boom->RelatiesVan(3).size();
    nsStirwenSettings::PreferencesPrivacy.Active = true;

    ASSERT_EQ(Draai([](Bestandreparatie& w) { nsStirwen::ZetPrivacyPerThread(w.ThreadID(), true); }),
              OnderhoudAfloop::Gelukt)
        << fout.toStdString();
    EXPECT_EQ(Slots(boom->Geboortes, [](const GEBOORTE& g) { return g.Persoon == 3; }).size(), 1u);
    EXPECT_EQ(boom->RelatiesVan(3).size(), relaties);
    EXPECT_TRUE(boom->Personenlijst().Find(3));
    EXPECT_EQ(Volgorden(3), (std::vector<std::int32_t>{0, 1})) << "the hidden person's links are put in order too";
}

} // namespace
