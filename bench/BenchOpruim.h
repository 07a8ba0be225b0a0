#pragma once
// Clean-ups that must run while the application object still lives: a
// benchmark that keeps windows or trees between its runs (in a static) hands
// their release here, and the benchmark main runs them after the last
// benchmark, before the application goes. A static destroyed after main
// returned would delete widgets without an application.

#include <functional>
#include <vector>

namespace bench_opruim {

inline std::vector<std::function<void()>>& Lijst()
{
    static std::vector<std::function<void()>> lijst;
    return lijst;
}

inline void NaAfloop(std::function<void()> opruimen)
{
    Lijst().push_back(std::move(opruimen));
}

// Runs them in the reverse order of their registration, once.
inline void RuimOp()
{
    auto& lijst = Lijst();
    while (!lijst.empty()) {
        const std::function<void()> opruimen = std::move(lijst.back());
        lijst.pop_back();
        if (opruimen) opruimen();
    }
}

} // namespace bench_opruim
