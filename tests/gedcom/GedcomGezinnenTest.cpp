// The family records of the import: partners and their certainty, children
// with theirs, the relation record with its events, the pedigree words of a
// person's FAMC lines and the lines of one program's files; each through a
// whole import run with the program's handler table into a new tree.

#include "GedcomBoomImport.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

// Persons I1 … In, numbered 1 … n in a new tree.
QString Personen(int n)
{
    // Each person takes two lines of text, so Personen(n) moves the records after it down by 2n
    // lines. The tests that expect line numbers in the skip report count on this; adding a line
    // per person here would shift those numbers.
    QString s;
    for (int i = 1; i <= n; ++i)
        s += QStringLiteral("0 @I%1@ INDI\n1 NAME P%1 /Test/\n").arg(i);
    return s;
}

using GedcomGezinnenTest = GedcomBoomImportTest;

// ---------------------------------------------------------------- partners

struct PartnerGeval
{
    // Shown by PrintTo as the name of the case when a row fails.
    const char* naam;
    const char* regels;           // the lines of F1 (persons I1 … I3 exist)
    std::uint32_t eerste, tweede; // the partners of the relation record; one 0: no partner entries
    // The certainty expected in the partner entries of both persons. It is not looked at when one
    // partner is 0, because then no partner entries may exist.
    std::uint32_t zekerheid;
    const char* melding;  // part of a logged line; null: none
    const char* overslag; // a line of the skip report; null: none
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of PartnerGeval. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const PartnerGeval& g, std::ostream* os)
{
    *os << g.naam;
}

class GedcomPartnerTest : public GedcomBoomImportTest, public ::testing::WithParamInterface<PartnerGeval>
{
};

// A second WIFE or HUSB takes the place still free: with two wives, I1 gets the second place and
// I2 the first, hence 2, 1. A _QUAY counts under the later partner line; under the first one it is
// accepted without a report, but the certainty stays 0. A pointer to a family is reported in the
// same way as a pointer to an undefined record, and the other partner is kept in both cases.
const PartnerGeval kPartners[] = {
    {"husband and wife", "1 HUSB @I1@\n1 WIFE @I2@\n", 1, 2, 0, nullptr, nullptr},
    {"wife first", "1 WIFE @I2@\n1 HUSB @I1@\n", 1, 2, 0, nullptr, nullptr},
    {"two wives", "1 WIFE @I1@\n1 WIFE @I2@\n", 2, 1, 0, nullptr, nullptr},
    {"two husbands", "1 HUSB @I1@\n1 HUSB @I2@\n", 1, 2, 0, nullptr, nullptr},
    {"certainty after the wife", "1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY 3\n", 1, 2, 3, nullptr, nullptr},
    {"certainty after the husband only", "1 HUSB @I1@\n2 _QUAY 3\n1 WIFE @I2@\n", 1, 2, 0, nullptr, nullptr},
    {"third partner", "1 HUSB @I1@\n1 WIFE @I2@\n1 HUSB @I3@\n", 1, 2, 0, "derde partner",
     "FAM.HUSB\tniet ondersteund"},
    {"wife naming the husband", "1 HUSB @I1@\n1 WIFE @I1@\n1 CHIL @I3@\n", 1, 0, 0, "al partner in dit gezin",
     "FAM.WIFE\tniet ondersteund"},
    {"undefined husband", "1 HUSB @I9@\n1 WIFE @I2@\n1 CHIL @I3@\n", 0, 2, 0, "@I9@",
     "FAM.HUSB\tverwijzing naar ontbrekend record"},
    {"husband pointing at a family", "1 HUSB @F1@\n1 WIFE @I2@\n1 CHIL @I3@\n", 0, 2, 0,
     "leidt niet naar een persoon", "FAM.HUSB\tverwijzing naar ontbrekend record"},
    {"certainty not a number", "1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY zeker\n", 1, 2, 0, "zeker",
     "FAM.WIFE._QUAY\tgeen geheel getal"},
};

