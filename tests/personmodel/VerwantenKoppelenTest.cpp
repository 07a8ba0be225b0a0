// Linking and unlinking parents, children and partners: the rules on biological
// parents as one table of cases, the relation codes that keep a family together,
// the questions and their answers, the partner relation with its offer about
// the children, unlinking, reliability and the manual partner order.

#include "PersonModelFixture.h"

#include "base/nsStirwen.h"
#include "personmodel/VerwantenKoppelen.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace {

// Runs VerwantenKoppelen on a small tree with a scripted conversation: messages, questions and
// search requests are recorded in the members below, and answers are taken from antwoorden. The
// callbacks capture the fixture, so a test may set answers after Maak, and the recordings add up
// over several calls and several objects.
class Koppelen : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        privacy.emplace(false);
    }
    void TearDown() override
    {
        // The scope ends before the base takes the tree down, the reverse of the order in SetUp.
        // That is why it is held in an optional and not as a plain member.
        privacy.reset();
        PersonModelBoom::TearDown();
    }

    // Persons 1.. with the given sexes, loaded into the list.
    void Personen(std::initializer_list<std::uint8_t> geslachten)
    {
        std::uint32_t n = 0;
        for (std::uint8_t g : geslachten) Persoon(++n, g);
        Laad();
    }
    VerwantenKoppelen Maak()
    {
        KoppelGesprek g;
        // Information and errors land in the same list, so a test that expects no message covers
        // both kinds.
        g.Informatie = [this](const QString& t) { meldingen << t; };
        g.Fout = [this](const QString& t) { meldingen << t; };
        g.Vraag = [this](const QString& t) {
            vragen << t;
            // With no answer left the reply is Nee. Answers are used up in order, so {true, false}
            // means Ja to the first question and Nee to the second, and a test that sets none
            // refuses whatever is asked.
            return antwoorden.empty() ? false : antwoorden.takeFirst();
        };
        g.Zoeken = [this](std::uint32_t p) { gezocht.insert(p); };
        return VerwantenKoppelen(*boom, g);
    }
    // A partner relation of a and b under the code, with its record.
    void Paar(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::int32_t subsoort = 0)
    {
        // The base name is written out because the Link with two arguments in this class hides it.
        KleineBoom::Link(a, b, RelatiePartner, subsoort, code);
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(a);
        h.Persoon2 = std::int32_t(b);
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    }
    std::set<std::uint32_t> Codes() const
    {
        // Looks at persons 1 to 9, which covers the trees built here. A code stands in the entries
        // of several persons, and the set folds those together.
        std::set<std::uint32_t> uit;
        for (std::uint32_t p = 1; p <= 9; ++p)
            for (const RELATIE_IDX& r : boom->RelatiesVan(p)) uit.insert(r.RelatieCode);
        return uit;
    }

    // The bytes of a member file as stored, the index journals folded in.
    QByteArray Bestand(stwf sleutel) const
    {
        // Without folding, a change could still sit in a journal and a comparison of the file
        // bytes would miss it. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_TRUE(boom->RelatieIdx.FoldJournal());
        EXPECT_TRUE(boom->HuwelijkIdx.FoldJournal());
        QFile f(boom->BestandsNaam(sleutel));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
    // The relation index and the two files of the relation-event records.
    std::array<QByteArray, 3> Relatiebestanden() const
    {
        return {Bestand(stwf::RelatieIdx), Bestand(stwf::Huwelijk), Bestand(stwf::HuwelijkIdx)};
    }

    // The parent's link to the child (type 3), none when absent.
    std::optional<RELATIE_IDX> Link(std::uint32_t ouder, std::uint32_t kind) const
    {
        // Reads the parent's half of the link. The child's half is a separate entry of type
        // RelatieOuder, which the tests look up with ZoekRelatie; both halves have to carry the
        // same code.
        for (const RELATIE_IDX& r : boom->RelatiesVan(ouder))
            if (r.Type == RelatieKind && r.AnderePersoon == kind) return r;
        return std::nullopt;
    }
    std::optional<RELATIE_IDX> PartnerVan(std::uint32_t a, std::uint32_t b) const
    {
        // Reads the half stored under a. A test that must know about the whole relation asks for
        // both (a, b) and (b, a). The first match is returned, so a double entry does not show
        // here.
        for (const RELATIE_IDX& r : boom->RelatiesVan(a))
            if (r.Type == RelatiePartner && r.AnderePersoon == b) return r;
        return std::nullopt;
    }

    std::optional<nsStirwen::PrivacyScope> privacy;
    QStringList meldingen;
    QStringList vragen;
    QList<bool> antwoorden;
    std::set<std::uint32_t> gezocht;
};

