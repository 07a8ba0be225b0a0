/*
 * Decodes two old list formats from raw bytes, clipping each stored count to the whole 32-bit
 * words left. Numbers are appended to the caller's vector and stay there on failure.
 */
#include "filemaint/OudeLijsten.h"

#include <QtEndian>

#include <algorithm>

namespace OudeBoom {

namespace {

constexpr std::uint32_t kGroeplijstMagic = 0x0C4E7B12;

// The caller must have checked that four bytes remain from this offset, since nothing is checked
// here.
std::uint32_t Le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

} // namespace

bool LeesGroeplijsten(const QByteArray& bytes, std::vector<GroepLid>& leden, QString& fout)
{
    qsizetype at = 0;
    const qsizetype size = bytes.size();
    // A block cut off before its count adds nothing.
    while (size - at >= 12) {
        if (Le32(bytes, at) != kGroeplijstMagic) {
            fout = QStringLiteral("Groepbestand corrupt");
            return false;
        }
        const std::uint32_t groep = Le32(bytes, at + 4);
        const std::uint32_t aantal = Le32(bytes, at + 8);
        at += 12;
        // Never further than the file goes, whatever the count says.
        const qsizetype passen = (size - at) / 4;
        // With a count of 5 and 14 bytes left, passen is 3: three persons are added and the last
        // two bytes are ignored.
        const qsizetype lezen = std::min<qsizetype>(static_cast<qsizetype>(aantal), passen);
        for (qsizetype i = 0; i < lezen; ++i, at += 4)
            leden.push_back({groep, Le32(bytes, at)});
        if (lezen < static_cast<qsizetype>(aantal)) break;
    }
    return true;
}

bool LeesBladwijzers(const QByteArray& bytes, std::vector<std::uint32_t>& personen, QString& fout)
{
    if (bytes.size() < 4) {
        fout = QStringLiteral("Bladwijzerbestand zonder aantal");
        // Empty input returns true although fout is set, so callers must go by the return value; 1
        // to 3 bytes return false.
        return bytes.isEmpty();
    }
    const std::uint32_t aantal = Le32(bytes, 0);
    const qsizetype passen = (bytes.size() - 4) / 4;
    // A count of 10 in 22 bytes gives (22 - 4) / 4 = 4 numbers, then false.
    const qsizetype lezen = std::min<qsizetype>(static_cast<qsizetype>(aantal), passen);
    personen.reserve(static_cast<std::size_t>(lezen));
    for (qsizetype i = 0; i < lezen; ++i)
        personen.push_back(Le32(bytes, 4 + 4 * i));
    if (lezen < static_cast<qsizetype>(aantal)) {
        fout = QStringLiteral("Bladwijzerbestand afgebroken: %1 van %2 bladwijzers gelezen")
                   .arg(lezen)
                   .arg(aantal);
        return false;
    }
    return true;
}

} // namespace OudeBoom
