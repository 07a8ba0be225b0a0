/*
 * Holds the fixed table from which a field rule is put together, and translates between word
 * codes, stored numbers and display text. Each row belongs to a list and names the list offered
 * after it, so a rule grows from category to field to operator to value. The constructor turns the
 * table into records with two indexes per list, and Instance shares that one object with the
 * static lookups. Some lookups search one list and others the whole table, which matters because
 * codes repeat between lists. The value functions at the end do not read the table; they keep
 * their own lists, which must agree with each other.
 */
#include "groups/SelectieRegel.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "platform/StwError.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. Following volgende gives the path of a rule: category 81 "Persoon" leads
// to list 6, its field 3 "Achternaam" to list 15, the operator -1991 "bevat" to list 0, whose
// single row ends the path with -1. A field with fixed words skips the operators: field 46
// "Geslacht" leads to list 5, and the word 79 "Man" to list 2.
struct Rij
{
    std::int32_t lijst;
    // Unique within a list at most, not over the table: 61 "Kinderloos" stands in lists 6 and 39,
    // and 127 is both a category and a relation word.
    std::int32_t code;
    const char* caption; // UTF-8
    // The list offered after this row. Operators that need a value lead to list 0, "is leeg" and
    // "is niet leeg" to list 1, and the value words to list 2.
    std::int32_t volgende;
};

// Value types of the fields (the list offered after a field).
constexpr std::int32_t Tekst = 15, Datum = 16, Getal = 17, JaNee = 4, Sekse = 5, Vorm = 10, Overschot = 12,
                       Zeker = 37, OuderKind = 38;

