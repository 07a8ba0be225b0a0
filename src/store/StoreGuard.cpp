#include "store/StoreGuard.h"

#include "base/nsStirwen.h"
#include "platform/StwThread.h"

std::atomic<bool>& ReadOnlyMode()
{
    return nsStirwen::ReadOnlyMode;
}

bool StoreAccessAllowed()
{
    if (!ReadOnlyMode().load()) return true;
    return CurrentThreadId() == nsStirwen::StoreThreadId.load();
}
