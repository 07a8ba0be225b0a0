/*
 * Asks for a target file and writes the open tree to it as GEDCOM, showing progress while it runs.
 * ZetBoom makes the run object and hooks it to the dialog, FormShow resets the fields at each
 * showing, and ButExportClick copies the current settings into the run and starts it. The run
 * pumps window events, so clicks and close requests can arrive in the middle of it; the handlers
 * that could disturb it ask Bezig() first. The stored outcome decides whether another export can
 * be started.
 */
#include "ui/gedcom/TDlgExport.h"

#include "base/Log.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/InstellingenHaken.h"
#include "ui/StirwenHelp.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"
#include "ui/gedcom/GedcomDialoog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// The preferences page of the GEDCOM export ("Uitvoer").
constexpr int kUitvoerPagina = 9;

// The progress bar takes int, the run counts in 64 bits. Negative values become 0 and 3000000000
// becomes 2147483647 instead of wrapping to a negative number.
int AlsInt(std::int64_t waarde)
{
    return static_cast<int>(std::clamp<std::int64_t>(waarde, 0, std::numeric_limits<int>::max()));
}

} // namespace

TDlgExport::TDlgExport(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgExport"));
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("GEDCOM-export"));
    ZetHelpContext(this, kHelpContext);
    ZetClientSize(433, 150);

    Label1 = new QLabel(QStringLiteral("GEDCOM-bestand"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 300, 17);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setGeometry(8, 28, 390, 23);
    ButPath = new QToolButton(this);
    ButPath->setObjectName(QStringLiteral("ButPath"));
    ButPath->setAutoRaise(true);
    ButPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ButPath->setGeometry(402, 28, 23, 23);
    LblSchrijf = new QLabel(QStringLiteral("GEDCOM Exporteren"), this);
    LblSchrijf->setObjectName(QStringLiteral("LblSchrijf"));
    QFont vet = LblSchrijf->font();
    vet.setBold(true);
    LblSchrijf->setFont(vet);
    LblSchrijf->setGeometry(8, 60, 417, 17);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setTextVisible(false);
    Bar->setGeometry(8, 80, 417, 16);
    imgIniFiles = new QLabel(this);
    imgIniFiles->setObjectName(QStringLiteral("imgIniFiles"));
    imgIniFiles->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    imgIniFiles->setGeometry(8, 118, 16, 16);
    // A label has no click signal, so eventFilter picks up the mouse release on it.
    imgIniFiles->installEventFilter(this);
    ButInstellingen = new QPushButton(QStringLiteral("Instellingen"), this);
    ButInstellingen->setObjectName(QStringLiteral("ButInstellingen"));
    ButInstellingen->setGeometry(32, 114, 89, 25);
    ButExport = new QPushButton(QStringLiteral("Export"), this);
    ButExport->setObjectName(QStringLiteral("ButExport"));
    ButExport->setEnabled(false);
    ButExport->setGeometry(240, 114, 89, 25);
    butAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    butAnnuleer->setObjectName(QStringLiteral("butAnnuleer"));
    butAnnuleer->setGeometry(336, 114, 89, 25);

    DlgSave = new QFileDialog(this);
    DlgSave->setObjectName(QStringLiteral("DlgSave"));
    DlgSave->setAcceptMode(QFileDialog::AcceptSave);
    DlgSave->setDefaultSuffix(QStringLiteral("ged"));
    DlgSave->setNameFilter(QStringLiteral("GEDCOM 5.5 (*.ged)"));
    DlgSave->setOption(QFileDialog::DontUseNativeDialog);

    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(ButPath, &QToolButton::clicked, this, [this] { ButPathClick(); });
    connect(ButInstellingen, &QPushButton::clicked, this, [this] { ButInstellingenClick(); });
    connect(ButExport, &QPushButton::clicked, this, [this] { ButExportClick(); });
    connect(butAnnuleer, &QPushButton::clicked, this, [this] { reject(); });

    // Makes a run even without a tree, because the other methods use m_run without testing it for
    // null.
    ZetBoom(nullptr);
    StyleForm();
}

TDlgExport::~TDlgExport() = default;

