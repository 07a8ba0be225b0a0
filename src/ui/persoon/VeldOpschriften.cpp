/*
 * Finds the screen text and the group of a field code in one constant table. VeldTekst and
 * VeldGroep both go through Zoek and translate the string they find at the moment of the call, so
 * the table itself keeps the untranslated Dutch text. An unknown code and an empty string in the
 * table end the same way, as an empty QString. VeldOpschriften hands out the whole table for
 * callers that walk it in order.
 */
#include "ui/persoon/VeldOpschriften.h"

#include "base/Translate.h"

namespace {

// Where a field has no screen text of its own, its caption names the kind of
// value and its group ("Datum ondertrouw", "Uitzoeken 1").
constexpr VeldOpschrift kOpschriften[] = {
    // Top panel
    {"_CODE", "Eigen code van de persoon", ""},
    {"_SURN", "Achternaam", ""},
    {"_NAMEPREF", "Tussenvoegsel(s)", ""},
    {"_NAMEFIRS", "Voornamen", ""},
    {"_NAMENICK", "Roepnaam", ""},
    {"_BIRTDATE", "Datum geboorte", ""},
    {"_BIRTPLAC", "Plaats geboren", ""},
    {"_BAPTDATE", "Datum doop", ""},
    {"_BAPTPLAC", "Plaats doop", ""},
    {"_DEATDATE", "Datum overlijden", ""},
    {"_DEATPLAC", "Plaats overlijden", ""},
    {"_BURIDATE", "Begraven", ""},
    {"_BURIPLAC", "Begraafplaats", ""},
    {"_SEX", "Geslacht (Klik om te wijzigen)", ""},
    {"_AGE", "Leeftijd", ""},
    // Persoon
    {"_PHOTTITL", "Omschrijving", ""},
    {"_PHOTPRIV", "Publiceren", ""},
    {"_NOTE", "Notitie bij persoon", ""},
    // Geboorte
    {"_BIRRDATE", "Datum", "Aangifte"},
    {"_BIRRSOUR", "Bron", "Aangifte"},
    {"_BIRTTIME", "Tijd", "Geboorte"},
    {"_BIRTLENG", "Lengte (cm)", "Geboorte"},
    {"_BIRTWEIG", "Gewicht (gr)", "Geboorte"},
    {"_STIL", "Levenloos geboren", "Geboorte"},
    {"_BIRTSOUR", "Bron", "Geboorte"},
    {"_BAPTDATE2", "Datum", "Doop"},
    {"_BAPTPLAC2", "Plaats", "Doop"},
    {"_BAPTSOUR", "Bron", "Doop"},
    {"_BIRTNOTE", "Notitie bij geboorte", ""},
    // Huwelijk
    {"_RELASTAR", "Datum", ""},
    {"_RELAPLAC", "Plaats", ""},
    {"_RELASOUR", "Bron", ""},
    {"_MARLDATE", "Datum ondertrouw", "Ondertrouw"},
    {"_MARLPLAC", "Plaats ondertrouw", "Ondertrouw"},
    {"_MARLSOUR", "Bron ondertrouw", "Ondertrouw"},
    {"_MARCDATE", "Datum kerkelijk huwelijk", "Kerkelijk huwelijk"},
    {"_MARCPLAC", "Plaats kerkelijk huwelijk", "Kerkelijk huwelijk"},
    {"_MARCSOUR", "Bron kerkelijk huwelijk", "Kerkelijk huwelijk"},
    {"_DIVDATE", "Datum beëindiging", "Beëindiging"},
    {"_DIVPLAC", "Plaats beëindiging", "Beëindiging"},
    {"_DIVSOUR", "Bron beëindiging", "Beëindiging"},
    {"_DIVREAS", "Reden", "Beëindiging"},
    {"_DIVSPOK", "Uitgesproken", "Beëindiging"},
    {"_DIVREG", "Geregistreerd", "Beëindiging"},
    {"_RELANOTE", "Notitie bij relatie", ""},
    // Overlijden
    {"_DEARDATE", "Datum", "Aangifte"},
    {"_DEARSOUR", "Bron", "Aangifte"},
    {"_DEAT", "Ovl", "Overlijden"},
    {"_DEATTIME", "Tijd", "Overlijden"},
    {"_DEATCAUS", "Oorzaak", "Overlijden"},
    {"_DEATSOUR", "Bron", "Overlijden"},
    {"_BURIDATE2", "Datum", "Begrafenis"},
    {"_BURIPLAC2", "Plaats", "Begrafenis"},
    {"_BURISOUR", "Bron", "Begrafenis"},
    {"_DEATNOTE", "Notitie bij overlijden", ""},
    // Diversen
    {"_INQUBIRT", "Geboorte", "Uitzoeken"},
    {"_INQURELA", "Relatie", "Uitzoeken"},
    {"_INQUDEAT", "Overlijden", "Uitzoeken"},
    {"_INQUCHIL", "Kinderen", "Uitzoeken"},
    {"_INQUVAR1", "Uitzoeken 1", "Uitzoeken"},
    {"_INQUVAR1CAT", "Omschrijving", "Uitzoeken"},
    {"_INQUVAR2", "Uitzoeken 2", "Uitzoeken"},
    {"_INQUVAR2CAT", "Omschrijving", "Uitzoeken"},
    {"_INQUVAR3", "Uitzoeken 3", "Uitzoeken"},
    {"_INQUVAR3CAT", "Omschrijving", "Uitzoeken"},
    {"_PERSBOLD", "Vet", "Presentatie"},
    {"_PERSITAL", "Schuin", "Presentatie"},
    {"_PERSUNDE", "Onderstreept", "Presentatie"},
    {"_PERSCOLO", "Kleur", "Presentatie"},
    {"_EXCLVERI", "Uitsluiten van controle", "Controleer gegevens"},
    {"_PRIV", "Uitsluiten van publicatie", "Privacy"},
    {"_PERMCHCK", "Toestemming tot publicatie verleend", "Privacy"},
    {"_PERMNOTE", "Notitie", "Privacy"},
};

// Compares the whole code, case included, and stops at the first row that matches. A code must
// therefore stand in the table once: a second row with the same code would never be reached. That
// is why a value shown in two places has two codes, such as "_BAPTDATE" and "_BAPTDATE2", each
// with its own caption and group. The result points into the constant table, so it stays valid and
// must not be freed; it is null for an unknown code.
const VeldOpschrift* Zoek(const QString& code)
{
    for (const VeldOpschrift& o : kOpschriften)
        if (code == QLatin1String(o.code)) return &o;
    return nullptr;
}

} // namespace

// The span looks at the constant array itself, so nothing is copied and it stays valid while the
// program runs. Its length comes from the array, so a new row needs no count to be adjusted.
std::span<const VeldOpschrift> VeldOpschriften()
{
    return kOpschriften;
}

QString VeldTekst(const QString& code)
{
    const VeldOpschrift* o = Zoek(code);
    // The null test has to come before the look at the first character, which is '\0' for an empty
    // caption. The captions are read as UTF-8 because some hold letters outside ASCII, as in
    // "Datum beëindiging".
    return o && *o->tekst ? Vertaal(QString::fromUtf8(o->tekst)) : QString();
}

QString VeldGroep(const QString& code)
{
    const VeldOpschrift* o = Zoek(code);
    // "_BIRTTIME" gives the translation of "Geboorte"; "_SURN" has a row but an empty group, so it
    // gives an empty string without a call of Vertaal.
    return o && *o->groep ? Vertaal(QString::fromUtf8(o->groep)) : QString();
}
