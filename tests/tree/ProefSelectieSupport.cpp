/*
 * Judges persons against a group's field rules with a few fixed comparisons, and logs what was
 * done. The maker hands out selections that hold their own copy of the conditions but only refer
 * to the tree and the log, so both must outlive them.
 */
#include "ProefSelectieSupport.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>

namespace {

class ProefSelectie final : public GroepSelectie
{
public:
    ProefSelectie(Stamboom& boom, std::vector<Conditie<char16_t>> condities, ProefSelectieLog* log)
        : m_boom(boom), m_condities(std::move(condities)), m_log(log)
    {
    }

    bool Voldoet(const PERSOON_REC& persoon) override
    {
        // Logged before the rules are looked at, so a rejected person counts as tested too.
        if (m_log) m_log->getest.push_back(persoon.Persoon.Nummer);
        bool regel = false;
        for (const Conditie<char16_t>& c : m_condities) {
            if (c.Soort() != ConditieSoortRegel) continue;
            regel = true;
            if (!Regel(persoon, c.GetRegel())) return false;
        }
        // Without a field rule nobody passes: an empty list of conditions gives false.
        return regel;
    }

    bool GebruiktRelaties() const override
    {
        // Only a partner rule reads the relation index; the other two look at the person record
        // alone.
        return std::any_of(m_condities.begin(), m_condities.end(), [](const Conditie<char16_t>& c) {
            return c.Soort() == ConditieSoortRegel && c.GetRegel().Token() == kProefVeldPartner;
        });
    }

private:
    bool Regel(const PERSOON_REC& persoon, const ConditieRegel& r) const
    {
        switch (r.Token()) {
        case kProefVeldGeslacht:
            return persoon.Persoon.Geslacht == r.Getal();
        case kProefVeldAchternaam:
            return persoon.Persoon.Achternaam == r.Getal();
        case kProefVeldPartner: {
            // The rule's number plays no part here: one partner entry under this person's number
            // is enough.
            const auto relaties = m_boom.RelatiesVan(persoon.Persoon.Nummer);
            return std::any_of(relaties.begin(), relaties.end(),
                               [](const RELATIE_IDX& e) { return e.Type == RelatiePartner; });
        }
        default:
            // An unknown field code rejects everybody, since one failed rule fails the group.
            return false;
        }
    }

    Stamboom& m_boom;
    std::vector<Conditie<char16_t>> m_condities;
    ProefSelectieLog* m_log;
};

} // namespace

ConditieRegel ProefRegel(std::int32_t veld, std::int32_t getal)
{
    return ConditieRegel::MetGetal(81, veld, ConditieGeenOperator, getal, false, true);
}

GroepSelectieMaker ProefSelectieMaker(ProefSelectieLog* log)
{
    return [log](Stamboom& boom, const std::vector<Conditie<char16_t>>& condities) -> std::unique_ptr<GroepSelectie> {
        if (log) ++log->gemaakt;
        return std::make_unique<ProefSelectie>(boom, condities, log);
    };
}
