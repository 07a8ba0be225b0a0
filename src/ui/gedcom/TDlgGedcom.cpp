/*
 * Lets the user choose a GEDCOM file and a target tree, runs the import and shows its log.
 * FormShow loads the stored options, and a change in the choices sets the Import button through
 * ControleerInvoer. Importeer checks the paths, has an open tree closed when a new one is made,
 * and calls the run, which reports back through the log, progress and status callbacks. Those
 * callbacks let window events in, so m_bezig guards against re-entry and a close request is put
 * off until the run has returned. m_uitkomst allows one import and later fixes the dialog's
 * result.
 */
#include "ui/gedcom/TDlgGedcom.h"

#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objTime.h"
#include "gedcom/GedcomHandlers.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/TdlgQuestion.h"
#include "ui/gedcom/GedcomDialoog.h"

#include <QCheckBox>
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
#include <QRect>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Fits the run's 64-bit counts to the bar's int: below 0 becomes 0, and 3000000000 becomes
// 2147483647.
int AlsInt(std::int64_t waarde)
{
    return static_cast<int>(std::clamp<std::int64_t>(waarde, 0, std::numeric_limits<int>::max()));
}

// The fields show native separators while the code below looks for '/' and compares paths, so the
// text is converted back on each reading.
QString Pad(const QLineEdit* edit)
{
    return QDir::fromNativeSeparators(edit->text());
}

// Tree files chosen with the save dialog in this program run ("Familie1", ...).
int s_gekozenStamboomBestanden = 0;

// A control of the form: made in its parent, named and placed.
template <class W, class... Args> W* Control(QWidget* ouder, const char* naam, QRect vak, Args&&... args)
{
    // The parent comes last, after the control's own arguments, as in Qt's constructors that take
    // a text. The parent also owns the control, so nothing here is deleted by hand.
    auto* w = new W(std::forward<Args>(args)..., ouder);
    w->setObjectName(QLatin1String(naam));
    w->setGeometry(vak);
    return w;
}

QLabel* Kop(QWidget* ouder, const char* naam, const char* tekst, int y)
{
    auto* kop = Control<QLabel>(ouder, naam, QRect(8, y, 200, 17), QString::fromUtf8(tekst));
    QFont vet = kop->font();
    vet.setBold(true);
    kop->setFont(vet);
    return kop;
}

QToolButton* MapKnop(QWidget* ouder, const char* naam, int y)
{
    auto* knop = Control<QToolButton>(ouder, naam, QRect(410, y, 23, 23));
    knop->setAutoRaise(true);
    knop->setIcon(knop->style()->standardIcon(QStyle::SP_DirOpenIcon));
    return knop;
}

QFileDialog* Bestandskeuze(QWidget* ouder, const char* naam, QFileDialog::AcceptMode soort)
{
    auto* keuze = new QFileDialog(ouder);
    keuze->setObjectName(QLatin1String(naam));
    keuze->setAcceptMode(soort);
    keuze->setOption(QFileDialog::DontUseNativeDialog);
    return keuze;
}

} // namespace

