#pragma once
// Opening a document or web address with the desktop's own program. Every opening
// goes through ShellOpen, so that tests can take its place with ZetShellOpenHook
// (see ShellOpenRecorder in the test support) and nothing is really opened.

#include <QString>
#include <QUrl>

#include <functional>

// Answers whether the desktop accepted the request.
using ShellOpenHook = std::function<bool(const QString& pathOrUrl)>;

// Opens a local path or an address with a scheme ("https:", "mailto:", "file:").
// An empty text opens nothing and answers false. Callable from any thread; the
// desktop is asked on the main thread.
bool ShellOpen(const QString& pathOrUrl);

// The desktop's opener, installed by the window layer at start-up: it gets the
// address of ShellOpenUrl as text and runs on the main thread. Without it
// nothing can be opened and ShellOpen answers false. Returns the previous one.
ShellOpenHook ZetDesktopOpener(ShellOpenHook opener);

// Replaces the opener; an empty hook restores the desktop's. Returns the hook that
// was installed before (empty for the desktop's).
ShellOpenHook ZetShellOpenHook(ShellOpenHook hook);

// The address ShellOpen hands to the desktop: texts with a scheme of two or more
// letters as they are, anything else as a local file made absolute.
QUrl ShellOpenUrl(const QString& pathOrUrl);
