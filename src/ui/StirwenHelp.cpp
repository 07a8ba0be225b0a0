/*
 * Finds the help context number for a control and opens the program's help file through the
 * system. ShowForControl walks up the parents for a number and passes it to Show, which remembers
 * it and hands over the file. The number does not choose a page; it is only kept and, in test
 * mode, logged.
 */
#include "ui/StirwenHelp.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/ShellOpen.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<StirwenHelp>& InstanceRef()
{
    static std::unique_ptr<StirwenHelp> instance;
    return instance;
}

QString& HelpFileOverride()
{
    static QString path;
    return path;
}

// Controls that in the designer draw on their parent rather than being windows of
// their own; help for them is the general help.
bool IsWindowedControl(const QWidget* control)
{
    // A control without a kind, such as one of the program's own windows, matches nothing below
    // and counts as windowed.
    const QString kind = VclClassName(control);
    for (const char* graphic : {"TLabel", "TImage", "TShape", "TBevel", "TSpeedButton"})
        if (kind.compare(QLatin1String(graphic), Qt::CaseInsensitive) == 0) return false;
    return true;
}

} // namespace

StirwenHelp& StirwenHelp::Instance()
{
    // After Release the next call makes a new instance, whose last context is -1 again.
    if (!InstanceRef()) InstanceRef().reset(new StirwenHelp);
    return *InstanceRef();
}

void StirwenHelp::Release()
{
    InstanceRef().reset();
}

int StirwenHelp::ContextForControl(const QWidget* control)
{
    if (!control || !IsWindowedControl(control)) return 0;
    // An edit with 0 on a panel with 0 in a form with 120 gives 120. The walk also passes from a
    // dialog to its owner window.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (const int context = HelpContext(w); context != 0) return context;
    return 0;
}

void StirwenHelp::ShowForControl(const QWidget* control)
{
    Show(ContextForControl(control));
}

QString StirwenHelp::HelpFile()
{
    if (!HelpFileOverride().isEmpty()) return HelpFileOverride();
    // Only the last suffix is dropped: "stirwen.exe" gives "stirwen.chm".
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    return executable.absolutePath() + QLatin1Char('/') + executable.completeBaseName() +
           QStringLiteral(".chm");
}

void StirwenHelp::ZetHelpFile(const QString& path)
{
    HelpFileOverride() = path;
}

void StirwenHelp::Show(int context)
{
    // Stored before the file is looked for, so LastContext also answers when the help file is
    // missing.
    m_lastContext = context;
    const QString file = HelpFile();
    if (QFileInfo(file).isFile()) {
        if (nsStirwen::TestMode) StwLog::Log(QStringLiteral("Help context %1").arg(context));
        // Without a program for the help file the desktop takes nothing.
        if (!ShellOpen(file))
            ShowError(
                Vertaal(QStringLiteral("Er is geen programma gevonden om het helpbestand %1 te openen."))
                    .arg(QDir::toNativeSeparators(file)));
        return;
    }
    ShowError(
        Vertaal(QStringLiteral("Het helpbestand %1 is niet gevonden.")).arg(QDir::toNativeSeparators(file)));
}
