/*
 * Runs one report job behind a modal progress dialog and shows its result. Start prepares the
 * shared job, creates a worker and opens the dialog; showing it presses the button, which starts
 * the worker. The worker reports back through log, progress and question calls on the dialog, and
 * its end notification lands in RapportKlaar, which finds or saves the result and opens it. The
 * job object carries status, cancel flag and result between both sides. Two counters record that
 * the worker is waiting for an answer here, because waiting for the worker at that moment would
 * block both threads.
 */
#include "ui/rapporten/TRapport.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "person/PersoonRec.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/rapporten/TFrmPreview.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The save formats: extension, filter, further rows offered.
struct Formaat
{
    const char* extensie;
    const char* filter;
    // Index into kFormaten of one more row to offer after the matching one, or -1 for none.
    int verder;
};
// Row 0 is the catch-all: the search skips it and it is appended last. The 3 in the HTML and HTM
// rows is the position of the RTF row, so moving rows means changing that number too.
constexpr Formaat kFormaten[6] = {
    {"", "Alle formaten (*.*)", -1},
    {"HTML", "Webpagina (*.html *.htm)", 3},
    {"HTM", "Webpagina (*.html *.htm)", 3},
    {"RTF", "Tekstverwerker bestand (*.rtf)", -1},
    {"PDF", "Portable document (*.pdf)", -1},
    {"TXT", "Tekst bestand (*.txt)", -1},
};

// Shared by successive dialogs, so a log opened in one report is open again in the next.
bool g_details = false;
// While empty, QtBewaarvraag asks for the file name instead.
TRapport::Bewaarvrager g_bewaarvrager;
TRapport::Vraagformulier g_vraagformulier;

// Rounds to the nearest pixel where a plain cast would cut off: 454.8 becomes 455, not 454.
int Rond(double v)
{
    return int(std::lround(v));
}

// Gives nothing when the user cancels. The filter number is the position in vraag.filters, or -1
// when the chosen filter is not in that list; the caller has to check for that.
std::optional<TRapport::Bewaarkeuze> QtBewaarvraag(QWidget* owner, const TRapport::Bewaarvraag& vraag)
{
    QFileDialog dialoog(owner, Vertaal(QStringLiteral("Rapport Naamgeving")), vraag.map);
    dialoog.setObjectName(QStringLiteral("SaveDialog1"));
    dialoog.setOption(QFileDialog::DontUseNativeDialog);
    dialoog.setAcceptMode(QFileDialog::AcceptSave);
    dialoog.setNameFilters(vraag.filters);
    dialoog.selectFile(vraag.naam);
    if (dialoog.exec() != QDialog::Accepted || dialoog.selectedFiles().isEmpty()) return std::nullopt;
    return TRapport::Bewaarkeuze{dialoog.selectedFiles().first(),
                                 int(vraag.filters.indexOf(dialoog.selectedNameFilter()))};
}

} // namespace

// Builds two lists that run in step: filters[i] is the text shown, extensions[i] what to add to a
// name without one. "html" gives the web page, RTF and catch-all filters with extensions HTML, RTF
// and empty. An empty or unknown extension gives the catch-all alone.
RapportFilters RapportFiltersVoor(const QString& resultExtension)
{
    RapportFilters uit;
    const QString gezocht = resultExtension.toUpper();
    for (int rij = 1; rij < 6 && !gezocht.isEmpty(); ++rij) {
        if (gezocht != QLatin1String(kFormaten[rij].extensie)) continue;
        uit.filters.append(Vertaal(QString::fromLatin1(kFormaten[rij].filter)));
        uit.extensions.append(QString::fromLatin1(kFormaten[rij].extensie));
        if (const int verder = kFormaten[rij].verder; verder > 0) {
            uit.filters.append(Vertaal(QString::fromLatin1(kFormaten[verder].filter)));
            uit.extensions.append(QString::fromLatin1(kFormaten[verder].extensie));
        }
        break;
    }
    // The catch-all has an empty extension, so choosing it leaves the typed name as it is.
    uit.filters.append(Vertaal(QString::fromLatin1(kFormaten[0].filter)));
    uit.extensions.append(QString());
    return uit;
}