// One case of KoppelOuderKind: the tree beforehand, the call and the outcome. The rows of
// kGevallen are filled by position, so a field that is added or moved shifts the meaning of each
// row.
struct Geval
{
    const char* naam;
    std::vector<std::uint8_t> geslachten; // persons 1, 2, ... in order
    // Before the call: parent links {child, parent, sub-kind, code} and
    // partner relations {a, b, code}.
    std::vector<std::array<std::uint32_t, 4>> ouderLinks;
    std::vector<std::array<std::uint32_t, 3>> paren;
    std::vector<bool> antwoorden;
    // May be a number that does not exist: the rows about a missing parent or child use 9 in a
    // tree of two persons.
    std::uint32_t ouder;
    std::uint32_t kind;
    std::int32_t soort;
    const char* melding; // nullptr: none
    // The exact number of questions, so a question too many fails as well as one too few.
    int vragen;
    // Both the expected return value and whether a link must be found afterwards. When it is
    // false, the fields below are not looked at.
    bool geschreven;
    // The new link's code: that code, or 0 for a code that no entry had before.
    std::uint32_t code;
    // A person whose link to the child carries the same code afterwards (0: none).
    std::uint32_t ookOuder;
};

// Koppelen is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LinkRegels : public Koppelen, public ::testing::WithParamInterface<Geval>
{};

TEST_P(LinkRegels, EachCaseWritesOrRefusesAsTheRulesSay)
{
    const Geval& g = GetParam();
    std::uint32_t n = 0;
    for (std::uint8_t s : g.geslachten) Persoon(++n, s);
    Laad();
    // The links are written straight into the tree, past the rules under test, so a row can start
    // from any family. Note the order: child first here, but parent first in the call below.
    for (const auto& l : g.ouderLinks) KleineBoom::Link(l[0], l[1], RelatieOuder, std::int32_t(l[2]), l[3]);
    for (const auto& p : g.paren) Paar(p[0], p[1], p[2]);
    for (bool a : g.antwoorden) antwoorden.push_back(a);
    // Taken before the call, because a fresh code can only be recognised by comparing it with the
    // codes that were in use until then.
    const auto codesVoor = Codes();
    const auto voor = boom->RelatiesVan(g.ouder);

    VerwantenKoppelen k = Maak();
    EXPECT_EQ(k.KoppelOuderKind(g.ouder, 0, -1, g.kind, g.soort), g.geschreven);

    if (g.melding)
        EXPECT_EQ(meldingen, QStringList{QString::fromUtf8(g.melding)});
    else
        EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(" | ").toStdString();
    EXPECT_EQ(vragen.size(), g.vragen) << vragen.join(" | ").toStdString();
    if (!g.geschreven) {
        const auto na = boom->RelatiesVan(g.ouder);
        EXPECT_EQ(na.size(), voor.size()) << "a refused link writes nothing";
        EXPECT_TRUE(gezocht.empty());
        return;
    }
    const auto link = Link(g.ouder, g.kind);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Subsoort, g.soort);
    // A new link takes the child's number as its order number, so linking child 3 gives 3, and it
    // starts with reliability 0.
    EXPECT_EQ(link->Volgnummer, g.kind);
    EXPECT_EQ(link->Zekerheid, 0u);
    if (g.code)
        EXPECT_EQ(link->RelatieCode, g.code);
    else
        EXPECT_FALSE(codesVoor.count(link->RelatieCode)) << link->RelatieCode;
    // The child's half must agree with the parent's half, or the two sides would place the child
    // in different families.
    EXPECT_EQ(boom->ZoekRelatie(g.kind, g.ouder, RelatieOuder).RelatieCode, link->RelatieCode);
    // Checks that the other parent came along. In TweedeOuderBijPaar father 1 had the child under
    // 7; after mother 2 is linked both his halves must say 40, the couple's code, or the child
    // would be split over two families.
    if (g.ookOuder) {
        const auto ander = Link(g.ookOuder, g.kind);
        ASSERT_TRUE(ander);
        EXPECT_EQ(ander->RelatieCode, link->RelatieCode);
        EXPECT_EQ(boom->ZoekRelatie(g.kind, g.ookOuder, RelatieOuder).RelatieCode, link->RelatieCode);
    }
    // A biological link queues parent and child for a new online search; the
    // other kinds queue nobody.
    if (g.soort == SubsoortBiologisch)
        EXPECT_TRUE(gezocht.count(g.ouder) && gezocht.count(g.kind));
    else
        EXPECT_TRUE(gezocht.empty());
}

// Short names that keep the sex columns of the table readable.
constexpr std::uint8_t V = GeslachtVrouw, M = GeslachtMan, O = GeslachtOnbekend;