// The table, in its fixed order: categories; the three markers; yes and no;
// the operator lists 15, 16 and 17; the value words; the field lists.
constexpr Rij kTabel[] = {
    // Categories (list 3) and their field lists.
    {3, -980, "Alle gegevens", 31},
    {3, 81, "Persoon", 6},
    {3, -982, "Geboorte", 8},
    {3, 73, "Overlijden", 11},
    {3, 100, "Ouders", 40},
    {3, 49, "Kinderen", 39},
    {3, 86, "Relatie", 9},
    {3, 130, "Ondertrouw", 32},
    {3, 289, "Aangifte geregistreerd partnerschap", 33},
    {3, 134, "Samenlevingscontract", 34},
    {3, 277, "Kerkelijk huwelijk", 35},
    {3, 278, "Einde relatie", 29},
    {3, 20, "Materiaal", 36},
    {3, 164, "Feiten", 13},
    {3, 168, "Adres", 18},
    {3, 165, "Beroep", 19},
    {3, 173, "Functie", 20},
    {3, 174, "Heerlijkheid", 21},
    {3, 170, "Onderscheiding", 22},
    {3, 172, "Opleiding", 23},
    {3, 171, "Predikaat", 25},
    {3, 166, "Religie", 26},
    {3, 169, "Titel", 27},
    {3, 175, "Vermelding", 28},
    {3, 176, "Overige feiten", 24},
    {3, -974, "Diversen", 7},
    {3, 127, "Koppelingen", 14},
    {3, 502, "Online zoekresultaat", 41},
    // Value entry kinds.
    {0, 0, "", -1},
    {1, 0, "", -1},
    {2, 0, "", -1},
    // Yes and no.
    {4, -1998, "Ja", 2},
    {4, -1999, "Nee", 2},
    // Text operators.
    {15, -1997, "is gelijk aan", 0},
    {15, -1996, "is ongelijk aan", 0},
    {15, -1995, "is groter dan", 0},
    {15, -1994, "is groter of gelijk aan", 0},
    {15, -1993, "is kleiner dan", 0},
    {15, -1992, "is kleiner of gelijk aan", 0},
    {15, -1986, "begint met", 0},
    {15, -1985, "begint niet met", 0},
    {15, -1984, "eindigt op", 0},
    {15, -1983, "eindigt niet op", 0},
    {15, -1991, "bevat", 0},
    {15, -1979, "bevat reeks", 0},
    {15, -1980, "bevat alle", 0},
    {15, -1981, "bevat geen", 0},
    {15, -1989, "is leeg", 1},
    {15, -1988, "is niet leeg", 1},
    // Date operators.
    {16, -1997, "is gelijk aan", 0},
    {16, -1996, "is ongelijk aan", 0},
    {16, -1995, "is groter dan", 0},
    {16, -1994, "is groter of gelijk aan", 0},
    {16, -1993, "is kleiner dan", 0},
    {16, -1992, "is kleiner of gelijk aan", 0},
    {16, -1986, "begint met", 0},
    {16, -1985, "begint niet met", 0},
    {16, -1984, "eindigt op", 0},
    {16, -1983, "eindigt niet op", 0},
    {16, -1991, "bevat", 0},
    {16, -1979, "bevat reeks", 0},
    {16, -1980, "bevat alle", 0},
    {16, -1981, "bevat geen", 0},
    {16, -1989, "is leeg", 1},
    {16, -1988, "is niet leeg", 1},
    // Number operators.
    {17, -1997, "is gelijk aan", 0},
    {17, -1996, "is ongelijk aan", 0},
    {17, -1995, "is groter dan", 0},
    {17, -1994, "is groter of gelijk aan", 0},
    {17, -1993, "is kleiner dan", 0},
    {17, -1992, "is kleiner of gelijk aan", 0},
    // Value words.
    {5, 79, "Man", 2},
    {5, 63, "Vrouw", 2},
    {5, -979, "Onbekend", 2},
    {10, 123, "Huwelijk", 2},
    {10, 124, "Geregistreerd partnerschap", 2},
    {10, 125, "Samenleven", 2},
    {10, 126, "Relatie", 2},
    {10, 127, "Onbekende relatievorm", 2},
    {10, 128, "Geen relatie", 2},
    {12, 7, "Begraven", 2},
    {12, 14, "Gecremeerd", 2},
    {12, 113, "Vermist", 2},
    {12, 112, "Ter beschikking wetenschap", 2},
    {12, 468, "Onbekend", 2},
    {37, -973, "Zeker", 2},
    {37, -972, "Waarschijnlijk", 2},
    {37, -971, "Twijfelachtig", 2},
    {37, -970, "Onbetrouwbaar", 2},
    {38, 122, "Biologisch", 2},
    {38, 120, "Adoptie", 2},
    {38, 418, "Gewettigd", 2},
    {38, 121, "Pleeg", 2},
    {38, 417, "Stief", 2},
    // Alle gegevens.
    {31, -983, "Minimaal één van de tekstvelden", Tekst},
    {31, -966, "Geen van de tekstvelden", Tekst},
    {31, -977, "Minimaal één van de bronnen", Tekst},
    {31, -963, "Geen van de bronnen", Tekst},
    {31, -976, "Minimaal één van de datums", Datum},
    {31, -962, "Geen van de datums", Datum},
    {31, 69, "Minimaal één van de notities", Tekst},
    {31, -965, "Geen van de notities", Tekst},
    {31, -978, "Minimaal één van de plaatsen", Tekst},
    {31, -964, "Geen van de plaatsen", Tekst},
    // Persoon.
    {6, 106, "Code", Tekst},
    {6, 46, "Geslacht", Sekse},
    {6, 3, "Achternaam", Tekst},
    {6, 104, "Tussenvoegsel", Tekst},
    {6, 105, "Voornaam", Tekst},
    {6, 96, "Roepnaam", Tekst},
    {6, -1000, "Invoerdatum", Datum},
    {6, -997, "Mutatiedatum", Datum},
    {6, 61, "Kinderloos", JaNee},
    {6, 62, "Partnerloos", JaNee},
    {6, 464, "Kinderen handmatig sorteren", JaNee},
    {6, 465, "Partners handmatig sorteren", JaNee},
    {6, 69, "Notitie", Tekst},
    // Diversen.
    {7, 84, "Niet publiceren", JaNee},
    {7, 263, "Notitie privacy", Tekst},
    {7, 462, "Presentatie kleur", JaNee},
    {7, 461, "Presentatie onderstreept", JaNee},
    {7, 460, "Presentatie schuin", JaNee},
    {7, 459, "Presentatie vet", JaNee},
    {7, -999, "Publiceren volgens privacyfilter", JaNee},
    {7, 262, "Toestemming tot publicatie", JaNee},
    {7, 458, "Uitsluiten van controle", JaNee},
    {7, 256, "Uitzoeken eigen", JaNee},
    {7, 259, "Uitzoeken eigen tekst", Tekst},
    {7, 252, "Uitzoeken geboorte", JaNee},
    {7, 254, "Uitzoeken kinderen", JaNee},
    {7, 255, "Uitzoeken overlijden", JaNee},
    {7, 253, "Uitzoeken relatie", JaNee},
    {7, 251, "Uitzoeken standaard", JaNee},
    // Geboorte.
    {8, 107, "Levenloos geboren", JaNee},
    {8, 35, "Datum geboorte", Datum},
    {8, 39, "Tijdstip geboorte", Getal},
    {8, 38, "Plaats geboorte", Tekst},
    {8, 37, "Lengte bij geboorte", Getal},
    {8, 36, "Gewicht bij geboorte", Getal},
    {8, 34, "Bron geboorte", Tekst},
    {8, 2, "Datum aangifte", Datum},
    {8, 1, "Bron aangifte", Tekst},
    {8, 17, "Datum doop", Datum},
    {8, 18, "Plaats doop", Tekst},
    {8, 16, "Bron doop", Tekst},
    {8, 70, "Notitie", Tekst},
    // Ouders.
    {40, 101, "Aantal ouders", Getal},
    {40, 54, "Soort", OuderKind},
    {40, -969, "Zekerheid", Zeker},
    // Kinderen.
    {39, 50, "Aantal kinderen", Getal},
    {39, 61, "Kinderloos", JaNee},
    {39, 53, "Soort", OuderKind},
    {39, -967, "Zekerheid", Zeker},
    // Relatie.
    {9, 88, "Aantal relaties", Getal},
    {9, 62, "Partnerloos", JaNee},
    {9, 95, "Soort relatie", Vorm},
    {9, 89, "Datum begin relatie", Tekst},
    {9, 93, "Plaats relatie", Tekst},
    {9, -968, "Zekerheid", Zeker},
    {9, 273, "Bron relatie", Tekst},
    {9, 71, "Notitie", Tekst},
    // Einde relatie.
    {29, 278, "Relatie beëindigd", JaNee},
    {29, 283, "Datum einde relatie", Tekst},
    {29, 284, "Plaats einde relatie", Tekst},
    {29, 279, "Reden einde relatie", Tekst},
    {29, 280, "Bron einde relatie", Tekst},
    {29, 282, "Einde relatie geregistreerd", JaNee},
    {29, 281, "Einde relatie uitgesproken", JaNee},
    // Ondertrouw.
    {32, 274, "Datum", Tekst},
    {32, 275, "Plaats", Tekst},
    {32, 276, "Bron", Tekst},
    // Aangifte geregistreerd partnerschap.
    {33, 291, "Datum", Tekst},
    {33, 290, "Plaats", Tekst},
    {33, 292, "Bron", Tekst},
    // Samenlevingscontract.
    {34, 299, "Datum", Tekst},
    {34, 297, "Plaats", Tekst},
    {34, 298, "Bron", Tekst},
    // Kerkelijk huwelijk.
    {35, 131, "Datum", Tekst},
    {35, 132, "Plaats", Tekst},
    {35, 133, "Bron", Tekst},
    // Overlijden.
    {11, 73, "Overleden", JaNee},
    {11, 75, "Datum overlijden", Datum},
    {11, 78, "Tijdstip overlijden", Getal},
    {11, 77, "Plaats overlijden", Tekst},
    {11, 76, "Oorzaak", Tekst},
    {11, 74, "Bron overlijden", Tekst},
    {11, 72, "Notitie", Tekst},
    {11, 114, "Datum aangifte", Datum},
    {11, 115, "Bron aangifte", Tekst},
    {11, 6, "Stoffelijk overschot", Overschot},
    {11, 9, "Datum begraven", Datum},
    {11, 10, "Plaats begraven", Tekst},
    {11, 8, "Bron begraven", Tekst},
    // Materiaal.
    {36, -975, "Aantal bestanden", Getal},
    {36, 383, "Bestandsnaam", Tekst},
    {36, 21, "Bijschrift", Tekst},
    // Koppelingen.
    {14, 101, "Aantal ouders", Getal},
    {14, 88, "Aantal relaties", Getal},
    {14, 50, "Aantal kinderen", Getal},
    {14, -984, "Aantal generaties nageslacht", Getal},
    {14, -985, "Aantal generaties voorgeslacht", Getal},
    {14, 470, "Aantal getuigen", Getal},
    {14, 266, "Aantal getuigen geboorte/doop", Getal},
    {14, 270, "Aantal getuigen overlijden/begraven", Getal},
    {14, 288, "Aantal getuigen relatie", Getal},
    {14, 41, "Aantal maal getuigd", Getal},
    {14, 27, "Aantal maal getuigd bij geboorte/doop", Getal},
    {14, 32, "Aantal maal getuigd bij overlijden/begraven", Getal},
    {14, 29, "Aantal maal getuigd bij relatie", Getal},
    // Feiten.
    {13, 149, "Aantal feiten", Getal},
    // Adres.
    {18, -994, "Aantal", Getal},
    {18, 145, "Straat", Tekst},
    {18, 146, "Postcode", Tekst},
    {18, 147, "Plaats", Tekst},
    {18, 148, "Land", Tekst},
    {18, 141, "Van", Datum},
    {18, 142, "t/m", Datum},
    {18, 143, "Bron", Tekst},
    {18, 144, "Notitie", Tekst},
// The fact kinds with a count, their own text field, and the shared fields.
#define STW_FEIT(lijst, aantal, code, naam)                                                                  \
    {lijst, aantal, "Aantal", Getal}, {lijst, code, naam, Tekst}, {lijst, 141, "Van", Datum},                \
        {lijst, 142, "t/m", Datum}, {lijst, 143, "Bron", Tekst},                                             \
    {                                                                                                        \
        lijst, 144, "Notitie", Tekst                                                                         \
    }
    STW_FEIT(19, -996, 150, "Beroep"),
    STW_FEIT(20, -989, 157, "Functie"),
    STW_FEIT(21, -988, 158, "Heerlijkheid"),
    STW_FEIT(22, -992, 153, "Onderscheiding"),
    STW_FEIT(23, -990, 156, "Opleiding"),
    STW_FEIT(25, -991, 154, "Predikaat"),
    STW_FEIT(26, -995, 151, "Religie"),
    STW_FEIT(27, -993, 152, "Titel"),
    STW_FEIT(28, -987, 175, "Vermelding"),
#undef STW_FEIT
    // Overige feiten: the note field is captioned "Omschrijving".
    {24, -986, "Aantal", Getal},
    {24, 159, "Categorie", Tekst},
    {24, 141, "Van", Datum},
    {24, 142, "t/m", Datum},
    {24, 143, "Bron", Tekst},
    {24, 144, "Omschrijving", Tekst},
    // Online zoekresultaat.
    {41, 504, "Alles", Getal},
    {41, 506, "Alles bevestigd", Getal},
    {41, 505, "Alles onbevestigd", Getal},
    {41, 507, "Alles afgewezen", Getal},
    {41, 512, "Record", Getal},
    {41, 514, "Record bevestigd", Getal},
    {41, 513, "Record onbevestigd", Getal},
    {41, 515, "Record afgewezen", Getal},
    {41, 508, "Smart", Getal},
    {41, 510, "Smart bevestigd", Getal},
    {41, 509, "Smart onbevestigd", Getal},
    {41, 511, "Smart afgewezen", Getal},
};
// Catches a row lost or doubled in an edit, so a wanted change of the table must change this
// number too. Each STW_FEIT line counts for six rows; the nine of them make 54.
static_assert(std::size(kTabel) == 291);

