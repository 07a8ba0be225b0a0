// What the export's reader hands the record writers equals what the tree's own
// calls give, however it finds it (tables by person number made in one pass,
// persons copied in blocks, the presence of notes asked in blocks of numbers),
// in every order the writers ask and after the tree changed under a table.

#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomExportLezer.h"

#include "GedcomBoomImport.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <shared_mutex>
#include <string>
#include <utility>

namespace {

// The reader's records equal the tree's own, byte for byte and in order.
template <class Record>
void ZelfdeRecords(const std::vector<Record>& gelezen, const std::vector<Record>& eigen, const std::string& wanneer)
{
    ASSERT_EQ(gelezen.size(), eigen.size()) << wanneer;
    for (std::size_t i = 0; i < eigen.size(); ++i)
        EXPECT_EQ(std::memcmp(&gelezen[i], &eigen[i], sizeof(Record)), 0) << wanneer << ", record " << i;
}

// The reader's birth and death records of person n are the tree's own; answers
// whether the tree holds a birth and a death record of n.
std::pair<bool, bool> GeboorteEnOverlijdenAlsDeBoom(GedcomExportLezer& lezer, Stamboom& boom, std::uint32_t n,
                                                   const std::string& wanneer)
{
    GEBOORTE g{std::int32_t(n)}, gEigen{std::int32_t(n)};
    OVERLIJDEN o{std::int32_t(n)}, oEigen{std::int32_t(n)};
    lezer.LeesGeboorte(n, g);
    lezer.LeesOverlijden(n, o);
    boom.LeesGeboorte(n, gEigen);
    boom.LeesOverlijden(n, oEigen);
    EXPECT_EQ(std::memcmp(&g, &gEigen, sizeof(GEBOORTE)), 0) << wanneer;
    EXPECT_EQ(std::memcmp(&o, &oEigen, sizeof(OVERLIJDEN)), 0) << wanneer;
    return {gEigen.Gewicht != 0, oEigen.OverlijdensTijd != 0};
}

// Persons, births, deaths and families enough for several blocks of the
// reader, with persons of no relation, of one and of many.
QString Boomtekst(int personen)
{
    QString tekst;
    for (int i = 1; i <= personen; ++i) {
        tekst += QStringLiteral("0 @I%1@ INDI\n1 NAME Voornaam%2/Achternaam%3/\n1 SEX %4\n")
                     .arg(i)
                     .arg(i % 37)
                     .arg((i * 7919) % 101)
                     .arg(i % 2 ? u'M' : u'F');
        if (i % 3 != 0) tekst += QStringLiteral("1 BIRT\n2 DATE %1 JAN %2\n2 PLAC Plaats%3\n").arg(1 + i % 28).arg(1800 + i % 150).arg(i % 13);
        if (i % 4 == 0) tekst += QStringLiteral("1 DEAT\n2 DATE %1\n").arg(1850 + i % 150);
    }
    // Families of two partners and up to four children each.
    int gezin = 0;
    for (int man = 1; man + 9 <= personen; man += 10) {
        ++gezin;
        tekst += QStringLiteral("0 @F%1@ FAM\n1 HUSB @I%2@\n1 WIFE @I%3@\n").arg(gezin).arg(man).arg(man + 1);
        for (int k = 0; k < gezin % 5; ++k)
            tekst += QStringLiteral("1 CHIL @I%1@\n").arg(man + 2 + k);
    }
    return tekst;
}

class ExportLezerTest : public GedcomBoomImportTest
{
protected:
    void SetUp() override
    {
        GedcomBoomImportTest::SetUp();
        ASSERT_TRUE(Importeer(Boomtekst(1400))) << Log();
        aantal = boom->Personenlijst().SortedCount();
        ASSERT_GT(aantal, 1200u);
    }

