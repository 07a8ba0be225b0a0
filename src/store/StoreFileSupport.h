#pragma once
// What the record store shares between its member files: the archive rule of
// attribute changes, the way an open failure reaches the user, and the store's
// log lines. The logged attribute change and delete of a member file come from
// the file layer (base/FileOperations.h), included here for every member file.

#include "base/FileOperations.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace store_support {

// The archive bit of path as it is now, or 0: attribute changes of the store keep
// it, since only a successful save of the tree may clear it.
std::uint32_t ArchiveBitOf(const QString& path);

// The folder two levels above a member file: the one that holds the tree's
// working folder, which the message about a file in use names.
QString FolderAboveWorkingFolder(const QString& memberFile);

// Where open failures of member files are shown. The program installs the error
// dialog here (a worker's message must reach the main thread); until then the
// message goes to the log, so it is never lost. Gives back the previous sink.
using MessageSink = std::function<void(const QString& message)>;
MessageSink SetErrorSink(MessageSink sink);
void ShowError(const QString& message);

// Writes the line only while the program runs in test mode.
void TestLog(const QString& text);
// Writes the line in every mode.
void Log(const QString& text);

} // namespace store_support
