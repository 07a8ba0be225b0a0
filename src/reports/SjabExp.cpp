#include "reports/SjabExp.h"

#include "reports/PagePlacer.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"
#include "reports/SjabMemoBron.h"
#include "reports/TemplateSets.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Translate.h"
#include "person/PersoonRec.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/FolderWriter.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "tree/Stamboom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <new>

namespace {

const QString kLabel = QStringLiteral("SjabExp::Execute");

QString MessageOf(const std::exception& error)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&error)) return stw->Message();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return QStringLiteral("Onvoldoende geheugen");
    return QString::fromLocal8Bit(error.what());
}

} // namespace

// ---- the job record ---------------------------------------------------------

bool ExportResultaten::Busy() const
{
    const std::int32_t s = status.load();
    return s == Voorbereid || s == Gestart || s == Bezig;
}

void ExportResultaten::Prepare(const QString& templ, const QString& resultFolder, const Stamboom* boom,
                               const PERSOON_REC& start, const QString& libraryFolder, bool standardOnly,
                               SjabExpVenster* owner)
{
    folderMarker = kFolderUndecided;
    status = Voorbereid;
    templatePath = templ;
    dialog = owner;
    pluginLibraryFolder = libraryFolder;
    standardLibrariesOnly = standardOnly;
    resultFileName = QStringLiteral("StirwenTmp");
    outputFolder = resultFolder;
    outputExtension.clear();
    pluginFolder = nsStirwenFolder::PluginFolder();
    templatesFolder = nsStirwenFolder::TemplatesFolder();
    tree = boom;
    startPerson = std::make_unique<PERSOON_REC>(start);
    cancel = false;
    unsavedResult.clear();
    // The run reads these copies, never the values the user may change meanwhile.
    settings = SjabInstellingen::Nu();
}

ExportResultaten& RapportJob()
{
    static ExportResultaten job;
    return job;
}

// ---- the log rule -------------------------------------------------------------

void VoegLogTekstToe(QStringList& lines, const QString& text)
{
    if (text == QStringLiteral("\n")) {
        lines.append(QString());
        return;
    }
    const QStringList parts = text.split(u'\n');
    if (lines.isEmpty())
        lines.append(parts.first());
    else
        lines.last() += parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        lines.append(parts[i]);
}

// ---- the worker ---------------------------------------------------------------

SjabExp::SjabExp(ExportResultaten& job, SjabExpVenster* venster, ExecutorMaker maker)
    : m_job(job), m_venster(std::make_shared<VensterRef>(VensterRef{venster})), m_maker(std::move(maker))
{
}

SjabExp::~SjabExp()
{
    // The thread must be gone before the members it uses.
    if (!Suspended()) WaitFor();
    LaatVensterLos();
}

void SjabExp::LaatVensterLos()
{
    m_venster->venster = nullptr;
}

namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Log texts are gathered and handed over in batches, in order: when many are
// waiting, some time after the last batch, before every synchronised call and
// at the end of the job. Texts keep their boundaries (the log rule needs them).
void SjabExp::Log(const QString& text)
{
    m_pendingLog.append(text);
    if (m_pendingLog.size() >= 512) {
        FlushLog();
        return;
    }
    const std::int64_t now = NowMs();
    if (now - m_lastFlush >= 30) FlushLog();
}

void SjabExp::FlushLog()
{
    m_lastFlush = NowMs();
    if (m_pendingLog.isEmpty()) return;
    StwThread::Queue([ref = m_venster, texts = std::move(m_pendingLog)] {
        if (!ref->venster) return;
        for (const QString& t : texts) ref->venster->LogTekst(t);
    });
    m_pendingLog = QStringList();
}

void SjabExp::ShowError(const QString& text)
{
    FlushLog();
    StwThread::Synchronize([this, &text] {
        if (m_venster->venster) m_venster->venster->ToonFout(text);
    });
}

void SjabExp::ShowInformation(const QString& text)
{
    FlushLog();
    StwThread::Synchronize([this, &text] {
        if (m_venster->venster) m_venster->venster->ToonInformatie(text);
    });
}

bool SjabExp::AskQuestion(const QString& text)
{
    FlushLog();
    StwThread::Synchronize([this, &text] {
        if (m_venster->venster) m_answer = m_venster->venster->StelVraag(text);
    });
    return m_answer;
}

void SjabExp::SetProgressMax(std::int32_t maximum)
{
    m_progressMax = maximum;
    m_progress = 0;
    PublishProgress(true);
}

void SjabExp::SetProgress(std::int32_t position)
{
    m_progress = position;
    PublishProgress(false);
}

