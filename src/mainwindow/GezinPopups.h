#pragma once
// The item states of the family popups as they open: the parents' popups
// (pupOuder, PupOuderKop), the children's (PupKind, PupKindKop) and the
// partners' (PupPartner, PupPartnerKop), with the main menu's "Gezin
// ontkoppelen" item of each list. Whether an item is enabled in read-only mode
// is the refresh's rule (SchermStanden.h); these rules disable only the order
// and move items, which the refresh does not know.

#include "mainwindow/SchermStanden.h"

namespace Scherm {

// One list of the shown person as its popup opens.
struct GezinPopupToestand
{
    int aantal = 0;         // the parents, children or partners
    int rij = -1;           // the row the popup is for, as an index into the list; -1 none
    int zekerheid = -1;     // that row's certainty (0 "Zeker" to 3 "Onbetrouwbaar")
    bool handmatig = false; // manual order (_CHILSORT, _RELASORT)
    bool readOnly = false;
};

Standen OuderPopupStanden(const GezinPopupToestand& t);
Standen KindPopupStanden(const GezinPopupToestand& t);
Standen PartnerPopupStanden(const GezinPopupToestand& t);

} // namespace Scherm
