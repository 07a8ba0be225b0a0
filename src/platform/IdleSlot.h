#pragma once
// The application's one idle handler. A window that wants idle time installs its
// handler when it is activated and removes it when it is deactivated; installing
// replaces whatever handler was there.
//
// The handler runs on the main thread when the event queue has run empty. When it
// sets done to false it has more to do and is called again shortly, by a timer;
// with done left true it waits for the next time the queue runs empty. Calls are
// spaced at least a few milliseconds apart, so a handler that itself causes events
// cannot keep the processor busy.

#include <functional>

using IdleHandler = std::function<void(bool& done)>;

// Installs the handler (an empty one removes it) and returns the one it replaces.
// The owner is any address the installer recognises itself by; see ClearIdleHandler.
// Main thread only.
IdleHandler ZetIdleHandler(IdleHandler handler, const void* owner = nullptr);

// Removes the handler when it was installed by this owner; true when it was.
bool ClearIdleHandler(const void* owner);

bool HasIdleHandler();
const void* IdleHandlerOwner();