bool TRapport::DetailsGetoond() { return g_details; }
void TRapport::ZetDetailsGetoond(bool on) { g_details = on; }
void TRapport::ZetBewaarvrager(Bewaarvrager vrager) { g_bewaarvrager = std::move(vrager); }
void TRapport::ZetVraagformulier(Vraagformulier formulier) { g_vraagformulier = std::move(formulier); }

// The captions set here are still untranslated and the size is provisional: Start sets the
// button's text and ZetDetails the scaled size before the dialog is shown.
TRapport::TRapport(QWidget* owner, bool privacy, int kind, const QString& libraryFolder, const Stamboom* tree,
                   SjabExp::ExecutorMaker executor)
    : StirwenForm(owner), m_tree(tree), m_executor(std::move(executor)), m_libraryFolder(libraryFolder),
      m_kind(kind), m_privacy(privacy)
{
    setObjectName(QStringLiteral("Rapport"));
    setWindowTitle(QStringLiteral("Rapport"));
    BorderStyle = bsDialog;
    ZetClientSize(374, 347);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    Naam = new QLabel(this);
    Naam->setObjectName(QStringLiteral("Naam"));
    Naam->setTextFormat(Qt::PlainText);
    Voortgang = new QProgressBar(this);
    Voortgang->setObjectName(QStringLiteral("Voortgang"));
    Voortgang->setTextVisible(false);
    Afbreken = new QPushButton(QStringLiteral("Annuleer"), this);
    Afbreken->setObjectName(QStringLiteral("Afbreken"));
    connect(Afbreken, &QPushButton::clicked, this, [this] { AfbrekenClick(); });
    Details = new QPushButton(QStringLiteral("<< Details"), this);
    Details->setObjectName(QStringLiteral("Details"));
    connect(Details, &QPushButton::clicked, this, [this] { DetailsClick(); });
    Log = new QPlainTextEdit(this);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setReadOnly(true);
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Log->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The job's start person of an earlier job is gone.
    RapportJob().startPerson.reset();
    StyleForm();
}

TRapport::~TRapport()
{
    if (m_worker) {
        // No end notification reaches a dialog that goes; a worker still running
        // is cancelled and waited for (its synchronised calls are served).
        m_worker->OnTerminate = nullptr;
        if (!m_worker->Suspended() && !m_ended) RapportJob().cancel = true;
        m_worker->LaatVensterLos();
        m_worker.reset();
        // A job that was prepared but never started would otherwise stay marked as prepared after
        // its dialog is gone.
        if (RapportJob().status.load() == ExportResultaten::Voorbereid) RapportJob().status = ExportResultaten::Klaar;
        RapportJob().dialog = nullptr;
        RapportJob().startPerson.reset();
    }
}

// Returns false, with nothing touched, while another job is busy. Otherwise it blocks in exec
// until the dialog closes and returns true, also when the report was cancelled or failed.
bool TRapport::Start(const PERSOON_REC& person, bool standardOnly, bool stayOpen, const QString& templatePath)
{
    if (RapportJob().Busy()) return false;
    ZetDetails();
    MaakExport(person, templatePath, stayOpen, standardOnly);
    // The notification and the thread's privacy setting have to be in place before exec, since
    // showing the dialog already starts the worker.
    m_worker->OnTerminate = [this] { RapportKlaar(); };
    nsStirwen::ZetPrivacyPerThread(m_worker->ThreadID(), m_privacy);
    Naam->setText(Vertaal(QStringLiteral("Gereed voor genereren van rapport")) + u' ' + QFileInfo(templatePath).fileName());
    Afbreken->setText(Vertaal(QStringLiteral("Start")));
    exec();
    return true;
}

// Prepares the job and creates the worker without starting it. The returned pointer stays owned by
// the dialog.
SjabExp* TRapport::MaakExport(const PERSOON_REC& person, const QString& templatePath, bool stayOpen,
                               bool standardOnly)
{
    m_stayOpen = stayOpen;
    m_templatePath = templatePath;
    RapportJob().Prepare(templatePath, nsStirwenFolder::ReportOutputFolder(), m_tree, person, m_libraryFolder,
                         standardOnly, this);
    m_worker = std::make_unique<SjabExp>(RapportJob(), this, m_executor);
    return m_worker.get();
}

void TRapport::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    CenterOnMainForm();
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(objStyle::FontSize() * 1.1);
    Log->setFont(font);
    // The button reads "Start": the report starts at once.
    if (Afbreken->text() == Vertaal(QStringLiteral("Start"))) AfbrekenClick();
}

