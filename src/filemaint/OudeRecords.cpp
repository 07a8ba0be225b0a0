/*
 * Turns records of an older tree into their current form, one record per call, without changing
 * the input. Persons, births and deaths are copied whole and only get their time words repacked;
 * facts, material, conditions and value-adds start from a fresh record and take over chosen
 * fields. The functions share no state and can run in any order.
 */
#include "filemaint/OudeRecords.h"

#include "platform/CodePage.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace OudeBoom {

namespace {

// The offset counts bytes from the start of the record and needs no alignment. Nothing checks that
// offset + 4 stays inside the record; the caller must see to that.
template <class R> std::uint32_t U32(const R& record, std::size_t offset)
{
    return qFromLittleEndian<std::uint32_t>(reinterpret_cast<const unsigned char*>(&record) + offset);
}

template <class R> std::int32_t I32(const R& record, std::size_t offset)
{
    return static_cast<std::int32_t>(U32(record, offset));
}

template <class R> void Zet32(R& record, std::size_t offset, std::uint32_t value)
{
    qToLittleEndian(value, reinterpret_cast<unsigned char*>(&record) + offset);
}

// The detour through int8_t keeps the sign when widening: a stored 0xFF becomes -1, not 255.
std::int32_t Byte(const std::uint8_t* bytes, std::size_t offset)
{
    return static_cast<std::int8_t>(bytes[offset]);
}

} // namespace

std::uint32_t PackTime(std::uint32_t ms)
{
    if (ms == 0) return 0;
    const std::uint32_t h = ms / 3600000;
    std::uint32_t r = ms - h * 3600000;
    const std::uint32_t m = r / 60000;
    r -= m * 60000;
    const std::uint32_t s = r / 1000;
    r -= s * 1000;
    const std::uint32_t c = r / 10;
    // 45296780 ms is 12:34:56.78, so h = 12, m = 34, s = 56 and c = 78, packed as 52617294. A time
    // of 1 to 9 ms packs to 0, just as no time does.
    return ((h & 31u) << 22) | ((m & 63u) << 16) | ((s & 63u) << 10) | (c & 1023u);
}

// Convert a record once only: a second pass would take the packed times for milliseconds.
PERSOON PersoonVanOud(const PERSOON& oud)
{
    PERSOON nieuw = oud;
    Zet32(nieuw, 8, PackTime(U32(oud, 8)));
    Zet32(nieuw, 16, PackTime(U32(oud, 16)));
    return nieuw;
}

GEBOORTE GeboorteVanOud(const GEBOORTE& oud)
{
    GEBOORTE nieuw = oud;
    Zet32(nieuw, 20, PackTime(U32(oud, 20)));
    return nieuw;
}

OVERLIJDEN OverlijdenVanOud(const OVERLIJDEN& oud)
{
    OVERLIJDEN nieuw = oud;
    Zet32(nieuw, 4, PackTime(U32(oud, 4)));
    return nieuw;
}

std::uint32_t EigenaarVanOudFeit(const FEIT& oud)
{
    return U32(oud, 0);
}

FEIT FeitVanOud(const FEIT& oud)
{
    FEIT nieuw;
    // Word 0 is not copied: it holds the owner, which EigenaarVanOudFeit returns separately, and
    // would otherwise pass for the number of the new fact.
    Zet32(nieuw, 4, U32(oud, 4));
    Zet32(nieuw, 8, U32(oud, 8));
    // The postal code up to its zero; the rest of the field stays cleared.
    const auto* bron = reinterpret_cast<const char*>(&oud) + 12;
    auto* doel = reinterpret_cast<char*>(&nieuw) + 12;
    // Stopping at 15 keeps the last of the 16 bytes (12 to 27) zero, even if the old field has no
    // zero.
    for (int i = 0; i < 15 && bron[i] != 0; ++i)
        doel[i] = bron[i];
    for (std::size_t offset = 28; offset < 64; offset += 4)
        Zet32(nieuw, offset, U32(oud, offset));
    return nieuw;
}

OudMateriaal MateriaalVanOud(const ARCHIVE_UNTIL_61& oud)
{
    OudMateriaal m;
    m.Persoon = I32(oud, 0);
    m.Bestandsnaam = I32(oud, 4);
    m.Woord8 = I32(oud, 8);
    m.Publiceren = (oud.Bytes[12] & 1u) != 0;
    m.Mediasoort = I32(oud, 16);
    m.Volgorde = I32(oud, 20);
    m.Record = I32(oud, 24);
    return m;
}

Conditie<char16_t> ConditieVanOud(const Conditie<char>& oud)
{
    Conditie<char16_t> nieuw(0, 0);
    nieuw.groep = U32(oud, 0);
    nieuw.persoon = U32(oud, 4);
    nieuw.soort = oud.Bytes[12];
    // A kinship selection reads its own words at 100 and 104 and returns early, so the rule fields
    // are not filled from it.
    if (nieuw.soort == ConditieSoortVerwanten) {
        VerwantenKeuze keuze;
        keuze.keuzes = U32(oud, 100);
        keuze.graad = U32(oud, 104);
        nieuw.SetVerwantenKeuze(keuze);
        return nieuw;
    }
    ConditieRegel& regel = nieuw.regel;
    regel.rubriek = I32(oud, 16);
    regel.token = I32(oud, 20);
    // Narrowed to 16 signed bits first, so 0xFFFF arrives as -1 and not as 65535.
    regel.conditie = static_cast<std::int16_t>(qFromLittleEndian<std::uint16_t>(oud.Bytes + 24));
    // The value text: 66 bytes up to the first zero, cut to 64 characters.
    QByteArrayView tekst(reinterpret_cast<const char*>(oud.Bytes + 26), 66);
    const qsizetype nul = tekst.indexOf('\0');
    // Without a zero all 66 bytes count as text.
    if (nul >= 0) tekst = tekst.first(nul);
    const QString waarde = CodePageToUnicode(tekst, CodePage::Windows1252);
    // The limit applies after conversion, in UTF-16 units: a full 66-byte text loses its last two
    // characters.
    const qsizetype n = std::min<qsizetype>(waarde.size(), ConditieRegel::kMaxTekst);
    std::memcpy(regel.waarde, waarde.utf16(), std::size_t(n) * sizeof(char16_t));
    regel.getal = I32(oud, 92);
    regel.opties = U32(oud, 96) & 3u;
    return nieuw;
}

MyHeritageValueAdd ValueAddVanOud(const MyHeritageValueAddVersie6& oud)
{
    MyHeritageValueAdd nieuw;
    nieuw.personNumber = I32(oud, 0);
    nieuw.kind = Byte(oud.Bytes, 4);
    nieuw.matchType = Byte(oud.Bytes, 5);
    nieuw.category = Byte(oud.Bytes, 6);
    nieuw.isAddition = Byte(oud.Bytes, 7);
    nieuw.legacyValue = I32(oud, 8);
    nieuw.legacyFlags = U32(oud, 12);
    return nieuw;
}

} // namespace OudeBoom
