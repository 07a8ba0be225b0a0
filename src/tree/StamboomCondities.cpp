// Replacing the conditions of a rule group as one step.

#include "tree/StamboomCondities.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomIndexen.h"

#include <cstdint>
#include <cstring>

namespace {

// The index's own order: the group alone. Taking out as many entries as the
// group had takes out exactly its former entries, whichever records they name.
constexpr IndexKeyCompare kGroepSleutel{[](void*, const void* key, const void* entry) -> std::int16_t {
                                            return StamboomOrde::Conditie(*static_cast<const CONDITIE_IDX*>(key),
                                                                           *static_cast<const CONDITIE_IDX*>(entry));
                                        },
                                        nullptr};

// Marks the records of the slots deleted again; one that cannot be is logged.
void NeemTerug(Stamboom& boom, const std::vector<std::uint32_t>& slots)
{
    for (const std::uint32_t slot : slots) {
        if (boom.Condities.Delete(slot, true)) continue;
        Stamboom::LogRegel(boom.Condities.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                           QString::number(slot));
    }
}

} // namespace

bool ConditiesVervangen(Stamboom& boom, std::uint32_t groep, std::vector<Conditie<char16_t>>& condities)
{
    if (groep == 0) return false;

    // The former entries of the group: a run of the index from (groep, 0).
    std::vector<CONDITIE_IDX> oud;
    const std::int32_t eerste = boom.ConditieIdx.Find(CONDITIE_IDX{groep, 0});
    if (eerste >= 0) {
        for (std::uint32_t i = static_cast<std::uint32_t>(eerste);
             i < boom.ConditieIdx.Count() && boom.ConditieIdx[i].Groep == groep; ++i)
            oud.push_back(boom.ConditieIdx[i]);
    }

    // The new records, appended in the list's order: their slots keep it.
    std::vector<std::uint32_t> slots;
    std::vector<CONDITIE_IDX> nieuw;
    slots.reserve(condities.size());
    nieuw.reserve(condities.size());
    for (const Conditie<char16_t>& conditie : condities) {
        Conditie<char16_t> record = conditie;
        const std::uint32_t slot = boom.Condities.Count();
        record.SetGroep(groep);
        record.SetRecordNummer(slot);
        std::memset(record.opvulling, 0, sizeof record.opvulling);
        if (!boom.Condities.Append(record, true)) {
            NeemTerug(boom, slots);
            return false;
        }
        slots.push_back(slot);
        nieuw.push_back(CONDITIE_IDX{groep, slot});
    }

    // Old entries out and new ones in, written as one change.
    if (!boom.ConditieIdx.Change(oud, nieuw, kGroepSleutel)) {
        NeemTerug(boom, slots);
        return false;
    }

    for (std::size_t i = 0; i < condities.size(); ++i) {
        condities[i].SetGroep(groep);
        condities[i].SetRecordNummer(slots[i]);
    }
    for (const CONDITIE_IDX& entry : oud) {
        if (boom.Condities.Delete(entry.Record, true)) continue;
        Stamboom::LogRegel(boom.Condities.GetAlias() + QStringLiteral(": conditie zonder index blijft staan in slot ") +
                           QString::number(entry.Record));
    }
    return true;
}

bool NieuweCondities(Stamboom& boom, std::uint32_t groep, const std::vector<std::uint32_t>& personen,
                     const VerwantenKeuze& keuze)
{
    if (groep == 0) return false;
    if (personen.empty()) return true;
    if (personen.size() > std::size_t{UINT32_MAX} - boom.Condities.Count()) return false;

    // The records as NieuweConditie makes them, in the slots after the last one.
    const std::uint32_t eerste = boom.Condities.Count();
    std::vector<Conditie<char16_t>> records;
    std::vector<CONDITIE_IDX> nieuw;
    records.reserve(personen.size());
    nieuw.reserve(personen.size());
    for (const std::uint32_t persoon : personen) {
        const auto slot = static_cast<std::uint32_t>(eerste + records.size());
        Conditie<char16_t>& record = records.emplace_back(groep, persoon);
        record.SetVerwantenKeuze(keuze);
        record.SetRecordNummer(slot);
        std::memset(record.opvulling, 0, sizeof record.opvulling);
        nieuw.push_back(CONDITIE_IDX{groep, slot});
    }
    if (!boom.Condities.AppendAll(records.data(), static_cast<std::uint32_t>(records.size()), true)) return false;

    // Each entry in front of the group's entries, as one insert after another
    // would put it; written as one change.
    if (!boom.ConditieIdx.Change({}, nieuw, kGroepSleutel)) {
        std::vector<std::uint32_t> slots;
        slots.reserve(nieuw.size());
        for (const CONDITIE_IDX& entry : nieuw) slots.push_back(entry.Record);
        NeemTerug(boom, slots);
        return false;
    }
    return true;
}
