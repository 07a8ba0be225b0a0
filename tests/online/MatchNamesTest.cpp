/*
 * Checks how FillMatchNames gathers the names of a person, the father and the husbands from a
 * tree, and how MoveNameParticle carries a particle from the end of the first name to the front of
 * the surname. Tables and a small handmade tree pin down the rules. A generated tree then compares
 * every person with the same names worked out through PersonComplete, so a change to the rules has
 * to be made in both places. The last case stands apart and searches the program's sources for
 * built-in ids.
 */
#include "online/MatchNames.h"
#include "support/BronMap.h"

#include "base/nsStirwen.h"
#include "online/OnlineBoom.h"
#include "personmodel/PersonComplete.h"
#include "tree/BoomFixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MatchNamen : public OnlineBoom
{
protected:
    MMAPINames Namen(std::uint32_t persoon)
    {
        // A fresh object for each call, so no name of an earlier person can linger in a field that
        // stays unfilled.
        MMAPINames n;
        FillMatchNames(*boom, persoon, n);
        return n;
    }
};

} // namespace

TEST(MatchNames, ParticleMovesOnlyAsAWholeWord)
{
    // Case is ignored when matching, but the moved text keeps its own: "Jan Van" with "van" gives
    // "Van Dam". "Evan" ends in the same letters without being the particle, and a first name that
    // is nothing but the particle ends up empty.
    const struct
    {
        const char* voornaam;
        const char* achternaam;
        const char* partikel;
        const char* verwachtVoornaam;
        const char* verwachtAchternaam;
    } gevallen[] = {
        {"Jan van", "Dam", "van", "Jan", "van Dam"},
        {"Jan Van", "Dam", "van", "Jan", "Van Dam"},
        {"VAN", "Dam", "van", "", "VAN Dam"},
        {"Evan", "Dam", "van", "Evan", "Dam"},
        {"Jan van der", "Berg", "van der", "Jan", "van der Berg"},
        {"Jan Evan der", "Berg", "van der", "Jan Evan der", "Berg"},
        {"Van Der", "Berg", "van der", "", "Van Der Berg"},
        {"Jan", "Dam", "van", "Jan", "Dam"},
        {"", "Dam", "van", "", "Dam"},
    };
    for (const auto& c : gevallen) {
        MMAPINames n;
        n.FirstName = QString::fromUtf8(c.voornaam);
        n.LastName = QString::fromUtf8(c.achternaam);
        MoveNameParticle(n, QString::fromUtf8(c.partikel));
        EXPECT_EQ(n.FirstName, QString::fromUtf8(c.verwachtVoornaam)) << c.voornaam;
        EXPECT_EQ(n.LastName, QString::fromUtf8(c.verwachtAchternaam)) << c.voornaam;
    }
}

TEST(MatchNames, SurnameAndGivenName)
{
    const struct
    {
        // The braces fill the fields in declaration order, so each row sets one field further on.
        // The first two fields count as a given name, the next four as a surname.
        MMAPINames namen;
        bool achternaam, voornaam;
    } gevallen[] = {
        {{}, false, false},
        {{QStringLiteral("a")}, false, true},
        {{{}, QStringLiteral("b")}, false, true},
        {{{}, {}, QStringLiteral("c")}, true, false},
        {{{}, {}, {}, QStringLiteral("d")}, true, false},
        {{{}, {}, {}, {}, QStringLiteral("e")}, true, false},
        {{{}, {}, {}, {}, {}, QStringLiteral("f")}, true, false},
    };
    for (const auto& c : gevallen) {
        EXPECT_EQ(c.namen.HasSurname(), c.achternaam);
        EXPECT_EQ(c.namen.HasGivenName(), c.voornaam);
    }
}

TEST_F(MatchNamen, FatherAndHusbands)
{
    // The outer spaces have to be trimmed before the particle can be found at the end of the first
    // name.
    Mens(1, GeslachtVrouw, QStringLiteral("  Anna Jan van der "), QStringLiteral("Berg"));
    Mens(2, GeslachtMan, QStringLiteral("Piet"), QStringLiteral("Berg")); // same surname as the child
    Mens(3, GeslachtMan, QStringLiteral("A"), QStringLiteral("Smit"));
    Mens(4, GeslachtMan, QStringLiteral("B"), QStringLiteral("Laan"), {}, QStringLiteral("ter"));
    Mens(5, GeslachtMan, QStringLiteral("C"), QString()); // no surname: not listed
    Mens(6, GeslachtMan, QStringLiteral("Zoon"), QStringLiteral("Smit"));
    Laad();
    // The child comes first, then the parent. Persons are added and loaded before they are linked,
    // and person 7 below follows the same order.
    Ouder(1, 2);
    Partner(3, 40);
    Partner(4, 41);
    Partner(5, 42);
    Ouder(6, 3);
    Ouder(6, 1);
    MMAPINames n = Namen(1);
    EXPECT_EQ(n.FirstName, QStringLiteral("Anna Jan"));
    EXPECT_EQ(n.LastName, QStringLiteral("van der Berg"));
    // The father's surname is compared with the child's as stored. Both are "Berg", so the field
    // stays empty although the child's name has become "van der Berg".
    EXPECT_TRUE(n.FatherLastName.isEmpty());
    // Names are joined by a comma without a space, each with its own prefix. Person 5 has no
    // surname and leaves no empty entry behind.
    EXPECT_EQ(n.HusbandLastNames, QStringLiteral("Smit,ter Laan"));
    EXPECT_TRUE(n.MarriedLastName.isEmpty());

    // A man never gets husbands' names; a father of another surname gives his.
    n = Namen(6);
    EXPECT_TRUE(n.HusbandLastNames.isEmpty());
    // Person 6 has father 3, but both are called Smit.
    EXPECT_TRUE(n.FatherLastName.isEmpty());
    n = Namen(3);
    EXPECT_TRUE(n.HusbandLastNames.isEmpty());
    Mens(7, GeslachtVrouw, QStringLiteral("Dochter"), QStringLiteral("Kok"));
    Laad();
    Ouder(7, 4);
    EXPECT_EQ(Namen(7).FatherLastName, QStringLiteral("ter Laan"));
}

