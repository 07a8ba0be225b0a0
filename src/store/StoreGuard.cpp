/*
 * Reads the mode first; thread ids matter only when it is read-only.
 */
#include "store/StoreGuard.h"

#include "base/nsStirwen.h"
#include "platform/StwThread.h"

bool StoreAccessAllowed()
{
    if (!nsStirwen::ReadOnlyMode.load()) return true;
    return CurrentThreadId() == nsStirwen::StoreThreadId.load();
}