// Value words and their stored numbers.
struct Woord
{
    // The code of the word's row in the table, for example 79 for "Man".
    std::int32_t code;
    // The number a rule stores for the word. It equals the word's position in the matching list of
    // WordOfValue, so the two must change together.
    std::int32_t getal;
};
// The numbers do not follow the order of the table: 7 "Begraven" is 1 and 14 "Gecremeerd" is 0.
// This array must stay above the function Woord, because a function hides a type of the same name
// in its scope; below it the type can only be written as struct Woord.
constexpr Woord kWoorden[] = {
    {-1998, 1}, {-1999, 0}, {79, 1},  {63, 0},  {-979, 2}, {123, 0}, {124, 1}, {125, 2},  {126, 3},
    {127, 5},   {128, 4},   {7, 1},   {14, 0},  {113, 3},  {112, 2}, {468, 4}, {-973, 0}, {-972, 1},
    {-971, 2},  {-970, 3},  {122, 0}, {120, 1}, {418, 4},  {121, 2}, {417, 3},
};

// The answer of WordOfValue for a number without a word, and at the same time the proper word for
// number 5 of field 95.
constexpr std::int32_t kOnbekendeVorm = 127;

bool In(std::int32_t veld, std::initializer_list<std::int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), veld) != codes.end();
}