void TDlgExport::ZetBoom(Stamboom* boom)
{
    // Replacing the run while it is busy would destroy the object whose method is still executing.
    if (m_run && m_run->Bezig()) return;
    m_boom = boom;
    // The new run starts without hooks, so they are all set again below. They may hold this
    // because the dialog owns the run.
    m_run = std::make_unique<GedcomExport>(boom);
    m_run->onVraag = [](const QString& vraag, int standaard) { return AskQuestion(vraag, false, standaard) != 0; };
    m_run->onFout = [](const QString& melding) { ShowError(melding); };
    m_run->onVoortgang = [this](std::int64_t maximum, std::int64_t positie) { Voortgang(maximum, positie); };
    // Keeps the window painted and responsive during the export, and is the reason the handlers
    // must expect to be called while it is busy.
    m_run->onPomp = [] { QCoreApplication::processEvents(); };
}

// The position is held at the maximum, since the bar ignores a value outside its range: position
// 250 of 200 shows as 200.
void TDlgExport::Voortgang(std::int64_t maximum, std::int64_t positie)
{
    Bar->setRange(0, AlsInt(maximum));
    Bar->setValue(AlsInt(std::min(positie, maximum)));
}

// Puts the dialog back in its starting state, so one object can be shown more than once. The old
// outcome must be cleared before EditChange, which does nothing after a finished export.
void TDlgExport::FormShow()
{
    LblSchrijf->setText(Vertaal(QStringLiteral("GEDCOM-export")));
    butAnnuleer->setText(Vertaal(QStringLiteral("Annuleer")));
    m_gekozenNaam.clear();
    m_uitkomst.reset();
    // Proposes the tree's name in the export folder, so a tree named Jansen gives "Jansen.ged".
    // Folder and name are joined without a slash in between, so the folder must end in one.
    const QString naam = nsStirwenFolder::GedcomExportFolder() + (m_boom ? m_boom->Naam() : QString()) +
                         QStringLiteral(".ged");
    DlgSave->selectFile(naam);
    Edit->setText(QDir::toNativeSeparators(naam));
    butAnnuleer->setEnabled(true);
    ButInstellingen->setEnabled(true);
    // Called directly because setText sends no signal when the text is unchanged.
    EditChange();
    // An empty range makes Qt show the bar as busy without a measure, until the first progress
    // report sets a real maximum.
    Bar->setRange(0, 0);
    Bar->setValue(0);
    Bar->setVisible(true);
    // With a single settings profile there is nothing to choose between.
    imgIniFiles->setVisible(CountSettingsProfiles() > 1);
}

void TDlgExport::EditChange()
{
    // After a finished export the dialog can only be closed.
    if (m_uitkomst == GedcomExport::Uitkomst::Gereed) return;
    // Just an empty name is held back here; whether the file can be written shows when the run
    // tries it.
    ButExport->setEnabled(!Edit->text().isEmpty());
}

void TDlgExport::ButPathClick()
{
    if (m_run->Bezig()) return;
    DlgSave->setDirectory(nsStirwenFolder::GedcomExportFolder());
    // Cancelling leaves the name, the stored folder and the field as they were.
    if (DlgSave->exec() != QDialog::Accepted || DlgSave->selectedFiles().isEmpty()) return;
    const QString gekozen = DlgSave->selectedFiles().constFirst();
    Nsprogrammasettings::ProgramSettings.Path.GedcomExport = QFileInfo(gekozen).absolutePath() + u'/';
    m_gekozenNaam = gekozen;
    // The change of text calls EditChange, which updates the Export button.
    Edit->setText(QDir::toNativeSeparators(gekozen));
}

void TDlgExport::ButInstellingenClick()
{
    if (m_run->Bezig()) return;
    // Read before the preferences open, since they may change this very setting.
    const bool filterWasAan = nsStirwenSettings::PreferencesPrivacy.Active;
    const PreferencesOutcome uitkomst = ShowPreferences(this, kUitvoerPagina);
    if (!uitkomst.accepted) return;
    InstellingenHaken::PasVoorkeurenToe(uitkomst);
    const bool filterIsAan = nsStirwenSettings::PreferencesPrivacy.Active;
    // Set only when the filter was switched. Otherwise the thread keeps the entry it had when the
    // dialog opened, which the privacy question may have decided.
    if (filterIsAan != filterWasAan) nsStirwen::ZetPrivacyForCurrentThread(filterIsAan);
}

