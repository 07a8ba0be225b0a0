#pragma once
// The tests' look at StwAtomicFile's commits (platform/FileSystem.h): the hook is
// called with the target's path right after the rename, before the attribute
// sidecar and the folder sync. An empty hook: none.

#include <QString>

#include <functional>

void ZetCommitRenamedHookForTests(std::function<void(const QString& path)> hook);
