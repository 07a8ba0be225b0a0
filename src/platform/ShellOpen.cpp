/*
 * Opens a path or address through a replaceable hook or, when none is set, through a desktop
 * opener run by StwThread::Synchronize. Both are kept under one mutex and copied out before the
 * call, so a hook may itself install another without hanging on the lock. With neither set,
 * ShellOpen answers false.
 */
#include "platform/ShellOpen.h"

#include "platform/StwThread.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>

namespace {

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

ShellOpenHook& Hook()
{
    static ShellOpenHook hook;
    return hook;
}

ShellOpenHook& DesktopOpener()
{
    static ShellOpenHook opener;
    return opener;
}

bool DesktopOpen(const QString& pathOrUrl)
{
    const QUrl url = ShellOpenUrl(pathOrUrl);
    if (!url.isValid()) return false;
    ShellOpenHook opener;
    {
        std::lock_guard lock(HookMutex());
        opener = DesktopOpener();
    }
    if (!opener) return false;
    bool accepted = false;
    // The lambda writes a local by reference, so this relies on Synchronize returning only after
    // it has run.
    StwThread::Synchronize([&] { accepted = opener(url.toString()); });
    return accepted;
}

} // namespace

QUrl ShellOpenUrl(const QString& pathOrUrl)
{
    // One-letter schemes are Windows drive letters, not addresses.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (pathOrUrl.isEmpty()) return QUrl();
    if (scheme.match(pathOrUrl).hasMatch()) return QUrl(pathOrUrl, QUrl::TolerantMode);
    // Made absolute first, as a file URL cannot carry the current folder a relative path counts
    // from.
    return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
}

bool ShellOpen(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty()) return false;
    ShellOpenHook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    return hook ? hook(pathOrUrl) : DesktopOpen(pathOrUrl);
}

ShellOpenHook ZetShellOpenHook(ShellOpenHook hook)
{
    std::lock_guard lock(HookMutex());
    // Handed back so the caller can restore it later; installing an empty hook brings back the
    // desktop route.
    ShellOpenHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

ShellOpenHook ZetDesktopOpener(ShellOpenHook opener)
{
    std::lock_guard lock(HookMutex());
    ShellOpenHook previous = std::move(DesktopOpener());
    DesktopOpener() = std::move(opener);
    return previous;
}
