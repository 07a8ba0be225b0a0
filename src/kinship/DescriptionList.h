#pragma once
// The Dutch words for a kin code (A, B): a name ("oom", "achternicht"), a path
// that spells the way from the proband to the relative ("vaders zuster haar
// zoon"), or both. Near relations come from a fixed table of terms, direct
// ancestors from the 5th generation on get a generated name, and everything
// else the degree ("verwant in 5de graad"). Every word goes through the
// translation table.

#include "person/VerwantschapBenaming.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kinship {

// A row of the table of kinship terms.
struct KinTerm
{
    std::uint64_t A = 0;
    std::uint64_t B = 0;
    std::uint32_t Sex = 0;       // of the relative: 0 female, 1 male, 2 unknown
    std::uint32_t FullBlood = 0; // 1 full blood, 0 half blood
    QString Name;
    QString Path;
};

class DescriptionList : public VerwantschapBenaming
{
public:
    // The one list; made on first use, when the table is made and sorted.
    static const DescriptionList& Instance();

    // The table: 991 rows for 191 keys, sorted by A, B, Sex and FullBlood.
    const std::vector<KinTerm>& KinTermTable() const { return m_table; }

    // form 0 name, 1 path, 2 name with the path in parentheses (when there is
    // one); any other form the empty text. collateralDegree allows the degree
    // wording for pairs outside the table whose numbers have the same parity.
    QString RelationText(std::uint64_t a, std::uint64_t b, std::uint32_t sex, bool fullBlood, int form,
                         bool collateralDegree) const;
    QString RelationPath(std::uint64_t a, std::uint64_t b, std::uint32_t sex, bool fullBlood,
                         bool collateralDegree) const
    {
        return RelationText(a, b, sex, fullBlood, 1, collateralDegree);
    }

    // The person records' wording: degree non-zero allows the degree wording.
    QString RelationName(std::uint64_t a, std::uint64_t b, std::uint8_t sex, bool fullBlood,
                         int degree) const override
    {
        return RelationText(a, b, sex, fullBlood, 0, degree != 0);
    }
    QString RelationNameWithPath(std::uint64_t a, std::uint64_t b, std::uint8_t sex, bool fullBlood,
                                 int degree) const override
    {
        return RelationText(a, b, sex, fullBlood, 2, degree != 0);
    }

private:
    DescriptionList();

    std::vector<KinTerm> m_table;
};

// Installs the list as the person records' kinship wording (start-up).
void InstalleerKinshipWording();

} // namespace kinship