void TDlgExport::imgIniFilesClick()
{
    if (m_run->Bezig()) return;
    InstellingenHaken::ToonProfielMenu();
}

void TDlgExport::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // With no control in focus the help of the form itself is shown.
        QWidget* focus = focusWidget();
        StirwenHelp::Instance().ShowForControl(focus ? focus : this);
        event->accept();
        return;
    }
    StirwenForm::keyPressEvent(event);
}

void TDlgExport::FormClose() { m_run->LeegVerzamelingen(); }

// Runs one export from start to end inside this call. The dialog is locked before the run and
// unlocked on each way out, according to the outcome.
void TDlgExport::ButExportClick()
{
    if (m_run->Bezig()) return;
    GedcomExport& run = *m_run;
    // The choices as the settings hold them now (the preferences may have changed them).
    run.voorkeuren = nsStirwenSettings::PreferencesGedcom;
    run.gebruiker = nsStirwenSettings::PreferencesUser;
    run.ZetBeschermdeTekstModus();

    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("START GEDCOM-EXPORT"));
    // The run pumps events, so these buttons would otherwise react during the export.
    butAnnuleer->setEnabled(false);
    ButExport->setEnabled(false);
    ButInstellingen->setEnabled(false);
    GedcomExport::Uitkomst uitkomst = GedcomExport::Uitkomst::Mislukt;
    try {
        uitkomst = run.SchrijfBestand(Edit->text(), 0);
    } catch (...) {
        // The run catches its own failures; this keeps the dialog closable
        // when a hook throws.
        butAnnuleer->setEnabled(true);
        ButInstellingen->setEnabled(true);
        // Restores the Export button according to the text, as m_uitkomst still holds its earlier
        // value here.
        EditChange();
        throw;
    }
    // Must be stored before EditChange is called again, because that method reads it to keep a
    // finished export from being repeated.
    m_uitkomst = uitkomst;
    StwLog::Log(QStringLiteral("EINDE GEDCOM-EXPORT"));
    StwLog::Log(QString());

    butAnnuleer->setEnabled(true);
    // The button turns into "OK" but stays connected to reject(), so a caller cannot tell success
    // from the dialog's result; LaatsteUitkomst does tell it.
    if (uitkomst == GedcomExport::Uitkomst::Gereed) {
        LblSchrijf->setText(Vertaal(QStringLiteral("GEDCOM-export gereed")));
        ButInstellingen->setEnabled(false);
        ButExport->setEnabled(false);
        Bar->setVisible(false);
        butAnnuleer->setText(QStringLiteral("OK"));
        return;
    }
    // A "no" to the overwrite question or a failure: back to the choices.
    ButInstellingen->setEnabled(true);
    // The outcome is not Gereed here, so Export comes back as long as a name is filled in.
    EditChange();
    Bar->setRange(0, 0);
    Bar->setValue(0);
}

// Cancel and Escape both end here through reject(), which makes this the one place where the run's
// collections are emptied.
void TDlgExport::done(int result)
{
    if (m_run->Bezig()) return;
    FormClose();
    StirwenForm::done(result);
}

void TDlgExport::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    FormShow();
    CentreerOpScherm(*this);
}

void TDlgExport::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; the close is not remembered, so the user has to
    // ask again after the run.
    if (m_run->Bezig()) {
        event->ignore();
        return;
    }
    StirwenForm::closeEvent(event);
}

void TDlgExport::keyPressEvent(QKeyEvent* event) { FormKeyDown(event); }

bool TDlgExport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgIniFiles && event->type() == QEvent::MouseButtonRelease) {
        imgIniFilesClick();
        // The release is consumed, so the label does not handle it a second time.
        return true;
    }
    return StirwenForm::eventFilter(watched, event);
}
