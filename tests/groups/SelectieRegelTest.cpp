// The selection table is part of the tree file format: the codes of its rows
// are stored in condition records. These tests pin every row.

#include "groups/SelectieRegel.h"

#include "dates/objDate.h"
#include "dates/objTime.h"
#include "platform/StwError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Every row in table order: list, code, next list or value entry kind, caption.
constexpr const char* kRijen = R"(
3 -980 31 Alle gegevens
3 81 6 Persoon
3 -982 8 Geboorte
3 73 11 Overlijden
3 100 40 Ouders
3 49 39 Kinderen
3 86 9 Relatie
3 130 32 Ondertrouw
3 289 33 Aangifte geregistreerd partnerschap
3 134 34 Samenlevingscontract
3 277 35 Kerkelijk huwelijk
3 278 29 Einde relatie
3 20 36 Materiaal
3 164 13 Feiten
3 168 18 Adres
3 165 19 Beroep
3 173 20 Functie
3 174 21 Heerlijkheid
3 170 22 Onderscheiding
3 172 23 Opleiding
3 171 25 Predikaat
3 166 26 Religie
3 169 27 Titel
3 175 28 Vermelding
3 176 24 Overige feiten
3 -974 7 Diversen
3 127 14 Koppelingen
3 502 41 Online zoekresultaat
0 0 -1 
1 0 -1 
2 0 -1 
4 -1998 2 Ja
4 -1999 2 Nee
15 -1997 0 is gelijk aan
15 -1996 0 is ongelijk aan
15 -1995 0 is groter dan
15 -1994 0 is groter of gelijk aan
15 -1993 0 is kleiner dan
15 -1992 0 is kleiner of gelijk aan
15 -1986 0 begint met
15 -1985 0 begint niet met
15 -1984 0 eindigt op
15 -1983 0 eindigt niet op
15 -1991 0 bevat
15 -1979 0 bevat reeks
15 -1980 0 bevat alle
15 -1981 0 bevat geen
15 -1989 1 is leeg
15 -1988 1 is niet leeg
16 -1997 0 is gelijk aan
16 -1996 0 is ongelijk aan
16 -1995 0 is groter dan
16 -1994 0 is groter of gelijk aan
16 -1993 0 is kleiner dan
16 -1992 0 is kleiner of gelijk aan
16 -1986 0 begint met
16 -1985 0 begint niet met
16 -1984 0 eindigt op
16 -1983 0 eindigt niet op
16 -1991 0 bevat
16 -1979 0 bevat reeks
16 -1980 0 bevat alle
16 -1981 0 bevat geen
16 -1989 1 is leeg
16 -1988 1 is niet leeg
17 -1997 0 is gelijk aan
17 -1996 0 is ongelijk aan
17 -1995 0 is groter dan
17 -1994 0 is groter of gelijk aan
17 -1993 0 is kleiner dan
17 -1992 0 is kleiner of gelijk aan
5 79 2 Man
5 63 2 Vrouw
5 -979 2 Onbekend
10 123 2 Huwelijk
10 124 2 Geregistreerd partnerschap
10 125 2 Samenleven
10 126 2 Relatie
10 127 2 Onbekende relatievorm
10 128 2 Geen relatie
12 7 2 Begraven
12 14 2 Gecremeerd
12 113 2 Vermist
12 112 2 Ter beschikking wetenschap
12 468 2 Onbekend
37 -973 2 Zeker
37 -972 2 Waarschijnlijk
37 -971 2 Twijfelachtig
37 -970 2 Onbetrouwbaar
38 122 2 Biologisch
38 120 2 Adoptie
38 418 2 Gewettigd
38 121 2 Pleeg
38 417 2 Stief
31 -983 15 Minimaal één van de tekstvelden
31 -966 15 Geen van de tekstvelden
31 -977 15 Minimaal één van de bronnen
31 -963 15 Geen van de bronnen
31 -976 16 Minimaal één van de datums
31 -962 16 Geen van de datums
31 69 15 Minimaal één van de notities
31 -965 15 Geen van de notities
31 -978 15 Minimaal één van de plaatsen
31 -964 15 Geen van de plaatsen
6 106 15 Code
6 46 5 Geslacht
6 3 15 Achternaam
6 104 15 Tussenvoegsel
6 105 15 Voornaam
6 96 15 Roepnaam
6 -1000 16 Invoerdatum
6 -997 16 Mutatiedatum
6 61 4 Kinderloos
6 62 4 Partnerloos
6 464 4 Kinderen handmatig sorteren
6 465 4 Partners handmatig sorteren
6 69 15 Notitie
7 84 4 Niet publiceren
7 263 15 Notitie privacy
7 462 4 Presentatie kleur
7 461 4 Presentatie onderstreept
7 460 4 Presentatie schuin
7 459 4 Presentatie vet
7 -999 4 Publiceren volgens privacyfilter
7 262 4 Toestemming tot publicatie
7 458 4 Uitsluiten van controle
7 256 4 Uitzoeken eigen
7 259 15 Uitzoeken eigen tekst
7 252 4 Uitzoeken geboorte
7 254 4 Uitzoeken kinderen
7 255 4 Uitzoeken overlijden
7 253 4 Uitzoeken relatie
7 251 4 Uitzoeken standaard
8 107 4 Levenloos geboren
8 35 16 Datum geboorte
8 39 17 Tijdstip geboorte
8 38 15 Plaats geboorte
8 37 17 Lengte bij geboorte
8 36 17 Gewicht bij geboorte
8 34 15 Bron geboorte
8 2 16 Datum aangifte
8 1 15 Bron aangifte
8 17 16 Datum doop
8 18 15 Plaats doop
8 16 15 Bron doop
8 70 15 Notitie
40 101 17 Aantal ouders
40 54 38 Soort
40 -969 37 Zekerheid
39 50 17 Aantal kinderen
39 61 4 Kinderloos
39 53 38 Soort
39 -967 37 Zekerheid
9 88 17 Aantal relaties
9 62 4 Partnerloos
9 95 10 Soort relatie
9 89 15 Datum begin relatie
9 93 15 Plaats relatie
9 -968 37 Zekerheid
9 273 15 Bron relatie
9 71 15 Notitie
29 278 4 Relatie beëindigd
29 283 15 Datum einde relatie
29 284 15 Plaats einde relatie
29 279 15 Reden einde relatie
29 280 15 Bron einde relatie
29 282 4 Einde relatie geregistreerd
29 281 4 Einde relatie uitgesproken
32 274 15 Datum
32 275 15 Plaats
32 276 15 Bron
33 291 15 Datum
33 290 15 Plaats
33 292 15 Bron
34 299 15 Datum
34 297 15 Plaats
34 298 15 Bron
35 131 15 Datum
35 132 15 Plaats
35 133 15 Bron
11 73 4 Overleden
11 75 16 Datum overlijden
11 78 17 Tijdstip overlijden
11 77 15 Plaats overlijden
11 76 15 Oorzaak
11 74 15 Bron overlijden
11 72 15 Notitie
11 114 16 Datum aangifte
11 115 15 Bron aangifte
11 6 12 Stoffelijk overschot
11 9 16 Datum begraven
11 10 15 Plaats begraven
11 8 15 Bron begraven
36 -975 17 Aantal bestanden
36 383 15 Bestandsnaam
36 21 15 Bijschrift
14 101 17 Aantal ouders
14 88 17 Aantal relaties
14 50 17 Aantal kinderen
14 -984 17 Aantal generaties nageslacht
14 -985 17 Aantal generaties voorgeslacht
14 470 17 Aantal getuigen
14 266 17 Aantal getuigen geboorte/doop
14 270 17 Aantal getuigen overlijden/begraven
14 288 17 Aantal getuigen relatie
14 41 17 Aantal maal getuigd
14 27 17 Aantal maal getuigd bij geboorte/doop
14 32 17 Aantal maal getuigd bij overlijden/begraven
14 29 17 Aantal maal getuigd bij relatie
13 149 17 Aantal feiten
18 -994 17 Aantal
18 145 15 Straat
18 146 15 Postcode
18 147 15 Plaats
18 148 15 Land
18 141 16 Van
18 142 16 t/m
18 143 15 Bron
18 144 15 Notitie
19 -996 17 Aantal
19 150 15 Beroep
19 141 16 Van
19 142 16 t/m
19 143 15 Bron
19 144 15 Notitie
20 -989 17 Aantal
20 157 15 Functie
20 141 16 Van
20 142 16 t/m
20 143 15 Bron
20 144 15 Notitie
21 -988 17 Aantal
21 158 15 Heerlijkheid
21 141 16 Van
21 142 16 t/m
21 143 15 Bron
21 144 15 Notitie
22 -992 17 Aantal
22 153 15 Onderscheiding
22 141 16 Van
22 142 16 t/m
22 143 15 Bron
22 144 15 Notitie
23 -990 17 Aantal
23 156 15 Opleiding
23 141 16 Van
23 142 16 t/m
23 143 15 Bron
23 144 15 Notitie
25 -991 17 Aantal
25 154 15 Predikaat
25 141 16 Van
25 142 16 t/m
25 143 15 Bron
25 144 15 Notitie
26 -995 17 Aantal
26 151 15 Religie
26 141 16 Van
26 142 16 t/m
26 143 15 Bron
26 144 15 Notitie
27 -993 17 Aantal
27 152 15 Titel
27 141 16 Van
27 142 16 t/m
27 143 15 Bron
27 144 15 Notitie
28 -987 17 Aantal
28 175 15 Vermelding
28 141 16 Van
28 142 16 t/m
28 143 15 Bron
28 144 15 Notitie
24 -986 17 Aantal
24 159 15 Categorie
24 141 16 Van
24 142 16 t/m
24 143 15 Bron
24 144 15 Omschrijving
41 504 17 Alles
41 506 17 Alles bevestigd
41 505 17 Alles onbevestigd
41 507 17 Alles afgewezen
41 512 17 Record
41 514 17 Record bevestigd
41 513 17 Record onbevestigd
41 515 17 Record afgewezen
41 508 17 Smart
41 510 17 Smart bevestigd
41 509 17 Smart onbevestigd
41 511 17 Smart afgewezen
)";

