#pragma once
// The update run of the two update dialogs: installs a list of packages on the
// plug-in worker and, when the program itself is among them, replaces the
// running executable and offers a restart.
//
// The program replaces itself only where its folder is writable (a portable
// install); a system install is updated through the system's package manager,
// which the user is told. The old executable is kept beside it with the
// extension ".exeold" (a second name of the same file, or a copy) while it
// stays in place itself; the install puts the new one over it by one rename,
// so a whole executable is there at every moment, also after a kill. When no
// new one arrived (the package is installed only when its signed digest
// matched) the ".exeold" goes again. A restart starts the new executable
// detached (QProcess::startDetached) and ends this run.

#include "plugins/Plugin.h"
#include "plugins/thrPlugin.h"

#include <QString>
#include <QStringList>

#include <functional>

// Lets the dialog stop a run under way ("Annuleer", closing the window): a
// download ends at once, an entry being unpacked is finished first, the
// entries after it are left alone. Used on the main thread only.
class UpdateRunAfbreker
{
public:
    void BreekAf();
    bool Loopt() const { return bool(m_breekAf); }
    bool Afgebroken() const { return m_afgebroken; }

private:
    friend struct UpdateRunToegang;
    std::function<void()> m_breekAf;
    bool m_afgebroken = false;
};

struct UpdateRunHaken
{
    std::function<void(const QString& tekst)> toonFout;
    // Answers yes to the restart question.
    std::function<bool(const QString& vraag)> vraag;
    // The main window's save-changes routine.
    std::function<void()> bewaar;
    // Starts the program detached; default QProcess::startDetached.
    std::function<bool(const QString& programma, const QStringList& argumenten)> start;
    // Ends the application.
    std::function<void()> einde;
    // Set: the dialog may stop the run through it while the run lets the
    // event loop go on (the window keeps painting and answering).
    UpdateRunAfbreker* afbreker = nullptr;
};

enum class UpdateDialoog
{
    AutomatischBijwerken, // the automatic-update dialog: its whole list
    Versiebeheer,         // the version-management dialog: one entry
};

struct UpdateRunUitkomst
{
    bool geinstalleerd = false; // the worker ran
    bool herstart = false;      // the new program was started
    bool afgebroken = false;    // the user stopped the run
    QStringList mislukt;        // names of failed entries (not the program)
    QStringList redenen;        // the reason of each entry of mislukt, same order
};

// Runs the update over lijst (changed in place: Failed marks with their
// reasons). The worker runs while the main thread's event loop goes on; the
// call returns when it has ended. Every failed entry is reported with its own
// reason; nothing is reported as installed that is not on disk.
UpdateRunUitkomst VoerUpdateUit(PluginLijst& lijst, UpdateDialoog dialoog, const UpdateRunHaken& haken,
                                PluginCallback* download, PluginCallback* uitpakken, PluginCallback* totaal,
                                thrPlugin::Omgeving omgeving = thrPlugin::Omgeving::VanProgramma());

// At start-up: removes an ".exeold" left beside the running executable.
void RuimOudUitvoerbaarOp(const QString& uitvoerbaar);
// At start-up: settles an install of a program package that was cut short
// (PakketInstallatie::HerstelOnderbroken) in the program folder, and in the
// executable's folder where the program may replace itself (writable).
void RondPakketInstallatieAf(const QString& uitvoerbaar);