// The rows about biological parents show how sex counts. In OnbekendGeslachtAlsVader person 4 has
// unknown sex and is refused as a second father. In DerdeOuder the child has a man and a person of
// unknown sex, so there is no known mother, yet woman 4 is refused because two biological parents
// are the limit. In VoorstelPartnerNee the couple has code 40, but after Nee the child gets a code
// that was not in use, so it does not count as a child of both.
const Geval kGevallen[] = {
    {"EigenOuder", {M, V}, {}, {}, {}, 1, 1, 0, "Ouder en kind zijn gelijk", 0, false, 0, 0},
    {"OuderOntbreekt", {M, V}, {}, {}, {}, 9, 2, 0, "Ouder niet gevonden", 0, false, 0, 0},
    {"KindOntbreekt", {M, V}, {}, {}, {}, 1, 9, 0, "Kind niet gevonden", 0, false, 0, 0},
    // Child 3 has biological father 1 and mother 2: an adoptive father is never
    // refused and gets a code of his own.
    {"AdoptieNooitGeweigerd", {M, V, M, M}, {{3, 1, 0, 7}, {3, 2, 0, 7}}, {}, {}, 4, 3, SubsoortAdoptie, nullptr, 0,
     true, 0, 0},
    {"TweedeVader", {M, V, M, M}, {{3, 1, 0, 7}}, {}, {}, 4, 3, 0, "Er is al een biologische vader aanwezig.", 0,
     false, 0, 0},
    {"OnbekendGeslachtAlsVader", {M, V, M, O}, {{3, 1, 0, 7}}, {}, {}, 4, 3, 0,
     "Er is al een biologische vader aanwezig.", 0, false, 0, 0},
    {"VrouwNaastVader", {M, V, M, V}, {{3, 1, 0, 7}, {3, 2, 0, 7}}, {}, {}, 4, 3, 0,
     "Er is al een biologische moeder aanwezig.", 0, false, 0, 0},
    {"DerdeOuder", {M, O, M, V}, {{3, 1, 0, 7}, {3, 2, 0, 7}}, {}, {}, 4, 3, 0,
     "Er zijn al twee biologische ouders aanwezig.", 0, false, 0, 0},
    // Mother 2 joins father 1 of child 3 (code 7): no relation between them yet.
    {"TweedeOuderZonderRelatie", {M, V, M}, {{3, 1, 0, 7}}, {}, {}, 2, 3, 0, nullptr, 0, true, 7, 1},
    // 1 and 2 are partners under 40: the child's link of 1 moves from 7 to 40.
    {"TweedeOuderBijPaar", {M, V, M}, {{3, 1, 0, 7}}, {{2, 1, 40}}, {}, 2, 3, 0, nullptr, 0, true, 40, 1},
    // Father 1 with one partner 2 and no child yet: Ja links her too, under 40.
    {"VoorstelPartnerJa", {M, V, M}, {}, {{1, 2, 40}}, {true}, 1, 3, 0, nullptr, 1, true, 40, 2},
    {"VoorstelPartnerNee", {M, V, M}, {}, {{1, 2, 40}}, {false}, 1, 3, 0, nullptr, 1, true, 0, 0},
    {"GeenVoorstelZelfdeGeslacht", {M, M, M}, {}, {{1, 2, 40}}, {}, 1, 3, 0, nullptr, 0, true, 0, 0},
    // Father 1 has child 4 with only him under 9: child 3 joins code 9.
    {"BijKindMetEenOuder", {M, V, M, V}, {{4, 1, 0, 9}}, {}, {}, 1, 3, 0, nullptr, 0, true, 9, 0},
};

// The field naam becomes part of the test name, so it has to be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Gevallen, LinkRegels, ::testing::ValuesIn(kGevallen),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(Koppelen, TheRelationMadeBetweenTwoBiologicalParentsHasUnknownFormWithTheManFirst)
{
    Personen({M, V, M});
    // The mother comes first, under code 7. Linking the father then makes the partner relation
    // under that same code, so the child's existing link can stay as it is, and the man becomes
    // Persoon1 although he was linked last.
    KleineBoom::Link(3, 2, RelatieOuder, 0, 7);
    VerwantenKoppelen k = Maak();
    ASSERT_TRUE(k.KoppelOuderKind(1, 0, -1, 3, 0));
    const auto relatie = PartnerVan(1, 2);
    ASSERT_TRUE(relatie);
    EXPECT_EQ(relatie->RelatieCode, 7u);
    EXPECT_EQ(relatie->Subsoort, 5);
    const HUWELIJK h = Huwelijk(7);
    EXPECT_EQ(h.Persoon1, 1);
    EXPECT_EQ(h.Persoon2, 2);
    EXPECT_EQ(h.Relatievorm, 5);
    // The mother is queued too: her link did not change, but she gained a partner relation.
    EXPECT_EQ(gezocht, (std::set<std::uint32_t>{1, 2, 3}));
}

TEST_F(Koppelen, ALinkMovedToTheCouplesCodeKeepsItsOrderNumber)
{
    Personen({M, V, M});
    // Written by hand to give the link order number 12 and reliability 2. A newly made link would
    // have 3 and 0, so the checks below tell a link that was moved from one that was removed and
    // made again.
    RELATIE_IDX e(1);
    e.AnderePersoon = 3;
    e.Type = RelatieKind;
    e.RelatieCode = 7;
    e.Volgnummer = 12;
    e.Zekerheid = 2;
    ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    Paar(2, 1, 40);
    VerwantenKoppelen k = Maak();
    ASSERT_TRUE(k.KoppelOuderKind(2, 0, -1, 3, 0));
    const auto verplaatst = Link(1, 3);
    ASSERT_TRUE(verplaatst);
    EXPECT_EQ(verplaatst->RelatieCode, 40u);
    EXPECT_EQ(verplaatst->Volgnummer, 12u);
    EXPECT_EQ(verplaatst->Zekerheid, 2u);
}

