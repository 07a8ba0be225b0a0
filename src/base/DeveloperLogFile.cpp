#include "base/DeveloperLogFile.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/nsStirwen.h"

#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"

#include <QDateTime>
#include <QFileInfo>

#include <mutex>

namespace {

struct FileState
{
    std::mutex mutex;
    StwFileStream file;
    QString path; // of the open file; empty while the log is off
    qint64 size = 0;
};

FileState& State()
{
    // Never destroyed: workers may still log while static objects are torn down.
    static auto* state = new FileState;
    return *state;
}

// With the lock held: opens the file at path for appending; never through a link.
bool OpenLocked(FileState& state, const QString& path)
{
    state.file.Close();
    state.size = 0;
    if (QFileInfo(path).isSymLink() || !state.file.TryOpen(path, StwOpenMode::OpenOrCreate)) return false;
    try {
        state.size = state.file.Seek(0, StwSeekOrigin::End);
    } catch (const StwError&) {
        state.file.Close();
        return false;
    }
    return true;
}

void MoveAsideLocked(FileState& state)
{
    state.file.Close();
    const QString aside = StwLog::LogBackupPath(state.path);
    if (QFileInfo(aside).isSymLink()) RemoveFile(aside);
    if (!ReplaceByRename(state.path, aside)) RemoveFile(state.path);
    OpenLocked(state, state.path);
}

void Append(const QString& label, const QString& text)
{
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                   QStringLiteral(" [") + CurrentThreadName() + QStringLiteral("] ");
    if (!label.isEmpty()) line += label + QStringLiteral(": ");
    line += text + u'\n';
    const QByteArray bytes = line.toUtf8();

    FileState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.file.IsOpen()) return;
    if (state.size > 0 && state.size + bytes.size() > StwLog::SizeCap()) MoveAsideLocked(state);
    if (!state.file.IsOpen()) return;
    try {
        state.file.Write(bytes);
        state.size += bytes.size();
    } catch (const StwError&) {
        // A full disk ends nothing: the developer log never fails its caller.
    }
}

// A writer the file did not install (a test's) is left alone.
void SwitchOff(FileState& state)
{
    std::lock_guard lock(state.mutex);
    if (state.path.isEmpty()) return;
    ZetDeveloperLogWriter({});
    state.file.Close();
    StwFileStream empty;
    if (!QFileInfo(state.path).isSymLink()) (void)empty.TryOpen(state.path, StwOpenMode::Create);
    state.path.clear();
    state.size = 0;
}

} // namespace

namespace DeveloperLogFile {

QString Path()
{
    return nsStirwen::ProgramFolder() + QStringLiteral("Stirwen-ontwikkelaar.log");
}

bool Apply(bool testBuild, bool testMode, bool codeSite, const QString& path)
{
    FileState& state = State();
    if (!(testBuild && testMode && codeSite)) {
        SwitchOff(state);
        return false;
    }
    {
        std::lock_guard lock(state.mutex);
        if (state.path == path && state.file.IsOpen()) return true;
    }
    // Another path (the program folder moved): the old file is emptied as when switched off.
    SwitchOff(state);
    {
        std::lock_guard lock(state.mutex);
        if (!OpenLocked(state, path)) return false;
        state.path = path;
    }
    ZetDeveloperLogWriter(Append);
    return true;
}

bool Available()
{
    const QFileInfo bestand(Path());
    if (bestand.isSymLink()) return false;
    if (bestand.exists()) return bestand.isFile() && bestand.isWritable();
    const QFileInfo map(bestand.absolutePath());
    return map.isDir() && map.isWritable();
}

bool Apply(bool codeSite)
{
    return Apply(nsStirwen::IsTestBuild, nsStirwen::TestMode, codeSite, Path());
}

} // namespace DeveloperLogFile
