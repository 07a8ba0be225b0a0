#pragma once
// The report worker: runs one report job (`ExportResultaten`) on a thread of its
// own named "Rapport". It reads the template, builds the interpreter with a tag
// executor, runs it for the job's start person and sets the job's final status:
// 0 done, 1 cancelled ("Export afgebroken" in the messages), 3 finished with
// errors (also an unreadable template and every exception out of the run), 5 the
// start person may not be published.
//
// The run reaches the user only through the worker's services (`SjabExpServices`),
// and the worker reaches its dialog only through the narrow `SjabExpVenster`:
// boxes and the question form through StwThread::Synchronize (the worker waits),
// log texts and progress through StwThread::Queue (it does not). Output files are
// written on the worker itself (`WriteFile`): each through a temporary file beside
// the target that is renamed into place, all of them synced once when the job ends,
// with the folders the run exported media into (`SyncFolderAtEnd`). A page's folder
// is opened once per job and new or unchanged pages are handled relative to it
// (`StwFolderWriter`); a page that replaces a file goes through `WriteReportFile`.

#include "reports/ExtendedFile.h"
#include "reports/Sjab.h"

#include "platform/StwThread.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

class DSet;
class Stamboom;
class PagePlacer;
class StwFolderWriter;

// What the run asks of its worker; callable only on the worker's own thread.
class SjabExpServices
{
public:
    virtual ~SjabExpServices() = default;
    // A text of the message output: exactly a line feed starts a new line, any
    // other text is appended to the last line.
    virtual void Log(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual void ShowInformation(const QString& text) = 0;
    // True when the user answered yes.
    virtual bool AskQuestion(const QString& text) = 0;
    virtual void SetProgressMax(std::int32_t maximum) = 0;
    virtual void SetProgress(std::int32_t position) = 0;
    // Ten further below the maximum, else back to 0.
    virtual void StepProgress() = 0;
    // False when the file exists and is held by a stream or lock (nothing is
    // written); else true. An empty text, or a cancelled job, writes nothing.
    // Throws StwError when the file cannot be written.
    virtual bool WriteFile(const QString& path, const QString& text, std::uint32_t mode) = 0;
    // Shows a template's question dialog once per run: true when the user pressed
    // OK, true at once when it was shown before.
    virtual bool ToonDialoog(DSet& dialog) = 0;
    // Takes a folder into which the run places files without syncing them, for
    // the one sync of the job's end: true when taken. A worker that keeps no
    // such list answers false, and the files are synced one by one.
    virtual bool SyncFolderAtEnd(const QString& folder)
    {
        (void)folder;
        return false;
    }
    // Waits until every file handed to WriteFile is in place, before the run
    // writes or copies a file by another way. Throws StwError as WriteFile.
    virtual void SettleFiles() {}
};

// Writes one report file as WriteFile does: through a temporary file beside the
// target that is renamed into place (a symbolic link in the target's place is
// replaced, never followed). False when the file exists and is held (nothing
// written); an empty text writes nothing. deferSync: the caller syncs the folder
// later (SyncFolders). Throws StwError when the file cannot be written.
bool WriteReportFile(const QString& path, const QString& text, std::uint32_t mode, bool deferSync);

// The run dialog as the worker sees it. Every call runs on the main thread.
class SjabExpVenster
{
public:
    virtual ~SjabExpVenster() = default;
    // Log and progress: handed over without waiting, in order.
    virtual void LogTekst(const QString& text) = 0;
    virtual void ToonVoortgang(std::int32_t maximum, std::int32_t position) = 0;
    // Boxes and the question form: the worker waits for the answer.
    virtual void ToonFout(const QString& text) = 0;
    virtual void ToonInformatie(const QString& text) = 0;
    virtual bool StelVraag(const QString& text) = 0;
    virtual bool ToonVraagformulier(DSet& dialog) = 0;
};

// The rule of the log: text exactly a line feed adds an empty line; a log without
// lines takes the text as its first line; any other text is appended to the last
// line (a line feed inside it starts further lines).
void VoegLogTekstToe(QStringList& lines, const QString& text);

class SjabExp : public StwThread, public SjabExpServices, public ReportMessageSink
{
public:
    // Makes the tag executor of the run; the program's executor when not given.
    using ExecutorMaker = std::function<std::unique_ptr<SjabTagExecutor>(const Stamboom* tree)>;