// The childless partner is tested here; the partner of the same sex is the row
// GeenVoorstelZelfdeGeslacht in the table above.
TEST_F(Koppelen, TheProposalIsNotMadeForAChildlessPartnerNorForAPartnerOfTheSameSex)
{
    Personen({M, V, M, V});
    Paar(1, 2, 40);
    ASSERT_TRUE(boom->Personenlijst().Find(2));
    // Writing a person takes the record as it was and the record as it must become, hence the two
    // copies that differ in one flag.
    PERSOON_REC twee = *boom->Personenlijst().Find(2);
    PERSOON_REC kinderloos = twee;
    kinderloos.Persoon.ZetVlag(PersoonVlag::Kinderloos, true);
    ASSERT_TRUE(boom->PersoonSchrijven(twee, kinderloos, false));
    VerwantenKoppelen k = Maak();
    ASSERT_TRUE(k.KoppelOuderKind(1, 0, -1, 3, 0));
    EXPECT_TRUE(vragen.isEmpty());
    EXPECT_FALSE(Link(2, 3));
}

TEST_F(Koppelen, TheQuestionNamesTheProposedPartnerAndTheParent)
{
    Persoon(1, GeslachtMan, [this](PERSOON& p) {
        p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Jan"));
        p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Smit")));
    });
    Persoon(2, GeslachtVrouw, [this](PERSOON& p) {
        p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Anna"));
        p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Bos")));
    });
    Persoon(3, GeslachtMan);
    Laad();
    Paar(1, 2, 40);
    VerwantenKoppelen k = Maak();
    ASSERT_TRUE(k.KoppelOuderKind(1, 0, -1, 3, 0));
    ASSERT_EQ(vragen.size(), 1);
    EXPECT_EQ(vragen[0], QStringLiteral("Ook koppelen aan ") + k.Regel(2) + QStringLiteral(" (de partner van ") +
                             k.Regel(1) + QStringLiteral(")?"));
    // The comparison above uses Regel on both sides and would also hold if Regel gave nothing, so
    // the names are checked separately.
    EXPECT_TRUE(vragen[0].contains(QStringLiteral("Anna"))) << vragen[0].toStdString();
    EXPECT_TRUE(vragen[0].contains(QStringLiteral("Jan"))) << vragen[0].toStdString();
}

TEST_F(Koppelen, UnlinkingABiologicalParentAsksAboutTheOtherParentAndNeeGivesAFreshCode)
{
    Personen({M, V, M});
    Paar(1, 2, 40);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 40);
    KleineBoom::Link(3, 2, RelatieOuder, 0, 40);
    // Ja to removing the link of parent 1, Nee to removing that of parent 2 as well.
    antwoorden = {true, false};
    VerwantenKoppelen k = Maak();
    ASSERT_TRUE(k.OntkoppelOuderKind(*Link(1, 3), false));
    ASSERT_EQ(vragen.size(), 2);
    EXPECT_TRUE(vragen[0].startsWith(QStringLiteral("Koppeling opheffen tussen ouder ")));
    EXPECT_TRUE(vragen[1].startsWith(QStringLiteral("Ook de koppeling opheffen tussen de andere ouder (")));
    EXPECT_FALSE(Link(1, 3));
    const auto blijft = Link(2, 3);
    ASSERT_TRUE(blijft);
    EXPECT_EQ(blijft->Subsoort, 0);
    // The remaining link may not stay under 40: that code belongs to the couple, and parent 1 is
    // no longer a parent of this child. It stays biological and gets a new code other than 0.
    EXPECT_NE(blijft->RelatieCode, 40u);
    EXPECT_NE(blijft->RelatieCode, 0u);
}

TEST_F(Koppelen, UnlinkingAnsweredJaTwiceRemovesBothParentsFromTheParentsList)
{
    Personen({M, V, M});
    Paar(1, 2, 40);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 40);
    KleineBoom::Link(3, 2, RelatieOuder, 0, 40);
    antwoorden = {true, true};
    VerwantenKoppelen k = Maak();
    // The entry is the child's half and the flag is true, so the questions are worded from the
    // child. The test above passes the parent's half with false and gets the wording from the
    // parent.
    ASSERT_TRUE(k.OntkoppelOuderKind(boom->ZoekRelatie(3, 1, RelatieOuder), true));
    ASSERT_EQ(vragen.size(), 2);
    EXPECT_TRUE(vragen[0].startsWith(QStringLiteral("Koppeling opheffen tussen kind ")));
    EXPECT_TRUE(vragen[1].startsWith(QStringLiteral("Ook de koppeling opheffen tussen kind ")));
    EXPECT_EQ(boom->TelRelaties(3, 0), 0);
    EXPECT_EQ(gezocht, (std::set<std::uint32_t>{1, 2, 3}));
}

TEST_F(Koppelen, UnlinkingAnAdoptiveLinkAsksOnlyOnceAndNeeRemovesNothing)
{
    Personen({M, V, M});
    Paar(1, 2, 40);
    KleineBoom::Link(3, 1, RelatieOuder, SubsoortAdoptie, 41);
    KleineBoom::Link(3, 2, RelatieOuder, 0, 40);
    VerwantenKoppelen k = Maak();
    // No answer is set yet, so this call is refused by Nee. The same object is used again below,
    // after an answer has been added.
    EXPECT_FALSE(k.OntkoppelOuderKind(*Link(1, 3), false));
    EXPECT_TRUE(Link(1, 3));
    antwoorden = {true};
    ASSERT_TRUE(k.OntkoppelOuderKind(*Link(1, 3), false));
    EXPECT_EQ(vragen.size(), 2); // one per call
    EXPECT_FALSE(Link(1, 3));
    // The other parent's link is biological and under its own code, so removing the adoptive link
    // leaves it alone.
    EXPECT_EQ(Link(2, 3)->RelatieCode, 40u);
}

