#pragma once
// Trees for the tests of opening: a working folder with every member file of a
// tree, filled with persons through the store's bulk paths, packed into a
// container.

#include <QString>

#include <cstdint>
#include <vector>

struct TestPersoon
{
    std::uint32_t nummer;
    QString achternaam;
    QString voornaam;
    bool verwijderd = false;
};

// Makes every member file of a tree named naam in folder (created), with the
// persons given in slot order and a parent link from each person to the one
// before it. A deleted person keeps its slot.
void MaakBoomMap(const QString& folder, const QString& naam, const std::vector<TestPersoon>& personen);
// Packs folder into the container; the folder is removed afterwards.
void PakBoomIn(const QString& folder, const QString& naam, const QString& container);
// Both: a container at map + "/" + naam + ".stwf".
QString MaakContainer(const QString& map, const QString& naam, const std::vector<TestPersoon>& personen);