// Builds two panels on the same rectangle: the choices, shown first, and the log, which replaces
// them when the import starts. Signals are connected after the controls exist, so the handlers
// find every control they read and the initial values set here do not call them.
TDlgGedcom::TDlgGedcom(QWidget* owner) : StirwenForm(owner), m_run(m_reader)
{
    setObjectName(QStringLiteral("DlgGedcom"));
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("GEDCOM-import"));
    ZetHelpContext(this, kHelpContext);
    ZetClientSize(441, 281);

    const auto tekst = [](const char* t) { return QString::fromUtf8(t); };
    PnlDialog = Control<QWidget>(this, "PnlDialog", QRect(0, 0, 441, 240));
    LblBestanden = Kop(PnlDialog, "LblBestanden", "Bestanden", 8);
    LblGEDCOM = Control<QLabel>(PnlDialog, "LblGEDCOM", QRect(16, 32, 80, 17), tekst("GEDCOM"));
    Import = Control<QLineEdit>(PnlDialog, "Import", QRect(100, 30, 306, 23));
    SpeedButton1 = MapKnop(PnlDialog, "SpeedButton1", 30);
    LblStamboom = Control<QLabel>(PnlDialog, "LblStamboom", QRect(16, 60, 80, 17), tekst("Stamboom"));
    Output = Control<QLineEdit>(PnlDialog, "Output", QRect(100, 58, 306, 23));
    SpeedButton2 = MapKnop(PnlDialog, "SpeedButton2", 58);
    ChkHuidig = Control<QCheckBox>(PnlDialog, "ChkHuidig", QRect(100, 86, 330, 19),
                                   tekst("Importeren in huidige stamboom"));
    Label1 = Kop(PnlDialog, "Label1", "Onbekende gegevens", 114);
    ChkNotitie = Control<QCheckBox>(PnlDialog, "ChkNotitie", QRect(16, 136, 410, 19),
                                    tekst("Opnemen in notitie of opmerking"));
    LblOverig = Kop(PnlDialog, "LblOverig", "Overig", 164);
    ChkTussenvoegsel = Control<QCheckBox>(PnlDialog, "ChkTussenvoegsel", QRect(16, 186, 410, 19),
                                          tekst("Tussenvoegsels in apart veld"));
    ChkTussenvoegsel->setChecked(true);
    ChkNaamconversie = Control<QCheckBox>(PnlDialog, "ChkNaamconversie", QRect(16, 208, 410, 19),
                                          tekst("Namen omzetten in hoofdletters en kleine letters"));

    PnlLog = Control<QWidget>(this, "PnlLog", QRect(0, 0, 441, 240));
    LblLog = Kop(PnlLog, "LblLog", "Log", 8);
    MemoLog = Control<QTextEdit>(PnlLog, "MemoLog", QRect(8, 28, 425, 160));
    MemoLog->setReadOnly(true);
    MemoLog->setAcceptRichText(false);
    MemoLog->setLineWrapMode(QTextEdit::NoWrap);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LblBar = Control<QLabel>(PnlLog, "LblBar", QRect(8, 194, 425, 17), tekst("Records toevoegen"));
    Bar = Control<QProgressBar>(PnlLog, "Bar", QRect(8, 214, 425, 16));
    Bar->setTextVisible(false);
    PnlLog->hide();

    ButImport = Control<QPushButton>(this, "ButImport", QRect(248, 248, 89, 25), tekst("Import"));
    ButImport->setDefault(true);
    ButImport->setEnabled(false);
    butOK = Control<QPushButton>(this, "butOK", QRect(344, 248, 89, 25), tekst("Annuleer"));

    DlgOpen = Bestandskeuze(this, "DlgOpen", QFileDialog::AcceptOpen);
    DlgOpen->setFileMode(QFileDialog::ExistingFile);
    DlgOpen->setDefaultSuffix(QStringLiteral("ged"));
    DlgOpen->setNameFilter(QStringLiteral("GEDCOM (*.ged)"));
    DlgSave = Bestandskeuze(this, "DlgSave", QFileDialog::AcceptSave);

    connect(Import, &QLineEdit::textChanged, this, [this] { ImportChange(); });
    connect(Output, &QLineEdit::textChanged, this, [this] { ImportChange(); });
    connect(ChkHuidig, &QCheckBox::toggled, this, [this] { ChkHuidigClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ImportClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { OutputClick(); });
    connect(ButImport, &QPushButton::clicked, this, [this] { ButImportClick(); });
    connect(butOK, &QPushButton::clicked, this, [this] { butOKClick(); });
    connect(MemoLog, &QTextEdit::textChanged, this, [this] { MemoLogChange(); });

    // The handlers go into the reader that m_run was built on, so they must be in place before the
    // first Run.
    InstalleerGedcomHandlers(m_reader);
    m_run.onLog = [this](const QString& tekst, int soort) { LogRegel(tekst, soort); };
    m_run.onProgress = [this](std::int64_t maximum, std::int64_t positie) { ZetVoortgang(maximum, positie); };
    m_run.onStatus = [this](const QString& tekst) { ZetStatus(tekst); };
    // Lets the stop button and repainting work during the import; it also means a handler of this
    // form can be called while Run is still on the stack.
    m_run.onPump = [] { QCoreApplication::processEvents(); };

    StyleForm();
}