// The word of a number from a list of words; null when the number is not in it.
QString Woord(std::int32_t getal, std::initializer_list<const char*> woorden)
{
    // The result is a null string and not merely an empty one, since ValueText tests for null to
    // fall back on the digits. The sign is checked first, so a negative number never becomes an
    // offset before the list.
    if (getal < 0 || getal >= std::int32_t(woorden.size())) return {};
    return Vertaal(QString::fromUtf8(*(woorden.begin() + getal)));
}

} // namespace

// Captions are stored as written in the table, without a call to Vertaal, so a text passed to
// FieldIndex must be the Dutch caption. The words of ValueText are translated.
SelectieRegel::SelectieRegel()
{
    m_rijen.reserve(std::size(kTabel));
    for (const Rij& r : kTabel)
        m_rijen.push_back({r.lijst, r.code, QString::fromUtf8(r.caption), r.volgende});
    // The indexes are built only after the last row is in, because m_lijsten keeps pointers into
    // m_rijen. A later push_back could move the rows and leave those pointers dangling, and in a
    // copy of this object they would still point into the original.
    for (const RegelRecord& r : m_rijen) {
        // Both indexes get each row in the same step, so a position in Captions is the position of
        // the same row for Row.
        m_captions[r.TypeRubriek].append(r.Caption);
        m_lijsten[r.TypeRubriek].push_back(&r);
    }
}

