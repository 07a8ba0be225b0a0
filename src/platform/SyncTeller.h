#pragma once
// How many calls other threads have handed to the main thread through
// StwThread::Synchronize since the start of the process: for measuring how
// often a worker makes the main thread wait for it. Calls made on the main
// thread itself, queued calls (StwThread::Queue) and the end notification
// that every worker hands over when it ends are not counted.

#include <cstdint>

std::uint64_t SynchronizedCalls();