// ---- what it reads

namespace {

// The names as the assembled person gives them: the person, the father and the
// partner list of a PersonComplete.
MMAPINames NamenViaPersonComplete(Stamboom& boom, std::uint32_t nummer)
{
    MMAPINames n;
    PersonComplete pc(&boom, nummer, false);
    const PERSOON& p = pc.Werk.Persoon;
    const auto achternaam = [&](const PERSOON& q) {
        const QString vv = boom.Tekst(TekstBestand::Tussenvoegsel, q.Tussenvoegsel);
        // A negative surname number is read as 0; cast directly to unsigned, -1 would turn into
        // 4294967295.
        const QString an = boom.Tekst(TekstBestand::Achternaam, std::uint32_t(std::max(q.Achternaam, 0)));
        return vv.isEmpty() ? an : vv + QLatin1Char(' ') + an;
    };
    n.LastName = achternaam(p);
    n.FirstName = boom.Tekst(TekstBestand::Voornamen, p.Voornamen).trimmed();
    n.NickName = boom.Tekst(TekstBestand::Voornamen, p.Roepnaam).trimmed();
    // Number 0 means there is no father.
    if (const std::uint32_t vader = boom.GetVader(nummer)) {
        const PERSOON v = boom.GeefPersoon(vader).Persoon;
        // Surnames are compared by their number in the text file, not by their text, and 0 stands
        // for no surname. The prefix plays no part in the comparison.
        if (v.Achternaam != 0 && v.Achternaam != p.Achternaam) n.FatherLastName = achternaam(v);
    }
    if (p.Geslacht == GeslachtVrouw)
        for (const PEREL& partner : pc.Partners) {
            if (partner.Persoon.Persoon.Nummer == 0 || partner.Persoon.Persoon.Achternaam == 0) continue;
            if (!n.HusbandLastNames.isEmpty()) n.HusbandLastNames += QLatin1Char(',');
            n.HusbandLastNames += achternaam(partner.Persoon.Persoon);
        }
    // For "Jan van der" the first call finds no "van" at the end and changes nothing; the second
    // one moves "van der".
    MoveNameParticle(n, QStringLiteral("van"));
    MoveNameParticle(n, QStringLiteral("van der"));
    return n;
}

} // namespace

TEST(MatchNamesDifferential, SameNamesAsThroughTheAssembledPerson)
{
    // Declared before the tree, so it is destroyed after it and the folder is removed only once
    // the tree is gone.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // With the filter on, persons could come back reduced and the comparison would no longer cover
    // the full names.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(tmp.path() + QStringLiteral("/verschil.stwf"), 1500, 7);
    ASSERT_TRUE(boom);
    int vaders = 0, vrouwen = 0;
    for (std::uint32_t nummer = 1; nummer <= 1500; ++nummer) {
        MMAPINames snel;
        FillMatchNames(*boom, nummer, snel);
        const MMAPINames ref = NamenViaPersonComplete(*boom, nummer);
        ASSERT_EQ(snel.FirstName, ref.FirstName) << nummer;
        ASSERT_EQ(snel.NickName, ref.NickName) << nummer;
        ASSERT_EQ(snel.LastName, ref.LastName) << nummer;
        ASSERT_EQ(snel.FatherLastName, ref.FatherLastName) << nummer;
        ASSERT_EQ(snel.HusbandLastNames, ref.HusbandLastNames) << nummer;
        // Two empty names are equal as well, so the persons who do have such names are counted.
        vaders += !ref.FatherLastName.isEmpty();
        vrouwen += !ref.HusbandLastNames.isEmpty();
    }
    // The generated tree exercises both paths.
    EXPECT_GT(vaders, 0);
    EXPECT_GT(vrouwen, 0);
}

// Treats 32 hexadecimal digits standing alone in a .cpp or .h file under src as an id. The tests
// are not searched, since they use such ids themselves.
TEST(OnlineSources, NoPartnerIdIsBuiltIn)
{
    // CTest's discovered tests get only the first entry of the environment list, so the source
    // folder also comes from this file's own place (tests/online/ under it).
    const QString root = BronMap();
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/src/online"))) << root.toStdString();
    // The look-behind and look-ahead refuse a neighbouring hexadecimal digit, so a run of 40 or 64
    // digits gives no match on part of itself.
    const QRegularExpression hex(QStringLiteral("(?<![0-9A-Fa-f])[0-9A-Fa-f]{32}(?![0-9A-Fa-f])"));
    int gelezen = 0;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString tekst = QString::fromUtf8(f.readAll());
        ++gelezen;
        const QRegularExpressionMatch m = hex.match(tekst);
        EXPECT_FALSE(m.hasMatch()) << f.fileName().toStdString() << ": " << m.captured().toStdString();
    }
    // A search that found hardly any files would pass without having checked anything.
    EXPECT_GT(gelezen, 100);
}
