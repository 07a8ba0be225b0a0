/*
 * Keeps one process-wide shared pointer behind a mutex: installing replaces it, asking returns a
 * copy, so a service in use stays alive when another is installed meanwhile.
 */
#include "person/VerwantschapBenaming.h"

#include <mutex>

namespace {

std::mutex& Slot()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const VerwantschapBenaming>& Geinstalleerd()
{
    static std::shared_ptr<const VerwantschapBenaming> benaming;
    return benaming;
}

} // namespace

void InstalleerVerwantschapBenaming(std::shared_ptr<const VerwantschapBenaming> benaming)
{
    std::lock_guard lock(Slot());
    Geinstalleerd() = std::move(benaming);
}

std::shared_ptr<const VerwantschapBenaming> GeinstalleerdeVerwantschapBenaming()
{
    std::lock_guard lock(Slot());
    return Geinstalleerd();
}
