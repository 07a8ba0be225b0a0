#pragma once
// What the record store shares between its member files: the archive rule of
// attribute changes, opening a member file's stream and the last step of binding
// one, the way an open failure reaches the user, and the store's log lines. The
// logged attribute change and delete of a member file come from the file layer
// (base/FileOperations.h), included here for every member file.

#include "base/FileOperations.h"
#include "platform/FileStream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>


namespace StoreSupport {

// The archive bit of path as it is now, or 0: attribute changes of the store keep
// it, since only a successful save of the tree may clear it.
std::uint32_t ArchiveBitOf(const QString& path);

// Sets the attributes of a member file, keeping its archive mark: that mark means
// "changed since the last save", and the store never takes it away. A file whose
// attributes already read so is not touched.
bool ZetAttributesKeepingArchive(const QString& path, std::uint32_t attributes);

// Opens the stream of a member file for reading or writing (StwOpenMode Read or
// Write). For writing the file is made writable first; for reading after a
// write of the same stream (afterWrite) it is made read-only again and, once
// changed, marked archive. A read that follows no write of its own leaves the
// attributes alone: a reader of another run's tree changes nothing. failOpen,
// when set, is the tests' injected fault. On failure the cause goes to the
// developer log under logLabel, the user sees why the file could not be opened,
// and the result is empty.
std::unique_ptr<StwFileStream> OpenMemberStream(const QString& path, const QString& alias, StwOpenMode mode,
                                                bool changed, bool afterWrite,
                                                const std::function<bool(StwOpenMode mode)>& failOpen,
                                                const QString& logLabel);

// The last step of binding a member file: a missing file is reported (false); a
// present one is reported as initialized (true) and, when marks is set (the
// tree's writer, see MemberFile::ZetRepairsCompanions), made read-only. A
// reader leaves the file as it is.
[[nodiscard]] bool ConfirmMemberFile(const QString& path, const QString& alias, bool marks);
// The two halves of that step, for a caller that looked before reading the file.
void MarkInitialized(const QString& path, const QString& alias, bool marks);
// "Bestand <path> is niet aanwezig": to the developer log and through ShowError.
void ReportMissingFile(const QString& path);

// The folder two levels above a member file: the one that holds the tree's
// working folder, which the message about a file in use names.
QString FolderAboveWorkingFolder(const QString& memberFile);

// Where open failures of member files are shown. The program installs the error
// dialog here (a worker's message must reach the main thread); until then the
// message goes to the log, so it is never lost. Gives back the previous sink.
using MessageSink = std::function<void(const QString& message)>;
MessageSink ZetErrorSink(MessageSink sink);
void ShowError(const QString& message);

// Writes the line only while the program runs in test mode.
void TestLog(const QString& text);
// Writes the line in every mode.
void Log(const QString& text);

} // namespace StoreSupport
