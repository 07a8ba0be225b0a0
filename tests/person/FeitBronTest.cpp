#include "person/FeitBron.h"

#include "BronFixture.h"
#include "dates/objDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

TEST(FeitBron, SourceOrderByConfiguredKeys)
{
    BronFixture bron;
    BRON a(2), b(1);
    a.Type = b.Type = 5;
    a.Akte = 1;
    b.Akte = 9;
    a.Notitie = bron.Zet(TekstBestand::Notitie, "zeta");
    b.Notitie = bron.Zet(TekstBestand::Notitie, "Alfa");
    EXPECT_FALSE(BronLess(&bron, {2, 0, 4}, a, b)) << "same type: the number";
    EXPECT_TRUE(BronLess(&bron, {2, 4}, a, b)) << "then the deed number";
    EXPECT_FALSE(BronLess(&bron, {1, 4}, a, b)) << "key 1 ends the keys";
    EXPECT_FALSE(BronLess(&bron, {5, 4}, a, b)) << "note ignoring case";
    b.Type = 0; // "Geboorte" before "Kerkelijk huwelijk"
    EXPECT_FALSE(BronLess(&bron, {2, 4}, a, b));
}

TEST(FeitBron, EventTypeFromTypedText)
{
    struct Geval
    {
        const char* tekst;
        std::int32_t code;
    } gevallen[] = {{"Geboorteaangifte 1850", 1}, {"Geboorte", 0}, {"overlijdenaangifte", 8}, {"Doopboek", 2},
                    {"Huwelijk", -1}, {"", -1}};
    for (const Geval& g : gevallen)
        EXPECT_EQ(BronTypeUitTekst(QString::fromUtf8(g.tekst)), g.code) << g.tekst;
    EXPECT_EQ(BronTypeCode("Alle"), 12);
    EXPECT_EQ(BronTypeCode("Onbekend"), -1);
    EXPECT_EQ(BronTypeNaam(13), "Onbekend");
    EXPECT_FALSE(BegintMet("Do", "Doop"));
}

TEST(FeitBron, FactTextsAreHtmlSafe)
{
    BronFixture bron;
    FEIT adres;
    adres.Soort = 0;
    adres.Tekst = bron.Zet(TekstBestand::Straat, "Kade 1 & <2>");
    adres.Plaats = bron.Zet(TekstBestand::Plaats, "Delft");
    EXPECT_EQ(FeitTekst(adres, &bron), "Kade 1 &amp; &lt;2&gt;, Delft");
    std::memcpy(adres.Postcode, "2611 \xC9" "A", 7); // Windows-1252 É
    EXPECT_EQ(FeitTekst(adres, &bron), QString::fromUtf8("Kade 1 &amp; &lt;2&gt;, 2611 ÉA, Delft"));
    EXPECT_EQ(FeitTekst(adres, nullptr), "");

    FEIT titel;
    titel.Soort = 9;
    titel.Tekst = bron.Zet(TekstBestand::Titel, "\"Jhr.\" 'x'");
    titel.Notitie = bron.Zet(TekstBestand::Notitie, "a&b");
    EXPECT_EQ(FeitTekst(titel, &bron), "&quot;Jhr.&quot; &#39;x&#39;");
    EXPECT_EQ(FeitNotitieTekst(titel, &bron), "a&amp;b");
    EXPECT_EQ(FeitTypeNaam(titel, &bron), "Titel");
}

TEST(FeitBron, PeriodText)
{
    FEIT f;
    f.BeginDatum = objDate(1, 1, 1900).Value();
    f.EindDatum = objDate(5, 6, 1900).Value();
    EXPECT_EQ(FeitPeriodeTekst(f), "1900");
    f.EindDatum = objDate(5, 6, 1910).Value();
    EXPECT_EQ(FeitPeriodeTekst(f), "1900 - 1910");
    f.BeginDatum = 0;
    EXPECT_EQ(FeitPeriodeTekst(f), "tot 1910");
    f.EindDatum = 0;
    EXPECT_EQ(FeitPeriodeTekst(f), "");
}

