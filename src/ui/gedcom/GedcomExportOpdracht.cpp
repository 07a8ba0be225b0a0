#include "ui/gedcom/GedcomExportOpdracht.h"

#include "base/nsStirwen.h"
#include "gedcom/GedcomExport.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/gedcom/TDlgExport.h"

#include <QString>

const char* const kGedcomPrivacyVraag =
    "Het privacyfilter is actief. Daardoor worden mogelijk niet alle gegevens in het GEDCOM-bestand "
    "opgenomen. Moet bij het maken van het GEDCOM-bestand rekening gehouden worden met het privacyfilter?";

void ExporteerGedcom(QWidget* hoofdvenster, Stamboom* boom)
{
    // The export sees everything unless the answer says otherwise; the entry
    // the thread had comes back when the scope goes.
    nsStirwen::PrivacyScope privacy(false);
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kGedcomPrivacyVraag)) == 1) return;
    TDlgExport dialoog(hoofdvenster);
    dialoog.ZetBoom(boom);
    dialoog.exec();
}

bool GedcomExportBeschikbaar()
{
    return static_cast<bool>(GedcomRecordSchrijversVanProgramma().persoon);
}
