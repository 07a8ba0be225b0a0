// Saving the tree: File > Save, File > Close, File > Save as and the partial
// copy of the tree into a new tree file (the second mode of OpslaanAls, which the
// group window's split uses).

#include "mainwindow/TFrmPersoon.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/Opslaan.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/StamboomKopie.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

QString T(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

// The shared progress window as the copy's bar: shown while it lives.
class KopieBalk : public BoomVoortgang
{
public:
    KopieBalk() : m_venster(ProgressWindow())
    {
        m_venster.setWindowTitle(QStringLiteral("Bestand opslaan"));
        m_venster.Label->setText(QStringLiteral("Bestand opslaan"));
        m_venster.pbTotaal->setValue(0);
        m_venster.show();
        QApplication::processEvents();
    }
    ~KopieBalk() override { m_venster.hide(); }
    void ZetMaximum(int maximum) override
    {
        m_maximum = maximum;
        m_venster.pbTotaal->setMaximum(maximum);
        m_venster.pbTotaal->setValue(0);
    }
    // The bar is redrawn now and then, without running the event queue: a
    // redraw per person of a large tree would cost more than the copy itself.
    void Stap() override
    {
        ++m_waarde;
        if ((m_waarde & 1023) == 0 || m_waarde >= m_maximum) {
            m_venster.pbTotaal->setValue(std::min(m_waarde, m_maximum));
            m_venster.pbTotaal->repaint();
        }
    }

private:
    TfrmProgressbar& m_venster;
    int m_maximum = 0;
    int m_waarde = 0;
};

// The ".stw" of the same name as the target, set to normal and deleted.
void VerwijderStw(const QString& doel)
{
    const QString stw = doel.chopped(QStringLiteral(".stwf").size()) + QStringLiteral(".stw");
    if (!QFileInfo::exists(stw)) return;
    SetFileAttributesLogged(stw, FILE_ATTRIBUTE_NORMAL);
    DeleteFileLogged(stw);
}

qint64 Grootte(const QString& pad)
{
    try {
        return FileSizeOf(pad);
    } catch (const StwError&) {
        return 0;
    }
}

} // namespace

void TFrmPersoon::VerbindOpslaan()
{
    auto* opslaan = qobject_cast<QAction*>(Control(QStringLiteral("ActBestandSave")));
    opslaan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The hint "Opslaan|4": the caption is its short part, and the long part
    // names the interaction panel's picture, as every numbered status tip does.
    opslaan->setStatusTip(QStringLiteral("4"));
    connect(opslaan, &QAction::triggered, this, [this] { MitOpslaanClick(); });
    connect(qobject_cast<QAction*>(Control(QStringLiteral("MitOpslaanAls"))), &QAction::triggered, this,
            [this] { MitOpslaanAlsClick(); });
    connect(qobject_cast<QAction*>(Control(QStringLiteral("menuBestandSluiten"))), &QAction::triggered, this,
            [this] { menuBestandSluitenClick(); });
}

void TFrmPersoon::MitOpslaanClick()
{
    // A running backup reads the container: the save waits for it, as closing
    // does, so the archive holds the tree as it was when the backup started.
    WachtOpVeiligheidskopie();
    (void)WijzigingenBewaren();
    VerversScherm();
}

void TFrmPersoon::menuBestandSluitenClick()
{
    // Cancelled, or a save that failed: the tree stays open and so does the
    // last-tree value.
    if (!WijzigingenOpslaan(true)) return;
    Nsprogrammasettings::ProgramSettings.Main.Recent.clear();
    VerversScherm();
}

void TFrmPersoon::MitOpslaanAlsClick()
{
    if (!m_boom) return;
    const Opslaan::LocatieVrager& vrager = Diensten().VraagLocatie;
    if (!vrager) {
        StwLog::Log(QStringLiteral("Opslaan als: de locatie kan niet gevraagd worden (niet beschikbaar)"));
        return;
    }
    Opslaan::Voorstel voorstel;
    voorstel.Stamboom = m_boom->Map() + m_boom->Naam();
    voorstel.Materiaalmap = nsStamboomSettings::Path();
    const std::optional<Opslaan::Locatie> keuze = vrager(*this, voorstel);
    if (!keuze) return;
    OpslaanAls(keuze->Stamboom, keuze->MateriaalGekozen ? keuze->Materiaalmap : QString(), true);
}

