#pragma once
// The export-busy flag: set while the groups window splits a tree off or
// writes a GEDCOM file from the persons it shows. Meanwhile the tree's shown
// person list holds only those persons, so every online-matching step (taking
// the next queued request, sending one, handling an answer) does nothing.
// Any thread reads it; the main thread sets it, always through ExportBezigScope.

#include <atomic>

namespace nsStirwen {

inline std::atomic<bool> ExportBezig{false};

// Sets the flag for its lifetime and puts back what it was, on every way out.
class ExportBezigScope
{
public:
    ExportBezigScope() : m_was(ExportBezig.exchange(true)) {}
    ~ExportBezigScope() { ExportBezig.store(m_was); }
    ExportBezigScope(const ExportBezigScope&) = delete;
    ExportBezigScope& operator=(const ExportBezigScope&) = delete;

private:
    bool m_was;
};

} // namespace nsStirwen
