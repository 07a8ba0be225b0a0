#pragma once
// Generated family trees for the report tests and benchmarks, made as the
// program makes and opens trees (BoomNieuw, BoomOpenen), filled in memory mode
// and flushed once:
//  - a descendant tree: one founder with a given number of descendants, their
//    partners (some twice married), marriages with date and place, and a mix for
//    the privacy rules: deceased persons with dates, living persons, and persons
//    without dates known only through a fact, a witness link or their
//    descendants;
//  - an ancestor tree: a person whose pedigree is full up to a given number of
//    persons (the parents of person n are 2n and 2n + 1);
//  - a chain of generations (each person the only child of the next one);
//  - cousin marriages over a number of generations (pedigree collapse), alone
//    or many of them in one large tree.
// The same seed gives the same tree. Failures are reported by an empty answer.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// What a generator puts into a tree: persons (number = place + 1), relation
// records (code = place + 1) and links (one side each; the mirror is added).
struct BoomInhoud
{
    std::vector<PERSOON> personen;
    std::vector<HUWELIJK> relaties;
    std::vector<RELATIE_IDX> koppelingen;
    // Facts given to persons after the fill: (person, fact).
    std::vector<std::pair<std::uint32_t, FEIT>> feiten;

    std::uint32_t NieuwePersoon(std::uint8_t geslacht);
    // A relation record between man and vrouw with its two partner links; its code.
    std::uint32_t Relatie(std::uint32_t man, std::uint32_t vrouw, std::uint32_t datum, std::uint32_t plaats);
    // Child links to both parents, under the relation's code (0: none).
    void Kind(std::uint32_t kind, std::uint32_t vader, std::uint32_t moeder, std::uint32_t code, std::int32_t volgnummer);
};

// A new, empty tree at containerPath in memory mode; none when it failed.
std::unique_ptr<Stamboom> NieuweLegeBoom(const QString& containerPath);
// Writes the content into a tree of NieuweLegeBoom and flushes it (direct mode,
// the person list loaded); false when a step failed.
bool VulBoom(Stamboom& boom, const BoomInhoud& inhoud);

struct NageslachtBoom
{
    std::unique_ptr<Stamboom> boom;
    std::uint32_t stamvader = 0;      // the founder
    std::uint32_t nakomelingen = 0;   // descendants of the founder (without the founder)
    std::uint32_t personen = 0;       // persons in the tree
    std::uint32_t zonderDatums = 0;   // persons without any date of their own
};
// A founder with exactly `nakomelingen` descendants over about as many
// generations as three children a couple need.
NageslachtBoom MaakNageslachtBoom(const QString& containerPath, std::uint32_t nakomelingen, std::uint32_t zaad = 1);

// Person 1 with a full pedigree of `personen` persons (parents of n: 2n, 2n + 1).
std::unique_ptr<Stamboom> MaakVoorouderBoom(const QString& containerPath, std::uint32_t personen);

// A chain of `generaties` persons: person n + 1 is the father of person n.
std::unique_ptr<Stamboom> MaakKetenBoom(const QString& containerPath, std::uint32_t generaties);

// Pedigree collapse: two lines (brother and sister at the top) whose children
// marry their cousins in every generation; person 1 is the youngest. Answers
// the tree and the number of distinct ancestors of person 1 (person 1 too).
std::unique_ptr<Stamboom> MaakNeefNichtBoom(const QString& containerPath, std::uint32_t generaties,
                                            std::uint32_t* voorouders = nullptr);

// Many such pedigrees in one tree, as many as fit in `personen` persons: each
// of `generaties` generations of cousin marriages, with two probands at the
// bottom, double first cousins (the youngest and the son of the last B couple).
struct VerwantenBoom
{
    std::unique_ptr<Stamboom> boom;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> probanden;
};
VerwantenBoom MaakVerwantenBoom(const QString& containerPath, std::uint32_t personen,
                                std::uint32_t generaties);

// The descendant report's tree of the benchmarks: 10,000 descendants of one
// founder, made once per process in a temporary folder.
struct GedeeldNageslacht
{
    QTemporaryDir dir;
    NageslachtBoom tree = MaakNageslachtBoom(dir.filePath(QStringLiteral("Nageslacht.stwf")), 10'000);
};
GedeeldNageslacht& NageslachtVan10000();

// Sets the program's privacy settings to the defaults a new user has.
void StandaardPrivacy();