    // Birth and death records for many persons, up to three facts and two
    // media links per person, some with none.
    void GebeurtenissenFeitenEnMateriaal()
    {
        for (std::uint32_t p = 1; p <= aantal; ++p) {
            if (p % 5 != 0) {
                GEBOORTE g{std::int32_t(p)};
                g.Gewicht = std::int32_t(2500 + p);
                g.AangifteDatum = objDate::Pack(1800 + p % 150, 1 + p % 12, 1 + p % 28, 0, false);
                geboorteRecords.push_back(g);
            }
            if (p % 3 == 0) {
                OVERLIJDEN o{std::int32_t(p)};
                o.OverlijdensTijd = 1 + p;
                overlijdenRecords.push_back(o);
            }
        }
        ASSERT_TRUE(boom->GeboortesToevoegen(geboorteRecords));
        ASSERT_TRUE(boom->OverlijdensToevoegen(overlijdenRecords));
        std::vector<std::uint32_t> eigenaars;
        for (std::uint32_t p = 1; p <= aantal; ++p) {
            for (std::uint32_t k = 0; k < p % 4; ++k) {
                FEIT f;
                f.Soort = std::int32_t(k);
                f.BeginDatum = objDate::Pack(1850 + p % 90, 1 + k, 1, 0, false);
                feiten.push_back(f);
                eigenaars.push_back(p);
            }
            for (std::uint32_t k = 0; k < p % 3; ++k) {
                ARCHIVE_KOPPELING link;
                link.Nummer1 = p;
                link.Soort1 = LinkSoortPersoon;
                link.Nummer2 = p * 2 + k;
                link.Soort2 = LinkSoortMateriaal;
                materiaalLinks.push_back(link);
            }
        }
        ASSERT_TRUE(boom->FeitenToevoegen(feiten, eigenaars));
        ASSERT_TRUE(boom->MateriaalKoppelingen.AddAll(materiaalLinks));
    }

    // Blocks of that many entries (0: the normal size) in memory for the
    // relation index, the birth and death indexes and the link files.
    void IndexBlokken(std::uint32_t blok)
    {
        objIndexFile::TestFaults klein;
        klein.blockEntries = blok;
        boom->RelatieIdx.ZetTestFaults({}, klein);
        boom->GeboorteIdx.ZetTestFaults({}, klein);
        boom->OverlijdenIdx.ZetTestFaults({}, klein);
        boom->FeitKoppelingen.ZetTestFaults({}, klein);
        boom->MateriaalKoppelingen.ZetTestFaults({}, klein);
    }

