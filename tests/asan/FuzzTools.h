#pragma once

// Helpers of the randomized tests.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <climits>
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

// Bytes of a file damaged in 1 to 5 places: a byte changed, bytes put in, the
// rest cut off, a wild 32-bit length or count (negative, the extremes, the
// magic of a text-store record, random), or a run taken out.
inline void FuzzDamage(QByteArray& bytes, std::mt19937& rng)
{
    const int hits = std::uniform_int_distribution<int>(1, 5)(rng);
    for (int h = 0; h < hits; ++h) {
        const qsizetype at = bytes.isEmpty() ? 0 : static_cast<qsizetype>(rng() % bytes.size());
        switch (rng() % 5) {
        case 0:
            if (!bytes.isEmpty()) bytes[at] = static_cast<char>(rng());
            break;
        case 1:
            bytes.insert(at, QByteArray(static_cast<qsizetype>(1 + rng() % 9), static_cast<char>(rng())));
            break;
        case 2:
            bytes.truncate(at);
            break;
        case 3: { // a wild length or count
            char raw[4];
            const std::int32_t wild[] = {-1, -2, INT32_MIN, INT32_MAX, 0x0C4E7B12, static_cast<std::int32_t>(rng())};
            qToLittleEndian(wild[rng() % 6], raw);
            if (at + 4 <= bytes.size()) bytes.replace(at, 4, QByteArray(raw, 4));
            break;
        }
        default:
            if (at + 1 < bytes.size())
                bytes.remove(at, static_cast<qsizetype>(1 + rng() % (bytes.size() - at - 1)));
            break;
        }
    }
}
