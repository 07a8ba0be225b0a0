#pragma once

// Helpers of the randomized tests.

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <random>

// The seed of a randomized round: STW_FUZZ_SEED when it is set, so that a
// failing round can be repeated, else a fresh one; printed either way.
inline std::uint32_t FuzzSeed()
{
    bool ok = false;
    const std::uint32_t given = qEnvironmentVariable("STW_FUZZ_SEED").toUInt(&ok);
    const std::uint32_t seed = ok ? given : std::random_device{}();
    std::printf("seed %u (STW_FUZZ_SEED repeats it)\n", seed);
    return seed;
}

// A text changed in 1 to maxEdits places: a cut of 1 to maxCut characters, a
// random UTF-16 unit, or one of the pieces put in.
template <std::size_t N>
QString FuzzMutate(QString text, std::mt19937& rng, const char16_t* const (&pieces)[N], int maxEdits, int maxCut)
{
    const int edits = 1 + int(rng() % std::uint32_t(maxEdits));
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
        const qsizetype at = qsizetype(rng() % std::uint32_t(text.size()));
        switch (rng() % 3) {
        case 0: text.remove(at, 1 + qsizetype(rng() % std::uint32_t(maxCut))); break;
        case 1: text[at] = QChar(char16_t(rng() % 0x10000)); break;
        default: text.insert(at, QString::fromUtf16(pieces[rng() % N])); break;
        }
    }
    return text;
}
