/*
 * Builds a report's path from its kind: the template kinds join folder, name and extension without
 * checking that the file exists, the link kinds are resolved by ResolveShortCut, and a recent
 * entry comes from the settings in memory.
 */
#include "settings/ReportFilePath.h"

#include "base/PathTools.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"

QString ReportFilePath(const QString& naam, int soort, int positie)
{
    using namespace RapportSoort;
    switch (soort) {
    case StandaardTekst:
        // TemplatesFolder, also behind GraphicReportsFolder, may first copy missing shipped
        // templates, so asking for a path can write to disk.
        return nsStirwenFolder::TemplatesFolder() + naam + QStringLiteral(".qsj");
    case StandaardGrafisch:
        return nsStirwenFolder::GraphicReportsFolder() + naam + QStringLiteral(".qsj");
    case Overig:
        return nsStirwenFolder::PluginFolder() + naam + QStringLiteral(".qsj");
    case Snelkoppeling:
        return ResolveShortCut(nsStirwenFolder::PluginFolder() + naam + QStringLiteral(".lnk"),
                               {nsStirwenFolder::PluginFolder()});
    case Koppeling:
        return ResolveShortCut(nsStirwenFolder::PluginFolder() + naam + QStringLiteral(".qlnk"),
                               {nsStirwenFolder::PluginFolder()});
    case Recent:
        return positie >= 0 && positie < Nsprogrammasettings::RecentCount
                   ? Nsprogrammasettings::ProgramSettings.Path.RecentReports[positie]
                   : QString();
    default:
        return naam;
    }
}