TDlgGedcom::~TDlgGedcom() = default;

void TDlgGedcom::ZetBoom(Stamboom* boom, std::function<bool()> sluitBoom)
{
    // During a run the tree may be the one being written to, so it is not exchanged then.
    if (m_bezig) return;
    m_boom = boom;
    m_sluitBoom = std::move(sluitBoom);
}

int TDlgGedcom::GekozenStamboomBestanden()
{
    return s_gekozenStamboomBestanden;
}

// ---------------------------------------------------------------- the form

void TDlgGedcom::FormShow()
{
    const auto& instelling = Nsprogrammasettings::ProgramSettings.GedcomImport;
    const bool boomOpen = m_boom && m_boom->IsOpen();
    ChkHuidig->setEnabled(boomOpen);
    // The stored preference for the current tree counts only while a tree is open; otherwise the
    // box is off and disabled.
    ChkHuidig->setChecked(boomOpen && instelling.InCurrenTree);
    ChkNotitie->setChecked(instelling.UnknownToNote);
    ChkTussenvoegsel->setChecked(instelling.ConvertPrefix);
    ChkNaamconversie->setChecked(instelling.NameUpperAndLowercase);
    // Called directly, because toggled is not sent when the box already had this value and the
    // output controls would keep their old state.
    ChkHuidigClick();
    PnlDialog->show();
    PnlLog->hide();
    butOK->setText(Vertaal(QStringLiteral("Annuleer")));
    // Stays off once an import has ended, whatever its outcome, so a second showing of the same
    // object does not start another.
    ButImport->setEnabled(m_uitkomst == Uitkomst::Geen && ControleerInvoer());
}

// Copies the options to the program settings in memory. done() calls it on cancel too, so choices
// are remembered without an import.
void TDlgGedcom::FormClose()
{
    auto& instelling = Nsprogrammasettings::ProgramSettings.GedcomImport;
    instelling.InCurrenTree = ChkHuidig->isChecked();
    instelling.UnknownToNote = ChkNotitie->isChecked();
    instelling.ConvertPrefix = ChkTussenvoegsel->isChecked();
    instelling.NameUpperAndLowercase = ChkNaamconversie->isChecked();
}

void TDlgGedcom::FormHide()
{
    MemoLog->clear();
}

// F1 shows the help of the focused control, or of the form, as in every form.
void TDlgGedcom::FormKeyDown(QKeyEvent* event)
{
    StirwenForm::keyPressEvent(event);
}

void TDlgGedcom::MemoLogChange()
{
    // Follows the newest line: the handler runs on each change of the log and moves the view to
    // the bottom.
    QScrollBar* balk = MemoLog->verticalScrollBar();
    balk->setValue(balk->maximum());
    MemoLog->viewport()->update();
}

// ---------------------------------------------------------------- the choices

QString TDlgGedcom::DoelPad() const
{
    // Makes the full target path from what was typed, without changing the field. An empty field
    // gives an empty path, which callers treat as no target.
    QString pad = Pad(Output);
    if (pad.isEmpty()) return pad;
    // "Jansen" becomes "Jansen.stwf" and "Jansen.stw" becomes "Jansen.stw.stwf", since the
    // extension is added unless it is exactly stwf.
    if (QFileInfo(pad).suffix() != QStringLiteral("stwf")) pad += QStringLiteral(".stwf");
    const QString gedcom = Pad(Import);
    // A bare name is placed beside the GEDCOM file: "Jansen" with "/data/in/x.ged" gives
    // "/data/in/Jansen.stwf". Without a GEDCOM path it stays bare.
    if (!pad.contains(u'/') && !gedcom.isEmpty()) pad = QFileInfo(gedcom).absolutePath() + u'/' + pad;
    return pad;
}