TEST(FeitBron, FactOrderReadsTheMainTextInTheStoreOfItsKind)
{
    BronFixture bron;
    // The street store holds texts of the same numbers in the other order: a
    // reading from the street store would order the titles backwards.
    bron.Zet(TekstBestand::Straat, "Zuid");
    bron.Zet(TekstBestand::Straat, "Aa");
    FEIT a, b;
    a.Soort = b.Soort = 9;
    a.Tekst = bron.Zet(TekstBestand::Titel, "Baron");
    b.Tekst = bron.Zet(TekstBestand::Titel, "Graaf");
    a.Slot = 5;
    b.Slot = 1;
    const FeitContext context{&bron, false, objDate(1, 1, 2000).Value()};
    EXPECT_TRUE(FeitLess(context, a, b));
    EXPECT_FALSE(FeitLess(context, b, a));

    b.Tekst = a.Tekst;
    EXPECT_FALSE(FeitLess(context, b, a)) << "equal facts: no order without the flag";
    EXPECT_TRUE(FeitLess({&bron, true, context.Vandaag}, b, a)) << "with the flag the slot decides";

    FEIT zonderEind = a, metEind = a;
    zonderEind.BeginDatum = metEind.BeginDatum = objDate(1, 1, 1990).Value();
    metEind.EindDatum = objDate(1, 1, 1995).Value();
    EXPECT_TRUE(FeitLess(context, metEind, zonderEind)) << "no end date stands for today";
    FEIT adres = a;
    adres.Soort = 0;
    EXPECT_TRUE(FeitLess(context, adres, a)) << "kind first";
}

namespace {

// n facts numbered 1..n with slots 7919·i mod n, of random kinds, with begin and end
// dates drawn from datums and every text number drawn by tekst().
template <class Tekst>
std::vector<FEIT> MaakFeiten(std::size_t n, std::mt19937& rng, const std::vector<std::uint32_t>& datums, Tekst tekst)
{
    std::vector<FEIT> feiten(n);
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        FEIT& f = feiten[i];
        f.Nummer = static_cast<std::int32_t>(i + 1);
        f.Slot = static_cast<std::int32_t>((i * 7919) % feiten.size());
        f.Soort = static_cast<std::int32_t>(rng() % 11);
        f.BeginDatum = datums[rng() % datums.size()];
        f.EindDatum = datums[rng() % datums.size()];
        f.Tekst = tekst();
        f.Bron = tekst();
        f.Plaats = tekst();
        f.Land = tekst();
        f.Beroep = tekst();
        f.Religie = tekst();
        f.Notitie = tekst();
    }
    return feiten;
}

// The bulk order is the stable order of FeitLess; without the slot, facts
// equal under FeitLess may come in any order.
void VerwachtOrdeVanFeitLess(const FeitContext& context, const std::vector<FEIT*>& bulk, bool slot)
{
    std::vector<FEIT*> een = bulk;
    std::sort(een.begin(), een.end(), [](const FEIT* a, const FEIT* b) { return a->Nummer < b->Nummer; });
    std::stable_sort(een.begin(), een.end(), [&](const FEIT* a, const FEIT* b) { return FeitLess(context, *a, *b); });
    ASSERT_EQ(bulk.size(), een.size());
    for (std::size_t i = 0; i < bulk.size(); ++i) {
        if (bulk[i] == een[i]) continue;
        EXPECT_FALSE(slot) << i;
        EXPECT_FALSE(FeitLess(context, *bulk[i], *een[i]) || FeitLess(context, *een[i], *bulk[i])) << i;
    }
}

} // namespace

// The bulk order by ranks is the order of FeitLess: facts of every kind with
// texts that differ only in case, texts that sort as others, missing texts
// (number 0 and numbers without a text), equal and unknown dates.
TEST(FeitBron, BulkSortGivesTheOrderOfFeitLess)
{
    BronFixture bron;
    const TekstBestand stores[] = {TekstBestand::Bron,       TekstBestand::Straat,  TekstBestand::Categorie,
                                   TekstBestand::Functie,    TekstBestand::Titel,   TekstBestand::Plaats,
                                   TekstBestand::Land,       TekstBestand::Beroep,  TekstBestand::Religie,
                                   TekstBestand::Notitie,    TekstBestand::Vermelding};
    const char* const woorden[] = {"Amsterdam", "amsterdam", "Zwolle", "\u00C9de", "ede", "Berg 10", "Berg 9", ""};
    for (const TekstBestand b : stores) {
        for (const char* w : woorden)
            bron.Zet(b, QString::fromUtf8(w));
        bron.Zet(b, QStringLiteral("zoals 1"), 1); // sorts as the first text
    }
    std::mt19937 rng(11);
    const auto tekst = [&rng] { return static_cast<std::uint32_t>(rng() % 12); }; // 10, 11: no text
    const std::vector<std::uint32_t> datums = {0, objDate(1, 1, 1900).Value(), objDate(2, 1, 1900).Value(),
                                               objDate(0, 0, 1900).Value(), objDate(1, 1, 1850).Value()};
    std::vector<FEIT> feiten = MaakFeiten(600, rng, datums, tekst);
    for (const bool slot : {true, false}) {
        const FeitContext context{&bron, slot, objDate(1, 6, 2000).Value()};
        std::vector<FEIT*> bulk;
        for (FEIT& f : feiten)
            bulk.push_back(&f);
        SorteerFeiten(context, bulk);
        VerwachtOrdeVanFeitLess(context, bulk, slot);
    }
}