    nsStirwen::PrivacyScope privacy{false};
    std::uint32_t aantal = 0;
    std::vector<GEBOORTE> geboorteRecords;
    std::vector<OVERLIJDEN> overlijdenRecords;
    std::vector<FEIT> feiten;
    std::vector<ARCHIVE_KOPPELING> materiaalLinks;
};

// Every position, in order and then jumping back and forth across blocks,
// gives the record Find gives for SortedAt; past the order nothing.
TEST_F(ExportLezerTest, PersonsByPositionAreTheListsOwn)
{
    GedcomExport run(boom.get());
    GedcomExportLezer& lezer = run.Lezer();
    std::vector<std::uint32_t> posities(aantal);
    std::iota(posities.begin(), posities.end(), 0u);
    std::vector<std::uint32_t> gehusseld = posities;
    std::shuffle(gehusseld.begin(), gehusseld.end(), std::mt19937(1850));
    posities.insert(posities.end(), gehusseld.begin(), gehusseld.end());
    for (const std::uint32_t positie : posities) {
        const PERSOON_REC* record = lezer.PersoonOp(positie);
        ASSERT_NE(record, nullptr) << positie;
        const std::optional<PERSOON_REC> eigen = boom->Personenlijst().Find(boom->Personenlijst().SortedAt(positie));
        ASSERT_TRUE(eigen.has_value());
        EXPECT_EQ(std::memcmp(&record->Persoon, &eigen->Persoon, sizeof(PERSOON)), 0) << "position " << positie;
    }
    EXPECT_EQ(lezer.PersoonOp(aantal), nullptr);
    EXPECT_EQ(lezer.PersoonOp(aantal + 1000), nullptr);
    EXPECT_NE(lezer.PersoonOp(0), nullptr);
}

// Relation entries, births and deaths of every person (and of numbers no
// person has), asked at random, equal the tree's; after the relation index
// changed under the reader's table, too.
TEST_F(ExportLezerTest, RelationsBirthsAndDeathsAreTheTreesOwn)
{
    GedcomExport run(boom.get());
    GedcomExportLezer& lezer = run.Lezer();
    std::vector<std::uint32_t> nummers(aantal + 40);
    std::iota(nummers.begin(), nummers.end(), 0u);
    nummers.push_back(1u << 26); // past the tables
    std::shuffle(nummers.begin(), nummers.end(), std::mt19937(1901));
    const auto vergelijk = [&](const char* wanneer) {
        for (const std::uint32_t n : nummers) {
            const std::string waar = std::string(wanneer) + ", person " + std::to_string(n);
            ZelfdeRecords(lezer.Relaties(n), boom->RelatiesVan(n), waar);
            GeboorteEnOverlijdenAlsDeBoom(lezer, *boom, n, waar);
        }
    };
    vergelijk("first");
    // A new couple at the front of the index: every position moves.
    RELATIE_IDX paar(1);
    paar.AnderePersoon = 4;
    paar.RelatieCode = boom->NieuweRelatiecode();
    paar.Type = RelatiePartner;
    ASSERT_TRUE(boom->RelatieIdx.Vervang({}, {paar, paar.Spiegel()}));
    vergelijk("after a change");
    ASSERT_TRUE(boom->RelatieIdx.Vervang({paar, paar.Spiegel()}, {}));
    vergelijk("after a removal");
}

// The copies the person step decided (privacy on, with persons it hides and
// persons it shows) answer for the family step as GeefPersoon does: whether
// the person is shown, its first date and birth time.
TEST_F(ExportLezerTest, DecidedCopiesAnswerAsGeefPersoon)
{
    nsStirwen::PrivacyScope aan(true);
    GedcomExport run(boom.get());
    GedcomExport vers(boom.get());
    int verborgen = 0;
    for (std::uint32_t positie = 0; positie < aantal; positie += 2) {
        const PERSOON_REC* gevonden = run.Lezer().PersoonOp(positie);
        ASSERT_NE(gevonden, nullptr);
        PERSOON_REC kopie = *gevonden;
        boom->MagPubliceren(kopie, true);
        run.Lezer().Beslist(gevonden->Persoon.Nummer, kopie);
    }
    for (std::uint32_t n = 0; n <= aantal + 5; ++n) {
        const PERSOON_REC eigen = boom->GeefPersoon(n);
        verborgen += n != 0 && eigen.Persoon.Nummer == 0;
        EXPECT_EQ(run.Lezer().Getoond(n), eigen.Persoon.Nummer != 0) << n;
        EXPECT_EQ(run.Lezer().EersteDatum(n), EersteDatum(eigen.Persoon)) << n;
        EXPECT_EQ(run.Lezer().GeboorteTijd(n), eigen.Persoon.GeboorteTijd) << n;
        EXPECT_EQ(vers.Lezer().Getoond(n), run.Lezer().Getoond(n)) << n;
        EXPECT_EQ(vers.Lezer().EersteDatum(n), run.Lezer().EersteDatum(n)) << n;
    }
    EXPECT_GT(verborgen, 0); // both answers occur
}

// A note or source is present exactly when the run's prepared text is not
// empty: live texts, released numbers, numbers the store never gave, and
// texts that are one protected passage, which the first mode leaves out;
// asked in any order and again.
TEST_F(ExportLezerTest, PresenceOfNotesAndSourcesIsThatOfTheirPreparedText)
{
    for (const stwf store : {stwf::Notitie, stwf::Bron}) {
        TxtFile<char16_t>& teksten = *boom->Tekstbestand(store);
        std::vector<QString> nieuw;
        for (int i = 0; i < 900; ++i)
            nieuw.push_back(i % 7 == 3 ? QStringLiteral("[*geheim %1*]").arg(i) : QStringLiteral("tekst %1").arg(i));
        const std::vector<std::uint32_t> ids = teksten.ZetTexts(nieuw, true);
        ASSERT_EQ(ids.size(), nieuw.size());
        for (std::size_t i = 0; i < ids.size(); i += 11)
            teksten.DeleteText(ids[i], true);
        const std::uint32_t hoogste = *std::max_element(ids.begin(), ids.end());
        std::vector<std::uint32_t> nummers(hoogste + 600);
        std::iota(nummers.begin(), nummers.end(), 0u);
        std::shuffle(nummers.begin(), nummers.end(), std::mt19937(1811));
        for (int modus = 0; modus <= 2; modus += 2) {
            GedcomExport run(boom.get());
            run.beschermdeTekstModus = modus;
            int aanwezig = 0;
            for (int ronde = 0; ronde < 2; ++ronde)
                for (const std::uint32_t n : nummers) {
                    const bool verwacht = !run.LosseTekst(store, n).isEmpty();
                    aanwezig += verwacht && ronde == 0;
                    ASSERT_EQ(run.Lezer().TekstAanwezig(run, store, n), verwacht)
                        << "store " << int(store) << ", mode " << modus << ", number " << n;
                }
            // The table holds both answers in plenty.
            EXPECT_GT(aanwezig, 600);
            EXPECT_LT(aanwezig, int(nummers.size()) - 600);
        }
    }
}

// The birth and death indexes and the link files keep their entries in blocks;
// with blocks of a few entries, so that nearly every person's entries and
// links lie across a block's end, births, deaths, fact links and media links
// read through the reader (after every position was written in order) are
// the tree's own.
TEST_F(ExportLezerTest, BirthsDeathsAndLinksAcrossBlocksAreTheTreesOwn)
{
    ASSERT_NO_FATAL_FAILURE(GebeurtenissenFeitenEnMateriaal());
    const std::vector<ARCHIVE_KOPPELING>& links = materiaalLinks;
    for (const std::uint32_t blok : {3u, 7u}) {
        IndexBlokken(blok);
        GedcomExport run(boom.get());
        GedcomExportLezer& lezer = run.Lezer();
        for (std::uint32_t positie = 0; positie < aantal; ++positie)
            ASSERT_NE(lezer.PersoonOp(positie), nullptr);
        int geboortes = 0, overlijdens = 0, feitLinks = 0, materiaalLinks = 0;
        std::vector<FEIT_KOPPELING> feitGelezen, feitEigen;
        std::vector<ARCHIVE_KOPPELING> materiaalGelezen, materiaalEigen;
        for (std::uint32_t n = 0; n <= aantal + 3; ++n) {
            const std::string wanneer = "blocks of " + std::to_string(blok) + ", person " + std::to_string(n);
            const auto [geboorte, overlijden] = GeboorteEnOverlijdenAlsDeBoom(lezer, *boom, n, wanneer);
            geboortes += geboorte;
            overlijdens += overlijden;

            lezer.FeitKoppelingen(n, feitGelezen);
            boom->FeitKoppelingen.ZoekAlle(n, LinkSoortPersoon, feitEigen);
            ZelfdeRecords(feitGelezen, feitEigen, wanneer);
            feitLinks += int(feitEigen.size());

            lezer.MateriaalKoppelingen(n, materiaalGelezen);
            boom->MateriaalKoppelingen.ZoekAlle(n, LinkSoortPersoon, materiaalEigen);
            ZelfdeRecords(materiaalGelezen, materiaalEigen, wanneer);
            materiaalLinks += int(materiaalEigen.size());
        }
        // The tree holds what was compared.
        EXPECT_EQ(geboortes, int(geboorteRecords.size()));
        EXPECT_EQ(overlijdens, int(overlijdenRecords.size()));
        EXPECT_EQ(feitLinks, int(feiten.size()));
        EXPECT_EQ(materiaalLinks, int(links.size()));
    }
}

} // namespace