// An empty path equals nothing, not even another empty one, so a missing choice is not taken for
// the open tree.
bool TDlgGedcom::ZelfdePad(const QString& a, const QString& b) const
{
    return !a.isEmpty() && !b.isEmpty() && RealPath(a) == RealPath(b);
}

// An empty target counts as outside the folder, so ImportChange raises no error while the field is
// still empty. ControleerInvoer tests for the empty field itself.
bool TDlgGedcom::BuitenGedcomMap()
{
    const QString doel = DoelPad();
    return doel.isEmpty() || !IsInsideFolder(RealPath(doel), nsStirwenFolder::GedcomFolder());
}

// Besides answering, this stores both paths in the members. An import into the open tree needs
// just the GEDCOM path and ignores the output field; a new tree needs both, and a target outside
// the GEDCOM folder.
bool TDlgGedcom::ControleerInvoer()
{
    m_stamboomPad = Pad(Output);
    m_gedcomPad = Pad(Import);
    if (ChkHuidig->isChecked()) return !m_gedcomPad.isEmpty() && m_boom && m_boom->IsOpen();
    return !m_gedcomPad.isEmpty() && !m_stamboomPad.isEmpty() && BuitenGedcomMap();
}

// Serves both text fields, because a bare target name takes its folder from the GEDCOM path: a
// change in either can move the target into the forbidden folder.
void TDlgGedcom::ImportChange()
{
    if (!ChkHuidig->isChecked() && !BuitenGedcomMap())
        ShowError(Vertaal(QStringLiteral("Stamboombestand mag niet opgeslagen worden in de map ")) +
                  QDir::toNativeSeparators(nsStirwenFolder::GedcomFolder()));
    ButImport->setEnabled(m_uitkomst == Uitkomst::Geen && !m_bezig && ControleerInvoer());
}

// The output controls matter only for a new tree, and the rule for a valid choice differs between
// the two modes, so the button is judged again.
void TDlgGedcom::ChkHuidigClick()
{
    const bool nieuw = !ChkHuidig->isChecked();
    LblStamboom->setEnabled(nieuw);
    Output->setEnabled(nieuw);
    SpeedButton2->setEnabled(nieuw);
    ButImport->setEnabled(m_uitkomst == Uitkomst::Geen && !m_bezig && ControleerInvoer());
}

// Choosing a GEDCOM file also fills in a proposal for the tree, replacing what the output field
// held.
void TDlgGedcom::ImportClick()
{
    if (m_bezig) return;
    DlgOpen->setDirectory(nsStirwenFolder::GedcomImportFolder());
    if (DlgOpen->exec() == QDialog::Accepted && !DlgOpen->selectedFiles().isEmpty()) {
        const QString gekozen = DlgOpen->selectedFiles().constFirst();
        const QFileInfo info(gekozen);
        Nsprogrammasettings::ProgramSettings.Path.GedcomImport = info.absolutePath() + u'/';
        // From now on OutputClick proposes the name of the GEDCOM file instead of a numbered one.
        m_gedcomGekozen = true;
        Import->setText(QDir::toNativeSeparators(gekozen));
        const QString stambomen = nsStirwenFolder::TreesFolder();
        DlgSave->setDirectory(stambomen);
        // Drops just the last extension, so "jansen.2020.ged" leads to "jansen.2020.stwf" in the
        // trees folder.
        const QString voorstel = stambomen + info.completeBaseName() + QStringLiteral(".stwf");
        // A proposal that would overwrite the open tree or land in the import folder is withdrawn.
        // The field is then empty, which keeps Import off until the user names a tree.
        const bool weg = (m_boom && ZelfdePad(voorstel, m_boom->Paden().Container())) ||
                         IsInsideFolder(RealPath(voorstel), nsStirwenFolder::GedcomImportFolder());
        Output->setText(weg ? QString() : QDir::toNativeSeparators(voorstel));
    }
    ButImport->setEnabled(m_uitkomst == Uitkomst::Geen && ControleerInvoer());
}

