#pragma once
// The developer log's file: "Stirwen-ontwikkelaar.log" in the program folder,
// one UTF-8 line per entry, "yyyy-MM-dd hh:mm:ss.zzz [thread] label: text".
//
// The log is on exactly in a test build, in test mode, with the CodeSite
// preference set, and only while its file can be written. Start-up and every
// application of the preferences or a profile switch it; switching it off
// empties the file. The file is never opened through a symbolic link, and at
// StwLog::SizeCap it is moved to its ".bak" (replacing an older one) and begun
// again. Lines from several threads never interleave.

#include <QString>

namespace DeveloperLogFile {

QString Path();

// Switches the developer log by the rule above, with the file at path. True
// when it is on afterwards.
bool Apply(bool testBuild, bool testMode, bool codeSite, const QString& path);

// The file at Path() can be written: not a link, and a writable file or a
// missing one in a writable folder. The preferences offer CodeSite only then.
bool Available();

// Apply with the running program's build kind and test mode and Path().
bool Apply(bool codeSite);

} // namespace DeveloperLogFile