// ---- partners

TEST_F(Koppelen, TheFirstRelationOfATreeGetsCodeOneAndLaterOnesFreshCodes)
{
    // Order numbers run per person: the relations of 1 get 1 and 2 in the order in which they are
    // made, independent of their codes. The third argument of PartnerKoppelen ends up as the form
    // in the record.
    Personen({M, V, V});
    VerwantenKoppelen k = Maak();
    EXPECT_EQ(k.PartnerKoppelen(1, 2, 0), 1u);
    const std::uint32_t tweede = k.PartnerKoppelen(1, 3, 3);
    EXPECT_NE(tweede, 1u);
    EXPECT_NE(tweede, 0u);
    EXPECT_EQ(PartnerVan(1, 2)->Volgnummer, 1u);
    EXPECT_EQ(PartnerVan(1, 3)->Volgnummer, 2u);
    EXPECT_EQ(Huwelijk(tweede).Relatievorm, 3);
    EXPECT_EQ(Huwelijk(tweede).Persoon1, 1);
    EXPECT_EQ(Huwelijk(tweede).Persoon2, 3);
}

TEST_F(Koppelen, AManLinkedToAWomanWithTwoChildrenOfHerOwnBecomesTheirFatherOnJa)
{
    Personen({V, M, M, V});
    KleineBoom::Link(3, 1, RelatieOuder, 0, 9);
    KleineBoom::Link(4, 1, RelatieOuder, 0, 9);
    antwoorden = {true};
    VerwantenKoppelen k = Maak();
    // The woman is passed first to show that the record does not follow the order of the
    // arguments. On Ja both children leave code 9, also in the mother's links, and go under the
    // new relation's code.
    const std::uint32_t code = k.PartnerKoppelen(1, 2, 0);
    ASSERT_EQ(vragen.size(), 1);
    EXPECT_EQ(vragen[0], QStringLiteral("Is ") + k.Regel(2) +
                             QStringLiteral(" de biologische vader van die kinderen van ") + k.Regel(1) +
                             QStringLiteral(" aan wie nog geen biologische vader is gekoppeld?"));
    EXPECT_EQ(Huwelijk(code).Persoon1, 2) << "the man is the first person";
    for (std::uint32_t kind : {3u, 4u}) {
        ASSERT_TRUE(Link(1, kind) && Link(2, kind)) << kind;
        EXPECT_EQ(Link(1, kind)->RelatieCode, code);
        EXPECT_EQ(Link(2, kind)->RelatieCode, code);
        EXPECT_EQ(boom->TelRelaties(kind, 0), 2);
    }
}

TEST_F(Koppelen, NoOfferWhenAChildIsAdoptedOrEveryChildHasTwoParents)
{
    Personen({V, M, M, V, M});
    KleineBoom::Link(3, 1, RelatieOuder, 0, 9);
    // Child 3 alone would be enough for the offer; the adoptive link of child 4 holds it back for
    // both. The partner relation itself is still made.
    KleineBoom::Link(4, 1, RelatieOuder, SubsoortAdoptie, 10);
    VerwantenKoppelen k = Maak();
    k.PartnerKoppelen(1, 2, 0);
    EXPECT_TRUE(vragen.isEmpty());
    EXPECT_FALSE(Link(2, 3));
}

TEST_F(Koppelen, APartnerRelationThatWasNotWrittenMovesNoChild)
{
    Personen({V, M, M});
    KleineBoom::Link(3, 1, RelatieOuder, 0, 9);
    // The answer is Ja so that an offer made by mistake would really move the child and be noticed
    // below.
    antwoorden = {true};
    // Writes refused (read-only mode off the store's thread).
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 0;
    VerwantenKoppelen k = Maak();
    // A failed write is reported as code 0. EXPECT lets the test go on after a failure, so the two
    // global settings below are put back for the tests that follow.
    EXPECT_EQ(k.PartnerKoppelen(1, 2, 0), 0u);
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(vragen.isEmpty()) << "no offer for a relation that does not exist";
    EXPECT_EQ(Link(1, 3)->RelatieCode, 9u);
    EXPECT_FALSE(Link(2, 3));
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 0u);
}