// Without a GEDCOM file chosen through the dialog the proposals are numbered: "Familie" at first,
// then "Familie1" after one accepted choice, "Familie2" after two.
void TDlgGedcom::OutputClick()
{
    if (m_bezig) return;
    const QString stambomen = nsStirwenFolder::TreesFolder();
    QString voorstel;
    if (m_gedcomGekozen)
        voorstel = stambomen + QFileInfo(Pad(Import)).completeBaseName();
    else if (s_gekozenStamboomBestanden == 0)
        voorstel = QStringLiteral("Familie");
    else
        voorstel = QStringLiteral("Familie") + QString::number(s_gekozenStamboomBestanden);
    DlgSave->setDirectory(stambomen);
    DlgSave->selectFile(voorstel);
    if (DlgSave->exec() != QDialog::Accepted || DlgSave->selectedFiles().isEmpty()) return;
    const QString gekozen = DlgSave->selectedFiles().constFirst();
    Nsprogrammasettings::ProgramSettings.Path.FileNew = QFileInfo(gekozen).absolutePath() + u'/';
    // Counted after acceptance, so a cancelled dialog uses up no number. The counter is shared by
    // all dialogs of this program run.
    ++s_gekozenStamboomBestanden;
    Output->setText(QDir::toNativeSeparators(gekozen));
    ButImport->setEnabled(m_uitkomst == Uitkomst::Geen && ControleerInvoer());
}

// ---------------------------------------------------------------- the import

void TDlgGedcom::ButImportClick()
{
    Importeer();
}

