#pragma once

// What the relation orders need of the tree: the relation-event records and the
// surnames.

#include "person/Perel.h"
#include "tree/Stamboom.h"

#include <optional>

class BoomPerelBron final : public PerelBron
{
public:
    explicit BoomPerelBron(const Stamboom& boom) : m_boom(boom) {}
    std::optional<HUWELIJK> RelatieGebeurtenis(std::uint32_t code) const override
    {
        HUWELIJK h;
        m_boom.LeesHuwelijk(code, 0, 0, h, false);
        if (h.RelatieCode == 0 && code != 0) return std::nullopt;
        return h;
    }
    QString Achternaam(std::int32_t nummer) const override
    {
        return m_boom.Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(nummer));
    }

private:
    const Stamboom& m_boom;
};