const SelectieRegel& SelectieRegel::Instance()
{
    // Built once, on the first call, also when several threads arrive together. It is const and
    // lives until the program ends, so row references given out by the static lookups stay valid
    // that long.
    static const SelectieRegel tabel;
    return tabel;
}

QStringList SelectieRegel::Captions(std::int32_t lijst) const
{
    const auto it = m_captions.find(lijst);
    // An unknown list gives no captions instead of an error, and Aantal then gives 0. Row is
    // stricter and throws.
    return it == m_captions.end() ? QStringList() : it->second;
}

// Valid positions for Row run from 0 to one below this count: list 17 has six operators, so 0 to
// 5.
int SelectieRegel::Aantal(std::int32_t lijst) const
{
    const auto it = m_lijsten.find(lijst);
    return it == m_lijsten.end() ? 0 : int(it->second.size());
}

const RegelRecord& SelectieRegel::Row(std::int32_t lijst, int positie) const
{
    const auto it = m_lijsten.find(lijst);
    // The negative test must come before the cast to size_t below, which would turn -1, the "not
    // found" of FieldIndex, into a huge index.
    if (it == m_lijsten.end() || positie < 0 || positie >= int(it->second.size()))
        throw StwError(QStringLiteral("Unknow token"));
    return *it->second[std::size_t(positie)];
}