// Performs the whole import within this call: checks, questions, the run, then the outcome and
// settings. The checks on file and target stand before the closing of the open tree, so a refusal
// there leaves that tree open and the choices on screen.
void TDlgGedcom::Importeer()
{
    // One import per showing; a click pumped during the run does nothing.
    if (m_bezig || m_uitkomst != Uitkomst::Geen) return;
    // The run is whole or nothing in memory mode, so CONTROL (direct mode) changes nothing.
    const bool shift = (CurrentShiftState() & ssShift) != 0;
    // Taken once here, so the checks, the run and the handling afterwards all work with the same
    // target.
    m_huidig = ChkHuidig->isChecked();
    if (m_huidig && !(m_boom && m_boom->IsOpen())) return;

    const QString gedcom = Pad(Import);
    // isFile() also turns away a folder and an empty field.
    if (!QFileInfo(gedcom).isFile()) {
        ShowError(Vertaal(QStringLiteral("GEDCOM-bestand ")) + QDir::toNativeSeparators(gedcom) +
                  Vertaal(QStringLiteral(" bestaat niet.")));
        Import->setFocus();
        Import->selectAll();
        return;
    }

    QString doel;
    if (!m_huidig) {
        doel = DoelPad();
        if (doel.isEmpty()) return;
        // Shows the user the folder that a bare name was given. The new text calls ImportChange,
        // which reports a target in the GEDCOM folder.
        if (!Pad(Output).contains(u'/')) Output->setText(QDir::toNativeSeparators(doel));
        if (!BuitenGedcomMap()) return; // the change of Output showed why
        // The folder is made if needed, with its parents; one that already exists counts as
        // success.
        const QString map = QFileInfo(doel).absolutePath();
        if (!QDir().mkpath(map)) {
            ShowError(Vertaal(QStringLiteral("Map")) + u' ' + QDir::toNativeSeparators(map) +
                      Vertaal(QStringLiteral(" kan niet gemaakt worden.")));
            return;
        }
        // Tested before the overwrite question, because a yes there must not reach the container
        // of the tree that is open.
        if (m_boom && ZelfdePad(doel, m_boom->Paden().Container())) {
            ShowError(QDir::toNativeSeparators(doel) +
                      Vertaal(QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")));
            return;
        }
        if (QFileInfo::exists(doel) &&
            AskQuestion(QDir::toNativeSeparators(doel) +
                        Vertaal(QStringLiteral(" bestaat al. Overschrijven?"))) == 0)
            return;
    }
    m_gedcomPad = gedcom;

    if (!m_huidig && m_boom && m_boom->IsOpen()) {
        // Making a tree resets the program-wide tree settings: the open tree
        // goes first, with its save question.
        if (!m_sluitBoom) {
            ShowError(Vertaal(QStringLiteral("Sluit eerst de geopende stamboom.")));
            return;
        }
        // A false answer keeps the tree open, and nothing has been started yet.
        if (!m_sluitBoom()) return;
        // The tree behind the pointer has been closed, so it must not be used again; from here on
        // the dialog works as if none was open.
        m_boom = nullptr;
    }

    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("START GEDCOM-IMPORT"));
    // Forgets the maximum of an earlier progress report, so that the first one of this run sets
    // the range again.
    m_barMaximum = 0;
    Bar->setRange(0, 0);
    Bar->setValue(0);
    butOK->setText(Vertaal(QStringLiteral("Annuleer")));
    PnlDialog->hide();
    PnlLog->show();
    Bar->show();
    ButImport->setEnabled(false);

    GedcomImportOpties opties;
    // Exactly one target is filled in below: the open tree itself, or the path of a new one.
    opties.gedcomPad = gedcom;
    if (m_huidig)
        opties.boom = m_boom;
    else
        opties.boomPad = doel;
    opties.convertPrefix = ChkTussenvoegsel->isChecked();
    opties.nameCase = ChkNaamconversie->isChecked();
    opties.unknownToNote = ChkNotitie->isChecked();

    // Cleared before the run, because afterwards this flag is what separates a stopped import from
    // a failed one.
    m_stopGevraagd = false;
    bool ok = false;
    {
        // The busy flag is cleared on every way out of the run.
        m_bezig = true;
        // Works for exceptions too. A flag left standing would make done() refuse to close the
        // dialog from then on.
        const auto klaar = qScopeGuard([this] { m_bezig = false; });
        ok = m_run.Run(opties);
    }

    // Success is looked at first: when a stop was asked but the run still completed, the import
    // counts as finished and not as broken off.
    if (ok)
        m_uitkomst = Uitkomst::Gereed;
    else
        m_uitkomst = m_stopGevraagd ? Uitkomst::Afgebroken : Uitkomst::Mislukt;
    const char* status = ok               ? "GEDCOM-import gereed"
                         : m_stopGevraagd ? "GEDCOM-import afgebroken"
                                          : "GEDCOM-import mislukt";
    ZetStatus(Vertaal(QString::fromLatin1(status)));
    Bar->hide();
    butOK->setText(Vertaal(QStringLiteral("OK")));

    // Settings and the new tree's path are handled after success only, so a failed or stopped
    // import gives the caller no tree to open.
    if (ok) {
        if (m_huidig) {
            m_boom->Eigenschappen.Versie = nsStirwen::ProgramVersionNumber;
        } else {
            // A new tree is stamped with the program's version when it is made;
            // the main window opens it (and puts it in front of its recent list).
            m_nieuweBoom = doel;
            Nsprogrammasettings::ProgramSettings.Main.Recent = doel;
        }
        // The import is already complete here, so a failure to write the settings is shown and
        // does not change the outcome.
        try {
            Nsprogrammasettings::WriteProgramSettings();
            nsStirwenSettings::WriteUserSettings(nsStirwen::UserSettingsPath());
        } catch (const StwError& fout) {
            ShowError(fout.Message());
        }
        StwLog::Log(QStringLiteral("EINDE GEDCOM-IMPORT"));
        StwLog::Log(QString());
    }

    // A close was asked while the run was busy. The flag m_bezig is down by now, so this time
    // done() goes through.
    if (m_sluitenNaRun) {
        m_sluitenNaRun = false;
        done(QDialog::Accepted);
    } else if (shift) {
        // Shift held at the start closes the dialog without waiting for OK, also when the import
        // failed. It was read before the run because the key may be released by the end.
        done(QDialog::Accepted);
    }
}

// True means a stop has been requested, now or earlier, so the user is asked no second time.
// Stop() is a request: the run is still on the stack below this call and must return by itself,
// after which Importeer sets the outcome.
bool TDlgGedcom::VraagStop()
{
    if (m_stopGevraagd) return true;
    if (AskQuestion(Vertaal(QStringLiteral("GEDCOM-import afbreken?"))) == 0) return false;
    m_stopGevraagd = true;
    m_run.Stop();
    return true;
}

// One button with two roles: during the run it asks to stop, otherwise it closes the dialog.
void TDlgGedcom::butOKClick()
{
    if (m_bezig) {
        VraagStop();
        return;
    }
    // Before an import the button cancels; after one it accepts, whatever the outcome was.
    done(m_uitkomst == Uitkomst::Geen ? QDialog::Rejected : QDialog::Accepted);
}

void TDlgGedcom::done(int result)
{
    // The form never goes while the run that writes to it is busy: a stop is
    // asked and the dialog closes once the run has ended.
    if (m_bezig) {
        // When the user declines to stop, the close request is forgotten and the import goes on.
        if (VraagStop()) m_sluitenNaRun = true;
        return;
    }
    FormClose();
    // Once an import has been tried the result is Accepted even when the window is closed with
    // Escape. Otherwise the caller would take a finished import for a cancelled one and not open
    // the new tree.
    StirwenForm::done(m_uitkomst == Uitkomst::Geen ? result : int(QDialog::Accepted));
}

// ---------------------------------------------------------------- the callbacks

void TDlgGedcom::ZetVoortgang(std::int64_t maximum, std::int64_t positie)
{
    const int max = AlsInt(maximum);
    // The range is touched only when the maximum changes, as progress may be reported often with
    // the same one.
    if (max != m_barMaximum) {
        m_barMaximum = max;
        Bar->setRange(0, max);
    }
    // Held at the maximum, because the bar ignores values beyond its range: 120 of 100 shows as
    // 100.
    Bar->setValue(std::min(AlsInt(positie), max));
}

void TDlgGedcom::ZetStatus(const QString& tekst)
{
    LblBar->setText(tekst);
    // Events are handled at once so the new text is painted before the run goes on with its work.
    QCoreApplication::processEvents();
}

// The kind decides where a line goes: 2 is written to the program log alone, 1 is an error, red on
// screen and marked in the log, and other values appear in black.
void TDlgGedcom::LogRegel(const QString& tekst, int soort)
{
    if (soort != 2) {
        // Plain text: what the file holds is never read as markup.
        QTextCursor cursor(MemoLog->document());
        // Writes through its own cursor at the end, so text the user selected or clicked in the
        // log does not change where the line lands.
        cursor.movePosition(QTextCursor::End);
        // A new block is opened before each line except the first, which leaves no empty line at
        // the top or bottom.
        if (!MemoLog->document()->isEmpty()) cursor.insertBlock();
        QTextCharFormat opmaak;
        opmaak.setForeground(soort == 1 ? QColor(Qt::red) : QColor(Qt::black));
        cursor.insertText(objTime(objTime::Now()).Text(2) + QStringLiteral(" -> ") + tekst, opmaak);
    }
    StwLog::Log((soort == 1 ? QStringLiteral("GEDCOM-import: [FOUT] ") : QStringLiteral("GEDCOM-import: ")) +
                tekst);
}

// ---------------------------------------------------------------- events

void TDlgGedcom::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Comes after the base class has handled the event, and before centring, so the window is
    // placed with its contents set.
    FormShow();
    CentreerOpScherm(*this);
}

void TDlgGedcom::hideEvent(QHideEvent* event)
{
    // Empties the log on hiding, so a later showing starts with a clear one.
    FormHide();
    StirwenForm::hideEvent(event);
}

void TDlgGedcom::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
}
