#pragma once
// The counters of support/FileSystemSteps.h, for the other source files of a
// test binary whose one file includes that header: a test in any of them may
// arm the counting and choose the step at which the child is killed.

#include <atomic>
#include <cstdint>

namespace filesystem_steps {

inline std::atomic<bool> armed{false};
inline std::atomic<std::int64_t> taken{0};
inline std::int64_t killAt = 0; // 0: never
// A child that only ever ends by SIGKILL loses nothing of the page cache, so its
// syncs may pass without reaching the disk: they still count as changes.
inline bool skipSync = false;

} // namespace filesystem_steps