// Compares the table with the literal above, row by row, so a row that moves, disappears or
// changes its code is reported.
TEST(SelectieRegelTest, EveryRowInOrderWithItsCodes)
{
    // Skipping empty parts drops the line break right after the opening of the literal, which
    // would otherwise count as a row.
    const QStringList regels = QString::fromUtf8(kRijen).split(u'\n', Qt::SkipEmptyParts);
    const auto& rijen = SelectieRegel::Instance().Rows();
    // Both sizes must be right before the loop, since it uses one index for both lists. ASSERT
    // stops the test here instead of reading past the end.
    ASSERT_EQ(regels.size(), 291);
    ASSERT_EQ(rijen.size(), 291u);
    for (qsizetype i = 0; i < regels.size(); ++i) {
        // The first three parts are numbers and the rest is the caption. "15 -1994 0 is groter of
        // gelijk aan" gives list 15, code -1994, next 0 and five caption words.
        const QStringList delen = regels[i].split(u' ');
        const RegelRecord& r = rijen[std::size_t(i)];
        // Adds the text of the row to a failure message, since the index alone says little.
        SCOPED_TRACE(regels[i].toStdString());
        EXPECT_EQ(r.TypeRubriek, delen[0].toInt());
        EXPECT_EQ(r.Code, delen[1].toInt());
        EXPECT_EQ(r.VolgendeLijst, delen[2].toInt());
        // Joining from the fourth part restores captions with spaces. The rows with code 0 have
        // nothing there and give an empty caption.
        EXPECT_EQ(r.Caption, delen.mid(3).join(u' '));
    }
}

