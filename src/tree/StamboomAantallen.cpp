/*
 * Writes the tree's counts of persons, facts, groups, materials and their links to the developer
 * log, one line per count.
 */
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/DeveloperLog.h"

#include <cstdint>
#include <utility>

void Stamboom::Aantallen()
{
    // Persons are counted from the loaded list, without the fallback to the person file that
    // AantalPersonen has for an unopened tree.
    const std::pair<const char*, std::uint32_t> regels[] = {
        {"Personen: ", m_personen.Count()},
        {"Persoonkoppelingen: ", RelatieIdx.Count()},
        {"Feiten: ", Feiten.Count()},
        {"Feitkoppelingen: ", FeitKoppelingen.Count()},
        {"Groepen: ", Groepen.Count()},
        {"Groepkoppelingen: ", GroepKoppelingen.Count()},
        {"Materiaal: ", MateriaalRecords.Count()},
        {"Materiaalkoppelingen: ", MateriaalKoppelingen.Count()},
    };
    for (const auto& [naam, aantal] : regels)
        DeveloperLogLine(QStringLiteral("Aantallen"), QString::fromLatin1(naam) + QString::number(aantal));
}
