// The New command: an empty tree in a file the user names, then opened.

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Translate.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TDlgRestore.h"
#include "ui/TdlgQuestion.h"

#include <QFileInfo>

namespace {

// The message divides this by 1048576 to name the minimum, so it shows 5 and follows a change
// here.
constexpr qint64 kVrijMinimum = 5242880; // 5 MiB

} // namespace

// Asks for a file, checks the disk space, makes the empty tree and opens it through OpenBestand.
// Cancelling, too little space or a failed creation returns before the opening, with the current
// tree still in place.
void TFrmPersoon::MenuBestandNieuwClick()
{
    auto& paden = Nsprogrammasettings::ProgramSettings.Path;
    // The file name is joined on directly, so the folder must end in a separator.
    const QString map = paden.FileNew.isEmpty() ? nsStirwenFolder::TreesFolder() : paden.FileNew;
    QString bestand;
    QString materiaal;
    {
        TDlgRestore dialoog(this, Boom());
        dialoog.ZetStamboom(map + QStringLiteral("stamboom.stwf"));
        dialoog.ZetMateriaalmap(nsStamboomSettings::Settings().Path);
        dialoog.ZetMetMateriaal(false);
        if (dialoog.exec() != mrOk) return;
        bestand = dialoog.Stamboom();
        // absolutePath gives no trailing slash, hence the added one. The folder is remembered even
        // if the space check then refuses it.
        paden.FileNew = QFileInfo(bestand).absolutePath() + QLatin1Char('/');
        const qint64 vrij =
            Diensten().VrijeRuimteNieuw ? Diensten().VrijeRuimteNieuw(bestand) : DiskFreeBytes(bestand);
        // -1 means the free space is unknown and does not block; exactly 5242880 bytes is enough.
        if (vrij != -1 && vrij < kVrijMinimum) {
            ShowError(Vertaal(QStringLiteral("Er is onvoldoende ruimte om een nieuwe stamboom te maken.")) +
                      Vertaal(QStringLiteral(" Maak ruimte op de schijf of maak de nieuwe stamboom op een schijf "
                                             "met minimaal ")) +
                      QString::number(static_cast<double>(kVrijMinimum) / 1048576.0, 'f', 0) +
                      Vertaal(QStringLiteral(" Mb beschikbare ruimte.")));
            return;
        }
        if (dialoog.MateriaalGekozen()) materiaal = dialoog.Materiaalmap();
    }
    bool gemaakt = false;
    try {
        // A tree object of its own: the open tree stays until the opening replaces it.
        Stamboom nieuw(nullptr, true);
        // The temporary tree is destroyed at the end of the try block, before OpenBestand touches
        // the file.
        gemaakt = nieuw.BoomNieuw(bestand, materiaal);
    } catch (const StwError& fout) {
        DeveloperLogException(QStringLiteral("TFrmPersoon::MenuBestandNieuwClick"), fout);
        ShowError(fout.Message());
    }
    if (!gemaakt) return;
    OpenBestand(bestand, false);
    const Stamboom* boom = Boom();
    // After a failed opening another tree may be the open one, so the full path is compared before
    // the first persons are entered.
    if (boom && boom->IsOpen() && boom->Map() + boom->Naam() + boom->Extensie() == bestand)
        if (const auto& invoeren = m_diensten->EerstePersonen) invoeren(*this);
}
