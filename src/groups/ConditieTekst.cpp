/*
 * Turns stored conditions into one line of readable text. ConditieTekst chooses by kind: a field
 * rule goes to ConditieRegelTekst, a kinship choice to ConditieSelectieTekst, which appends the
 * result of ConditieVerwantenTekst after "inclusief". Captions come from the shared SelectieRegel
 * table, fixed words go through V. Nothing is stored between calls. The pieces of a rule mostly
 * bring their own trailing space, so the next piece can be added directly and a finished text may
 * end in a space.
 */
#include "groups/ConditieTekst.h"

#include "base/Translate.h"
#include "groups/SelectieRegel.h"

#include <QStringList>

namespace {

QString V(const char* woord)
{
    return Vertaal(QString::fromUtf8(woord));
}

// The caption of the field: the row of the category's field list with the
// code, else the first row of the table with it ("0" when none).
QString VeldCaption(std::int32_t rubriek, std::int32_t veld)
{
    // Two lookups: the category's row names the list in which the field code is then sought. A
    // category that is not found and a list without the code both end at the table-wide caption
    // below.
    const SelectieRegel& tabel = SelectieRegel::Instance();
    if (const RegelRecord* categorie = tabel.Zoek(SelectieLijst::Categorieen, rubriek))
        if (const RegelRecord* rij = tabel.Zoek(categorie->VolgendeLijst, veld)) return rij->Caption;
    return SelectieRegel::FieldCaption(veld);
}

// The operator words after the field; the symbols are not translated.
QString OperatorTekst(std::int16_t op)
{
    // Codes -1991 and -1982 share one wording, as do -1990 and -1981, so the text does not tell
    // them apart. An unknown code gives an empty text, and the rule then reads as the field
    // followed directly by its value.
    switch (op) {
    case -1997:
        return QStringLiteral("= ");
    case -1996:
        return QStringLiteral("<> ");
    case -1995:
        return QStringLiteral("> ");
    case -1994:
        return QStringLiteral(">= ");
    case -1993:
        return QStringLiteral("< ");
    case -1992:
        return QStringLiteral("<= ");
    case -1991:
    case -1982:
        return V("bevat") + u' ';
    case -1990:
    case -1981:
        return V("bevat geen") + u' ';
    case -1986:
        return V("begint met") + u' ';
    case -1985:
        return V("begint niet met") + u' ';
    case -1984:
        return V("eindigt op") + u' ';
    case -1983:
        return V("eindigt niet op") + u' ';
    case -1980:
        return V("bevat alle") + u' ';
    case -1979:
        return V("bevat reeks") + u' ';
    default:
        return {};
    }
}

} // namespace

QString ConditieRegelTekst(const ConditieRegel& regel)
{
    // The field caption is lowered after translation, so the change applies to the word as shown;
    // the category keeps its capitals.
    QString tekst = Vertaal(SelectieRegel::FieldCaption(regel.Rubriek())) + QStringLiteral(": ") +
                    Vertaal(VeldCaption(regel.Rubriek(), regel.Token())).toLower() + u' ';
    // These four operators take no operand. They return here, so a value, number or flag stored
    // with them does not appear.
    switch (regel.Operator()) {
    case -1999:
        return tekst + V("nee") + u' ';
    case -1998:
        return tekst + V("ja") + u' ';
    case ConditieIsLeeg:
        return tekst + V("leeg") + u' ';
    case ConditieIsNietLeeg:
        return tekst + V("niet leeg") + u' ';
    default:
        break;
    }
    tekst += OperatorTekst(regel.Operator());
    const QString waarde = regel.Waarde();
    // Without a text value the operand is the stored number, worded for this field by ValueText.
    // The flags are skipped on this path, since they are shown only behind a quoted text.
    if (waarde.isEmpty()) return tekst + SelectieRegel::ValueText(regel.Token(), regel.Getal());
    tekst += u'"' + waarde + QStringLiteral("\" ");
    // With operator -1991, value Jan and both flags set, the untranslated tail is: bevat "Jan"
    // [hlg, hw]. The comma appears only when both flags are on.
    if (regel.Hoofdlettergevoelig() || regel.HeleWoorden()) {
        tekst += u'[';
        if (regel.Hoofdlettergevoelig()) tekst += V("hlg");
        if (regel.Hoofdlettergevoelig() && regel.HeleWoorden()) tekst += QStringLiteral(", ");
        if (regel.HeleWoorden()) tekst += V("hw");
        tekst += u']';
    }
    return tekst;
}