// One import per row of kPartners. The relation record is checked for the places of the partners,
// the relation entries for the link in both directions, and the log and skip report for what was
// refused.
TEST_P(GedcomPartnerTest, PartnerEntriesBothWaysWithTheRecordsCodeAndOrderNumber)
{
    const PartnerGeval& g = GetParam();
    ASSERT_TRUE(Importeer(Personen(3) + QStringLiteral("0 @F1@ FAM\n") + QString::fromLatin1(g.regels)))
        << Log();
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(1, h)) << "the family's relation record is stored";
    EXPECT_EQ(h.Persoon1, std::int32_t(g.eerste));
    EXPECT_EQ(h.Persoon2, std::int32_t(g.tweede));
    // The entries of all three persons are gathered, so a stray partner entry at I3, the refused
    // third partner, would change the count. Walking the persons in ascending order also puts the
    // entry of the lower-numbered partner first, which the checks on partners[0] need.
    std::vector<RELATIE_IDX> partners;
    for (std::uint32_t p = 1; p <= 3; ++p)
        for (const RELATIE_IDX& e : Relaties(p, RelatiePartner))
            partners.push_back(e);
    if (g.eerste == 0 || g.tweede == 0) {
        EXPECT_TRUE(partners.empty());
    } else {
        // One entry seen from each partner. This must be an ASSERT, because the lines below index
        // the vector and call front().
        ASSERT_EQ(partners.size(), 2u);
        for (const RELATIE_IDX& e : partners) {
            // The code is the number under which the family's relation record was fetched above, 1
            // for the first family.
            EXPECT_EQ(e.RelatieCode, 1u);
            EXPECT_EQ(e.Zekerheid, g.zekerheid);
            EXPECT_EQ(e.Volgnummer, partners.front().Volgnummer) << "one order number for the pair";
        }
        // The entries do not follow the places in the record. For the two wives the record holds
        // 2, 1, yet the first entry gathered is that of person 1 pointing at 2; min and max make
        // the check hold for either order.
        EXPECT_EQ(partners[0].Persoon, std::min(g.eerste, g.tweede));
        EXPECT_EQ(partners[0].AnderePersoon, std::max(g.eerste, g.tweede));
    }
    if (g.melding) {
        EXPECT_TRUE(Gelogd(QString::fromLatin1(g.melding))) << Log();
    }
    const QStringList overslag = Overslag();
    if (g.overslag) {
        // The rows of the report begin with a line number and a tab, which the table leaves out,
        // so a part of the row is compared instead of the whole.
        EXPECT_TRUE(std::any_of(overslag.begin(), overslag.end(), [&](const QString& r) {
            return r.contains(QString::fromLatin1(g.overslag));
        })) << overslag.join(u'\n').toStdString();
    } else {
        // A row of the table without an expected skip demands an empty report, so a line that is
        // refused unexpectedly makes the case fail.
        EXPECT_EQ(overslag, QStringList()) << overslag.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Gevallen, GedcomPartnerTest, ::testing::ValuesIn(kPartners));

// The only partner line points at I7, which is not defined, so nobody is left in the family. Its
// NOTE is not enough to have a relation record made.
TEST_F(GedcomGezinnenTest, AFamilyWithoutPartnersAndChildrenStoresNothingAndIsReported)
{
    ASSERT_TRUE(Importeer(Personen(1) + QStringLiteral("0 @F1@ FAM\n1 HUSB @I7@\n1 NOTE Niets\n"))) << Log();
    HUWELIJK h;
    EXPECT_FALSE(Huwelijk(1, h));
    EXPECT_EQ(boom->Huwelijken.Count(), 0u);
    EXPECT_TRUE(Gelogd(QStringLiteral("Gezin zonder partners en kinderen"))) << Log();
    EXPECT_TRUE(Overslag().contains(QStringLiteral("7\tFAM\tniet ondersteund\t"))) << Log();
}

// ---------------------------------------------------------------- children

TEST_F(GedcomGezinnenTest, ChildrenLinkToEachKnownPartnerWithTheirOwnCertainty)
{
    // I3 is a child in both families, so only the code tells its links apart. I4 gets its
    // certainty for each parent from two separate lines instead of one combined _QUAY. The CHIL
    // line without a pointer must add no entry, which the total at the end confirms.
    ASSERT_TRUE(
        Importeer(Personen(6) + QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                                               "1 CHIL @I3@\n2 _QUAY 36\n"
                                               "1 CHIL @I4@\n2 _QUAYHUSB 2\n2 _QUAYWIFE 3\n"
                                               "1 CHIL\n"
                                               "0 @F2@ FAM\n1 HUSB @I5@\n1 CHIL @I3@\n1 CHIL @I6@\n")))
        << Log();
    struct Verwacht
    {
        std::uint32_t ouder, kind, code, zekerheid;
    };
    // Each row gives parent, child, family code and certainty. The _QUAY 36 of I3 becomes 1 for
    // the first partner and 2 for the second, while I4 has 2 and 3 from its own two lines. F2 has
    // no certainty lines, so its links keep 0.
    for (const Verwacht& v : {Verwacht{1, 3, 1, 1}, Verwacht{2, 3, 1, 2}, Verwacht{1, 4, 1, 2},
                              Verwacht{2, 4, 1, 3}, Verwacht{5, 3, 2, 0}, Verwacht{5, 6, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "parent " << v.ouder << " child " << v.kind);
        const auto kinderen = Relaties(v.ouder, RelatieKind);
        const auto at = std::find_if(kinderen.begin(), kinderen.end(),
                                     [&](const RELATIE_IDX& e) { return e.AnderePersoon == v.kind; });
        // Stops the test before the end iterator would be dereferenced below.
        ASSERT_NE(at, kinderen.end());
        EXPECT_EQ(at->RelatieCode, v.code);
        EXPECT_EQ(at->Zekerheid, v.zekerheid);
        EXPECT_EQ(at->Subsoort, 0);
        EXPECT_EQ(at->Volgnummer, v.kind) << "the child's number is the order number";
    }
    // One partner: child entries, no partner entries, a record that names the partner.
    EXPECT_TRUE(Relaties(5, RelatiePartner).empty());
    // I3 and I6 both hang under the single parent I5; the earlier place of I3 in F1 does not keep
    // it out of F2.
    EXPECT_EQ(Relaties(5, RelatieKind).size(), 2u);
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(2, h));
    EXPECT_EQ(h.Persoon1, 5);
    EXPECT_EQ(h.Persoon2, 0);
    // 2 partner + 4 child entries of F1, 2 of F2, each with its mirror.
    EXPECT_EQ(AantalRelaties(), 2u + 8u + 4u);
}

