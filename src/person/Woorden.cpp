/*
 * Chooses Dutch words from the fields of a person or a relation and has most of them translated;
 * values without a wording give an empty text. A death text falls back on the burial text, an
 * ancestor's word is put together from marker, generation prefix and sex word, and relation form 0
 * is handed on to the marriage naming. Nothing is kept between calls.
 */
#include "person/Woorden.h"

#include "base/Translate.h"

namespace {

QString V(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

QString MetHoofdletter(QString tekst, bool hoofdletter)
{
    // Works on the translated text and lowers its first letter only; the empty check keeps
    // tekst[0] within range.
    if (!hoofdletter && !tekst.isEmpty()) tekst[0] = tekst[0].toLower();
    return tekst;
}

} // namespace

QString GeboorteTekst(const PERSOON& p)
{
    // Tested before the dates, so a stillborn child gets this wording even with a birth or baptism
    // date.
    if (p.Vlag(PersoonVlag::Levenloos)) return V("levenloos geboren");
    if (p.GeboorteDatum != 0) return V("geboren");
    if (p.DoopDatum != 0) return V("gedoopt");
    return {};
}

QString OverlijdenTekst(const PERSOON& p)
{
    // A stillborn child with a birth date falls through to the death and burial dates.
    if (p.Vlag(PersoonVlag::Levenloos) && p.GeboorteDatum == 0) return V("levenloos geboren");
    if (p.OverlijdensDatum != 0) return V("overleden");
    return BegravenTekst(p);
}

QString BegravenTekst(const PERSOON& p)
{
    // Without a burial date the kind is ignored, whatever its value.
    if (p.BegraafDatum == 0) return {};
    switch (p.Begraafwijze) {
    case BegraafwijzeGecremeerd: return V("gecremeerd");
    case BegraafwijzeBegraven: return V("begraven");
    case BegraafwijzeWetenschap: return V("ter beschikking aan de wetenschap gesteld");
    case BegraafwijzeVermist: return V("vermist");
    case BegraafwijzeOnbekend: return V("onbekend");
    default: return {};
    }
}

QString RelatieMarker(const PEREL& relatie)
{
    switch (relatie.Relatie.Subsoort) {
    case SubsoortAdoptie: return V("[adoptie]") + u' ';
    case SubsoortPleeg: return V("[pleeg]") + u' ';
    case SubsoortStief: return V("[stief]") + u' ';
    case SubsoortWettig: return V("[wettig]") + u' ';
    default: return {};
    }
}

QString GeneratieNaam(std::int32_t n)
{
    if (n < 3 || n > 65) return {};
    // k runs from 1 to 63, so six bits describe it: the upper four each add a word, the lower two
    // pick the ending. For n = 9, k = 7 = 4 + 3, giving "oud" + "betovergroot".
    const std::int32_t k = n - 2;
    QString woord;
    if (k & 32) woord += QStringLiteral("voor");
    if (k & 16) woord += QStringLiteral("edel");
    if (k & 8) woord += QStringLiteral("stam");
    if (k & 4) woord += QStringLiteral("oud");
    static const char* const laatste[] = {"", "groot", "overgroot", "betovergroot"};
    woord += QString::fromUtf8(laatste[k & 3]);
    // The compound is looked up as one text, not word by word.
    return Vertaal(woord);
}

QString VerwantschapWoord(const PEREL& relatie, std::int32_t generaties, bool metMarker)
{
    const std::uint8_t geslacht = relatie.Persoon.Persoon.Geslacht;
    switch (relatie.Relatie.Type) {
    case RelatiePartner: {
        // Any end date that is not 0 makes the partner an "ex".
        const bool ex = relatie.EindDatum != 0;
        const bool huwelijk = relatie.Relatievorm == 0;
        switch (geslacht) {
        case GeslachtVrouw:
            return V(huwelijk ? (ex ? "ex-echtgenote" : "echtgenote") : (ex ? "ex-partner" : "partner"));
        case GeslachtMan:
            return V(huwelijk ? (ex ? "ex-echtgenoot" : "echtgenoot") : (ex ? "ex-partner" : "partner"));
        case GeslachtOnbekend: return V(ex ? "ex-partner" : "partner");
        default: return {};
        }
    }
    case RelatieOuder:
    case RelatieVader:
    case RelatieMoeder: {
        QString woord = metMarker ? RelatieMarker(relatie) : QString();
        // The prefix starts at 3, hence the + 1: generaties 1 asks for 2 and gets none ("vader"),
        // generaties 2 asks for 3 and gives "grootvader".
        woord += GeneratieNaam(generaties + 1);
        if (geslacht == GeslachtVrouw) woord += V("moeder");
        else if (geslacht == GeslachtMan) woord += V("vader");
        else if (geslacht == GeslachtOnbekend) woord += V("ouder");
        return woord;
    }
    case RelatieKind: {
        QString woord = metMarker ? RelatieMarker(relatie) : QString();
        // One generation adds no prefix ("zoon"); 2 gives "kleinzoon" and 3 "achterkleinzoon".
        if (generaties == 2) woord += QStringLiteral("klein");
        else if (generaties == 3) woord += QStringLiteral("achterklein");
        else if (generaties == 4) woord += QStringLiteral("achterachterklein");
        else if (generaties >= 5) woord = QStringLiteral("...achterachterklein");
        if (geslacht == GeslachtVrouw) woord += QStringLiteral("dochter");
        else if (geslacht == GeslachtMan) woord += QStringLiteral("zoon");
        else if (geslacht == GeslachtOnbekend) woord += QStringLiteral("kind");
        return woord;
    }
    default: return {};
    }
}

QString HuwelijkGebeurtenisNaam(const PEREL& relatie, bool gebeurtenis, bool hoofdletter)
{
    const char* naam = nullptr;
    if (relatie.Relatievorm == 0) {
        if (relatie.DatumBron == DatumBronKerkelijk) naam = gebeurtenis ? "Voor de kerk getrouwd" : "Kerkelijk huwelijk";
        else if (relatie.DatumBron == DatumBronOndertrouw) naam = gebeurtenis ? "In ondertrouw gegaan" : "Ondertrouw";
        else naam = gebeurtenis ? "Getrouwd" : "Huwelijk";
    } else if (relatie.Relatievorm == 1) {
        // The church date source selects the announcement of the registration here, not a church
        // ceremony; any other source gives the registration itself.
        if (relatie.DatumBron == DatumBronKerkelijk)
            naam = gebeurtenis ? "Voorgenomen partnerschapsregistratie gemeld"
                               : "Melding voorgenomen partnerschapsregistratie";
        else naam = gebeurtenis ? "Partnerschap geregistreerd" : "Geregistreerd partnerschap";
    }
    // A form other than 0 or 1 leaves naam null and gives an empty text.
    return naam ? MetHoofdletter(V(naam), hoofdletter) : QString();
}

QString RelatieVormNaam(const PEREL& relatie, bool gebeurtenis, bool hoofdletter)
{
    const char* naam = nullptr;
    switch (relatie.Relatievorm) {
    // Form 0 also depends on the date source and comes back with its capital already settled; form
    // 1 is named here without looking at that source.
    case 0: return HuwelijkGebeurtenisNaam(relatie, gebeurtenis, hoofdletter);
    case 1: naam = gebeurtenis ? "Partnerschap geregistreerd" : "Geregistreerd partnerschap"; break;
    case 2: naam = gebeurtenis ? "Samen gaan leven" : "Samenleven"; break;
    case 3: naam = "Relatie"; break;
    case 4: naam = "Geen relatie"; break;
    case 5: naam = "Onbekende relatievorm"; break;
    default: return {};
    }
    return MetHoofdletter(V(naam), hoofdletter);
}
