#pragma once
// A small tree for the person model's tests: person 1 (a man) with the partners,
// children and records a test adds, loaded into an assembled person.

#include "personmodel/PersonComplete.h"
#include "tree/KleineBoom.h"

#include <memory>

class PersonModelBoom : public KleineBoom
{
protected:
    // A partner of person 1 with a relation-event record of the form.
    void Partner(std::uint32_t ander, std::uint32_t code, std::uint16_t vorm = RelatievormHuwelijk)
    {
        Link(1, ander, RelatiePartner, 0, code);
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = 1;
        h.Persoon2 = std::int32_t(ander);
        h.Relatievorm = vorm;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    }
    HUWELIJK Huwelijk(std::uint32_t code) const
    {
        HUWELIJK h{std::int32_t(code)};
        boom->LeesHuwelijkRecord(h);
        return h;
    }
    std::unique_ptr<PersonComplete> Laden(std::uint32_t persoon = 1)
    {
        return std::make_unique<PersonComplete>(boom.get(), persoon, true);
    }
};