namespace {

// What the writers ask of the person at each position, right after PersoonOp
// gave it (the relation entries and the fact and media links read with the
// person's block), is the tree's own: every position in order and then at
// random, with index blocks of the normal size and of a few entries (each
// person's entries then lie across blocks of the index).
TEST_F(ExportLezerTest, EntriesAndLinksOfThePersonAtEachPositionAreTheTreesOwn)
{
    ASSERT_NO_FATAL_FAILURE(GebeurtenissenFeitenEnMateriaal());
    std::vector<std::uint32_t> posities(aantal);
    std::iota(posities.begin(), posities.end(), 0u);
    std::vector<std::uint32_t> gehusseld = posities;
    std::shuffle(gehusseld.begin(), gehusseld.end(), std::mt19937(1795));
    posities.insert(posities.end(), gehusseld.begin(), gehusseld.end());
    for (const std::uint32_t blok : {0u, 3u}) {
        IndexBlokken(blok);
        GedcomExport run(boom.get());
        GedcomExportLezer& lezer = run.Lezer();
        std::size_t relaties = 0, feitLinks = 0, links = 0;
        std::vector<FEIT_KOPPELING> feitGelezen, feitEigen;
        std::vector<ARCHIVE_KOPPELING> materiaalGelezen, materiaalEigen;
        for (std::size_t i = 0; i < posities.size(); ++i) {
            const PERSOON_REC* record = lezer.PersoonOp(posities[i]);
            ASSERT_NE(record, nullptr);
            const std::uint32_t n = record->Persoon.Nummer;
            const std::string wanneer = "blocks of " + std::to_string(blok) + ", position " +
                                        std::to_string(posities[i]) + ", person " + std::to_string(n);
            const std::vector<RELATIE_IDX> eigen = boom->RelatiesVan(n);
            ZelfdeRecords(lezer.Relaties(n), eigen, wanneer);
            lezer.FeitKoppelingen(n, feitGelezen);
            boom->FeitKoppelingen.ZoekAlle(n, LinkSoortPersoon, feitEigen);
            ZelfdeRecords(feitGelezen, feitEigen, wanneer);
            lezer.MateriaalKoppelingen(n, materiaalGelezen);
            boom->MateriaalKoppelingen.ZoekAlle(n, LinkSoortPersoon, materiaalEigen);
            ZelfdeRecords(materiaalGelezen, materiaalEigen, wanneer);
            if (i < aantal) {
                relaties += eigen.size();
                feitLinks += feitEigen.size();
                links += materiaalEigen.size();
            }
        }
        // Every entry and link of the tree's persons was compared once in order.
        EXPECT_EQ(relaties, std::size_t(boom->RelatieIdx.Count()));
        EXPECT_EQ(feitLinks, feiten.size());
        EXPECT_EQ(links, materiaalLinks.size());
    }
}

} // namespace