void TRapport::WachtOpWerker()
{
    // Inside a box of the worker the worker waits for this thread: its end
    // notification follows once the box is answered.
    if (m_worker && m_inWorkerCall == 0) m_worker->WaitFor();
}

// One button with three roles, told apart by its translated caption: start, cancel, or show the
// result and close. Code that changes the caption therefore changes what the next click does, and
// the translations of "Start" and "Annuleer" must differ.
void TRapport::AfbrekenClick()
{
    const QString tekst = Afbreken->text();
    if (tekst == Vertaal(QStringLiteral("Start"))) {
        if (!m_worker) return;
        // Set before the thread runs: StopVoorSluiten takes a job still marked Voorbereid as not
        // started and would neither cancel it nor wait for it.
        RapportJob().status = ExportResultaten::Gestart;
        m_worker->Start();
        Afbreken->setText(Vertaal(QStringLiteral("Annuleer")));
        Naam->setText(Vertaal(QStringLiteral("Bezig met het genereren van rapport")) + u' ' +
                      Vertaal(QFileInfo(m_templatePath).completeBaseName()));
    } else if (tekst == Vertaal(QStringLiteral("Annuleer"))) {
        RapportJob().cancel = true;
        WachtOpWerker();
        // If the wait was skipped because a box of the worker is open, m_ended is still false
        // here; RapportKlaar then sets the caption later.
        if (m_ended) Afbreken->setText(Vertaal(QStringLiteral("OK")));
    } else {
        ToonResultaat();
        done(QDialog::Rejected);
    }
}

void TRapport::DetailsClick()
{
    g_details = !g_details;
    ZetDetails();
}

// Handles the end of the worker. m_ended is set first, so that closing the dialog from here on no
// longer cancels or waits. Only the status Klaar leads on to a result.
void TRapport::RapportKlaar()
{
    m_ended = true;
    ExportResultaten& job = RapportJob();
    Voortgang->setValue(Voortgang->maximum());
    job.startPerson.reset();
    const std::int32_t status = job.status.load();
    if (status == ExportResultaten::NietPubliceren) {
        ::ShowError(QStringLiteral("Huidige persoon mag niet gepubliceerd worden"));
        done(QDialog::Rejected);
        return;
    }
    // A cancelled or failed job shows nothing; its messages stay.
    if (status != ExportResultaten::Klaar) {
        Afbreken->setText(Vertaal(QStringLiteral("OK")));
        return;
    }
    const QString naam = job.resultFileName;
    const QString map = job.outputFolder;
    m_resultPath.clear();
    // The result counts as a file already in place when there is no unsaved text, or when both
    // name and folder are known: folder "/x" and name "boom.html" give "/x/boom.html". Unsaved
    // text lacking either one is offered for saving.
    if (job.unsavedResult.isEmpty() || (!naam.isEmpty() && !map.isEmpty())) {
        // A name has an extension when it holds a full stop ("pagina." too: shown as a page).
        if (!naam.isEmpty() && !map.isEmpty() && QFileInfo(naam).fileName().contains(u'.')) {
            QString folder = map;
            if (!folder.endsWith(u'/')) folder += u'/';
            m_resultPath = folder + naam;
        }
    } else {
        m_resultPath = BewaarOngesavedResultaat();
        if (m_resultPath.isEmpty()) {
            Afbreken->setText(Vertaal(QStringLiteral("OK")));
            return;
        }
    }
    // With m_stayOpen the path is kept and the result opens only when the user clicks OK.
    if (!m_stayOpen && !m_resultPath.isEmpty()) {
        ToonResultaat();
        done(QDialog::Rejected);
        return;
    }
    Afbreken->setText(Vertaal(QStringLiteral("OK")));
}

