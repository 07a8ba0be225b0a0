#pragma once

// The seed of a randomized round: STW_FUZZ_SEED when it is set, so that a
// failing round can be repeated, else a fresh one; printed either way.

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <random>

inline std::uint32_t FuzzSeed()
{
    bool ok = false;
    const std::uint32_t given = qEnvironmentVariable("STW_FUZZ_SEED").toUInt(&ok);
    const std::uint32_t seed = ok ? given : std::random_device{}();
    std::printf("seed %u (STW_FUZZ_SEED repeats it)\n", seed);
    return seed;
}
