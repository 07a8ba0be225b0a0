#pragma once
// How two persons descend from one common ancestor: the ancestor's number seen
// from the first person (A) and from the second (B). Ancestor numbers: 1 is the
// person itself, the father of n is 2n and the mother 2n + 1. A = 0 is no pair;
// (1, 1) is the person itself. A person record holds two of them, its kinship to
// the reference person.

#include <QString>

#include <cstddef>
#include <cstdint>

// The generation of an ancestor number: the position of its highest set bit
// (1 is 0, parents 1, grandparents 2); 0 for 0.
int Generatie(std::uint64_t nummer);

struct KinPair
{
    std::uint64_t A = 0;
    std::uint64_t B = 0;
    // The least reliable link on the two lines: 0 "Zeker" to 3 "Onbetrouwbaar".
    std::uint32_t Reliability = 0;
    // Set on the code of the second partner of a couple of common ancestors when
    // the code of the first partner (both numbers one lower) is there too.
    std::uint8_t FullBlood = 0;
    // The digits to which B is padded in the notation; 0 when none is set.
    std::int32_t Width = 0;

    KinPair() = default;
    KinPair(std::uint64_t a, std::uint64_t b, std::uint32_t reliability = 0, bool fullBlood = false,
            std::int32_t width = 0)
        : A(a), B(b), Reliability(reliability), FullBlood(fullBlood ? 1 : 0), Width(width)
    {
    }

    bool Leeg() const { return A == 0 && B == 0; }

    // 0.5 raised to the sum of the generations of A and B.
    double Coefficient() const;
    // The pair as text: A, then "." and B padded with zeros (when B is neither 0
    // nor 1); with partner set and no full-blood flag, a blank and the partner's
    // pair (both numbers one higher) in the same way.
    QString Notation(bool partner = false) const;

    // Equal in A, B and FullBlood; reliability and width are no part of it.
    friend bool operator==(const KinPair& a, const KinPair& b)
    {
        return a.A == b.A && a.B == b.B && a.FullBlood == b.FullBlood;
    }
    // The order codes are collected in: a pair whose relative is the ancestor
    // itself (B 1) counts as (A - 1, 1) for an odd A and (A, 0) for an even A;
    // then A, B and FullBlood (not set first).
    friend bool operator<(const KinPair& a, const KinPair& b);
};

static_assert(sizeof(KinPair) == 32);
static_assert(offsetof(KinPair, Reliability) == 16 && offsetof(KinPair, FullBlood) == 20 &&
              offsetof(KinPair, Width) == 24);
