#include "settings/Nsprogrammasettings.h"

namespace Nsprogrammasettings {

void AddRecentReport(const QString& path)
{
    const QString added = path; // the caller may pass one of the slots
    QString* slots = ProgramSettings.Path.RecentReports;
    int i = 0;
    while (i < RecentCount && !slots[i].isEmpty() && slots[i] != added)
        ++i;
    // A path already listed moves to the top; otherwise the last entry of a
    // full list falls out.
    const int last = i == RecentCount ? RecentCount - 1 : i;
    for (int k = last; k >= 1; --k)
        slots[k] = slots[k - 1];
    slots[0] = added;
}

void RemoveRecentReport(const QString& path)
{
    const QString removed = path;
    QString* slots = ProgramSettings.Path.RecentReports;
    int i = 0;
    int shift = 0;
    for (; i + shift < RecentCount && !slots[i].isEmpty(); ++i) {
        if (slots[i] == removed) shift = 1;
        slots[i] = i + shift < RecentCount ? slots[i + shift] : QString();
    }
    for (; i < RecentCount; ++i)
        slots[i].clear();
}

bool IsRecentReport(const QString& path, int n)
{
    const QString* slots = ProgramSettings.Path.RecentReports;
    for (int i = 0; i < n && i < RecentCount && !slots[i].isEmpty(); ++i)
        if (slots[i] == path) return true;
    return false;
}

} // namespace Nsprogrammasettings