// A couple has one relation: linking a partner again adds nothing, whatever
// form is chosen, and the offer about the children uses the couple's code.
TEST_F(Koppelen, LinkingAnExistingPartnerAgainAddsNothingAndTheChildrenGoUnderItsCode)
{
    // Child 3 is under code 9 with the mother alone, although the couple already exists under 50.
    // That makes the offer possible even when the partner is linked a second time.
    Personen({V, M, M, V});
    Paar(1, 2, 50);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 9);
    // The pair as it stands, for both directions of the call.
    for (const auto& [huidig, partner] : {std::pair{1u, 2u}, std::pair{2u, 1u}}) {
        SCOPED_TRACE(huidig);
        const auto voor = Relatiebestanden();
        // Assigned anew in each round: exactly one Nee, so the offer changes nothing and the files
        // can be compared byte for byte.
        antwoorden = {false};
        VerwantenKoppelen k = Maak();
        EXPECT_EQ(k.PartnerKoppelen(huidig, partner, 1), 50u);
        EXPECT_EQ(Relatiebestanden(), voor);
    }
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 1u);
    EXPECT_EQ(Huwelijk(50).Relatievorm, RelatievormHuwelijk) << "the form stays";
    // Ja to the offer: the child goes under the couple's code 50, nothing new.
    antwoorden = {true};
    VerwantenKoppelen k = Maak();
    EXPECT_EQ(k.PartnerKoppelen(1, 2, 3), 50u);
    ASSERT_TRUE(Link(2, 3));
    EXPECT_EQ(Link(2, 3)->RelatieCode, 50u);
    EXPECT_EQ(Link(1, 3)->RelatieCode, 50u);
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 1u);
    // Counted by hand because PartnerVan stops at the first match and would not show a second
    // entry for the same partner.
    int paren = 0;
    for (const RELATIE_IDX& r : boom->RelatiesVan(1))
        paren += r.Type == RelatiePartner;
    EXPECT_EQ(paren, 1);
}

// A relation of which only the partner's half is stored is completed under its
// code; its record is written only when the code has none.
TEST_F(Koppelen, APartnerRelationStoredHalfIsCompletedUnderItsCode)
{
    Personen({V, M, M});
    // Both rounds share one tree, so each has its own partner and code: 2 with 60 and a record, 3
    // with 61 and none.
    for (const bool metRecord : {true, false}) {
        SCOPED_TRACE(metRecord);
        const std::uint32_t partner = metRecord ? 2 : 3;
        const std::uint32_t code = metRecord ? 60 : 61;
        RELATIE_IDX half(partner);
        half.AnderePersoon = 1;
        half.Type = RelatiePartner;
        half.RelatieCode = code;
        // AddOwn stores the partner's entry and nothing for person 1, which gives the half
        // relation; the usual helper would write both halves.
        ASSERT_GE(boom->RelatieIdx.AddOwn(half), 0);
        if (metRecord) {
            HUWELIJK h{std::int32_t(code)};
            h.Persoon1 = std::int32_t(partner);
            h.Persoon2 = 1;
            h.Relatievorm = RelatievormHuwelijk;
            ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        }
        VerwantenKoppelen k = Maak();
        EXPECT_EQ(k.PartnerKoppelen(1, partner, 2), code);
        ASSERT_TRUE(PartnerVan(1, partner));
        EXPECT_EQ(PartnerVan(1, partner)->RelatieCode, code);
        // The call asks for form 2. In the first round the stored marriage form wins, in the
        // second there is no record and 2 is written.
        EXPECT_EQ(Huwelijk(code).Relatievorm, metRecord ? RelatievormHuwelijk : 2)
            << "a stored record is kept, a missing one written";
    }
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 2u);
}

// ---- no circle in the pedigree

// Five generations: 1 (man) is the father of 2 (man); 2 is the father of 3 (man),
// whose wife 4 is the mother of their daughter 5; 5 is the mother of 6 (man).
// 7 (man) is unrelated. Persons are chosen as a parent of 2.
TEST_F(Koppelen, ADescendantOfTheChildIsNeverLinkedAsItsParent)
{
    Personen({M, M, M, V, V, M, M});
    KleineBoom::Link(2, 1, RelatieOuder, 0, 10);
    KleineBoom::Link(3, 2, RelatieOuder, 0, 11);
    Paar(3, 4, 12);
    KleineBoom::Link(5, 3, RelatieOuder, 0, 12);
    KleineBoom::Link(5, 4, RelatieOuder, 0, 12);
    // An adoptive link on the way down, so that person 6 shows that descent is followed over links
    // of any kind, not just biological ones.
    KleineBoom::Link(6, 5, RelatieOuder, SubsoortAdoptie, 13);
    const QString weigering = QStringLiteral("Nageslacht van de persoon kan niet als ouder gekoppeld worden");
    const struct
    {
        const char* wie;
        std::uint32_t ouder;
        std::int32_t soort;
        // Three meanings, unlike the field of the same name in Geval: nullptr is a refusal with
        // the common text in weigering, an empty text is a case that passes, and another text is a
        // refusal with that wording.
        const char* melding;
    } gevallen[] = {
        {"kleinkind", 5, SubsoortBiologisch, nullptr},
        {"kind", 3, SubsoortBiologisch, nullptr},
        {"kind als pleegouder", 3, SubsoortPleeg, nullptr},
        {"zelf", 2, SubsoortBiologisch, "Ouder en kind zijn gelijk"},
        {"achterkleinkind via adoptie", 6, SubsoortStief, nullptr},
        // They pass; the in-law becomes the second biological parent.
        {"onverwant", 7, SubsoortAdoptie, ""},
        {"aangetrouwd", 4, SubsoortBiologisch, ""},
    };
    // The cases share one tree and the two that pass leave their links behind, so they stand last.
    // Person 7 is linked as an adoptive parent, which leaves room for 4 beside father 1 as the
    // second biological parent.
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wie);
        meldingen.clear();
        const bool geweigerd = !g.melding || *g.melding != '\0';
        const QByteArray voor = Bestand(stwf::RelatieIdx);
        VerwantenKoppelen k = Maak();
        // Asked before linking, as the link itself changes the descent. A person counts as a
        // circle with himself, so the case zelf gives true as well.
        EXPECT_EQ(k.MaaktKring(g.ouder, 2), geweigerd);
        EXPECT_EQ(k.KoppelOuderKind(g.ouder, 0, -1, 2, g.soort), !geweigerd);
        if (geweigerd) {
            EXPECT_EQ(meldingen, QStringList{g.melding ? QString::fromUtf8(g.melding) : weigering});
            EXPECT_EQ(Bestand(stwf::RelatieIdx), voor);
        } else {
            EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(" | ").toStdString();
            EXPECT_TRUE(boom->ZoekRelatie(2, g.ouder, RelatieOuder).Persoon);
        }
    }
    // The in-law is the mother of 2 now and still no descendant of 2.
    EXPECT_EQ(boom->GetMoeder(2), 4u);
    // The arguments are parent and child: making 5 a parent of her own mother 4 would close a
    // circle.
    EXPECT_TRUE(Maak().MaaktKring(5, 4)) << "5 is a daughter of 4";
}

