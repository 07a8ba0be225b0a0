#pragma once
// The store guard: while the program runs read-only (nsStirwen::ReadOnlyMode),
// only the one registered pack or repair worker may change the record store.
// Refused operations answer with a neutral result and leave files and flags alone.

// True when the store may be changed by the calling thread: the program is not
// read-only, or the caller is the registered owner thread (nsStirwen::StoreThreadId).
bool StoreAccessAllowed();