// Asks where to save the report text and writes it there. Returns the path written, or an empty
// string when the user cancels or writing fails; the caller then leaves the dialog open with OK.
QString TRapport::BewaarOngesavedResultaat()
{
    ExportResultaten& job = RapportJob();
    const RapportFilters formaten = RapportFiltersVoor(job.outputExtension);
    Bewaarvraag vraag{job.resultFileName, job.outputFolder.isEmpty() ? nsStirwenFolder::PluginFolder() : job.outputFolder,
                      formaten.filters};
    const std::optional<Bewaarkeuze> keuze = g_bewaarvrager ? g_bewaarvrager(this, vraag) : QtBewaarvraag(this, vraag);
    if (!keuze || keuze->pad.isEmpty()) return QString();
    QString pad = keuze->pad;
    // Only a name without a suffix is completed. With the HTML filter chosen, both "boom" and
    // "boom." become "boom.HTML", while "boom.txt" stays as typed.
    if (QFileInfo(pad).suffix().isEmpty() && keuze->filter >= 0 && keuze->filter < formaten.extensions.size()) {
        const QString extensie = formaten.extensions[keuze->filter];
        if (!extensie.isEmpty()) {
            if (!pad.endsWith(u'.')) pad += u'.';
            pad += extensie;
        }
    }
    // Like every report output: UTF-8 without byte-order mark, in place at once.
    try {
        WriteFileAtomic(pad, job.unsavedResult.toUtf8());
    } catch (const StwError& e) {
        ::ShowError(e.Message());
        return QString();
    }
    return pad;
}

void TRapport::ToonResultaat()
{
    if (m_resultPath.isEmpty()) return;
    const QString naam = QFileInfo(m_resultPath).fileName();
    const qsizetype punt = naam.lastIndexOf(u'.');
    // Keeps the full stop and uses capitals: "boom.html" gives ".HTML", a name without a full stop
    // gives an empty string.
    const QString extensie = punt < 0 ? QString() : naam.mid(punt).toUpper();
    if (Preview::IsHtmlResult(extensie)) {
        const bool eigenMap = RapportJob().folderMarker == ExportResultaten::kFolderOwn;
        // Both callers close this dialog right after, so the preview belongs to the main window
        // where there is one.
        QWidget* eigenaar = MainForm() ? MainForm() : parentWidget();
        if (auto* preview = Preview::ShowReportResult(eigenaar, m_kind, m_resultPath, extensie, eigenMap))
            preview->show();
    } else {
        ShellOpen(m_resultPath);
    }
}

// Tells whether the dialog may close now, and cancels a running job on the way. False means that a
// box or question form still holds the worker; closing then has to wait.
bool TRapport::StopVoorSluiten()
{
    ExportResultaten& job = RapportJob();
    // The question form is up: it ends as its close box does, the job is
    // cancelled, and the dialog closes once the worker's call has returned.
    if (m_inVraagformulier > 0) {
        if (m_worker) job.cancel = true;
        m_sluitNaVraag = true;
        for (QDialog* vraag : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            if (vraag->isVisible()) vraag->reject();
        return false;
    }
    if (m_worker && job.status.load() != ExportResultaten::Voorbereid && !job.cancel.load() && !m_ended) {
        job.cancel = true;
        // A box of the worker is up: the dialog stays until the job has ended.
        if (m_inWorkerCall > 0) return false;
        // No box is open, so waiting here cannot block both threads, and the worker has ended
        // before the window closes.
        m_worker->WaitFor();
    } else if (m_inWorkerCall > 0) {
        return false;
    }
    return true;
}

void TRapport::closeEvent(QCloseEvent* event)
{
    if (!StopVoorSluiten()) {
        event->ignore();
        return;
    }
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}

// Escape arrives here and not in closeEvent, so the same check is needed in both.
void TRapport::reject()
{
    if (!StopVoorSluiten()) return;
    RestoreForm(this);
    StirwenForm::reject();
}

void TRapport::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    ApplyStyle();
}

// Sizes are designed for font size 10 and scaled from there: at size 12 the factor is 1.2 and the
// closed dialog measures 455 by 156.
void TRapport::ZetDetails()
{
    const double s = objStyle::FontSize() * 0.1;
    if (g_details) {
        setMinimumSize(Rond(379 * s), Rond(130 * s));
        // The limit has to go before the resize below, which would otherwise be held to the closed
        // height.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        BorderStyle = bsSizeable;
        Details->setText(QStringLiteral("<< ") + Vertaal(QStringLiteral("Details")));
        resize(width(), Rond(348 * s));
    } else {
        // Equal minimum and maximum fix the size while the log is hidden.
        setMinimumSize(Rond(379 * s), Rond(130 * s));
        setMaximumSize(Rond(379 * s), Rond(130 * s));
        Details->setText(Vertaal(QStringLiteral("Details")) + QStringLiteral(" >>"));
        resize(Rond(379 * s), Rond(130 * s));
    }
    Log->setVisible(g_details);
    ApplyStyle();
    if (g_details) Log->resize(Log->width(), Rond(233 * s));
}