QString ConditieTekst(const Conditie<char16_t>& conditie)
{
    switch (conditie.Soort()) {
    case ConditieSoortVerwanten:
        return ConditieSelectieTekst(conditie.GetVerwantenKeuze());
    case ConditieSoortRegel:
        return ConditieRegelTekst(conditie.GetRegel());
    default:
        return QStringLiteral("Onbekend");
    }
}

QString ConditieSelectieTekst(const VerwantenKeuze& keuze)
{
    namespace k = VerwantenKeuzeDelen;
    struct Hoofd
    {
        std::uint32_t bit;
        const char* woord;
    };
    // The order is a priority: the loop stops at the first bit that is set, so a choice with both
    // Persoon and Nageslacht reads "persoon".
    static constexpr Hoofd hoofdkeuzes[] = {
        {k::Persoon, "persoon"},
        {k::Voorgeslacht, "voorgeslacht"},
        {k::VoorEnNageslacht, "voor- en nageslacht"},
        {k::Nageslacht, "nageslacht"},
        {k::Stamreeks, "stamreeks"},
        {k::MatrilineaireReeks, "matrilineaire reeks"},
        {k::Genealogie, "genealogie"},
        {k::NageslachtVrouwelijk, "nageslacht vrouwelijke lijn"},
    };
    QString tekst;
    for (const Hoofd& h : hoofdkeuzes)
        if (keuze.keuzes & h.bit) {
            tekst = V(h.woord);
            break;
        }
    // Kinship by degree is named only when no main choice above matched; graad 2 gives "verwanten
    // graad 2".
    if (tekst.isEmpty() && (keuze.keuzes & k::Verwanten))
        tekst = V("verwanten") + QStringLiteral(" graad ") + QString::number(keuze.graad);
    // Only the relatives themselves are in this mask. An addition such as PartnersPlusOuders does
    // not count on its own, in step with ConditieVerwantenTekst, which reads an addition only
    // under its relative.
    const std::uint32_t aanvullend =
        k::Ouders | k::BroersZusters | k::Partners | k::Kinderen | k::Getuigen | k::KoppelingenGekoppelden;
    if ((keuze.keuzes & aanvullend) == 0) return tekst;
    return tekst + u' ' + V("inclusief") + u' ' + ConditieVerwantenTekst(keuze);
}

QString ConditieVerwantenTekst(const VerwantenKeuze& keuze)
{
    namespace k = VerwantenKeuzeDelen;
    const std::uint32_t b = keuze.keuzes;
    const QString en = u' ' + V("en") + u' ';
    // A relative with up to two additions in brackets: "plus partners" and
    // "ouders van partners", the second after "en" or after "plus".
    const auto metToevoegingen = [&](const char* woord, std::uint32_t plusPartners,
                                     std::uint32_t oudersVanPartners) {
        // For "kinderen" with both additions this gives "kinderen (plus partners en ouders van
        // partners)"; with only the second, "kinderen (plus ouders van partners)". Whichever
        // addition comes first opens the bracket, and the last test closes it once.
        QString item = V(woord);
        if (b & plusPartners) item += QStringLiteral(" (") + V("plus partners");
        if (b & oudersVanPartners)
            item += ((b & plusPartners) ? en : QStringLiteral(" (") + V("plus") + u' ') +
                    V("ouders van partners");
        if (b & (plusPartners | oudersVanPartners)) item += u')';
        return item;
    };
    QStringList items;
    if (b & k::Ouders) items << V("ouders");
    if (b & k::BroersZusters)
        items << metToevoegingen("broers en zusters", k::BroersZustersPlusPartners,
                                 k::BroersZustersOudersVanPartners);
    if (b & k::Partners) {
        QString item = V("partners");
        if (b & k::PartnersPlusOuders) item += QStringLiteral(" (") + V("plus ouders") + u')';
        items << item;
    }
    if (b & k::Kinderen)
        items << metToevoegingen("kinderen", k::KinderenPlusPartners, k::KinderenOudersVanPartners);
    if (b & k::Getuigen) items << V("getuigen");
    QString tekst = items.join(QStringLiteral(", "));
    // The links of linked persons close the list after "en".
    if (b & k::KoppelingenGekoppelden) {
        // "en" needs something before it: ouders and kinderen with the links give "ouders,
        // kinderen en koppelingen van gekoppelde personen", while the links alone stand without
        // it.
        if (!tekst.isEmpty()) tekst += en;
        tekst += V("koppelingen van gekoppelde personen");
    }
    return tekst;
}
