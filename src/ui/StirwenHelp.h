#pragma once
// Context help. Windows and controls carry help context numbers (HelpContext);
// asking for help opens the program's help file, named like the executable with
// ".chm" and lying beside it. There is no help viewer that opens such a file at a
// topic on every system, so the file is handed to the system's program for it; the
// context number chosen is logged in test mode.

#include <QString>

class QWidget;

class StirwenHelp
{
public:
    static StirwenHelp& Instance();
    // Forgets the instance (the main window at exit and before an update replaces
    // the program's files).
    static void Release();

    // The nearest non-zero help context up from the control; a control that is not
    // a window of its own (a label, a picture) or none gives 0.
    static int ContextForControl(const QWidget* control);
    void ShowForControl(const QWidget* control);
    // Opens the help file; a missing file gives the message
    // "Het bestand stirwen.chm is niet gevonden.".
    void Show(int context);

    // The help file: the executable's path with ".chm", or the file set for tests.
    static QString HelpFile();
    static void ZetHelpFile(const QString& path);

    int LastContext() const { return m_lastContext; }

private:
    StirwenHelp() = default;
    int m_lastContext = -1;
};
