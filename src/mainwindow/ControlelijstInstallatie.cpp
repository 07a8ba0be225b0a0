#include "mainwindow/ControlelijstInstallatie.h"

#include "checks/Controlelijst.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/SamenvattingInstallatie.h"
#include "mainwindow/TFrmPersoon.h"
#include "ui/BoomVenster.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/checks/TfrmControle.h"

namespace {

TFrmPersoon* Hoofdvenster()
{
    return dynamic_cast<TFrmPersoon*>(MainForm());
}

} // namespace

void InstalleerControlelijstEnTekstRapporten()
{
    // Each hand-over opens a window of its own with the rows in their order.
    InstalleerControlelijst([](Stamboom& boom, std::vector<CONTROLE_REGEL> rijen) {
        TfrmControle::Diensten d;
        d.gaNaar = &ToonInHoofdvenster;
        d.herlaad = [](std::uint32_t persoon) {
            TFrmPersoon* hoofd = Hoofdvenster();
            if (!hoofd || !hoofd->Persoon() || hoofd->Persoon()->Nummer() != persoon) return;
            hoofd->HerlaadHuidigePersoon();
        };
        auto* venster = new TfrmControle(MainForm(), boom, std::move(rijen), std::move(d));
        // The list reads the tree it was made over: it goes before that tree does.
        SluitMetBoom(boom, venster);
        venster->show();
    });
    ZetTekstRapporten([](QWidget& venster, const TekstRapportOpdracht& opdracht) {
        TekstRapport::Maak(venster, opdracht);
    });
}
