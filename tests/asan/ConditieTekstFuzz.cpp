// Condition records as a damaged or foreign tree may hold them, read into texts
// under the address and undefined-behaviour sanitizers: every byte pattern of
// the 172-byte record gives a text and never an error, the value text is read
// no further than its 64 characters, and a field rule's text always starts
// with its category caption.

#include "groups/ConditieTekst.h"
#include "groups/SelectieRegel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ConditieTekstFuzz, EveryRecordGivesAText)
{
    std::mt19937 random(1101);
    const std::int32_t codes[] = {-980, 81, -982, 73, 100, 49, 86, 127, 176, 3, 46, 35, 95, 6, -969, 144, 39, 0};
    for (int i = 0; i < 50000; ++i) {
        Conditie<char16_t> c;
        auto* bytes = reinterpret_cast<unsigned char*>(&c);
        for (std::size_t b = 0; b < sizeof c; ++b)
            bytes[b] = static_cast<unsigned char>(random());
        if (i % 3 == 0) {
            c.soort = ConditieSoortRegel;
            c.regel.rubriek = codes[random() % std::size(codes)];
            c.regel.token = codes[random() % std::size(codes)];
            c.regel.conditie = static_cast<std::int16_t>(-2000 + int(random() % 24));
            c.regel.getal = static_cast<std::int32_t>(random() % 8) - 1;
        }
        QString tekst;
        ASSERT_NO_THROW(tekst = ConditieTekst(c));
        if (c.soort == ConditieSoortRegel)
            EXPECT_TRUE(tekst.startsWith(SelectieRegel::FieldCaption(c.regel.rubriek) + QStringLiteral(": ")));
        else if (c.soort != ConditieSoortVerwanten)
            EXPECT_EQ(tekst, "Onbekend");
    }
}

} // namespace
