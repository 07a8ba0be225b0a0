#pragma once
// Start-up markers for timing the program from outside: when the environment
// variable STIRWEN_STARTMELDING is set (to anything but empty), the program
// writes one line to its error output when the main window is first painted
// ("stirwen-start venster <ns>") and when the first person is first painted in
// it ("stirwen-start persoon <ns>"); <ns> is the monotonic clock in
// nanoseconds, the clock of std::chrono::steady_clock, so that the caller can
// take the time from its own start of the process. The start-up writes a line
// of the same form at each of its steps (Markeer). Off (and costing next to
// nothing) when the variable is not set.

class TFrmPersoon;

namespace StartMelding {

// True when the variable is set (read once).
bool Aan();

// Writes "stirwen-start <stap> <ns>" when the variable is set.
void Markeer(const char* stap);

// Watches the window's first paints when the variable is set; nothing otherwise.
void Volg(TFrmPersoon& venster);

} // namespace StartMelding