namespace {

// The facts and media records the writers get with a person's links are,
// link by link, the records the tree's lists hold under those numbers (an
// empty record where the list has none), and the birth and death records
// are the tree's: for the person at the position PersoonOp gave last
// (copied with its block) and for any other person asked in between, every
// position in order and then at random, with index blocks of the normal size
// and of a few entries.
TEST_F(ExportLezerTest, RecordsOfThePersonAtEachPositionAreTheTreesOwn)
{
    ASSERT_NO_FATAL_FAILURE(GebeurtenissenFeitenEnMateriaal());
    // Media records for every fourth person, beside links to numbers the
    // list does not hold.
    int records = 0;
    for (std::uint32_t p = 4; p <= aantal; p += 4) {
        ARCHIVE a{std::int32_t(100000 + p)};
        a.Mediasoort = std::int32_t(p % 3);
        a.Slot = std::int32_t(p);
        ARCHIVE_KOPPELING k;
        k.Volgorde = std::int32_t(p % 5);
        k.Vlaggen = p % 2;
        ASSERT_TRUE(boom->MateriaalToevoegen(p, LinkSoortPersoon, a, k)) << p;
        ++records;
    }
    const auto eigenFeiten = [this](std::uint32_t n, std::vector<FEIT>& uit) {
        std::vector<FEIT_KOPPELING> links;
        boom->FeitKoppelingen.ZoekAlle(n, LinkSoortPersoon, links);
        uit.clear();
        std::shared_lock lock(boom->FeitenSlot);
        for (const FEIT_KOPPELING& l : links)
            uit.push_back(boom->FeitenLijst.Get(l.Nummer2));
        return links;
    };
    const auto eigenMateriaal = [this](std::uint32_t n, std::vector<ARCHIVE>& uit) {
        std::vector<ARCHIVE_KOPPELING> links;
        boom->MateriaalKoppelingen.ZoekAlle(n, LinkSoortPersoon, links);
        uit.clear();
        std::shared_lock lock(boom->MateriaalSlot);
        for (const ARCHIVE_KOPPELING& l : links)
            uit.push_back(boom->Materiaal.Get(l.Nummer2));
        return links;
    };
    std::vector<std::uint32_t> posities(aantal);
    std::iota(posities.begin(), posities.end(), 0u);
    std::vector<std::uint32_t> gehusseld = posities;
    std::shuffle(gehusseld.begin(), gehusseld.end(), std::mt19937(1813));
    posities.insert(posities.end(), gehusseld.begin(), gehusseld.end());
    for (const std::uint32_t blok : {0u, 3u}) {
        IndexBlokken(blok);
        GedcomExport run(boom.get());
        GedcomExportLezer& lezer = run.Lezer();
        std::size_t feitenGezien = 0, gevondenMateriaal = 0, leegMateriaal = 0, geboortes = 0, overlijdens = 0;
        std::vector<FEIT_KOPPELING> feitLinks;
        std::vector<ARCHIVE_KOPPELING> materiaalLinks;
        std::vector<FEIT> feitenGelezen, feitenEigen;
        std::vector<ARCHIVE> materiaalGelezen, materiaalEigen;
        std::mt19937 ander(1066);
        for (std::size_t i = 0; i < posities.size(); ++i) {
            const PERSOON_REC* record = lezer.PersoonOp(posities[i]);
            ASSERT_NE(record, nullptr);
            const std::uint32_t n = record->Persoon.Nummer;
            // Another person first (outside the block's copies), then the
            // person at the position, then the other again.
            const std::uint32_t m = std::uint32_t(ander() % (aantal + 3));
            for (const std::uint32_t wie : {m, n, m}) {
                const std::string wanneer = "blocks of " + std::to_string(blok) + ", position " +
                                            std::to_string(posities[i]) + ", person " + std::to_string(wie);
                lezer.FeitenVan(wie, feitLinks, feitenGelezen);
                ZelfdeRecords(feitLinks, eigenFeiten(wie, feitenEigen), wanneer);
                ZelfdeRecords(feitenGelezen, feitenEigen, wanneer);
                lezer.MateriaalVan(wie, materiaalLinks, materiaalGelezen);
                ZelfdeRecords(materiaalLinks, eigenMateriaal(wie, materiaalEigen), wanneer);
                ZelfdeRecords(materiaalGelezen, materiaalEigen, wanneer);
                const auto [geboorte, overlijden] = GeboorteEnOverlijdenAlsDeBoom(lezer, *boom, wie, wanneer);
                if (wie != n || i >= aantal) continue;
                geboortes += geboorte;
                overlijdens += overlijden;
                feitenGezien += feitenEigen.size();
                for (const ARCHIVE& a : materiaalEigen)
                    ++(a.Nummer != 0 ? gevondenMateriaal : leegMateriaal);
            }
        }
        // Every fact and media record was compared in order, and links to
        // numbers without a record, too.
        EXPECT_EQ(feitenGezien, feiten.size());
        EXPECT_EQ(gevondenMateriaal, std::size_t(records));
        EXPECT_EQ(leegMateriaal, this->materiaalLinks.size());
        EXPECT_EQ(geboortes, geboorteRecords.size());
        EXPECT_EQ(overlijdens, overlijdenRecords.size());
    }
}

} // namespace
