/*
 * Ties the groups window to the main window. Installeer puts a maker in the services, sets the
 * window's hooks and registers for the tree's change notification; the work itself happens later,
 * when these lambdas are called. The hooks and the notification hold no window but look up the
 * main window at each call, and do nothing while there is none.
 */
#include "mainwindow/GroepZijvenster.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/Zijvensters.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/personenlijst/TFrmPersonen.h"

#include <QPointer>
#include <QThread>

GroepZijvenster::GroepZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom) : TFrmGroep(&hoofdvenster, boom) {}

namespace {

TFrmPersoon* Hoofdvenster()
{
    return dynamic_cast<TFrmPersoon*>(MainForm());
}

} // namespace

void GroepZijvenster::Installeer(HoofdvensterDiensten& diensten)
{
    // Made for the open tree on first use; closing the tree frees it.
    diensten.ZijvensterMakers[Zijvensters::kGroepen] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        if (!boom) return nullptr;
        auto* groepen = new GroepZijvenster(venster, boom);
        // An open person list reads the tree's list again and is repainted.
        if (auto* personen = dynamic_cast<TFrmPersonen*>(Zijvensters::Zoek(Zijvensters::kPersonen));
            personen && personen->isVisible()) {
            personen->Vernieuw(nullptr);
            personen->update();
        }
        return groepen;
    };
    // Starts from what Hooks() returns and replaces three entries, so the others are handed back
    // unchanged.
    TFrmGroep::Haken haken = TFrmGroep::Hooks();
    haken.opslaanAls = [](const QString& pad, const QString& map) {
        if (TFrmPersoon* venster = Hoofdvenster()) venster->OpslaanAls(pad, map, false);
    };
    haken.toonPersoon = [] {
        if (TFrmPersoon* venster = Hoofdvenster()) venster->ToonPersoon(false, false, false);
    };
    haken.gaNaarPersoon = [](std::uint32_t persoon, bool voorgrond) {
        TFrmPersoon* venster = Hoofdvenster();
        if (!venster) return;
        venster->GaNaarPersoon(persoon, true);
        if (voorgrond) {
            venster->raise();
            venster->activateWindow();
        }
    };
    TFrmGroep::ZetHaken(std::move(haken));
    // The groups were re-evaluated elsewhere: the open window reads them again.
    Stamboom::ZetGroepenGewijzigdMelding([](Stamboom& boom) {
        TFrmPersoon* venster = Hoofdvenster();
        // Trees are compared by address: news of a tree other than the main window's must not make
        // the window read again.
        if (!venster || venster->Boom() != &boom) return;
        QPointer<GroepZijvenster> groepen = dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
        if (!groepen) return;
        // Widgets may be touched only in their own thread. From another thread the call is queued
        // to the window's thread, and the QPointer is tested again there because the window may be
        // gone by then.
        if (QThread::currentThread() == groepen->thread())
            groepen->ToonGroep();
        else
            QMetaObject::invokeMethod(groepen, [groepen] {
                if (groepen) groepen->ToonGroep();
            });
    });
}
