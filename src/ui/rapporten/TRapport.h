#pragma once
// The run dialog of a report: the template's name, a progress bar, the
// Start/Annuleer/OK button and a details pane with the run's messages. It fills
// the program's job record (`RapportJob()`), makes the report worker (SjabExp)
// and starts it as soon as it is shown; when the worker has ended it shows the
// result: an HTML result in a new preview window, any other result with the
// desktop's program, and an unsaved result after asking where to save it. A
// cancelled, failed or refused job shows nothing.
//
// The log and the name label are plain text: template text and data are never
// read as markup.

#include "reports/SjabExp.h"
#include "ui/StirwenForm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class Stamboom;
class PERSOON_REC;

// The save formats of an unsaved result: the Qt filters offered for a result
// extension (its own row, the rows it offers, then all formats) and, per filter,
// the extension a bare name gets (empty: none).
struct RapportFilters
{
    QStringList filters;
    QStringList extensions;
};
RapportFilters RapportFiltersVoor(const QString& resultExtension);

class TRapport : public StirwenForm, public SjabExpVenster
{
    Q_OBJECT

public:
    // privacy: whether the privacy filter applies to the run; kind: the window
    // kind handed to the preview; libraryFolder: the plug-in's library folder;
    // executor: the tag executor of the runs (none: the program's executor).
    TRapport(QWidget* owner, bool privacy, int kind, const QString& libraryFolder, const Stamboom* tree,
             SjabExp::ExecutorMaker executor = {});
    ~TRapport() override;

    // Prepares the job and shows the dialog modally; returns when it is closed.
    // False, without a dialog, while another job is going.
    bool Start(const PERSOON_REC& person, bool standardOnly, bool stayOpen, const QString& templatePath);
    // Fills the job record and makes the worker, suspended.
    SjabExp* MaakExport(const PERSOON_REC& person, const QString& templatePath, bool stayOpen, bool standardOnly);
    // The worker's end notification (main thread).
    void RapportKlaar();
    void ToonResultaat();
    void ZetDetails();
    void ApplyStyle() override;
    void AfbrekenClick();
    void DetailsClick();

    const QString& ResultaatPad() const { return m_resultPath; }
    SjabExp* Werker() { return m_worker.get(); }

    // The details pane's program-wide flag.
    static bool DetailsGetoond();
    static void ZetDetailsGetoond(bool on);

    // The save question of an unsaved result: given the name and folder it
    // proposes and the filters, answers the chosen path and filter index, or
    // nothing when the user cancels. The default is Qt's own save dialog.
    struct Bewaarvraag
    {
        QString naam;
        QString map;
        QStringList filters;
    };
    struct Bewaarkeuze
    {
        QString pad;
        int filter = 0;
    };
    using Bewaarvrager = std::function<std::optional<Bewaarkeuze>(QWidget* owner, const Bewaarvraag& vraag)>;
    static void ZetBewaarvrager(Bewaarvrager vrager);
    // The template question form (shown on the main thread, owned by this
    // dialog); none: a question form is not shown and answers false.
    using Vraagformulier = std::function<bool(QWidget* owner, DSet& dialog)>;
    static void ZetVraagformulier(Vraagformulier formulier);

    QLabel* Naam = nullptr;
    QProgressBar* Voortgang = nullptr;
    QPushButton* Afbreken = nullptr;
    QPushButton* Details = nullptr;
    QPlainTextEdit* Log = nullptr;

    // SjabExpVenster
    void LogTekst(const QString& text) override;
    void ToonVoortgang(std::int32_t maximum, std::int32_t position) override;
    void ToonFout(const QString& text) override;
    void ToonInformatie(const QString& text) override;
    bool StelVraag(const QString& text) override;
    bool ToonVraagformulier(DSet& dialog) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape and the close box cancel a running job and wait for it first.
    void reject() override;

private:
    // Saves an unsaved result as the user chooses; the path, empty when declined.
    QString BewaarOngesavedResultaat();
    void WachtOpWerker();
    // Cancels a running job and waits for it; false while a box of the worker
    // is up (the dialog stays).
    bool StopVoorSluiten();

    const Stamboom* m_tree;
    std::unique_ptr<SjabExp> m_worker;
    SjabExp::ExecutorMaker m_executor;
    QString m_libraryFolder;
    QString m_resultPath;
    QString m_templatePath;
    bool m_stayOpen = false;
    int m_kind = 11;
    bool m_privacy = false;
    int m_inWorkerCall = 0; // a box of the worker is up
    int m_inVraagformulier = 0; // the question form is up
    bool m_sluitNaVraag = false; // closing was asked while it was
    bool m_ended = false;
    bool m_logLines = false;
};