// Four lines are refused for different reasons, and the good link of I3 has to survive all of
// them, including the bad certainty below it and its own repetition.
TEST_F(GedcomGezinnenTest, ChildLinesToNoPersonToAPartnerOrTwiceAreSkippedAndReported)
{
    ASSERT_TRUE(Importeer(Personen(3) + QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                                                       "1 CHIL @I9@\n1 CHIL @I1@\n1 CHIL @I3@\n2 _QUAY x\n"
                                                       "1 CHIL @I3@\n")))
        << Log();
    EXPECT_EQ(Relaties(1, RelatieKind).size(), 1u);
    // One entry for each partner. The repeated CHIL line for I3 would make this four if it were
    // stored again.
    EXPECT_EQ(Relaties(3, RelatieOuder).size(), 2u);
    EXPECT_TRUE(Relaties(1, RelatieOuder).empty()) << "a partner is no child of its own family";
    EXPECT_TRUE(Gelogd(QStringLiteral("kind is partner in dit gezin"))) << Log();
    EXPECT_TRUE(Gelogd(QStringLiteral("kind staat al in dit gezin"))) << Log();
    const QStringList overslag = Overslag();
    EXPECT_EQ(overslag, QStringList({QStringLiteral("14\tFAM.CHIL\tverwijzing naar ontbrekend record\t"),
                                     QStringLiteral("15\tFAM.CHIL\tniet ondersteund\t"),
                                     QStringLiteral("17\tFAM.CHIL._QUAY\tgeen geheel getal\t"),
                                     QStringLiteral("18\tFAM.CHIL\tniet ondersteund\t")}));
    for (const RELATIE_IDX& e : Relaties(3, RelatieOuder))
        EXPECT_EQ(e.Zekerheid, 0u) << "a certainty that is no number is not applied";
}

