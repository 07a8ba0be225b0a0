#pragma once
// What stands behind the tree's member files and lists: the store classes and
// the holder that Stamboom makes once and whose parts its members refer to.
// Include it where a member file or list of the tree is worked with directly
// (the tree's own operations, repairs, imports and the file tools); everything
// else goes through Stamboom's methods and needs only tree/Stamboom.h.

#include "store/AantekeningFile.h"
#include "store/DataFile.h"
#include "store/DataHistorie.h"
#include "store/GenericList.h"
#include "store/IndexFile.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/RelatieIndexBestand.h"
#include "tree/Stamboom.h"
#include "tree/StamboomIndexen.h"
#include "tree/TekstHouders.h"

#include <array>
#include <memory>

struct Stamboom::Opslag
{
    // boom: the context of the index callbacks. direct: as Stamboom's constructor has it.
    Opslag(Stamboom* boom, bool direct);

    DataFile<PERSOON> Personen;
    DataFile<GEBOORTE> Geboortes;
    DataFile<HUWELIJK> Huwelijken;
    DataFile<OVERLIJDEN> Overlijdens;
    DataFile<BRON> BronRecords;
    DataFile<FEIT> Feiten;
    DataFile<ARCHIVE> MateriaalRecords;
    DataFile<GROEP> Groepen;
    DataFile<Conditie<char16_t>> Condities;
    DataFile<MyHeritageMatch> Matches;
    DataFile<MyHeritageValueAdd> ValueAdds;
    JoinFile<ARCHIVE_KOPPELING> MateriaalKoppelingen;
    JoinFile<FEIT_KOPPELING> FeitKoppelingen;
    JoinFile<BRON_KOPPELING> BronKoppelingen;
    JoinFile<GROEP_KOPPELING> GroepKoppelingen;
    RelatieIndexBestand RelatieIdx;
    IndexFile<GEBOORTE_IDX> GeboorteIdx;
    IndexFile<HUWELIJK_IDX> HuwelijkIdx;
    IndexFile<OVERLIJDEN_IDX> OverlijdenIdx;
    IndexFile<GROEP_IDX> GroepIdx;
    IndexFile<CONDITIE_IDX> ConditieIdx;
    IndexFile<MyHeritageMatchIndex> MatchIdx;
    IndexFile<MyHeritageValueAddIndex> ValueAddIdx;
    std::array<std::unique_ptr<TxtFile<char16_t>>, 26> Tekstbestanden;
};
