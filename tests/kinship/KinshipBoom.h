#pragma once
// Small hand-made trees for the kinship tests: persons by sex, parent links with
// their sub-kind and reliability, made as the program makes and opens trees.

#include "reports/StamboomGeneratorFixture.h"
#include "support/TempDir.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <memory>

class KinshipBoom
{
public:
    std::uint32_t Man() { return m_inhoud.NieuwePersoon(GeslachtMan); }
    std::uint32_t Vrouw() { return m_inhoud.NieuwePersoon(GeslachtVrouw); }
    std::uint32_t Onbekend() { return m_inhoud.NieuwePersoon(GeslachtOnbekend); }
    // A parent link of the child (the tree adds the child link of the parent).
    void Ouder(std::uint32_t kind, std::uint32_t ouder, std::uint32_t zekerheid = 0,
               std::int32_t subsoort = SubsoortBiologisch)
    {
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        e.Subsoort = subsoort;
        e.Zekerheid = zekerheid;
        m_inhoud.koppelingen.push_back(e);
    }
    // A child of both parents (either may be 0).
    std::uint32_t Kind(bool man, std::uint32_t vader, std::uint32_t moeder)
    {
        const std::uint32_t k = man ? Man() : Vrouw();
        if (vader) Ouder(k, vader);
        if (moeder) Ouder(k, moeder);
        return k;
    }
    // The tree; made on the first call.
    const Stamboom& Boom()
    {
        if (!m_boom) {
            m_boom = NieuweLegeBoom(m_dir.FilePath(QStringLiteral("Kinship.stwf")));
            EXPECT_TRUE(m_boom && VulBoom(*m_boom, m_inhoud));
        }
        return *m_boom;
    }

private:
    TempDir m_dir;
    BoomInhoud m_inhoud;
    std::unique_ptr<Stamboom> m_boom;
};