TEST_F(GedcomGezinnenTest, ACombinedCertaintyOf36GivesOneToTheFirstAndTwoToTheSecondPartner)
{
    // Both start at 9, a value neither check accepts, so a link that was not stored fails the test
    // instead of passing on a default.
    std::uint32_t eerste = 9, tweede = 9;
    ASSERT_TRUE(Importeer(Personen(3) +
                          QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n2 _QUAY 36\n")));
    // Seen from the child, AnderePersoon is the parent: person 1 is the first partner, and the
    // other entry belongs to the second.
    for (const RELATIE_IDX& e : Relaties(3, RelatieOuder))
        (e.AnderePersoon == 1 ? eerste : tweede) = e.Zekerheid;
    EXPECT_EQ(eerste, 1u);
    EXPECT_EQ(tweede, 2u);
}

// ---------------------------------------------------------------- the relation record

struct TypeGeval
{
    const char* type;
    // True when date and place are expected in the church fields of the record, false when in the
    // civil ones.
    bool kerk;
    std::uint16_t vorm;
};

TEST_F(GedcomGezinnenTest, TheTypeWordOfAMarriageSetsTheKindAndChoosesChurchOrCivil)
{
    // Close spellings lead to different kinds: Partnership is a registered partnership but
    // partners is living together, and non-marrial differs from non-marital. A change that matches
    // words more loosely can easily merge such pairs. Capitals occur in the table too, so the
    // comparison must accept them.
    const TypeGeval gevallen[] = {
        {"religious", true, RelatievormHuwelijk},        {"LICENCE", true, RelatievormHuwelijk},
        {"church marriage", true, RelatievormHuwelijk},  {"registered", false, RelatievormPartnerschap},
        {"Partnership", false, RelatievormPartnerschap}, {"partners", false, RelatievormSamenleven},
        {"non-marrial", false, RelatievormSamenleven},   {"non-marital", false, RelatievormOverig},
        {"unknown", false, RelatievormOverig},           {"none", false, RelatievormGeen},
        {"not given", false, RelatievormOnbekend},       {"civil", false, RelatievormHuwelijk},
    };
    QString records = Personen(2);
    // Every case becomes a family of the same two persons. The families are numbered in file order
    // from 1, so case i is read back below as relation record i + 1.
    for (std::size_t i = 0; i < std::size(gevallen); ++i)
        records +=
            QStringLiteral("0 @F%1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE %2\n2 DATE 1 MAY 1900\n"
                           "2 PLAC Dorp\n")
                .arg(i + 1)
                .arg(QLatin1String(gevallen[i].type));
    ASSERT_TRUE(Importeer(records)) << Log();
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        SCOPED_TRACE(gevallen[i].type);
        HUWELIJK h;
        ASSERT_TRUE(Huwelijk(std::uint32_t(i + 1), h));
        EXPECT_EQ(h.Relatievorm, gevallen[i].vorm);
        // Both dates are checked, the one that must be filled and the one that must stay 0, so a
        // marriage stored as church and civil at once is caught.
        EXPECT_EQ(h.KerkDatum, gevallen[i].kerk ? Datum("1 MAY 1900") : 0u);
        EXPECT_EQ(h.RelatieDatum, gevallen[i].kerk ? 0u : Datum("1 MAY 1900"));
        EXPECT_EQ(T(stwf::Plaats, gevallen[i].kerk ? h.KerkPlaats : h.RelatiePlaats), QStringLiteral("Dorp"));
    }
}

// The second MARR has no type and only a date, so it replaces the civil date and leaves place and
// source of the first as they were. The third is religious and fills the church fields, so it does
// not touch the civil ones.
TEST_F(GedcomGezinnenTest, ALaterMarriageReplacesValuesItHasButNeverWipesThemAndListsWhatItReplaced)
{
    ASSERT_TRUE(
        Importeer(Personen(2) + QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                                               "1 MARR\n2 DATE 1 MAY 1900\n2 PLAC Dorp\n2 SOUR Akte 1\n"
                                               "1 MARR\n2 DATE 2 JUN 1901\n"
                                               "1 MARR\n2 TYPE religious\n2 DATE 3 JUN 1901\n"
                                               "2 PLAC Stad\n2 _PLACAS Stede\n")))
        << Log();
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(1, h));
    EXPECT_EQ(h.RelatieDatum, Datum("2 JUN 1901"));
    EXPECT_EQ(T(stwf::Plaats, h.RelatiePlaats), QStringLiteral("Dorp")) << "not wiped by the second MARR";
    EXPECT_EQ(T(stwf::Bron, h.RelatieBron), QStringLiteral("Akte 1"));
    EXPECT_EQ(h.KerkDatum, Datum("3 JUN 1901"));
    // With true as the last argument T gives the second text of the entry, here the one from
    // _PLACAS; without it the text from PLAC would be compared.
    EXPECT_EQ(T(stwf::Plaats, h.KerkPlaats, true), QStringLiteral("Stede"));
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("13\tFAM.MARR.DATE\tniet ondersteund\t")}));
}