// The bulk order with text numbers far apart (above 65,535, equal in their
// low halves), in no order, many facts naming each, and numbers without
// a text among them: still the order of FeitLess, with and without the slot,
// and every number named is looked up once in its store.
TEST(FeitBron, BulkSortWithFarApartTextNumbersGivesTheOrderOfFeitLess)
{
    BronFixture bron;
    const TekstBestand stores[] = {TekstBestand::Bron,  TekstBestand::Straat, TekstBestand::Categorie,
                                   TekstBestand::Titel, TekstBestand::Plaats, TekstBestand::Land,
                                   TekstBestand::Beroep, TekstBestand::Religie, TekstBestand::Notitie,
                                   TekstBestand::Vermelding, TekstBestand::Functie};
    const char* const woorden[] = {"Utrecht", "utrecht", "Assen", "\u00C9pe", "epe", "Laan 10", "Laan 9", "Delft"};
    // Numbers spread over the whole range that share their low halves, so
    // only the high halves tell them apart; every third one has no text.
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t k = 0; k < 24; ++k)
        nummers.push_back(((k * 2654435761u) & 0xFFFF0000u) | (k % 3 + 1));
    for (const TekstBestand b : stores)
        for (std::size_t k = 0; k < nummers.size(); ++k)
            if (k % 3 != 2) bron.teksten[b][nummers[k]] = {QString::fromUtf8(woorden[k % 8]), 0};
    std::mt19937 rng(29);
    const auto tekst = [&]() -> std::uint32_t {
        const std::uint32_t r = rng() % 26;
        return r < 24 ? nummers[r] : r == 24 ? 0u : 0xFFFFFFFEu; // 0, or a number without a text
    };
    const std::vector<std::uint32_t> datums = {0, objDate(1, 1, 1900).Value(), objDate(0, 3, 1900).Value(),
                                               objDate(1, 1, 1850).Value()};
    std::vector<FEIT> feiten = MaakFeiten(3000, rng, datums, tekst);
    for (const bool slot : {true, false}) {
        const FeitContext context{&bron, slot, objDate(1, 6, 2000).Value()};
        std::vector<FEIT*> bulk;
        for (FEIT& f : feiten)
            bulk.push_back(&f);
        bron.sorteerTekstVragen.clear();
        SorteerFeiten(context, bulk);
        EXPECT_FALSE(bron.sorteerTekstVragen.empty());
        for (const auto& [sleutel, vragen] : bron.sorteerTekstVragen)
            EXPECT_EQ(vragen, 1) << static_cast<int>(sleutel.first) << " " << sleutel.second;
        VerwachtOrdeVanFeitLess(context, bulk, slot);
    }
}

TEST(FeitBron, FactDateOrderAndSearchKinds)
{
    FEIT a, b;
    a.BeginDatum = b.BeginDatum = objDate(1, 1, 1900).Value();
    b.EindDatum = objDate(1, 1, 1901).Value();
    EXPECT_TRUE(FeitDatumLess(a, b));
    b.EindDatum = 0;
    a.Slot = 3;
    EXPECT_TRUE(FeitDatumLess(b, a));
    for (std::int32_t soort = 0; soort <= 10; ++soort) {
        FEIT f;
        f.Soort = soort;
        EXPECT_EQ(IsZoekSoort(f), soort == 0 || soort == 1 || soort == 2 || soort == 5 || soort == 7) << soort;
    }
}
