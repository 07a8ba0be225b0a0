#pragma once
// What the main-window benchmarks share: the generated tree they open, kept in
// the system's temporary folder between runs, and the program folder, settings
// and hooks of a run in which no question is ever shown.

#include "base/nsStirwen.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/Programma.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "GecachteBoom.h"
#include "tree/BoomFixture.h"
#include "ui/TFrmLog.h"
#include "ui/TdlgQuestion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace hoofdvenster_bench {

// The generated tree of that many persons, kept for the main window's
// benchmarks; empty when it could not be made.
inline QString GecachteBoom(std::uint32_t personen, bool gebruiker = false)
{
    return bench_boom::KeptTree(QStringLiteral("stirwen-bench-mainwindow-open"), QStringLiteral("Venster"), personen,
                                gebruiker);
}

// Program folder, settings and hooks of a run; no question is ever shown.
struct Omgeving
{
    QTemporaryDir map;
    // The program's services, for the windows of the run.
    std::shared_ptr<HoofdvensterDiensten> diensten;
    Omgeving()
    {
        nsStirwen::ZetProgramFolder(map.path() + QStringLiteral("/"));
        nsStirwenFolder::ZetDocumentsFolder(map.path() + QStringLiteral("/"));
        diensten = std::make_shared<HoofdvensterDiensten>(Programma::InstalleerHooks());
        ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{7, false}; });
        Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 900;
        Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    }
    ~Omgeving()
    {
        ZetQuestionDialogHook({});
        delete TFrmLog::Instance();
    }
};

} // namespace hoofdvenster_bench