// Searches the whole table and takes the first hit, so the order of the rows decides for a
// repeated code. Code 73 gives the category "Overlijden" and not "Overleden" of list 11; 144 gives
// "Notitie" of list 18 and not "Omschrijving" of list 24. An unknown code gives the text "0".
QString SelectieRegel::FieldCaption(std::int32_t code)
{
    for (const RegelRecord& r : Instance().m_rijen)
        if (r.Code == code) return r.Caption;
    return QStringLiteral("0");
}

// Gives the position within the list, not the code; Row turns it into the record. Case is ignored:
// "nee" in list 4 gives 1. Without a match, or with an unknown list, the result is -1.
int SelectieRegel::FieldIndex(std::int32_t lijst, const QString& caption)
{
    const QStringList captions = Instance().Captions(lijst);
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i].compare(caption, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Takes the first row with the code, as FieldCaption does, but throws when there is none. For the
// operator -1997 that is the row of list 15, though lists 16 and 17 have it too; use OperatorRow
// or RowOf when the list matters.
const RegelRecord& SelectieRegel::RowOfCode(std::int32_t code)
{
    for (const RegelRecord& r : Instance().m_rijen)
        if (r.Code == code) return r;
    throw StwError(QStringLiteral("Unknow token"));
}

// Looks within one list, which settles repeated codes: list 24 with code 144 gives "Omschrijving".
// An unknown list and an unknown code both give null, which RowOf and OperatorRow turn into an
// exception.
const RegelRecord* SelectieRegel::Zoek(std::int32_t lijst, std::int32_t code) const
{
    const auto it = m_lijsten.find(lijst);
    if (it == m_lijsten.end()) return nullptr;
    for (const RegelRecord* r : it->second)
        if (r->Code == code) return r;
    return nullptr;
}

const RegelRecord& SelectieRegel::RowOf(std::int32_t lijst, std::int32_t code)
{
    if (const RegelRecord* r = Instance().Zoek(lijst, code)) return *r;
    throw StwError(QStringLiteral("Unknow token"));
}

// The same search as RowOf; only the message of the exception differs.
const RegelRecord& SelectieRegel::OperatorRow(std::int32_t lijst, std::int32_t code)
{
    if (const RegelRecord* r = Instance().Zoek(lijst, code)) return *r;
    throw StwError(QStringLiteral("Unknow operator"));
}

// The way from a chosen word to the number of the rule: -1998 "Ja" gives 1, 417 "Stief" gives 3.
// The stored numbers run from 0 to 5, so -1 cannot be mistaken for one.
std::int32_t SelectieRegel::ValueOfWord(std::int32_t code)
{
    for (const auto& w : kWoorden)
        if (w.code == code) return w.getal;
    return -1;
}

// Decides by field code alone, apart from the operator list in the table. Field 89 is a date here,
// so ValueText shows its number as a date, while the table offers it the text operators of list
// 15.
bool SelectieRegel::IsDatumVeld(std::int32_t veld)
{
    return In(veld, {2, 9, 12, 17, 35, 75, 89, 114, 131, 141, 142, 274, 283, 291, 299, -1000, -997});
}

// The table gives both fields the number operators; this test is what makes ValueText show their
// number as a time.
bool SelectieRegel::IsTijdVeld(std::int32_t veld)
{
    return veld == 39 || veld == 78;
}

// The caller must pass a field code: 73 and 278 are also category codes, and nothing here tells
// the two uses apart.
bool SelectieRegel::IsJaNeeVeld(std::int32_t veld)
{
    return In(veld, {61,  62,  73,  84,  107, 251, 252, 253, 254, 255, 256, 259,
                     262, 278, 281, 282, 458, 459, 460, 461, 462, 464, 465, -999});
}

// The fields whose number stands for a word. Besides yes and no these are the fields that lead to
// the word lists 12, 5, 38, 10 and 37 in the table.
bool SelectieRegel::IsCodeVeld(std::int32_t veld)
{
    return IsJaNeeVeld(veld) || In(veld, {6, 46, 53, 54, 95, -969, -968, -967});
}

// The reverse of ValueOfWord, but it needs the field, because the same number means another word
// elsewhere: 1 is 79 "Man" for field 46 and 7 "Begraven" for field 6. Field 53 with 3 gives 417,
// and ValueOfWord leads 417 back to 3.
std::int32_t SelectieRegel::WordOfValue(std::int32_t veld, std::int32_t getal)
{
    const auto uit = [getal](std::initializer_list<std::int32_t> woorden) {
        // The position in the list is the stored number, so a word may not be inserted or moved
        // without changing kWoorden. A number outside the list gives 127 whatever the field.
        return getal >= 0 && getal < std::int32_t(woorden.size()) ? *(woorden.begin() + getal)
                                                                  : kOnbekendeVorm;
    };
    if (veld == 6) return uit({14, 7, 112, 113, 468});
    if (veld == 46) return uit({63, 79, -979});
    if (veld == 53 || veld == 54) return uit({122, 120, 121, 417, 418});
    if (IsJaNeeVeld(veld)) return uit({-1999, -1998});
    // Five words suffice here: number 5 falls outside the list and so gets 127, the word that
    // kWoorden pairs with 5.
    if (veld == 95) return uit({123, 124, 125, 126, 128});
    if (veld == -969 || veld == -968 || veld == -967) return uit({-973, -972, -971, -970});
    return kOnbekendeVorm;
}

QString SelectieRegel::ValueText(std::int32_t veld, std::int32_t getal)
{
    QString woord;
    // Each list stands in the order of the stored numbers. The words are separate from the
    // captions and can differ: field 95 with 3 reads "overig" here and "Relatie" in the table.
    // Dates and times return at once with their own text; the cast to unsigned keeps the bits of a
    // packed value that is negative as a signed number.
    if (veld == 6)
        woord = Woord(getal, {"gecremeerd", "begraven", "ter beschikking wetenschap", "vermist", "onbekend"});
    else if (IsDatumVeld(veld))
        return objDate(static_cast<std::uint32_t>(getal)).Text();
    else if (IsTijdVeld(veld))
        return objTime(static_cast<std::uint32_t>(getal)).Text(1);
    else if (veld == 46)
        woord = Woord(getal, {"vrouw", "man", "m/v"});
    else if (veld == 53 || veld == 54)
        woord = Woord(getal, {"biologisch", "adoptie", "pleeg", "stief", "gewettigd"});
    else if (IsJaNeeVeld(veld))
        woord = Woord(getal, {"nee", "ja"});
    else if (veld == 95)
        woord = Woord(getal, {"huwelijk", "geregistreerd partnerschap", "samenleven", "overig",
                              "geen relatie", "onbekende relatievorm"});
    else if (veld == -969 || veld == -968 || veld == -967)
        woord = Woord(getal, {"zeker", "waarschijnlijk", "twijfelachtig", "onbetrouwbaar"});
    // A null word means that the field has no words or the number lies outside its list. Field 61
    // with 1 gives the word for "ja", with 7 the text "7".
    return woord.isNull() ? QString::number(getal) : woord;
}
