#include "tree/GebeurtenisLezer.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomRecordHulp.h"

namespace {

// Slot n of the file: from the table, or from the file when the table does not
// reach it. False when the slot holds no live record.
template <class Rec>
bool Slot(GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data, std::uint32_t n, Rec& uit)
{
    tabel.Laad(data);
    if (n < tabel.records.size()) {
        if (tabel.inGebruik[n] == 0) return false;
        uit = tabel.records[n];
        return true;
    }
    return data.LeesRecordUitDataBestand(uit, n) == objDataFile::LeesOk;
}

// Stamboom::LeesRecord over the table.
template <class Rec, class Idx>
void LeesPersoonRecord(const Stamboom& boom, GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data,
                       IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit)
{
    if (!MagDetailsTonen(boom, persoon)) return;
    const Idx entry = index.Lookup(Idx{persoon, 0});
    if (persoon == 0 || entry.Persoon != persoon) return;
    Rec gelezen;
    if (Slot(tabel, data, entry.Record, gelezen)) uit = gelezen;
}

} // namespace

void GebeurtenisLezer::LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit)
{
    LeesPersoonRecord(m_boom, m_geboortes, m_boom.Geboortes, m_boom.GeboorteIdx, persoon, uit);
}

void GebeurtenisLezer::LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit)
{
    LeesPersoonRecord(m_boom, m_overlijdens, m_boom.Overlijdens, m_boom.OverlijdenIdx, persoon, uit);
}

void GebeurtenisLezer::LeesHuwelijk(std::uint32_t code, HUWELIJK& uit, bool privacy)
{
    uit.Relatievorm = RelatievormOnbekend;
    const HUWELIJK_IDX entry = m_boom.HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    if (code == 0 || entry.RelatieCode != code) return;
    HUWELIJK h;
    if (!Slot(m_huwelijken, m_boom.Huwelijken, entry.Record, h)) return;
    HuwelijkNaPrivacy(m_boom, entry, h, uit, privacy);
}

void HuwelijkNaPrivacy(const Stamboom& boom, const HUWELIJK_IDX& entry, const HUWELIJK& h, HUWELIJK& uit,
                       bool privacy)
{
    if (!privacy) {
        uit = h;
        return;
    }
    // Asked on the list's own records: the copies GeefPersoon hands out are
    // already reduced, and an excluded person's empty copy would pass.
    if (MagDetailsTonen(boom, entry.Persoon1) && MagDetailsTonen(boom, entry.Persoon2)) {
        uit = h;
        return;
    }
    const PrivacyInstellingen instellingen = boom.Privacy();
    if (!instellingen.PublishName && !instellingen.PublishText) return;
    uit.Persoon1 = h.Persoon1;
    uit.Persoon2 = h.Persoon2;
    uit.RelatieCode = h.RelatieCode;
    uit.Relatievorm = h.Relatievorm;
}
