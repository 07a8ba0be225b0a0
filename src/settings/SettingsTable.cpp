/*
 * Remembers each finished log line in a set, so the same key with another stored value is logged
 * again. The lock covers the set, not the logging.
 */
#include "settings/SettingsTable.h"

#include "base/Log.h"

#include <mutex>
#include <set>

void LogSettingReplaced(const QString& section, const QString& key, int32_t stored, int32_t used)
{
    static std::mutex mutex;
    static std::set<QString> logged;
    const QString line = QStringLiteral("Instelling %1/%2=%3 valt buiten het bereik; %4 gebruikt")
                             .arg(section, key, QString::number(stored), QString::number(used));
    {
        std::lock_guard lock(mutex);
        if (!logged.insert(line).second) return;
    }
    StwLog::Log(line);
}