void TFrmPersoon::OpslaanAls(const QString& doel, const QString& materiaalMap, bool opslaan)
{
    if (!m_boom) return;
    const std::optional<QString> pad = Opslaan::DoelPad(doel);
    if (!pad) return;
    if (pad->size() > 260) {
        ShowError(T("Padnaam is te lang") + QStringLiteral(": ") + *pad);
        return;
    }
    const qint64 grootte = Grootte(m_boom->Map() + m_boom->Naam() + m_boom->Extensie());
    const Opslaan::RuimteOordeel ruimte = Opslaan::BeoordeelRuimte(grootte, DiskFreeBytes(*pad));
    if (ruimte.oordeel == Opslaan::Ruimte::Onvoldoende) {
        ShowError(Opslaan::OnvoldoendeMelding(ruimte.nodig));
        return;
    }
    if (ruimte.oordeel == Opslaan::Ruimte::Krap && AskQuestion(Opslaan::KrapVraag(ruimte.nodig)) == 0) return;

    if (!opslaan) {
        if (!KopieerStamboom(*pad, materiaalMap, false))
            ShowError(T("Bestand is niet als nieuw stamboombestand bewaard. Controleer of de schijf vol is, of dat er "
                        "niet op de schijf geschreven mag worden."));
        VerwijderStw(*pad);
        return;
    }

    const QString openPad = m_boom->Paden().Container();
    if (QFileInfo(*pad).absoluteFilePath() == QFileInfo(openPad).absoluteFilePath()) {
        ShowError(*pad + T(" is momenteel geopend en kan niet overschreven worden."));
        return;
    }
    // The working folder of another tree at the target's name: never removed
    // while a run holds it, and only when the user agrees otherwise.
    const QString werkmap = WerkmapVan(*pad);
    const bool heeftWerkmap = QFileInfo(werkmap).isDir();
    if (heeftWerkmap) {
        if (IsTreeLocked(*pad)) {
            ShowError(*pad + T(" is momenteel geopend en kan niet overschreven worden."));
            return;
        }
        if (AskQuestion(T("Er staat nog een tijdelijke map van ") + *pad + QStringLiteral(": ") + werkmap +
                        QStringLiteral("\r\n\r\n") +
                        T("Niet opgeslagen wijzigingen in die map gaan verloren. Wilt u doorgaan?")) == 0)
            return;
    }
    if (!m_boom->BoomInpakken(*pad)) {
        ShowError(T("Bestand is niet onder een andere naam bewaard. Controleer of de schijf vol is, of dat er niet "
                    "op de schijf geschreven mag worden."));
        return;
    }
    if (heeftWerkmap && QFileInfo(werkmap).isDir()) {
        if (IsTreeLocked(*pad)) {
            StwLog::Log(QStringLiteral("Opslaan als: tijdelijke map blijft staan (in gebruik): ") + werkmap);
        } else {
            SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL);
            DeleteFilesInFolder(werkmap, nullptr, false);
        }
    }
    VerwijderStw(*pad);
    // Closing the old tree then writes nothing into its file, which keeps its
    // last saved state; the changes are in the new file. That holds for the
    // tree record at its head too, which closing writes when it differs: the
    // record the old file holds is taken back.
    m_boom->SetAllFilesDirty(false);
    StamboomEigenschappen bewaard;
    if (LeesStamboomRecord(openPad, bewaard).value_or(0) == qint64(sizeof bewaard)) m_boom->Eigenschappen = bewaard;
    OpenBestand(*pad, true);
}

bool TFrmPersoon::KopieerStamboom(const QString& doel, const QString& materiaalMap, bool)
{
    if (!m_boom) return false;
    const bool aan = isEnabled();
    setEnabled(false);
    bool ok = false;
    try {
        KopieBalk balk;
        ok = StamboomKopie::Kopieer(*m_boom, doel, materiaalMap, &balk);
    } catch (const std::exception& fout) {
        // The copy cleaned up after itself; the caller reports the failure.
        const auto* eigen = dynamic_cast<const StwError*>(&fout);
        StwLog::Log(QStringLiteral("Kopie stamboom: [FOUT] ") +
                    (eigen ? eigen->Message() : QString::fromLocal8Bit(fout.what())));
        ok = false;
    }
    setEnabled(aan);
    return ok;
}
