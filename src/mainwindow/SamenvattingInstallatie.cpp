/*
 * Registers the makers of the hint, summary and hover windows and the callbacks that lead from the
 * summary and search results back to the main window. Installing only stores functions; none of
 * them runs yet. The constructor of TFrmPersoon calls MaakZweef itself, so the services have to be
 * filled before that window is made. The callbacks look the main window up again at each call and
 * do nothing while there is none.
 */
#include "mainwindow/SamenvattingInstallatie.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "ui/TFrmHint.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <memory>

namespace {

// Null when no main form is set or when it is of another class, so callers test the result.
TFrmPersoon* Hoofdvenster()
{
    return dynamic_cast<TFrmPersoon*>(MainForm());
}

} // namespace

void ToonInHoofdvenster(std::uint32_t persoon, bool voorgrond)
{
    TFrmPersoon* hoofd = Hoofdvenster();
    if (!hoofd) return;
    hoofd->GaNaarPersoon(persoon, true);
    if (!voorgrond) return;
    // Showing alone can leave the window behind others: raise puts it on top and activateWindow
    // asks for the keyboard focus.
    hoofd->show();
    hoofd->raise();
    hoofd->activateWindow();
}

void InstalleerSamenvatting(HoofdvensterDiensten& hoofdvenster)
{
    hoofdvenster.Vensters[QStringLiteral("TFrmHint")] = [](QWidget* eigenaar) -> QWidget* {
        return new TFrmHint(eigenaar);
    };
    hoofdvenster.Vensters[QStringLiteral("TFrmSamenvatting")] = [](QWidget* eigenaar) -> QWidget* {
        return new TFrmSamenvatting(eigenaar);
    };
    // The main window's hover: its popups give its idle handler back and hide the hint too.
    hoofdvenster.MaakZweef = [](TFrmPersoon& venster) -> std::unique_ptr<ZweefVensters> {
        // The tree is asked for through a function because ZetStamboom replaces it while the
        // popups live on. The window is held by reference, so the popups must not outlive it.
        return std::make_unique<SamenvattingZweef>(
            &venster, [&venster] { return venster.Boom(); },
            ZweefIdle{[&venster](bool& done) { venster.AppIdle(done); }, &venster}, true);
    };
    TFrmSamenvatting::ZetGaNaar([](std::uint32_t persoon) {
        if (TFrmPersoon* hoofd = Hoofdvenster()) hoofd->GaNaarPersoon(persoon, true);
    });
    TFrmZoekresultaat::Diensten diensten;
    diensten.gaNaar = &ToonInHoofdvenster;
    diensten.toonPersoon = [] {
        if (TFrmPersoon* hoofd = Hoofdvenster()) hoofd->ToonPersoon(false, false, true);
    };
    diensten.toonGroepen = [](std::uint32_t groep) {
        if (TFrmPersoon* hoofd = Hoofdvenster()) hoofd->ToonGroepVenster(static_cast<std::int32_t>(groep));
    };
    diensten.openMatch = [](Stamboom& boom, std::uint32_t persoon) {
        const TFrmPersoon* hoofd = Hoofdvenster();
        // No window and an unset service both end as an empty function, which the next line
        // answers with false.
        const auto& open = hoofd ? hoofd->Diensten().Online.openMatch : nullptr;
        return open ? open(boom, persoon) : false;
    };
    diensten.matchHint = [](Stamboom& boom, std::uint32_t persoon) {
        const TFrmPersoon* hoofd = Hoofdvenster();
        const auto& hint = hoofd ? hoofd->Diensten().Online.resultaatHint : nullptr;
        return hint ? hint(boom, persoon) : QString();
    };
    TFrmZoekresultaat::ZetDiensten(std::move(diensten));
}