// Checks access by list and position: captions come back in table order, and positions count from
// 0 within the list.
TEST(SelectieRegelTest, CaptionsAndRowsPerListKeepTableOrder)
{
    const SelectieRegel& tabel = SelectieRegel::Instance();
    const QStringList categorieen = tabel.Captions(SelectieLijst::Categorieen);
    ASSERT_EQ(categorieen.size(), 28);
    EXPECT_EQ(categorieen.front(), "Alle gegevens");
    EXPECT_EQ(categorieen.back(), "Online zoekresultaat");
    EXPECT_EQ(tabel.Captions(SelectieLijst::GetalOperatoren),
              QStringList({"is gelijk aan", "is ongelijk aan", "is groter dan", "is groter of gelijk aan",
                           "is kleiner dan", "is kleiner of gelijk aan"}));
    // Lists 15 and 16 hold the same sixteen operators in the same order, so the two caption lists
    // must be equal.
    EXPECT_EQ(tabel.Captions(SelectieLijst::TekstOperatoren),
              tabel.Captions(SelectieLijst::DatumOperatoren));
    // An unknown list gives no captions, whereas asking for one of its rows throws.
    EXPECT_TRUE(tabel.Captions(99).isEmpty());
    // List 6 starts with the codes 106, 46 and 3, so position 2 is code 3, Achternaam.
    EXPECT_EQ(tabel.Row(6, 2).Code, 3);
    EXPECT_EQ(tabel.Row(SelectieLijst::Categorieen, 27).Code, 502);
    // List 6 has 13 rows, with 12 as its last position, so 13 is the first one out of range.
    EXPECT_THROW(tabel.Row(6, 13), StwError);
    EXPECT_THROW(tabel.Row(99, 0), StwError);
}

