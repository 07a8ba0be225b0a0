#include "tree/BoomRecordLezer.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

namespace {

// Thrown out of a file read's visit to end the read: the read has no way to be
// ended early of its own. Not a std::exception, so the read passes it on
// instead of logging it as a read fault; its lock and block go with the
// unwinding.
struct LeesGestopt
{
};

template <class Rec>
bool LeesAlles(DataFile<Rec>& data, const BoomRecordLezer::Bezoek<Rec>& bezoek, bool& gestopt)
{
    gestopt = false;
    try {
        return data.ReadAll([&bezoek](const Rec& r, std::uint32_t n, bool inGebruik) {
            if (!bezoek(r, n, inGebruik)) throw LeesGestopt();
        }) == objDataFile::LeesOk;
    } catch (const LeesGestopt&) {
        gestopt = true;
        return true;
    }
}

} // namespace

bool BoomRecordLezer::LeesPersonen(const Bezoek<PERSOON>& bezoek, bool& gestopt)
{
    return LeesAlles(m_boom.Personen, bezoek, gestopt);
}

bool BoomRecordLezer::LeesHuwelijken(const Bezoek<HUWELIJK>& bezoek, bool& gestopt)
{
    return LeesAlles(m_boom.Huwelijken, bezoek, gestopt);
}

bool BoomRecordLezer::LeesGeboortes(const Bezoek<GEBOORTE>& bezoek, bool& gestopt)
{
    return LeesAlles(m_boom.Geboortes, bezoek, gestopt);
}

bool BoomRecordLezer::LeesOverlijdens(const Bezoek<OVERLIJDEN>& bezoek, bool& gestopt)
{
    return LeesAlles(m_boom.Overlijdens, bezoek, gestopt);
}

bool BoomRecordLezer::LeesPersoon(std::uint32_t slot, PERSOON& uit)
{
    return m_boom.Personen.LeesRecordUitDataBestand(uit, slot) == objDataFile::LeesOk;
}

void BoomRecordLezer::DoorloopRelaties(
    const std::function<void(const RELATIE_IDX* entries, std::uint32_t aantal)>& bezoek)
{
    m_boom.RelatieIdx.Doorloop(bezoek);
}

HUWELIJK_IDX BoomRecordLezer::HuwelijkIngang(std::uint32_t code)
{
    return m_boom.HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
}

GEBOORTE_IDX BoomRecordLezer::GeboorteIngang(std::uint32_t persoon)
{
    return m_boom.GeboorteIdx.Lookup(GEBOORTE_IDX{persoon, 0});
}

OVERLIJDEN_IDX BoomRecordLezer::OverlijdenIngang(std::uint32_t persoon)
{
    return m_boom.OverlijdenIdx.Lookup(OVERLIJDEN_IDX{persoon, 0});
}

bool BoomRecordLezer::FeitenVan(std::uint32_t persoon, std::vector<std::uint32_t>& feiten)
{
    return m_boom.FeitKoppelingen.GetLinked(persoon, LinkSoortPersoon, feiten);
}