// Places the controls from top to bottom, each position following from the height of the label's
// line. At font size 10, with a line of at most 14 pixels, the bar starts at 37, the buttons at 68
// and the log at 108; a window 348 high leaves 240 for the log.
void TRapport::ApplyStyle()
{
    if (!Naam) return;
    StirwenForm::ApplyStyle();
    const double s = objStyle::FontSize() * 0.1;
    // The name's line: the scaled design, or the height of a line of its font
    // when that is more (a lower label cuts the letters' feet).
    const int b = std::max(Rond(14 * s), Naam->fontMetrics().height());
    const int c = Rond(75 * s);
    const int d = Rond(25 * s);
    const int breed = width();
    const int hoog = height();
    // SetBounds takes left, top, height, width: the height comes before the width.
    objStyle::SetBounds(Naam, 8, 8, b, std::max(c, breed - 16));
    objStyle::SetBounds(Voortgang, 8, b + 23, Rond(16 * s), breed - 16);
    const int f = Rond(16 * s + 15 + b + 23);
    objStyle::SetBounds(Afbreken, 8, f, d, c);
    objStyle::SetBounds(Details, c + 23, f, d, c);
    const int logHoog = g_details ? std::max(0, hoog - d - f - 15) : 0;
    objStyle::SetBounds(Log, 0, d + f + 15, logHoog, breed);
}

// Appends at the end without starting a new line; a text of just "\n" does that. "\n", "A", "\n",
// "B" gives two lines, as the first "\n" only claims the empty block already there.
void TRapport::LogTekst(const QString& text)
{
    QTextCursor cursor(Log->document());
    cursor.movePosition(QTextCursor::End);
    // The document's one empty block stands for the first line once there is one.
    if (text == QStringLiteral("\n")) {
        if (m_logLines) cursor.insertBlock();
    } else {
        cursor.insertText(text); // plain text: never read as markup
    }
    m_logLines = true;
    Log->verticalScrollBar()->setValue(Log->verticalScrollBar()->maximum());
}

// The maximum goes first, because the bar ignores a value outside its range. Position 60 of 50
// shows as 50, and a negative maximum counts as 0, which also keeps the bounds of clamp in order.
void TRapport::ToonVoortgang(std::int32_t maximum, std::int32_t position)
{
    Voortgang->setMaximum(std::max(0, maximum));
    Voortgang->setValue(std::clamp(position, 0, std::max(0, maximum)));
}

// The box runs its own event loop, so the user can still click Annuleer or close the dialog
// meanwhile. The counter tells those handlers that the worker is waiting for this call and must
// not be waited for.
void TRapport::ToonFout(const QString& text)
{
    ++m_inWorkerCall;
    ::ShowError(text);
    --m_inWorkerCall;
}

void TRapport::ToonInformatie(const QString& text)
{
    ++m_inWorkerCall;
    ::ShowInformation(text);
    --m_inWorkerCall;
}

bool TRapport::StelVraag(const QString& text)
{
    ++m_inWorkerCall;
    const bool ja = ::AskQuestion(text) != 0;
    --m_inWorkerCall;
    return ja;
}

// Returns false when no question form has been set. Both counters go up: one forbids waiting for
// the worker, the other lets StopVoorSluiten end the form itself.
bool TRapport::ToonVraagformulier(DSet& dialog)
{
    if (!g_vraagformulier) return false;
    ++m_inWorkerCall;
    ++m_inVraagformulier;
    const bool ok = g_vraagformulier(this, dialog);
    --m_inVraagformulier;
    --m_inWorkerCall;
    // StopVoorSluiten refused to close while the form was up and left this flag; the close is made
    // good now that the form has gone.
    if (m_sluitNaVraag && m_inVraagformulier == 0) {
        m_sluitNaVraag = false;
        // Not from inside the worker's synchronised call: it waits for this one.
        QTimer::singleShot(0, this, [this] {
            WachtOpWerker();
            close();
        });
    }
    return ok;
}
