#pragma once
// A person's kinship to the reference person as two ancestor numbers: the
// numbering of the common ancestor seen from the reference person (first) and
// from the person (second). (1, 1) is the reference person itself.

#include <cstdint>

struct KinCode
{
    std::uint64_t Voorouder1 = 0;
    std::uint64_t Voorouder2 = 0;
    std::int32_t ZekerheidWaarde = 0; // how certain the line is; not interpreted here
    std::uint8_t VolleLijn = 0;       // full-blood line
    std::int32_t Extra = 0;

    KinCode() = default;
    KinCode(std::uint64_t voorouder1, std::uint64_t voorouder2, std::int32_t zekerheid = 0, bool volleLijn = false)
        : Voorouder1(voorouder1), Voorouder2(voorouder2), ZekerheidWaarde(zekerheid), VolleLijn(volleLijn ? 1 : 0)
    {
    }

    std::uint64_t Code1() const { return Voorouder1; }
    std::uint64_t Code2() const { return Voorouder2; }
    std::int32_t Zekerheid() const { return ZekerheidWaarde; }
    bool Leeg() const { return Voorouder1 == 0 && Voorouder2 == 0; }

    friend bool operator==(const KinCode&, const KinCode&) = default;
};

static_assert(sizeof(KinCode) == 32);