// The walk ends on an index that already holds a circle.
TEST_F(Koppelen, TheCircleCheckEndsOnACircleInTheIndex)
{
    Personen({M, M, M, M});
    // The direct writes make 2 a parent of 1, 3 of 2 and 1 of 3, a circle that KoppelOuderKind
    // would refuse.
    KleineBoom::Link(1, 2, RelatieOuder, 0, 10);
    KleineBoom::Link(2, 3, RelatieOuder, 0, 11);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 12);
    VerwantenKoppelen k = Maak();
    EXPECT_FALSE(k.MaaktKring(1, 4));
    EXPECT_TRUE(k.MaaktKring(1, 2));
}

// The offer about the children skips a child of whom the new partner descends
// and names it; the other children are linked.
TEST_F(Koppelen, TheOfferSkipsAChildOfWhomThePartnerDescends)
{
    // 1 (woman) has sons 2 and 3 by herself; 2's son 4 has a son 5, who becomes
    // 1's partner.
    Personen({V, M, M, M, M});
    KleineBoom::Link(2, 1, RelatieOuder, 0, 9);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 9);
    KleineBoom::Link(4, 2, RelatieOuder, 0, 20);
    KleineBoom::Link(5, 4, RelatieOuder, 0, 21);
    antwoorden = {true};
    VerwantenKoppelen k = Maak();
    // Linking 5 as father of 2 would make him his own ancestor: 2 is the father of 4, and 4 is the
    // father of 5. Son 3 has no such tie and goes under the new code with both parents.
    const std::uint32_t code = k.PartnerKoppelen(1, 5, 0);
    ASSERT_NE(code, 0u);
    EXPECT_EQ(vragen.size(), 1);
    EXPECT_FALSE(Link(5, 2)) << "5 descends from 2";
    ASSERT_TRUE(Link(5, 3));
    EXPECT_EQ(Link(5, 3)->RelatieCode, code);
    EXPECT_EQ(Link(1, 3)->RelatieCode, code);
    EXPECT_EQ(Link(1, 2)->RelatieCode, 9u) << "the skipped child keeps its family";
    // The refusal comes as one message after the single question, with the skipped child on a line
    // of its own.
    EXPECT_EQ(meldingen,
              QStringList{QStringLiteral("Nageslacht van de persoon kan niet als ouder gekoppeld worden:\n") +
                          k.Regel(2)});
}

TEST_F(Koppelen, ARefusedPartnerIsNamed)
{
    Personen({M, V});
    PERSOON_REC twee = *boom->Personenlijst().Find(2);
    PERSOON_REC ongehuwd = twee;
    ongehuwd.Persoon.ZetVlag(PersoonVlag::Ongehuwd, true);
    ASSERT_TRUE(boom->PersoonSchrijven(twee, ongehuwd, false));
    VerwantenKoppelen k = Maak();
    // An empty text means that the partner is allowed. The unmarried flag counts for the second
    // argument, the partner to be added: 2 is refused as partner of 1, while 1 may be added to 2.
    EXPECT_EQ(k.PartnerWeigering(1, 1), QStringLiteral("Persoon kan geen partner van zichzelf zijn"));
    EXPECT_EQ(k.PartnerWeigering(1, 2), QStringLiteral("Partner is gekenmerkt als ongehuwd"));
    EXPECT_EQ(k.PartnerWeigering(2, 1), QString()) << "an unmarried person may still get a partner";
}

TEST_F(Koppelen, UnlinkingAPartnerWithACommonChildIsRefusedWithTwoLines)
{
    Personen({M, V, M});
    Paar(1, 2, 40);
    KleineBoom::Link(3, 1, RelatieOuder, 0, 40);
    KleineBoom::Link(3, 2, RelatieOuder, 0, 40);
    VerwantenKoppelen k = Maak();
    // The common child is checked before anything is asked, so the user is not offered a choice
    // that cannot be carried out.
    EXPECT_FALSE(k.PartnerOntkoppelen(*PartnerVan(1, 2), {}));
    EXPECT_EQ(meldingen, QStringList{QStringLiteral("Er zijn kinderen aan deze relatie gekoppeld.\nVerwijderen is niet mogelijk.")});
    EXPECT_TRUE(vragen.isEmpty());
    EXPECT_TRUE(PartnerVan(1, 2));
}

