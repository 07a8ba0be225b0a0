#pragma once
// The program's entry: the build kind, the settings, the hooks of the window
// layer, the application-wide windows and the hand-over to the main window's
// start-up; then the event loop until the main window has closed. An exception
// that nothing caught ends the program with exit code 1 after it was written to
// the logs and shown.

#include "mainwindow/HoofdvensterDiensten.h"
#include "settings/Nsprogrammasettings.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFrmPersoon;

namespace Programma {

// Exit codes: start-up refused, an exception nothing caught.
inline constexpr int kGeweigerd = -1;
inline constexpr int kFout = 1;

// The command-line tail: the arguments after the program's name, joined by
// blanks; a null text when there are none.
QString Staart(const QStringList& arguments);

// The tree the start-up hands to the opening routine: the tail when it is
// exactly the path of an existing file (links followed), else the tree opened
// last when it exists; none with CONTROL held or when neither exists.
QString StartBestand(const QString& staart, bool controlIngedrukt, const QString& laatste);

// The side windows to reopen, as window kinds in start-up order: persons list,
// calendar, reports, groups, material, notes, text maintenance, kinship, each
// when its Visible key is set.
std::vector<int> HeropenSoorten(const Nsprogrammasettings::TProgramSettings& settings);

// The message of a program folder under "Program Files".
QString ProgramFilesMelding(const QString& mapErboven);

// The hooks through which the libraries below the windows reach the user:
// InstalleerWindowLayer, and the error dialog as the record store's sink for open
// failures (a worker's message is shown by the main thread). Gives the main
// window's services, with the opening routine of mainwindow/BestandOpenen.h as
// its file opener; the caller hands them to the main window.
HoofdvensterDiensten InstalleerHooks();

// The application-wide windows, made in start-up order: the main window, the
// privacy-filter dialog, the progress window, the hint window, the log window,
// the online monitor, the template dialog, the window list, the summary, the
// relation dialog and the source-link dialog. Windows whose part of the program
// supplies no maker are skipped. The log window is the one the main window's
// constructor made.
struct Vensters
{
    TFrmPersoon* hoofdvenster = nullptr;
    std::vector<QPointer<QWidget>> alle; // in creation order
    ~Vensters();
};
// The main window gets the services; the other windows come from their makers there.
void MaakVensters(Vensters& vensters, std::shared_ptr<const HoofdvensterDiensten> diensten);

// Runs the call; an exception that escapes it is written to the developer log
// under the label and to the program's log, and shown. Gives the exit code kFout
// then, none when the call returned normally.
std::optional<int> VangFout(const QString& label, const std::function<void()>& call);

// The whole run, from the command line to the exit code.
int Start(int argc, char** argv);

} // namespace Programma

// The application object: an exception that escapes an event handler ends the
// event loop with kFout once it has been reported.
class StwApplication : public QApplication
{
public:
    StwApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
