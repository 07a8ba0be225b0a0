#pragma once
// Syncing the data of several open files at once: one call hands the disk
// every file, one wait takes them back, so a caller waits about as long as for
// one sync instead of one after the other.

#include <vector>

// Syncs the data of fd (fdatasync, retried when interrupted); false when the
// system could not.
bool SyncData(int fd);

// Syncs every descriptor of fds; ok[i] (resized to fds.size()) is 1 when the
// i-th is on the disk. The asynchronous syncs of a thread share one kernel
// context, made at the first call and kept while the thread lives; a file that
// cannot be handed over, or every one when the calls are missing, is synced
// on the calling thread.
void SyncSideBySide(const std::vector<int>& fds, std::vector<char>& ok);
