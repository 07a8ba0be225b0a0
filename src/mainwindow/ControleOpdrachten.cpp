#include "mainwindow/ControleOpdrachten.h"

#include "base/Log.h"
#include "checks/ControleBron.h"
#include "checks/ControleRegel.h"
#include "checks/Controlelijst.h"
#include "checks/afControle.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "tree/Stamboom.h"
#include "ui/TdlgQuestion.h"
#include "ui/checks/TdlgWizControle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

namespace ControleOpdrachten {

namespace {

// What tells the file at a path from one put there later: its size and its
// write and change times to the millisecond; empty when nothing is there.
QString Stand(const QString& pad)
{
    const QFileInfo info(pad);
    if (!info.exists()) return QString();
    return QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + QLatin1Char(' ') +
           QString::number(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

// The archive's central directory reads back and names the tree's container.
bool ArchiefHoudtBoom(const QString& archief, const QString& boomNaam)
{
    const QString container = boomNaam + QStringLiteral(".stwf");
    try {
        ZipLezer zip(archief);
        for (int i = 0; i < zip.Aantal(); ++i) {
            const QString naam = zip.Naam(i);
            if (naam.mid(naam.lastIndexOf(QLatin1Char('/')) + 1).compare(container, Qt::CaseInsensitive) == 0)
                return true;
        }
        StwLog::Log(QStringLiteral("Controle personen: veiligheidskopie zonder stamboom: ") + archief);
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("Controle personen: veiligheidskopie niet leesbaar: ") + archief +
                    QStringLiteral(" (") + fout.Message() + QLatin1Char(')'));
    }
    return false;
}

} // namespace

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
    const auto& maker = venster.Diensten().MaakKopie;
    if (!maker) {
        StwLog::Log(QStringLiteral("Controle personen: geen veiligheidskopie mogelijk (niet beschikbaar)"));
        return false;
    }
    const QString archief = TFrmPersoon::KopieNaamBijSluiten(boom->Naam(), objDate::Today(), objTime::Now());
    // Names go by the minute: an archive already there (an earlier backup of
    // the same minute) proves nothing about this one.
    const QString eerder = Stand(archief);
    if (!maker(venster, archief)) return false;
    // Outside a close the backup runs on while the window goes on: the markings
    // wait for its end (the worker, then its end call), so that no person is
    // written while the backup still reads the tree.
    while (venster.BackupVenster()) {
        venster.WachtOpVeiligheidskopie();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Only an archive this run wrote, whose directory reads back with the tree
    // in it, lets the markings write.
    const QString nu = Stand(archief);
    if (nu.isEmpty() || nu == eerder) {
        StwLog::Log(QStringLiteral("Controle personen: geen nieuwe veiligheidskopie: ") + archief);
        return false;
    }
    return ArchiefHoudtBoom(archief, boom->Naam());
}

void Installeer(HoofdvensterDiensten& diensten)
{
    HoofdvensterDelen::ControleStappen& stappen = diensten.Controles;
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
}

} // namespace ControleOpdrachten