void SjabExp::PublishProgress(bool now)
{
    if (m_progressMax == m_sentMax && m_progress == m_sentPosition) return;
    // One place is kept for the last position, sent when the job ends.
    if (m_progressSent >= kProgressUpdates - (now ? 0 : 1)) return;
    const std::int64_t time = NowMs();
    if (!now && time - m_progressTime < m_progressGap) return;
    ++m_progressSent;
    m_progressTime = time;
    m_sentMax = m_progressMax;
    m_sentPosition = m_progress;
    FlushLog();
    StwThread::Queue([ref = m_venster, maximum = m_progressMax, position = m_progress] {
        if (ref->venster) ref->venster->ToonVoortgang(maximum, position);
    });
}

void SjabExp::StepProgress()
{
    SetProgress(m_progress < m_progressMax ? m_progress + 10 : 0);
}

bool WriteReportFile(const QString& path, const QString& text, std::uint32_t mode, bool deferSync)
{
    const QFileInfo info(path);
    // A link in the target's place goes; the new file takes its name.
    if (info.isSymLink() && !QFile::remove(path)) return false;
    if (info.exists() && !info.isSymLink() && IsFileLocked(path)) return false;
    if (text.isEmpty()) return true;
    QString name = path;
    extendedFile file(name, mode);
    if (deferSync) file.DeferSync();
    file.Open("wb");
    file.WriteText(text);
    file.Close();
    return true;
}

bool SjabExp::WriteFile(const QString& path, const QString& text, std::uint32_t mode)
{
    if (text.isEmpty() || m_job.cancel.load()) {
        // Nothing is written; a held file still answers false.
        const QFileInfo info(path);
        return info.isSymLink() || !info.exists() || !IsFileLocked(path);
    }
    // A new page is made on the page placer's thread; one that stays as it is is
    // only compared. Both relative to the descriptor of the page's folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    if ((mode == extendedFile::Overwrite || mode == extendedFile::IfNewer) && slash >= 0) {
        if (m_placer && m_placer->Failed()) ThrowPlacementFailure();
        StwFolderWriter& folder = FolderWriterFor(path.left(slash + 1));
        const QString name = path.mid(slash + 1);
        QByteArray bytes = ReportFileBytes(text);
        switch (folder.Check(name, bytes, mode == extendedFile::IfNewer)) {
        case StwFolderWriter::Result::Free:
            if (!m_placer) m_placer = std::make_unique<PagePlacer>();
            m_placer->Place(folder, name, std::move(bytes));
            ++m_filesWritten;
            return true;
        case StwFolderWriter::Result::Unchanged:
            ++m_filesWritten;
            return true;
        case StwFolderWriter::Result::Held:
            return false;
        default:
            break;
        }
    }
    // The general writer comes after every page handed over (it may be the same file).
    SettlePages();
    if (!WriteReportFile(path, text, mode, true)) return false;
    m_writtenFolders.insert(QFileInfo(path).absolutePath());
    ++m_filesWritten;
    return true;
}

StwFolderWriter& SjabExp::FolderWriterFor(const QString& folder)
{
    if (m_lastFolderWriter && m_lastFolderWriter->Folder() == folder) return *m_lastFolderWriter;
    std::unique_ptr<StwFolderWriter>& writer = m_folderWriters[folder];
    if (!writer) {
        writer = std::make_unique<StwFolderWriter>(folder);
        // Its files are synced with the job's other files.
        if (writer->IsOpen()) m_writtenFolders.insert(QFileInfo(folder + u'.').absolutePath());
    }
    m_lastFolderWriter = writer.get();
    return *writer;
}

void SjabExp::SettlePages()
{
    if (!m_placer) return;
    m_placer->Settle();
    if (m_placer->Failed()) ThrowPlacementFailure();
}

void SjabExp::SettleFiles()
{
    SettlePages();
}

void SjabExp::ThrowPlacementFailure()
{
    m_placer->Settle();
    const std::optional<PagePlacer::Failure> failure = m_placer->FirstFailure();
    // Told once: the run ends with it.
    if (!failure || m_placementTold) return;
    m_placementTold = true;
    DeveloperLogLine(kLabel, failure->path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(failure->error)));
    if (failure->result == StwFolderWriter::Result::CannotCreate)
        throw StwError(QStringLiteral("Kan bestand niet schrijven: ") + failure->path);
    throw StwError(QStringLiteral("Fout tijdens het wegschrijven van het rapport"));
}

bool SjabExp::SyncFolderAtEnd(const QString& folder)
{
    if (folder.isEmpty()) return false;
    // Files placed into a folder of pages come after the pages handed over.
    if (m_placer && m_writtenFolders.count(QDir(folder).absolutePath())) SettlePages();
    m_writtenFolders.insert(QDir(folder).absolutePath());
    return true;
}

bool SjabExp::ToonDialoog(DSet& dialog)
{
    if (dialog.Vlag) return true;
    bool answer = false;
    FlushLog();
    StwThread::Synchronize([this, &dialog, &answer] {
        if (m_venster->venster) answer = m_venster->venster->ToonVraagformulier(dialog);
    });
    dialog.Vlag = 1;
    m_answer = answer;
    return answer;
}

