#pragma once
// The log window. The program's log itself (the tree's log file, the line format)
// is StwLog; this window shows the bare text of each line while the program runs
// in test mode, and offers the log's operations under the names the program uses.
// Lines logged on a worker reach the memo through the main thread.

#include "ui/StirwenForm.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

class TFrmLog : public StirwenForm
{
    Q_OBJECT

public:
    explicit TFrmLog(QWidget* owner = nullptr);
    ~TFrmLog() override;

    // The one log window of the run (FrmLog), none before it is made.
    static TFrmLog* Instance();

    // Callable from any thread.
    void Log(const QString& text);
    void OpenStamboomLog(const QString& path);
    // The program's own log "Stirwen.log" in the program folder, written while no
    // tree log is open; the program opens it at start-up.
    void OpenProgrammaLog();
    void SluitStamboomLog();
    void WisStamboomLog();
    void HeropenLogs();
    void ShowLog();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabLog = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* MitKnippen = nullptr;
    QAction* MitKopieren = nullptr;
    QAction* MitPlakken = nullptr;
    QAction* MitVerwijderen = nullptr;
    QAction* MitSelecteren = nullptr;

private:
    void AppendLine(const QString& text);
};