TEST_F(GedcomGezinnenTest, BannsDivorceNotesAndWitnessesGoIntoTheRelationRecord)
{
    ASSERT_TRUE(Importeer(
        Personen(3) +
        QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                       "1 MARB\n2 DATE 1 APR 1900\n2 PLAC Kerkdorp\n2 SOUR Register\n2 NOTE Afgekondigd\n"
                       "1 MARR\n2 WITN Jan Getuige\n2 NOTE Mooi feest\n"
                       "1 DIV\n2 DATE 1910\n2 CAUS overspel\n2 _CAUSAS ontrouw\n2 TYPE Uitgesproken\n"
                       "1 TYPE partners\n1 WITN Piet\n1 NOTE Gezinsnotitie\n"
                       "0 @F2@ FAM\n1 WIFE @I3@\n1 NOTE Alleen\n1 CHIL @I1@\n")))
        << Log();
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(1, h));
    EXPECT_EQ(h.OndertrouwDatum, Datum("1 APR 1900"));
    EXPECT_EQ(T(stwf::Plaats, h.OndertrouwPlaats), QStringLiteral("Kerkdorp"));
    EXPECT_EQ(T(stwf::Bron, h.OndertrouwBron), QStringLiteral("Register"));
    EXPECT_EQ(h.ScheidingDatum, Datum("1910"));
    EXPECT_EQ(T(stwf::RedenScheiding, h.ScheidingReden), QStringLiteral("overspel"));
    EXPECT_EQ(T(stwf::RedenScheiding, h.ScheidingReden, true), QStringLiteral("ontrouw"));
    EXPECT_EQ(h.Scheiding(), 1);
    // The MARR has no type of its own; the kind comes from the TYPE line directly under the
    // family.
    EXPECT_EQ(h.Relatievorm, RelatievormSamenleven);
    // Notes and witnesses of the banns, the marriage and the family itself end up in one text, in
    // file order and joined by CR LF. A witness given as plain text gets a label in front, a note
    // does not.
    EXPECT_EQ(T(stwf::Notitie, h.Notitie),
              QStringLiteral("Afgekondigd\r\nGetuige: Jan Getuige\r\nMooi feest\r\n"
                             "Getuige: Piet\r\nGezinsnotitie"));
    // One partner: the notes stay with the record the child's entries lead to.
    const auto ouders = Relaties(1, RelatieOuder);
    ASSERT_EQ(ouders.size(), 1u);
    // I1 is a partner in F1 and a child in F2, so its single parent entry leads to F2. Its code is
    // used to fetch the record, which shows that entry and record belong together.
    ASSERT_TRUE(Huwelijk(ouders.front().RelatieCode, h));
    EXPECT_EQ(T(stwf::Notitie, h.Notitie), QStringLiteral("Alleen"));
    EXPECT_EQ(Overslag(), QStringList());
}

// ---------------------------------------------------------------- pedigree

TEST_F(GedcomGezinnenTest, PedigreeWordsGiveTheParentEntriesOfThatFamilyASubKindAndKeepItsCode)
{
    struct Woord
    {
        const char* pedi;
        std::int32_t subsoort;
    };
    // Dutch and English words, in varying capitals, share a sub-kind. The word birth gives 0, the
    // same value as a link without any word.
    const Woord woorden[] = {{"adoptie", SubsoortAdoptie}, {"Adopted", SubsoortAdoptie},
                             {"foster", SubsoortPleeg},    {"PLEEG", SubsoortPleeg},
                             {"stief", SubsoortStief},     {"steph", SubsoortStief},
                             {"sealing", SubsoortWettig},  {"legal", SubsoortWettig},
                             {"wettig", SubsoortWettig},   {"birth", 0}};
    // Each word gets an import of its own, so the person and family numbers below are the same in
    // every round. The FAMC lines stand before the families they name, so a word must still reach
    // links whose FAM record comes later in the file.
    for (const Woord& w : woorden) {
        SCOPED_TRACE(w.pedi);
        // I3 is a child of F1 and of F2; only its FAMC to F1 has a word. The
        // partners of F1 keep their code.
        ASSERT_TRUE(Importeer(
            Personen(5) + QStringLiteral("0 @I6@ INDI\n1 FAMC @F1@\n2 PEDI %1\n1 FAMC @F2@\n"
                                         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I6@\n1 CHIL @I3@\n"
                                         "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n1 CHIL @I6@\n")
                              .arg(QLatin1String(w.pedi))))
            << Log();
        const auto ouders = Relaties(6, RelatieOuder);
        // I6 has two parents in each of its two families.
        ASSERT_EQ(ouders.size(), 4u);
        for (const RELATIE_IDX& e : ouders) {
            // The parents in F1 are persons 1 and 2, those in F2 are 4 and 5. The word was given
            // for F1 only, so the entries to 4 and 5 must stay at sub-kind 0.
            const bool vanF1 = e.AnderePersoon <= 2;
            EXPECT_EQ(e.Subsoort, vanF1 ? w.subsoort : 0) << "parent " << e.AnderePersoon;
            // The child stays in its family: written back, it is no family of one parent.
            EXPECT_EQ(e.RelatieCode, vanF1 ? 1u : 2u);
            // The parent's side carries the same.
            const auto kinderen = Relaties(e.AnderePersoon, RelatieKind);
            EXPECT_TRUE(std::any_of(kinderen.begin(), kinderen.end(), [&](const RELATIE_IDX& k) {
                return k.AnderePersoon == 6 && k.RelatieCode == e.RelatieCode && k.Subsoort == e.Subsoort;
            }));
        }
        EXPECT_EQ(Relaties(1, RelatiePartner).front().RelatieCode, 1u);
        for (const RELATIE_IDX& e : Relaties(3, RelatieOuder))
            EXPECT_EQ(e.RelatieCode, 1u) << "a sibling keeps the family's code";
    }
}

