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

// Raised when the generator makes other trees, so that a kept tree of an
// older generator is not taken.
constexpr int kGeneratorVersie = 1;

// The generated tree of that many persons; empty when it could not be made.
// With gebruiker, the tree as users keep them (BoomFixtureOpties::Gebruiker:
// facts, sources, pictures, births up to this year).
inline QString GecachteBoom(std::uint32_t personen, bool gebruiker = false)
{
    const QString map = QDir::tempPath() + QStringLiteral("/stirwen-bench-mainwindow-open");
    QDir().mkpath(map);
    const QString container = map + QStringLiteral("/Venster%1v%2%3.stwf")
                                        .arg(personen)
                                        .arg(kGeneratorVersie)
                                        .arg(gebruiker ? QStringLiteral("g") : QString());
    if (QFileInfo::exists(container)) return container;
    auto boom = MaakGevuldeBoom(container, personen, 1, nullptr,
                                gebruiker ? BoomFixtureOpties::Gebruiker() : BoomFixtureOpties{});
    if (!boom || !boom->BoomBewaren()) {
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(container);
        return {};
    }
    return container;
}

// Program folder, settings and hooks of a run; no question is ever shown.
struct Omgeving
{
    QTemporaryDir map;
    // The program's services, for the windows of the run.
    std::shared_ptr<HoofdvensterDiensten> diensten;
    Omgeving()
    {
        nsStirwen::SetProgramFolder(map.path() + QStringLiteral("/"));
        nsStirwenFolder::SetDocumentsFolder(map.path() + QStringLiteral("/"));
        diensten = std::make_shared<HoofdvensterDiensten>(Programma::InstalleerHooks());
        SetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{7, false}; });
        Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 900;
        Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    }
    ~Omgeving()
    {
        SetQuestionDialogHook({});
        delete TFrmLog::Instance();
    }
};

} // namespace hoofdvenster_bench
