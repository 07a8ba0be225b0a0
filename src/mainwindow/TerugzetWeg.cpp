/*
 * Supplies the user-interface side of restoring a backup: the dialog, the messages, the progress
 * window and the guarded calls into Terugzetten. Maak returns the steps as functions for the
 * caller to run, with the choice from the dialog step passed to the preparing and restoring steps.
 * Those two hand the restore code a fresh set from Diensten. An StwError does not leave a step
 * that calls Terugzetten but becomes a return value; other exceptions pass through.
 */
#include "mainwindow/TerugzetWeg.h"

#include "base/DeveloperLog.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "ui/TDlgRestore.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>

namespace TerugzetWeg {

namespace {

// The caption the progress window had before the restore showed it.
QString g_vorigeTitel;

// The folder of the chosen tree file with a closing slash: "/data/boom/a.dat" gives "/data/boom/".
QString BoomMap(const HoofdvensterDelen::TerugzetKeuze& keuze)
{
    return QFileInfo(keuze.stamboom).absolutePath() + QLatin1Char('/');
}

// The log entry is written first, so it is already there while the message is on screen.
void Meld(const char* plaats, const StwError& fout)
{
    DeveloperLogException(QString::fromLatin1(plaats), fout);
    ShowError(fout.Message());
}

} // namespace

TerugzetDiensten Diensten()
{
    TerugzetDiensten d;
    d.fout = [](const QString& tekst) { ShowError(tekst); };
    // Any answer other than this one counts as a no.
    d.vraag = [](const QString& vraag) { return AskQuestion(vraag) == 6; };
    d.schermOpbouwUit = [] { TFrmPersoon::Vullen = false; };
    d.voortgangToon = [](const QString& titel) {
        TfrmProgressbar& venster = ProgressWindow();
        // The old caption must be read before the new one is set. Each voortgangToon needs its
        // voortgangVerberg before the next: a second show in between would store the restore's own
        // caption as the old one.
        g_vorigeTitel = venster.windowTitle();
        venster.setWindowTitle(titel);
        venster.pbTotaal->setRange(0, 100);
        venster.pbTotaal->setValue(0);
        venster.show();
        // Lets the window be painted now, before the work goes on.
        QCoreApplication::processEvents();
    };
    // Sets only the bar back to the start, for a next stage; the caption and the visibility stay
    // as they are.
    d.voortgangNul = [] {
        TfrmProgressbar& venster = ProgressWindow();
        venster.pbTotaal->setRange(0, 100);
        venster.pbTotaal->setValue(0);
    };
    d.voortgangVerberg = [] {
        TfrmProgressbar& venster = ProgressWindow();
        venster.hide();
        venster.setWindowTitle(g_vorigeTitel);
    };
    return d;
}

HoofdvensterDelen::TerugzetStappen Maak()
{
    using HoofdvensterDelen::TerugzetKeuze;
    using HoofdvensterDelen::TerugzetStappen;
    TerugzetStappen s;
    s.dialoog = [](TFrmPersoon& venster, const HoofdvensterDelen::TerugzetVoorstel& voorstel)
        -> std::optional<TerugzetKeuze> {
        // The dialog opens with the proposed values already filled in. Anything but OK gives no
        // choice at all, which differs from a choice with both parts switched off.
        TDlgRestore dialoog(&venster, venster.Boom());
        dialoog.ZetStamboom(voorstel.stamboom);
        dialoog.ZetMateriaalmap(voorstel.materiaalMap);
        dialoog.ZetMetMateriaal(voorstel.materiaal);
        if (dialoog.exec() != mrOk) return std::nullopt;
        TerugzetKeuze keuze;
        keuze.stamboom = dialoog.Stamboom();
        keuze.materiaalMap = dialoog.Materiaalmap();
        keuze.stamboomGekozen = dialoog.StamboomGekozen();
        keuze.materiaalGekozen = dialoog.MateriaalGekozen();
        return keuze;
    };
    s.voorbereiden = [](const QString& archief, const TerugzetKeuze& keuze) {
        try {
            return Terugzetten::PrepareRestoreBackup(archief, BoomMap(keuze), keuze.materiaalMap,
                                                     keuze.stamboomGekozen, keuze.materiaalGekozen, Diensten());
        } catch (const StwError& fout) {
            // The user has seen the error by the time the caller gets false.
            Meld("TFrmPersoon::PrepareRestoreBackup", fout);
            return false;
        }
    };
    s.boomNaamInArchief = [](const QString& archief) {
        try {
            return Terugzetten::InspectBackupZip(archief);
        } catch (const StwError&) {
            // The restore that follows reads the archive again and reports it.
            return QString();
        }
    };
    s.terugzetten = [](const QString& archief, const TerugzetKeuze& keuze) {
        try {
            // The result reads the other way round from what one might expect: true from
            // RestoreBackup means OudeGeneratie and false means Gelukt. Failure comes only as an
            // exception and gives Mislukt.
            return Terugzetten::RestoreBackup(archief, keuze.stamboom, keuze.materiaalMap,
                                              keuze.stamboomGekozen, keuze.materiaalGekozen, Diensten())
                       ? TerugzetStappen::Uitkomst::OudeGeneratie
                       : TerugzetStappen::Uitkomst::Gelukt;
        } catch (const StwError& fout) {
            Meld("TFrmPersoon::RestoreBackup", fout);
            return TerugzetStappen::Uitkomst::Mislukt;
        }
    };
    return s;
}

} // namespace TerugzetWeg