// ---------------------------------------------------------------- one program's lines

TEST_F(GedcomGezinnenTest, ChurchMarriageAndCohabitationLinesInTheSourceProgramsModeOnly)
{
    // The same text is imported twice, with only the name of the source program changed, so any
    // difference in the outcome comes from that name. I3 carries the same lines in a person, where
    // they are refused even in the program's own mode.
    const QString records =
        Personen(2) +
        QStringLiteral("0 @I3@ INDI\n1 ORDI\n2 DATE 1900\n1 _LIV\n2 PLAC Hier\n"
                       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                       "1 ORDI\n2 DATE 5 MAY 1900\n2 PLAC Kerkdorp\n2 _CHUR Grote Kerk\n2 WITN Klaas\n"
                       "1 _LIV\n2 DATE 1 JAN 1899\n2 PLAC Stad\n2 NOTE Samen\n"
                       "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 _LIV\n2 PLAC Elders\n");
    const QString melding =
        QStringLiteral("Er zijn gegevens over samenleven in de notities van het huwelijk opgenomen.");

    ASSERT_TRUE(Importeer(records, QStringLiteral("PRO-GEN"))) << Log();
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(1, h));
    EXPECT_EQ(h.KerkDatum, Datum("5 MAY 1900"));
    EXPECT_EQ(T(stwf::Plaats, h.KerkPlaats), QStringLiteral("Kerkdorp"));
    // Date and place of ORDI have fields in the record; the church name and the witness do not
    // show up there but as labelled lines in the note. All parts of _LIV go into the note. The
    // expected date text is made with objDate, so the check follows the program's own way of
    // writing dates.
    EXPECT_EQ(
        T(stwf::Notitie, h.Notitie),
        QStringLiteral("Kerkelijk huwelijk (kerk): Grote Kerk\r\nKerkelijk huwelijk (getuige): Klaas\r\n"
                       "Samenleven (datum): ") +
            objDate(Datum("1 JAN 1899")).Text() +
            QStringLiteral("\r\nSamenleven (plaats): Stad\r\nSamenleven (notitie): Samen"));
    ASSERT_TRUE(Huwelijk(2, h));
    EXPECT_EQ(T(stwf::Notitie, h.Notitie), QStringLiteral("Samenleven (plaats): Elders"));
    // Both families have a _LIV line, yet the message may appear once for the whole import.
    EXPECT_EQ(log.count(QStringLiteral("I: ") + melding), 1) << Log();
    // In a person the lines have no place.
    EXPECT_TRUE(Overslag().contains(QStringLiteral("11\tINDI.ORDI\tniet ondersteund\t")));
    EXPECT_TRUE(Overslag().contains(QStringLiteral("13\tINDI._LIV\tniet ondersteund\t")));

    ASSERT_TRUE(Importeer(records, QStringLiteral("Ander"))) << Log();
    ASSERT_TRUE(Huwelijk(1, h));
    EXPECT_EQ(h.KerkDatum, 0u);
    EXPECT_EQ(h.Notitie, 0u);
    EXPECT_FALSE(Gelogd(melding));
    const QStringList overslag = Overslag();
    for (const char* regel : {"11\tINDI.ORDI\tniet ondersteund\t", "18\tFAM.ORDI\tniet ondersteund\t",
                              "23\tFAM._LIV\tniet ondersteund\t", "30\tFAM._LIV\tniet ondersteund\t"})
        EXPECT_TRUE(overslag.contains(QString::fromLatin1(regel))) << regel << "\n"
                                                                   << overslag.join(u'\n').toStdString();
}

} // namespace

