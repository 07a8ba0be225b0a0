#pragma once
// What the window layer gives the libraries below it, which never show a window
// themselves: the keyboard state and the system colours (platform/VclTypes.h),
// the desktop's opener of documents and addresses (platform/ShellOpen.h), the
// tree's closing window and the open tree's member files for the window list.

// The program calls this once at start-up, before any window is made; the tests
// of the window layer call it too.
void InstalleerWindowLayer();

class QString;

// Qt's own texts (the file dialogs, the standard buttons) in Dutch: installs the
// translation qtbase_nl from folder, by default Qt's translations folder. Called at
// start-up before the first window. A missing file is logged and false returned;
// the program goes on in Qt's English. A second call replaces the first's.
bool LoadQtTranslations(const QString& folder);
bool LoadQtTranslations();