// A code can occur in several lists, and the caption is looked up without naming one, so table
// order decides. Moving a list in the table can therefore change these results.
TEST(SelectieRegelTest, FieldCaptionIsTheFirstRowWithTheCode)
{
    const struct
    {
        // Code 73 stands in list 3 as "Overlijden" and later in list 11 as "Overleden"; the first
        // wins. Code 69 finds the notes row of list 31 before "Notitie" in list 6. An unknown code
        // gives the text "0", but code 0 exists with an empty caption and gives "".
        std::int32_t code;
        const char* caption;
    } gevallen[] = {
        {73, "Overlijden"},     {69, "Minimaal één van de notities"},
        {278, "Einde relatie"}, {144, "Notitie"},
        {127, "Koppelingen"},   {-1979, "bevat reeks"},
        {12345, "0"},           {0, ""},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(SelectieRegel::FieldCaption(g.code), QString::fromUtf8(g.caption)) << g.code;
}

// The result is the position within the given list, counted from 0, and -1 when the list has no
// such caption.
TEST(SelectieRegelTest, FieldIndexIgnoresCase)
{
    EXPECT_EQ(SelectieRegel::FieldIndex(6, "achternaam"), 2);
    EXPECT_EQ(SelectieRegel::FieldIndex(6, "ACHTERNAAM"), 2);
    // "Overige feiten" is the 25th category, hence 24.
    EXPECT_EQ(SelectieRegel::FieldIndex(3, "overige FEITEN"), 24);
    // This caption does exist, but in list 8; the search stays inside the list that was asked for.
    EXPECT_EQ(SelectieRegel::FieldIndex(6, "Datum geboorte"), -1);
    // An unknown list gives -1 here and does not throw, unlike Row.
    EXPECT_EQ(SelectieRegel::FieldIndex(99, "Achternaam"), -1);
}

// Lookups by code throw where the searches by caption return -1. The message texts are compared
// exactly, so changing one breaks this test.
TEST(SelectieRegelTest, LookupsByCodeThrowTheProgramsTexts)
{
    // Without a list, code 73 gives the category row in list 3; with list 11 it gives the field
    // "Overleden".
    EXPECT_EQ(SelectieRegel::RowOfCode(73).TypeRubriek, 3);
    EXPECT_EQ(SelectieRegel::RowOf(11, 73).Caption, "Overleden");
    EXPECT_EQ(SelectieRegel::OperatorRow(17, -1992).Caption, "is kleiner of gelijk aan");
    // Runs a lookup and returns the message of its StwError. If nothing is thrown the result is
    // empty, which differs from the expected texts and so fails the comparison.
    const auto melding = [](auto&& f) {
        try {
            f();
        } catch (const StwError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(melding([] { SelectieRegel::RowOfCode(12345); }), "Unknow token");
    // Code 35 exists in list 8, so this shows that RowOf does not fall back to another list.
    EXPECT_EQ(melding([] { SelectieRegel::RowOf(6, 35); }), "Unknow token");
    // The operator "bevat" belongs to lists 15 and 16 and is absent from the number operators in
    // list 17.
    EXPECT_EQ(melding([] { SelectieRegel::OperatorRow(17, -1991); }), "Unknow operator");
    EXPECT_EQ(melding([] { SelectieRegel::OperatorRow(99, -1997); }), "Unknow operator");
}

// Value words and the number a rule stores for each.
TEST(SelectieRegelTest, ValueOfWordGivesTheStoredNumbers)
{
    // The stored number does not follow the order of the rows. Man (79) comes before Vrouw (63)
    // but stores 1 against 0, and Relatie, Onbekende relatievorm and Geen relatie store 3, 5 and
    // 4. Numbering the words by position would change the meaning of stored rules.
    const std::pair<std::int32_t, std::int32_t> woorden[] = {
        {-1998, 1}, {-1999, 0}, {79, 1},  {63, 0},  {-979, 2}, {123, 0}, {124, 1}, {125, 2},  {126, 3},
        {127, 5},   {128, 4},   {7, 1},   {14, 0},  {113, 3},  {112, 2}, {468, 4}, {-973, 0}, {-972, 1},
        {-971, 2},  {-970, 3},  {122, 0}, {120, 1}, {418, 4},  {121, 2}, {417, 3},
    };
    for (const auto& [code, getal] : woorden)
        EXPECT_EQ(SelectieRegel::ValueOfWord(code), getal) << code;
    // Code 3 is a field and -1997 an operator; neither is a value word, so both give -1.
    EXPECT_EQ(SelectieRegel::ValueOfWord(3), -1);
    EXPECT_EQ(SelectieRegel::ValueOfWord(-1997), -1);
}

// The way back needs the field as well, because one number stands for different words: 0 is Vrouw
// for field 46 and Huwelijk for field 95.
TEST(SelectieRegelTest, WordOfValueInvertsValueOfWordPerField)
{
    const struct
    {
        // Fields that share a word list, such as 53 and 54, are listed separately, so that each
        // field's own mapping is checked.
        std::int32_t veld;
        std::vector<std::int32_t> woorden; // by stored number 0, 1, ...
    } velden[] = {
        {6, {14, 7, 112, 113, 468}},
        {46, {63, 79, -979}},
        {53, {122, 120, 121, 417, 418}},
        {54, {122, 120, 121, 417, 418}},
        {95, {123, 124, 125, 126, 128}},
        {-969, {-973, -972, -971, -970}},
        {-968, {-973, -972, -971, -970}},
        {-967, {-973, -972, -971, -970}},
        {61, {-1999, -1998}},
        {-999, {-1999, -1998}},
        {465, {-1999, -1998}},
        {278, {-1999, -1998}},
    };
    for (const auto& v : velden) {
        for (std::size_t g = 0; g < v.woorden.size(); ++g) {
            EXPECT_EQ(SelectieRegel::WordOfValue(v.veld, std::int32_t(g)), v.woorden[g])
                << v.veld << " " << g;
            // The word alone is enough in this direction, since a word stores the same number in
            // each field that uses it.
            EXPECT_EQ(SelectieRegel::ValueOfWord(v.woorden[g]), std::int32_t(g)) << v.veld;
        }
        // A number outside the list gives 127. With five words the numbers run from 0 to 4 and 6
        // is tried; for field 95 this lies beyond form 5, which is checked separately below.
        EXPECT_EQ(SelectieRegel::WordOfValue(v.veld, std::int32_t(v.woorden.size()) + 1), 127) << v.veld;
        EXPECT_EQ(SelectieRegel::WordOfValue(v.veld, -1), 127) << v.veld;
    }
    // Relation form 5 is the unknown form, which is the fallback code too.
    EXPECT_EQ(SelectieRegel::WordOfValue(95, 5), 127);
    EXPECT_EQ(SelectieRegel::ValueOfWord(127), 5);
    // Field 3 is a text field without value words, so even 0 gives the fallback.
    EXPECT_EQ(SelectieRegel::WordOfValue(3, 0), 127);
}

// Checks the words shown for stored numbers, where the position in each list is the number. They
// are not simply the table captions in lower case: field 46 shows "m/v" for 2 where the table has
// "Onbekend", and field 95 shows "overig" for 3 where it has "Relatie".
TEST(SelectieRegelTest, ValueTextOfEveryCodedField)
{
    const struct
    {
        // All fields in one entry must give the same words, so a new yes/no field needs just its
        // code added here.
        std::vector<std::int32_t> velden;
        std::vector<const char*> woorden;
    } gevallen[] = {
        {{6}, {"gecremeerd", "begraven", "ter beschikking wetenschap", "vermist", "onbekend"}},
        {{46}, {"vrouw", "man", "m/v"}},
        {{53, 54}, {"biologisch", "adoptie", "pleeg", "stief", "gewettigd"}},
        {{61,  62,  73,  84,  107, 251, 252, 253, 254, 255, 256, 259,
          262, 278, 281, 282, 458, 459, 460, 461, 462, 464, 465, -999},
         {"nee", "ja"}},
        {{95},
         {"huwelijk", "geregistreerd partnerschap", "samenleven", "overig", "geen relatie",
          "onbekende relatievorm"}},
        {{-969, -968, -967}, {"zeker", "waarschijnlijk", "twijfelachtig", "onbetrouwbaar"}},
    };
    for (const auto& g : gevallen)
        for (std::int32_t veld : g.velden) {
            // The cast is needed because rules store a signed 32-bit number while the index is
            // unsigned.
            for (std::size_t n = 0; n < g.woorden.size(); ++n)
                EXPECT_EQ(SelectieRegel::ValueText(veld, std::int32_t(n)), g.woorden[n]) << veld << " " << n;
            // A number the field has no word for is written in decimal.
            EXPECT_EQ(SelectieRegel::ValueText(veld, 7), "7") << veld;
            // The longest list has six words, numbered 0 to 5, so 7 and -1 have no word in any of
            // these fields.
            EXPECT_EQ(SelectieRegel::ValueText(veld, -1), "-1") << veld;
        }
    EXPECT_EQ(SelectieRegel::ValueText(3, 42), "42");
    // Field 50 is the number of children, so 0 stays a digit and does not become "nee".
    EXPECT_EQ(SelectieRegel::ValueText(50, 0), "0");
}

// Date and time fields store a packed number, which must be shown as a date or a time and not in
// decimal.
TEST(SelectieRegelTest, ValueTextOfDateAndTimeFields)
{
    const std::uint32_t datum = objDate(15, 3, 1890).Value();
    // The expected text comes from objDate itself, so the test requires the same text without
    // fixing the date format.
    const QString datumTekst = objDate(datum).Text();
    // With an empty text the loop below could pass without showing that a date was written.
    ASSERT_FALSE(datumTekst.isEmpty());
    // The registration dates of birth (2) and death (114) are dates like the others.
    for (std::int32_t veld : {2, 9, 12, 17, 35, 75, 89, 114, 131, 141, 142, 274, 283, 291, 299, -1000, -997})
        EXPECT_EQ(SelectieRegel::ValueText(veld, std::int32_t(datum)), datumTekst) << veld;
    // The time is packed from 14, 5 and 30 and shown as "14:05": the minutes get two digits and
    // the 30 is left out.
    const std::uint32_t tijd = objTime::Pack(14, 5, 30, 0);
    for (std::int32_t veld : {39, 78})
        EXPECT_EQ(SelectieRegel::ValueText(veld, std::int32_t(tijd)), "14:05") << veld;
    // A date of 0 gives an empty text, while a field without words or dates would show "0".
    EXPECT_EQ(SelectieRegel::ValueText(35, 0), "");
}

} // namespace
