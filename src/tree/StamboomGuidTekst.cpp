/*
 * Starts from 36 hyphens and overwrites them with digits, highest first, stepping over one
 * position between groups so that the hyphen there remains.
 */
#include "tree/StamboomGuidTekst.h"

QString StamboomGuidTekst(const StamboomGuid& guid)
{
    static constexpr char kCijfers[] = "0123456789ABCDEF";
    QString tekst(36, QLatin1Char('-'));
    qsizetype at = 0;
    const auto schrijf = [&](std::uint64_t waarde, int cijfers) {
        for (int i = cijfers - 1; i >= 0; --i)
            tekst[at++] = QLatin1Char(kCijfers[(waarde >> (4 * i)) & 0xFu]);
    };
    schrijf(guid.Data1, 8);
    ++at;
    schrijf(guid.Data2, 4);
    ++at;
    schrijf(guid.Data3, 4);
    ++at;
    // The first two bytes of Data4 form the fourth group: 0x8A and 0x01 give 8A01.
    schrijf((std::uint64_t(guid.Data4[0]) << 8) | guid.Data4[1], 4);
    ++at;
    std::uint64_t rest = 0;
    for (int i = 2; i < 8; ++i)
        rest = (rest << 8) | guid.Data4[i];
    schrijf(rest, 12);
    return tekst;
}
