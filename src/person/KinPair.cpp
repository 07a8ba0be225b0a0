/*
 * Works out generation, coefficient, text and sort order of a pair of ancestor numbers from the
 * numbers alone.
 */
#include "person/KinPair.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

int Generatie(std::uint64_t nummer)
{
    // Zero is split off because its bit width of 0 would give -1. Number 5 has three bits, so
    // generation 2.
    return nummer == 0 ? 0 : std::bit_width(nummer) - 1;
}

double KinPair::Coefficient() const
{
    // The pair (2, 3) has generations 1 and 1, which gives 0.25.
    return std::ldexp(1.0, -(Generatie(A) + Generatie(B)));
}

namespace {

// B padded with zeros to the width: the pair's own, else two digits for a
// one-digit number and its own length for a longer one.
QString Opgevuld(std::uint64_t b, std::int32_t breedte)
{
    const QString cijfers = QString::number(b);
    const int w = breedte != 0 ? breedte : std::max<int>(2, int(cijfers.size()));
    return cijfers.size() >= w ? cijfers : QString(w - cijfers.size(), QLatin1Char('0')) + cijfers;
}

QString Deel(std::uint64_t a, std::uint64_t b, std::int32_t breedte)
{
    QString tekst = a != 0 ? QString::number(a) : QString();
    if (b != 0 && b != 1) tekst += QLatin1Char('.') + Opgevuld(b, breedte);
    return tekst;
}

// Maps (2, 1) to (2, 0) and (3, 1) to (2, 1), so both ancestors of a couple come together, ahead
// of (2, 2).
std::tuple<std::uint64_t, std::uint64_t, std::uint8_t> Sleutel(const KinPair& p)
{
    if (p.B == 1)
        return (p.A & 1) ? std::tuple(p.A - 1, std::uint64_t(1), p.FullBlood)
                         : std::tuple(p.A, std::uint64_t(0), p.FullBlood);
    return {p.A, p.B, p.FullBlood};
}

} // namespace

QString KinPair::Notation(bool partner) const
{
    QString tekst = Deel(A, B, Width);
    if (partner && !FullBlood) {
        // With no width set, (4, 6) becomes "4.06 5.07".
        tekst += QLatin1Char(' ');
        if (A != 0) tekst += QString::number(A + 1);
        if (B != 0 && B != 1) tekst += QLatin1Char('.') + Opgevuld(B + 1, Width);
    }
    return tekst;
}

bool operator<(const KinPair& a, const KinPair& b)
{
    return Sleutel(a) < Sleutel(b);
}