void SjabExp::SyncWrittenFolders()
{
    // Every page is made before anything is synced; a failed page ends the job
    // with errors, after the folders of the pages made were synced.
    std::optional<StwError> failed;
    try {
        SettlePages();
    } catch (const StwError& error) {
        failed = error;
    }
    m_placer.reset();
    m_lastFolderWriter = nullptr;
    m_folderWriters.clear();
    bool synced = true;
    if (!m_writtenFolders.empty()) {
        const QStringList folders(m_writtenFolders.begin(), m_writtenFolders.end());
        m_writtenFolders.clear();
        const auto start = std::chrono::steady_clock::now();
        synced = SyncFolders(folders);
        m_finalSyncMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (failed) throw *failed;
    if (!synced) throw StwError(QStringLiteral("Fout tijdens het wegschrijven van het rapport"));
}

void SjabExp::Execute()
{
    NameThreadForDebugging(QStringLiteral("Rapport"));
    m_job.status = ExportResultaten::Bezig;
    try {
        RunJob();
    } catch (const std::exception& error) {
        // Anything out of the run, memory exhaustion included, ends the job with errors.
        DeveloperLogException(kLabel, error);
        Log(QStringLiteral("\n"));
        Log(MessageOf(error));
        Log(QStringLiteral("\n"));
        m_job.status = ExportResultaten::Fouten;
    } catch (...) {
        DeveloperLogLine(kLabel, QStringLiteral("onbekende uitzondering"));
        Log(QStringLiteral("\n"));
        Log(QStringLiteral("Onbekende fout"));
        Log(QStringLiteral("\n"));
        m_job.status = ExportResultaten::Fouten;
    }
    PublishProgress(true);
    FlushLog();
}

void SjabExp::RunJob()
{
    std::unique_ptr<SjabTagExecutor> executor =
        m_maker ? m_maker(m_job.tree)
                : std::make_unique<SjabExecutor>(m_job.tree, std::make_unique<SjabMemoBron>(m_job.tree));
    Sjab sjab(m_job.tree, &m_job, executor.get());
    sjab.ZetWorker(this);
    SetProgressMax(1000);

    QString path = m_job.templatePath;
    extendedFile templ(path, extendedFile::Overwrite);
    // The names of the template's own functions call them in the template
    // (and the libraries joined to it); elsewhere (file-name patterns) they are text.
    sjab.ZetFunctionInput(&templ);
    extendedFile messages(static_cast<ReportMessageSink*>(this));
    messages.Open("w");

    // An unreadable template ends with errors and the reader's message.
    bool readable = true;
    bool failed = false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        messages.WriteText(QStringLiteral("Het sjabloon %1 bestaat niet\n").arg(path));
        readable = false;
    } else if (IsFileBeingWritten(path)) {
        // Only a writer keeps a template from being read: two runs of one report read it at once.
        messages.WriteText(QStringLiteral("Het sjabloon %1 is in gebruik en kan niet gelezen worden\n").arg(path));
        readable = false;
    } else {
        templ.ZetWorker(this);
        // Nothing loaded from a readable file: an empty template, which runs empty.
        if (!templ.Open("rb") && info.size() > 3) readable = false;
        templ.ZetWorker(nullptr);
    }

    if (readable) {
        static const PERSOON_REC kNone{};
        try {
            sjab.Run(templ, messages, m_job.startPerson ? *m_job.startPerson : kNone);
        } catch (const std::exception& error) {
            DeveloperLogException(kLabel, error);
            messages.WriteText(u'\n' + MessageOf(error) + u'\n');
            failed = true;
        } catch (...) {
            DeveloperLogLine(kLabel, QStringLiteral("onbekende uitzondering"));
            messages.WriteText(QStringLiteral("\nOnbekende fout\n"));
            failed = true;
        }
    }
    // The written files are made durable once, for the whole job.
    try {
        SyncWrittenFolders();
    } catch (const std::exception& error) {
        DeveloperLogException(kLabel, error);
        messages.WriteText(u'\n' + MessageOf(error) + u'\n');
        failed = true;
    }

    const std::int32_t errors = sjab.ErrorCount();
    if (failed || !readable) {
        m_job.status = ExportResultaten::Fouten;
    } else if (m_job.cancel.load() && errors != -1) {
        messages.WriteText(QStringLiteral("\n") + Vertaal(QStringLiteral("Export afgebroken")) + QStringLiteral("\n\n"));
        m_job.status = ExportResultaten::Afgebroken;
    } else {
        m_job.status = errors == -1 ? ExportResultaten::NietPubliceren
                       : errors != 0 ? ExportResultaten::Fouten
                                     : ExportResultaten::Klaar;
    }
    messages.Close();
}
