// The narrow interfaces of the selection engine and its installation into the
// tree's group upkeep.

#include "groups/SelectieDiensten.h"
#include "groups/Selectie.h"
#include "groups/SelectieDetail.h"

#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// One mutex guards both installed functions below. As a function-local static it is built on first
// use, so an install that runs during the start-up of another source file finds it ready.
std::mutex& DienstenSlot()
{
    static std::mutex slot;
    return slot;
}

// Gives out the stored function itself, so a caller must hold DienstenSlot for as long as it uses
// the reference. The same holds for Opslag.
MatchSamenvattingBron& MatchBron()
{
    static MatchSamenvattingBron bron;
    return bron;
}

VerwantenSelectieOpslag& Opslag()
{
    static VerwantenSelectieOpslag opslag;
    return opslag;
}

// The selection of one rule group for the upkeep.
class UpkeepSelectie final : public GroepSelectie
{
public:
    explicit UpkeepSelectie(Selectie selectie) : m_selectie(std::move(selectie)) {}
    bool Voldoet(const PERSOON_REC& persoon) override { return m_selectie.Matches(persoon); }
    bool GebruiktRelaties() const override { return m_selectie.NeedsRelations(); }

private:
    Selectie m_selectie;
};

// Kept prepared lists: more than this and the oldest state is dropped whole.
constexpr std::size_t kMaxBewaard = 4096;

} // namespace

MatchSamenvattingBron ZetMatchSamenvattingBron(MatchSamenvattingBron bron)
{
    std::lock_guard lock(DienstenSlot());
    return std::exchange(MatchBron(), std::move(bron));
}

MatchSamenvatting OnlineMatchSamenvatting(Stamboom& boom, std::uint32_t persoon)
{
    MatchSamenvattingBron bron;
    {
        // The source is copied under the lock and called after its release. The mutex is not
        // recursive, so a source that installs another source or asks for a summary itself would
        // otherwise block on its own thread.
        std::lock_guard lock(DienstenSlot());
        bron = MatchBron();
    }
    return bron ? bron(boom, persoon) : MatchSamenvatting{};
}

VerwantenSelectieOpslag ZetVerwantenSelectieOpslag(VerwantenSelectieOpslag opslag)
{
    std::lock_guard lock(DienstenSlot());
    return std::exchange(Opslag(), std::move(opslag));
}

std::optional<bool> VerwantenSelectiesOpslaan(Selectie& selectie, const GROEP& groep, std::uint32_t persoon)
{
    VerwantenSelectieOpslag opslag;
    {
        std::lock_guard lock(DienstenSlot());
        opslag = Opslag();
    }
    if (!opslag) return std::nullopt;
    return opslag(selectie, groep, persoon);
}

// ---- the maker

struct SelectieMaker::Staat
{
    // Guards bewaard. The maker holds this state through a shared pointer, so copies of a maker,
    // such as those std::function makes, work on one cache.
    std::mutex slot;
    std::unordered_map<std::string, std::shared_ptr<const SelectieDetail::Regels>> bewaard;
};

SelectieMaker::SelectieMaker() : m_staat(std::make_shared<Staat>()) {}

std::unique_ptr<GroepSelectie>
SelectieMaker::operator()(Stamboom& boom, const std::vector<Conditie<char16_t>>& condities) const
{
    // The key is the stored bytes of the records: any change of a condition,
    // its order or its number makes a new key.
    std::string sleutel(condities.size() * sizeof(Conditie<char16_t>), '\0');
    // This is a plain byte copy, so the record must stay trivially copyable. With no conditions
    // data() may be null, which memcpy does not accept even for zero bytes.
    if (!condities.empty()) std::memcpy(sleutel.data(), condities.data(), sleutel.size());
    std::shared_ptr<const SelectieDetail::Regels> regels;
    {
        std::lock_guard lock(m_staat->slot);
        const auto it = m_staat->bewaard.find(sleutel);
        if (it != m_staat->bewaard.end()) regels = it->second;
    }
    if (!regels) {
        // Preparing runs outside the lock, so two threads may prepare the same list at once. The
        // later emplace then leaves the first entry in place, and that thread goes on with its own
        // equal rules.
        regels = SelectieDetail::Bereid(condities);
        std::lock_guard lock(m_staat->slot);
        // At 4096 entries the map is emptied, and the emplace below leaves one. Selections already
        // handed out keep their rules through their own shared pointers.
        if (m_staat->bewaard.size() >= kMaxBewaard) m_staat->bewaard.clear();
        m_staat->bewaard.emplace(std::move(sleutel), regels);
    }
    // The selection holds a reference to the tree, so the tree must outlive it.
    return std::make_unique<UpkeepSelectie>(Selectie(boom, std::move(regels)));
}

std::size_t SelectieMaker::Bewaard() const
{
    std::lock_guard lock(m_staat->slot);
    return m_staat->bewaard.size();
}

void InstalleerSelectie()
{
    StamboomDiensten diensten = HuidigeStamboomDiensten();
    diensten.Selectie = SelectieMaker();
    diensten.RegelTekst = [](const ConditieRegel& regel, const QString& tekst) {
        return CompareText(tekst, regel.Waarde(), regel.Operator(), regel.Hoofdlettergevoelig(),
                           regel.HeleWoorden());
    };
    ZetStamboomDiensten(std::move(diensten));
    ZetMatchSamenvattingBron(&MatchSamenvattingUitBoom);
}

MatchSamenvatting MatchSamenvattingUitBoom(Stamboom& boom, std::uint32_t persoon)
{
    const MyHeritageMatch m = boom.MatchVanPersoon(std::int32_t(persoon), 1);
    MatchSamenvatting s;
    if (m.personNumber == 0) return s;
    s.persoon = std::uint32_t(m.personNumber);
    s.alle = m.GetMatchCount();
    // Both kinds are added: 2 pending record matches and 3 pending smart matches give 5.
    s.inBehandeling = m.recordPending + m.smartPending;
    s.bevestigd = m.recordConfirmed + m.smartConfirmed;
    s.afgewezen = m.recordRejected + m.smartRejected;
    s.smart = m.GetSmartCount();
    s.smartWacht = m.smartPending;
    s.smartBevestigd = m.smartConfirmed;
    s.smartAfgewezen = m.smartRejected;
    s.record = m.GetRecordCount();
    s.recordWacht = m.recordPending;
    s.recordBevestigd = m.recordConfirmed;
    s.recordAfgewezen = m.recordRejected;
    return s;
}
