#pragma once
// The data-check commands of the main window: "Controleer gegevens..." of the
// tree (the check wizard) and "Controleer gegevens" of the current person.

class TFrmPersoon;
struct HoofdvensterDiensten;

namespace ControleOpdrachten {

// Fills the check entries of the services (HoofdvensterDelen::ControleStappen:
// gegevens, persoon and bevindingen), keeping the others.
void Installeer(HoofdvensterDiensten& diensten);

// Before the markings as deceased are written: unsaved changes saved (after
// "Wijzigingen eerst opslaan?") and a backup of the tree made; true when both
// succeeded. Declining either gives false.
bool KopieVoorMarkeren(TFrmPersoon& venster);


} // namespace ControleOpdrachten