namespace {

// ---------------------------------------------------------------- a family in the written form

TEST_F(GedcomGezinnenTest, AFamilyInTheWrittenFormImportsWhole)
{
    ASSERT_TRUE(ImporteerBestand(GedcomTestBestand(QStringLiteral("gezin-volledig.ged")))) << Log();
    EXPECT_EQ(Overslag(), QStringList());
    // The couple, certainty 2 on both sides.
    for (const std::uint32_t p : {1u, 2u}) {
        const auto partners = Relaties(p, RelatiePartner);
        ASSERT_EQ(partners.size(), 1u);
        // 3 - p turns 1 into 2 and 2 into 1, the other half of the couple.
        EXPECT_EQ(partners[0].AnderePersoon, 3 - p);
        EXPECT_EQ(partners[0].RelatieCode, 1u);
        EXPECT_EQ(partners[0].Zekerheid, 2u);
    }
    HUWELIJK h;
    ASSERT_TRUE(Huwelijk(1, h));
    EXPECT_EQ(h.Persoon1, 1);
    EXPECT_EQ(h.Persoon2, 2);
    EXPECT_EQ(h.Relatievorm, RelatievormHuwelijk);
    EXPECT_EQ(h.OndertrouwDatum, Datum("1 MAR 1900"));
    EXPECT_EQ(T(stwf::Plaats, h.OndertrouwPlaats), QStringLiteral("Leiden"));
    EXPECT_EQ(T(stwf::Plaats, h.OndertrouwPlaats, true), QStringLiteral("Leyden"));
    EXPECT_EQ(T(stwf::Bron, h.OndertrouwBron), QStringLiteral("Trouwakte Leiden 1900 nr. 12"));
    EXPECT_EQ(h.RelatieDatum, Datum("5 APR 1900"));
    // Numbers are compared here, not texts: an equal place or source must be stored once and
    // shared by the events. The divorce source further down shares the church one in the same way.
    EXPECT_EQ(h.RelatiePlaats, h.OndertrouwPlaats);
    EXPECT_EQ(h.RelatieBron, h.OndertrouwBron);
    EXPECT_EQ(h.KerkDatum, Datum("6 APR 1900"));
    EXPECT_EQ(T(stwf::Plaats, h.KerkPlaats), QStringLiteral("Hooglandse Kerk"));
    EXPECT_EQ(T(stwf::Bron, h.KerkBron), QStringLiteral("Kerkboek\r\ntweede regel"));
    EXPECT_EQ(h.ScheidingDatum, Datum("12 JUN 1920"));
    EXPECT_EQ(h.Scheiding(), 1);
    EXPECT_EQ(T(stwf::Plaats, h.ScheidingPlaats), QStringLiteral("Den Haag"));
    EXPECT_EQ(T(stwf::RedenScheiding, h.ScheidingReden), QStringLiteral("overspel"));
    EXPECT_EQ(T(stwf::RedenScheiding, h.ScheidingReden, true), QStringLiteral("ontrouw"));
    EXPECT_EQ(h.ScheidingBron, h.KerkBron);
    EXPECT_EQ(T(stwf::Notitie, h.Notitie), QStringLiteral("Getrouwd in het stadhuis,\r\nmet twee getuigen."));

    // Children: own, adopted, foster; the certainty of each link to each partner.
    struct Kind
    {
        std::uint32_t kind;
        std::int32_t subsoort;
        // The certainty of the child's link to person 1 and to person 2.
        std::uint32_t naarMan, naarVrouw;
    };
    for (const Kind& k : {Kind{3, 0, 3, 2}, Kind{4, SubsoortAdoptie, 0, 0}, Kind{5, SubsoortPleeg, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "child " << k.kind);
        const auto ouders = Relaties(k.kind, RelatieOuder);
        ASSERT_EQ(ouders.size(), 2u);
        for (const RELATIE_IDX& e : ouders) {
            EXPECT_EQ(e.Subsoort, k.subsoort);
            EXPECT_EQ(e.Zekerheid, e.AnderePersoon == 1 ? k.naarMan : k.naarVrouw);
            // A pedigree word keeps the child in its family.
            EXPECT_EQ(e.RelatieCode, 1u);
        }
    }

    // The witness at the civil and the church marriage and at a birth registration.
    const auto getuige = boom->RelatiesVan(6);
    // Person 6 is the witness, with one entry for each of the three events. The count must hold
    // before eigen is indexed below.
    ASSERT_EQ(getuige.size(), 3u);
    std::vector<RELATIE_IDX> eigen;
    for (const RELATIE_IDX& e : getuige)
        eigen.push_back(e.Spiegel());
    // The entries were mirrored to the side of the person whose event it is, and the tree's own
    // order gives each a fixed place: the civil and church marriage of person 1, then the birth of
    // person 3. The comparison returns a negative number for smaller, while std::sort needs a
    // bool.
    std::sort(eigen.begin(), eigen.end(),
              [](const RELATIE_IDX& a, const RELATIE_IDX& b) { return StamboomOrde::Relaties(a, b) < 0; });
    EXPECT_EQ(std::make_tuple(eigen[0].Persoon, eigen[0].Type, eigen[0].Subsoort, eigen[0].RelatieCode,
                              eigen[0].Zekerheid),
              std::make_tuple(1u, RelatieGetuigeHuwelijk, SubsoortBurgerlijk, 1u, 3u));
    EXPECT_EQ(std::make_tuple(eigen[1].Persoon, eigen[1].Type, eigen[1].Subsoort, eigen[1].RelatieCode),
              std::make_tuple(1u, RelatieGetuigeHuwelijk, SubsoortKerkelijk, 1u));
    // A birth registration belongs to no relation record, so its code is 0, where the marriages
    // carry code 1.
    EXPECT_EQ(std::make_tuple(eigen[2].Persoon, eigen[2].Type, eigen[2].Subsoort, eigen[2].RelatieCode),
              std::make_tuple(3u, RelatieGetuigeGeboorte, 0, 0u));

    // One material for both partners, each with its own order and flag.
    EXPECT_EQ(boom->MateriaalRecords.Count(), 1u);
    std::vector<ARCHIVE> man, vrouw;
    boom->GetMateriaal(1, LinkSoortPersoon, man);
    boom->GetMateriaal(2, LinkSoortPersoon, vrouw);
    ASSERT_EQ(man.size(), 1u);
    ASSERT_EQ(vrouw.size(), 1u);
    // The material is shared by number, while order and publication flag belong to the link: 0 and
    // published for the husband, 3 and not published for the wife.
    EXPECT_EQ(man[0].Nummer, vrouw[0].Nummer);
    EXPECT_EQ(T(stwf::MateriaalTekst, std::uint32_t(man[0].Nummer)), QStringLiteral("\\fotos\\gezin.jpg"));
    EXPECT_EQ(T(stwf::MateriaalTekst, man[0].Titel), QStringLiteral("Het gezin"));
    EXPECT_EQ(man[0].Volgorde, 0);
    EXPECT_TRUE(man[0].Publiceren());
    EXPECT_EQ(vrouw[0].Volgorde, 3);
    EXPECT_FALSE(vrouw[0].Publiceren());
    EXPECT_EQ(boom->Materiaal.Find(std::uint32_t(man[0].Nummer))->Mediasoort, MediaAfbeelding);
}

} // namespace

namespace {

// The same file is imported twice, the second time into the tree the first run filled. Persons and
// families must be added anew, the second set as persons 7 to 12, while equal material must be
// reused.
TEST_F(GedcomGezinnenTest, IntoTheOpenTreeFamiliesGetCodesOfTheirOwnAndMaterialsAreShared)
{
    const QString pad = GedcomTestBestand(QStringLiteral("gezin-volledig.ged"));
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    opties.gedcomPad = pad;
    // Handing over the existing tree makes this run add to it instead of starting a new one.
    opties.boom = boom.get();
    ASSERT_TRUE(run.Run(opties)) << Log();
    IndexIsGaaf();
    EXPECT_EQ(boom->Personenlijst().Count(), 12u);
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 2u);
    // Every family and every changed pedigree has a code of its own.
    std::map<std::uint32_t, std::set<std::pair<std::uint32_t, std::uint32_t>>> perCode;
    std::vector<RELATIE_IDX> alle;
    // The entries are copied out of the walk so that they can be grouped and checked afterwards.
    boom->RelatieIdx.Doorloop([&alle](const RELATIE_IDX* e, std::uint32_t n) { alle.assign(e, e + n); });
    // Witness entries are left out on purpose: a birth witness has code 0 in both imports, which
    // would look like one code spanning the two.
    for (const RELATIE_IDX& e : alle)
        if (e.Type == RelatiePartner || e.Type == RelatieOuder)
            perCode[e.RelatieCode].insert({e.Persoon, e.Type});
    for (const auto& [code, leden] : perCode) {
        const std::uint32_t eerste = leden.begin()->first;
        // Dividing by six tells the imports apart: persons 1 to 6 give 0 and persons 7 to 12 give
        // 1. Everyone under one code must fall in the same group as the first member.
        for (const auto& [persoon, type] : leden)
            EXPECT_EQ((persoon - 1) / 6, (eerste - 1) / 6) << "code " << code << " spans both imports";
    }
    EXPECT_EQ(Relaties(7, RelatiePartner).size(), 1u);
    EXPECT_EQ(boom->RelatiesVan(12).size(), 3u) << "the witness of the second import";
    // The material the tree had is the second import's too.
    EXPECT_EQ(boom->MateriaalRecords.Count(), 1u);
    std::vector<ARCHIVE> lijst;
    boom->GetMateriaal(7, LinkSoortPersoon, lijst);
    ASSERT_EQ(lijst.size(), 1u);
    std::vector<ARCHIVE> eerder;
    boom->GetMateriaal(1, LinkSoortPersoon, eerder);
    ASSERT_EQ(eerder.size(), 1u);
    EXPECT_EQ(lijst[0].Nummer, eerder[0].Nummer);
    EXPECT_NE(boom->Materiaal.Find(std::uint32_t(lijst[0].Nummer)), nullptr);
    // Husband and wife each have one link to the material in each import, which makes four; with
    // the mirrors that is eight, although there is one material record.
    EXPECT_EQ(boom->MateriaalKoppelingen.Count(), 8u) << "four links, each with its mirror";
}

} // namespace
