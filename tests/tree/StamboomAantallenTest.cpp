/*
 * Checks the eight count lines that a tree writes to the developer log. The fixture swaps the log
 * writer for one that collects each line as "label | text", and the tests compare those lines with
 * counts worked out from what they added and deleted. Deleted records still count as slots, while
 * links that were removed do not.
 */
#include "RecordBoom.h"

#include "base/DeveloperLog.h"
#include "person/FeitBron.h"
#include "tree/StamboomOpslag.h"

#include <QStringList>

namespace {

class StamboomAantallen : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        // Installed after the base set-up, so lines logged while the tree is made are not
        // collected.
        vorigeSchrijver = ZetDeveloperLogWriter([this](const QString& label, const QString& tekst) {
            regels << label + QStringLiteral(" | ") + tekst;
        });
    }

    void TearDown() override
    {
        // Put back before the base tear-down closes the tree: the collecting writer captures this
        // fixture and must not stay installed after it.
        ZetDeveloperLogWriter(vorigeSchrijver);
        RecordBoom::TearDown();
    }

    DeveloperLogWriter vorigeSchrijver;
    QStringList regels;
};

PERSOON Persoon(std::uint32_t nummer)
{
    PERSOON p(nummer);
    p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    return p;
}

ARCHIVE_KOPPELING Koppeling(std::int32_t volgorde)
{
    ARCHIVE_KOPPELING k;
    k.Volgorde = volgorde;
    return k;
}

TEST_F(StamboomAantallen, EightLinesCountListedPersonsRelationEntriesAndEverySlotAndLink)
{
    Personen({Persoon(1), Persoon(2), Persoon(3)});
    RELATIE_IDX relatie(1);
    relatie.AnderePersoon = 2;
    relatie.Type = 1;
    // One relation gives two index entries, the second being the mirror under person 2.
    ASSERT_TRUE(boom->RelatieToevoegen(relatie, false));

    // Three facts, the last one deleted again: its slot stays.
    FEIT a, b, c;
    ASSERT_NE(boom->FeitToevoegen(1, LinkSoortPersoon, a, false), 0u);
    ASSERT_NE(boom->FeitToevoegen(2, LinkSoortPersoon, b, false), 0u);
    const std::uint32_t weg = boom->FeitToevoegen(3, LinkSoortPersoon, c, false);
    // Three facts made 3 x 2 = 6 link entries; this takes two away and leaves the 4 expected
    // below, while the facts stay at 3.
    ASSERT_TRUE(boom->FeitVerwijderen(3, LinkSoortPersoon, weg));
    ASSERT_EQ(boom->Feiten.GetDeletedCount(), 1);

    // The fixture's rule group, one manual group with two members, one deleted group.
    GROEP leden, verwijderd;
    leden.SetSoort(GroepSoortHandmatig);
    verwijderd.SetSoort(GroepSoortHandmatig);
    ASSERT_TRUE(boom->GroepToevoegen(leden));
    ASSERT_TRUE(boom->GroepToevoegen(verwijderd));
    ASSERT_TRUE(boom->GroepKoppelingToevoegen(1, LinkSoortPersoon, leden.Nummer()));
    // Two members, each linked in both directions, give the 4 group links.
    ASSERT_TRUE(boom->GroepKoppelingToevoegen(2, LinkSoortPersoon, leden.Nummer()));
    ASSERT_TRUE(boom->GroepVerwijderen(verwijderd.Nummer()));
    ASSERT_EQ(boom->Groepen.GetDeletedCount(), 1);

    // Two material records, one linked twice; a third slot deleted.
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, ARCHIVE(10), Koppeling(1)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, ARCHIVE(10), Koppeling(1)));
    // The third link, but only the second record, as 10 was used twice: 3 x 2 = 6 link entries.
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, ARCHIVE(11), Koppeling(2)));
    ASSERT_TRUE(boom->MateriaalRecords.Append(ARCHIVE(12), true));
    // Slots count from 0, so 2 is the record just appended. It has no links, so only the material
    // count includes it.
    ASSERT_TRUE(boom->MateriaalRecords.Delete(2, true));

    // Relation index and link files hold every link in both directions.
    regels.clear();
    boom->Aantallen();
    // The whole list is compared, so the order and wording of the lines matter as well as the
    // numbers.
    EXPECT_EQ(regels, (QStringList{
                          QStringLiteral("Aantallen | Personen: 3"),
                          QStringLiteral("Aantallen | Persoonkoppelingen: 2"),
                          QStringLiteral("Aantallen | Feiten: 3"),
                          QStringLiteral("Aantallen | Feitkoppelingen: 4"),
                          QStringLiteral("Aantallen | Groepen: 3"),
                          QStringLiteral("Aantallen | Groepkoppelingen: 4"),
                          QStringLiteral("Aantallen | Materiaal: 3"),
                          QStringLiteral("Aantallen | Materiaalkoppelingen: 6"),
                      }))
        << regels.join(u'\n').toStdString();
}

TEST_F(StamboomAantallen, AnEmptyTreeCountsItsFixtureGroupOnly)
{
    boom->Aantallen();
    // Stops the test here if lines are lacking, because the checks below index up to 7.
    ASSERT_EQ(regels.size(), 8);
    EXPECT_EQ(regels[0], QStringLiteral("Aantallen | Personen: 0"));
    EXPECT_EQ(regels[4], QStringLiteral("Aantallen | Groepen: 1"));
    EXPECT_EQ(regels[7], QStringLiteral("Aantallen | Materiaalkoppelingen: 0"));
}

} // namespace
