// The rows of the text-maintenance window: the values each row keeps and the
// order of the rows.

#include "personmodel/PersoonRegels.h"

#include <gtest/gtest.h>

TEST(PersoonRegels, RowsKeepTheirValuesInTheOrderAdded)
{
    const struct
    {
        std::int32_t persoon, veldcode;
        QString tekst;
    } rijen[] = {
        // One person with the same place for birth and death gives two rows.
        {12, 38, QStringLiteral("Jan Smit, 1850-1920")},
        {12, 77, QStringLiteral("Jan Smit, 1850-1920")},
        {3, 275, QStringLiteral("Els de Vries")},
        {40, 26, QString()},
        {3, 18, QStringLiteral("Els de Vries")},
    };
    PersoonRegels regels;
    EXPECT_EQ(regels.Count(), 0u);
    EXPECT_EQ(regels.begin(), regels.end());
    for (const auto& r : rijen) regels.Add(r.persoon, r.veldcode, r.tekst);
    ASSERT_EQ(regels.Count(), std::size(rijen));
    std::size_t i = 0;
    for (const PersoonRegel& regel : regels) {
        EXPECT_EQ(regel.Persoon(), rijen[i].persoon) << i;
        EXPECT_EQ(regel.Veldcode(), rijen[i].veldcode) << i;
        EXPECT_EQ(regel.Tekst(), rijen[i].tekst) << i;
        ++i;
    }
    EXPECT_EQ(i, std::size(rijen));
    EXPECT_EQ(regels[1].Veldcode(), 77);
}
