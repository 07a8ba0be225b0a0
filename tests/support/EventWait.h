#pragma once
// Running the main event loop in tests until something has happened.

#include <functional>

// Runs the event loop until the condition holds (checked every few milliseconds) or
// the time is up; answers the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for the given time, blocking in between as the program does.
void RunEventLoopFor(int milliseconds);