    // Created suspended. job: the record it runs (template, tree and start person
    // are read when it starts); venster: may be null (no boxes shown, log and
    // progress dropped).
    SjabExp(ExportResultaten& job, SjabExpVenster* venster, ExecutorMaker maker = {});
    ~SjabExp() override;

    // The dialog goes: no further log text or progress reaches it. Main thread.
    void LaatVensterLos();

    // SjabExpServices
    void Log(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowInformation(const QString& text) override;
    bool AskQuestion(const QString& text) override;
    void SetProgressMax(std::int32_t maximum) override;
    void SetProgress(std::int32_t position) override;
    void StepProgress() override;
    bool WriteFile(const QString& path, const QString& text, std::uint32_t mode) override;
    bool ToonDialoog(DSet& dialog) override;
    bool SyncFolderAtEnd(const QString& folder) override;
    void SettleFiles() override;

    // ReportMessageSink: the message output of the run.
    void ReportMessage(const QString& text) override { Log(text); }

    // The bar's updates that reach the dialog in one job, and the least time
    // between two of them.
    static constexpr std::int64_t kProgressUpdates = 1000;
    static constexpr std::int64_t kProgressGapMs = 50;
    // Updates of the bar handed to the dialog so far, and the bar's position.
    std::int64_t ProgressUpdates() const { return m_progressSent; }
    std::int32_t ProgressPosition() const { return m_progress; }
    // The least time between two updates (tests: 0 shows the bound on the count).
    void ZetProgressGap(std::int64_t ms) { m_progressGap = ms; }

    // Files written by WriteFile in this job.
    std::int64_t FilesWritten() const { return m_filesWritten; }
    // How long the one sync of the job's files took, in milliseconds.
    double FinalSyncMs() const { return m_finalSyncMs; }

protected:
    void Execute() override;

private:
    struct VensterRef
    {
        SjabExpVenster* venster = nullptr;
    };
    void RunJob();
    void SyncWrittenFolders();
    // The writer of new pages in folder (a path ending in '/'), opened at its
    // first page and held until the job's end.
    StwFolderWriter& FolderWriterFor(const QString& folder);
    // Waits until the pages handed to the placer are made; throws StwError for
    // the first that failed (once per job).
    void SettlePages();
    void ThrowPlacementFailure();
    // Hands the log texts gathered so far to the dialog (one queued call).
    void FlushLog();
    // Hands a changed bar to the dialog: at most kProgressUpdates per job, steps
    // at least kProgressGapMs apart (now: without the gap; the job's end).
    void PublishProgress(bool now);

    ExportResultaten& m_job;
    std::shared_ptr<VensterRef> m_venster;
    ExecutorMaker m_maker;
    bool m_answer = false;
    std::int32_t m_progressMax = 0;
    std::int32_t m_progress = 0;
    std::int32_t m_sentMax = -1;
    std::int32_t m_sentPosition = -1;
    std::int64_t m_progressSent = 0;
    std::int64_t m_progressTime = 0;
    std::int64_t m_progressGap = kProgressGapMs;
    std::int64_t m_filesWritten = 0;
    std::set<QString> m_writtenFolders;
    std::map<QString, std::unique_ptr<StwFolderWriter>> m_folderWriters;
    StwFolderWriter* m_lastFolderWriter = nullptr;
    std::unique_ptr<PagePlacer> m_placer; // after the folder writers: goes first
    bool m_placementTold = false;
    double m_finalSyncMs = 0;
    QStringList m_pendingLog;
    std::int64_t m_lastFlush = 0; // steady clock, milliseconds
};
