#include "mainwindow/ControleOpdrachten.h"

#include "base/Log.h"
#include "checks/ControleBron.h"
#include "checks/ControleRegel.h"
#include "checks/Controlelijst.h"
#include "checks/afControle.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "tree/Stamboom.h"
#include "ui/TdlgQuestion.h"
#include "ui/checks/TdlgWizControle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

namespace ControleOpdrachten {

bool KopieVoorMarkeren(TFrmPersoon& venster)
{
    Stamboom* boom = venster.Boom();
    if (!boom || !boom->IsOpen()) return false;
    if (boom->HeeftWijzigingen()) {
        // A backup holds the tree as last saved: without the save the changes
        // would be missing from it.
        if (AskQuestion(QStringLiteral("Wijzigingen eerst opslaan?"), true) != 6) return false;
        if (!venster.WijzigingenBewaren()) return false;
    }
    const auto& maker = HoofdvensterDelen::Kopiemaker();
    if (!maker) {
        StwLog::Log(QStringLiteral("Controle personen: geen veiligheidskopie mogelijk (niet beschikbaar)"));
        return false;
    }
    const QString archief = TFrmPersoon::KopieNaamBijSluiten(boom->Naam(), objDate::Today(), objTime::Now());
    if (!maker(venster, archief)) return false;
    // Outside a close the backup runs on while the window goes on: the markings
    // wait for its end (the worker, then its end call), so that no person is
    // written while the backup still reads the tree.
    while (venster.BackupVenster()) {
        venster.WachtOpVeiligheidskopie();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return QFileInfo::exists(archief);
}

void Installeer()
{
    HoofdvensterDelen::ControleStappen stappen = HoofdvensterDelen::Controlestappen();
    stappen.gegevens = [](TFrmPersoon& venster) {
        Stamboom* boom = venster.Boom();
        if (!boom || !boom->IsOpen()) return;
        TdlgWizControle wizard(&venster, *boom);
        wizard.ZetVoorbereiding([&venster] { return KopieVoorMarkeren(venster); });
        wizard.LeesOpties();
        wizard.exec();
    };
    // The person's check reads the tree itself and writes nothing: an age
    // finding says "(niet gemarkeerd als overleden)".
    stappen.persoon = [](Stamboom& boom, std::uint32_t persoon) {
        BoomControleBron bron(boom);
        afControle controle(ControleOpties::UitInstellingen());
        controle.SetDataFile(&bron);
        return controle.CheckPerson(static_cast<std::int32_t>(persoon));
    };
    stappen.bevindingen = [](TFrmPersoon& venster, std::uint32_t persoon, const QString& bevindingen) {
        Stamboom* boom = venster.Boom();
        if (!boom || !ControlelijstBeschikbaar()) {
            ShowInformation(bevindingen);
            return;
        }
        ZetControlelijst(*boom, {ControleRegels::PersoonRegels(static_cast<std::int32_t>(persoon), bevindingen).Regel});
    };
    HoofdvensterDelen::ZetControleStappen(std::move(stappen));
}

} // namespace ControleOpdrachten
