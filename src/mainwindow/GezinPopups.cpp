#include "mainwindow/GezinPopups.h"

#include <array>

namespace Scherm {

namespace {

void Zichtbaar(Standen& s, std::initializer_list<const char*> namen, bool zichtbaar)
{
    for (const char* naam : namen)
        s[QString::fromLatin1(naam)].visible = zichtbaar;
}

// The four reliability items: shown with a list, only the one of the row's
// certainty checked.
void Zekerheden(Standen& s, const char* soort, const GezinPopupToestand& t)
{
    static constexpr std::array<const char*, 4> kWoorden = {"Zeker", "Waarschijnlijk", "Twijfelachtig",
                                                            "Onbetrouwbaar"};
    for (int i = 0; i < 4; ++i) {
        Stand& stand = s[QString::fromLatin1(soort) + QString::fromLatin1(kWoorden[std::size_t(i)])];
        stand.visible = t.aantal > 0;
        stand.checked = t.aantal > 0 && i == t.zekerheid;
    }
}

// The two order items and the four move items of the children or partners:
// the order items with more than one, the move items in manual order with more
// than one; checked by the order only while the list is not empty.
void Volgorde(Standen& s, const char* soort, const GezinPopupToestand& t, bool vinkjeBijEen)
{
    const QString mit = QStringLiteral("Mit") + QString::fromLatin1(soort);
    const bool meer = t.aantal > 1;
    const bool vinkje = vinkjeBijEen ? t.aantal > 0 : meer;
    Stand& automatisch = s[mit + QStringLiteral("Automatisch")];
    automatisch.visible = meer;
    automatisch.checked = vinkje && !t.handmatig;
    automatisch.enabled = !t.readOnly;
    Stand& handmatig = s[mit + QStringLiteral("Handmatig")];
    handmatig.visible = meer;
    handmatig.checked = vinkje && t.handmatig;
    handmatig.enabled = !t.readOnly;
    const bool bewegen = meer && t.handmatig;
    s[QString::fromLatin1(soort) + QStringLiteral("ScheidingVolgorde")].visible = bewegen;
    for (const char* beweging : {"Bovenaan", "Naarboven", "Naaronderen", "Onderaan"}) {
        Stand& stand = s[mit + QString::fromLatin1(beweging)];
        stand.visible = bewegen;
        stand.enabled = !t.readOnly;
    }
}

} // namespace

Standen OuderPopupStanden(const GezinPopupToestand& t)
{
    Standen s;
    Zichtbaar(s, {"Ouderverwijderen1", "MenuGezinVerwijderenOuder"}, t.aantal > 0);
    Zekerheden(s, "Ouder", t);
    return s;
}

Standen KindPopupStanden(const GezinPopupToestand& t)
{
    Standen s;
    const bool met = t.aantal > 0;
    Zichtbaar(s, {"KindVerwijderen", "MenuGezinVerwijderenKind"}, met);
    Zichtbaar(s, {"KindScheidingKinderloos", "_CHILLESS"}, !met);
    Zekerheden(s, "Kind", t);
    Volgorde(s, "Kind", t, true);
    return s;
}

Standen PartnerPopupStanden(const GezinPopupToestand& t)
{
    Standen s;
    const bool met = t.aantal > 0;
    Zichtbaar(s, {"RelatieVerwijderen", "MenuGezinVerwijderenPartner"}, met);
    Zichtbaar(s, {"PartnerScheidingOngehuwd", "_RELALESS"}, !met);
    Zekerheden(s, "Partner", t);
    Volgorde(s, "Partner", t, false);
    // Up from any row but the first, down from any row but the last.
    const bool omhoog = !t.readOnly && t.rij > 0 && t.rij < t.aantal;
    const bool omlaag = !t.readOnly && t.rij >= 0 && t.rij + 1 < t.aantal;
    s[QStringLiteral("MitPartnerBovenaan")].enabled = omhoog;
    s[QStringLiteral("MitPartnerNaarboven")].enabled = omhoog;
    s[QStringLiteral("MitPartnerNaaronderen")].enabled = omlaag;
    s[QStringLiteral("MitPartnerOnderaan")].enabled = omlaag;
    return s;
}

} // namespace Scherm
