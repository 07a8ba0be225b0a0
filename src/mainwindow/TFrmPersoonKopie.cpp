// The backup command: File > "Veiligheidskopie maken...", the start of a
// backup (also the one offered when a tree closes) and its end, which decides
// what happens to the tree's log.
//
// The tree's log is closed while the backup runs, so that its file can be
// taken whole into the archive. Only a backup that succeeded starts the log
// afresh (its old content is in the archive); after a stop or a failure the
// log is opened again as it was. The archive is written beside its target
// and takes its place only when whole, so an older archive at the chosen path
// stays until then.

#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "filemaint/Backup.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"
#include "ui/filemaint/TDlgBackup.h"

#include <QAction>
#include <QFileDialog>

namespace {

QString StandaardKiezer(QWidget* eigenaar, const QString& map, const QString& naam)
{
    QFileDialog dialoog(eigenaar, Vertaal(QStringLiteral("Veiligheidskopie maken")), map);
    dialoog.setObjectName(QStringLiteral("DialogBackup"));
    dialoog.setAcceptMode(QFileDialog::AcceptSave);
    dialoog.setFileMode(QFileDialog::AnyFile);
    dialoog.setDefaultSuffix(QStringLiteral("qix"));
    dialoog.setNameFilter(Vertaal(QStringLiteral("Veiligheidskopie stamboom")) + QStringLiteral(" (*.qix)"));
    dialoog.selectFile(naam);
    if (dialoog.exec() != QDialog::Accepted || dialoog.selectedFiles().isEmpty()) return {};
    return dialoog.selectedFiles().constFirst();
}

} // namespace

void TFrmPersoon::MaakKopieCommando()
{
    auto* actie = qobject_cast<QAction*>(Control(QStringLiteral("ActBestandVeiligheidskopie")));
    if (!actie) return;
    actie->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    actie->setStatusTip(QStringLiteral("Veiligheidskopie maken..."));
    connect(actie, &QAction::triggered, this,
            [this] { Veiligheidskopiemaken1Click((CurrentShiftState() & ssShift) != 0); });
}

TDlgBackup* TFrmPersoon::BackupVenster() const
{
    return m_backup.data();
}

void TFrmPersoon::Veiligheidskopiemaken1Click(bool shift)
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // One backup at a time: the running one is brought forward.
    if (m_backup) {
        m_backup->raise();
        return;
    }
    if (shift) {
        const PreferencesOutcome uitkomst = ShowPreferences(this, 10);
        if (!uitkomst.accepted) return;
        // The settings take effect: the window is built again around the
        // shown person, with the move recorded in the history.
        if (m_persoon)
            GaNaarPersoon(m_persoon->Nummer(), true);
        else
            VerversScherm();
    }
    if (m_boom->HeeftWijzigingen()) {
        switch (AskQuestion(QStringLiteral("Wijzigingen eerst opslaan?"), true)) {
        case 2:
            return;
        case 0:
            break;
        default:
            // Without the save the archive would hold the tree as it was.
            if (!WijzigingenBewaren()) return;
            break;
        }
    }
    const HoofdvensterDelen::KopieDoelKiezer& kiezer =
        Diensten().KiesKopieDoel ? Diensten().KiesKopieDoel
                                 : HoofdvensterDelen::KopieDoelKiezer(StandaardKiezer);
    const QString archief = kiezer(this, nsStirwenFolder::BackupFolder(), m_boom->Naam());
    if (archief.isEmpty()) return;
    nsStirwen::ZetLastBackupPath(archief);
    if (nsStirwenSettings::PreferencesBackup.Reindex) {
        StwLog::Log(QStringLiteral("Bestandscontrole en -reparatie uitvoeren"));
        // The check and repair makes the backup into LastBackupPath() once its
        // worker has ended (BestandsControleGereed).
        // A check that does not start (refused, or cancelled by the user) makes
        // no backup either.
        if (m_diensten->Controles.Kan(false)) {
            BestandsControle(false, true);
            StwLog::Log(QStringLiteral("Bestandscontrole en -reparatie uitvoeren gereed"));
            return;
        } else {
            StwLog::Log(QStringLiteral("Bestandscontrole en -reparatie niet beschikbaar"));
            StwLog::Log(QStringLiteral("Bestandscontrole en -reparatie uitvoeren gereed"));
        }
    }
    VeiligheidskopieMaken(archief);
}

bool TFrmPersoon::VeiligheidskopieMaken(const QString& archief)
{
    if (!m_boom || m_backup) return false;
    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("Veiligheidskopie maken"));
    const bool aan = isEnabled();
    setEnabled(false);
    // Everything logged so far reaches the file, which is then closed so that
    // the archive takes it whole. An older archive at the target is not
    // deleted: the new one takes its place only when it is whole.
    StwLog::HeropenLogs();
    StwLog::SluitStamboomLog();
    m_backupAfloop = BackupAfloop::Bezig;
    const bool wachten = Sluiten;
    auto* venster = new TDlgBackup(this, wachten, *m_boom, archief,
                                   [this](BackupAfloop afloop) { VeiligheidskopieGereed(afloop); });
    m_backup = venster;
    venster->show();
    venster->Start();
    setEnabled(aan);
    return wachten ? m_backupAfloop == BackupAfloop::Gelukt : true;
}

void TFrmPersoon::VeiligheidskopieGereed(BackupAfloop afloop)
{
    m_backupAfloop = afloop;
    if (m_backup) m_backup->close();
    m_backup = nullptr;
    if (!m_boom) return;
    const QString log = m_boom->Map() + m_boom->Naam() + QStringLiteral(".log");
    if (afloop == BackupAfloop::Gelukt) {
        // The old content is in the archive.
        StwLog::WisStamboomLog();
        StwLog::Log(QStringLiteral("Handmatige veiligheidskopie maken gereed"));
        StwLog::Log(QStringLiteral("=== START LOG STAMBOOM ") + m_boom->Naam() + QStringLiteral(" ==="));
    }
    StwLog::OpenStamboomLog(log);
}

void TFrmPersoon::WachtOpVeiligheidskopie()
{
    if (m_backup) m_backup->Werker().WaitFor();
}