TEST_F(Koppelen, UnlinkingAPartnerRemovesTheRelationAndItsRecordAfterJa)
{
    Personen({M, V});
    Paar(1, 2, 40);
    VerwantenKoppelen k = Maak();
    // Without an answer this is Nee: the call returns false and the relation stays. The second
    // call, after Ja, removes both halves and the record.
    EXPECT_FALSE(k.PartnerOntkoppelen(*PartnerVan(1, 2), {}));
    ASSERT_EQ(vragen.size(), 1);
    EXPECT_EQ(vragen[0], QStringLiteral("Koppeling opheffen met partner ") + k.Regel(2) + QStringLiteral(" ?"));
    EXPECT_TRUE(PartnerVan(1, 2));
    antwoorden = {true};
    ASSERT_TRUE(k.PartnerOntkoppelen(*PartnerVan(1, 2), {}));
    EXPECT_FALSE(PartnerVan(1, 2));
    EXPECT_FALSE(PartnerVan(2, 1));
    EXPECT_EQ(boom->HuwelijkIdx.Count(), 0u);
}

TEST_F(Koppelen, ReliabilityIsWrittenIntoBothHalves)
{
    Personen({M, V});
    Paar(1, 2, 40);
    VerwantenKoppelen k = Maak();
    // The entry passed in is the half of person 2, yet the half of person 1 must change too.
    ASSERT_TRUE(k.ZetZekerheid(*PartnerVan(2, 1), 3));
    EXPECT_EQ(PartnerVan(1, 2)->Zekerheid, 3u);
    EXPECT_EQ(PartnerVan(2, 1)->Zekerheid, 3u);
}

struct Zet
{
    const char* naam;
    // Counted from 0 in the sorted list, so row 0 is the partner with the lowest order number.
    std::int32_t rij;
    VerwantenKoppelen::Beweging beweging;
    std::vector<std::uint32_t> volgorde; // partners by order number afterwards
};

class PartnerZetten : public Koppelen, public ::testing::WithParamInterface<Zet>
{};

TEST_P(PartnerZetten, MovesFollowTheOrderNumbersOfThePersonsOwnEntries)
{
    const Zet& z = GetParam();
    Personen({M, V, V, V});
    Paar(1, 2, 40);
    Paar(1, 3, 41);
    Paar(1, 4, 42);
    // Order numbers 1, 2, 3 for partners 2, 3, 4; the partners' own entries stay.
    std::vector<RELATIE_IDX> nummers;
    for (std::uint32_t p : {2u, 3u, 4u}) {
        RELATIE_IDX e = *PartnerVan(1, p);
        // Partners 2, 3 and 4 get 1, 2 and 3, so the starting order is known and does not depend
        // on how Paar numbers its entries.
        e.Volgnummer = p - 1;
        nummers.push_back(e);
    }
    ASSERT_TRUE(boom->RelatieIdx.ZetVolgnummers(nummers));
    PERSOON_RELATIE lijst;
    boom->GetRelaties(1, RelatiePartner, true, lijst);
    VerwantenKoppelen k = Maak();
    k.PartnerVerplaatsen(lijst, z.rij, z.beweging);
    // Read again from the tree, so the check sees the stored order numbers and not a list that was
    // merely rearranged in memory.
    boom->GetRelaties(1, RelatiePartner, true, lijst);
    std::vector<std::uint32_t> uit;
    for (const PEREL& p : lijst) uit.push_back(p.Relatie.AnderePersoon);
    EXPECT_EQ(uit, z.volgorde);
    // Each person has an own order of partners; a move in the list of 1 leaves the numbers in the
    // partners' entries at 0.
    for (std::uint32_t p : {2u, 3u, 4u}) EXPECT_EQ(PartnerVan(p, 1)->Volgnummer, 0u) << "the partner's own order";
}

using B = VerwantenKoppelen::Beweging;
// Start from partners 2, 3, 4. BovenaanLaatste takes row 2, partner 4, to the front and the others
// shift down in their old order: 4, 2, 3. NaarBovenMidden swaps row 1, partner 3, with the row
// above: 3, 2, 4. A move past either end changes nothing.
const Zet kZetten[] = {
    {"BovenaanEerste", 0, B::Bovenaan, {2, 3, 4}}, {"BovenaanLaatste", 2, B::Bovenaan, {4, 2, 3}},
    {"NaarBovenEerste", 0, B::NaarBoven, {2, 3, 4}}, {"NaarBovenMidden", 1, B::NaarBoven, {3, 2, 4}},
    {"NaarOnderenLaatste", 2, B::NaarOnderen, {2, 3, 4}}, {"NaarOnderenEerste", 0, B::NaarOnderen, {3, 2, 4}},
    {"OnderaanEerste", 0, B::Onderaan, {3, 4, 2}}, {"OnderaanLaatste", 2, B::Onderaan, {2, 3, 4}},
};

INSTANTIATE_TEST_SUITE_P(Zetten, PartnerZetten, ::testing::ValuesIn(kZetten),
                         [](const auto& info) { return std::string(info.param.naam); });

} // namespace
