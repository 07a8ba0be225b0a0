// Person fields by field code: every text field stored where its record keeps
// it and read back, the flags, the deceased side effect, the suffix lookup, the
// whole-number refusals, the privacy switch and the change history's captions.

#include "PersonModelFixture.h"

#include "dates/objDate.h"
#include "dates/objTime.h"
#include "personmodel/PersoonVelden.h"
#include "personmodel/PrivacySchakelaar.h"
#include "platform/StwError.h"
#include "store/DataHistorie.h"
#include "tags/TagTable.h"
#include "tree/StamboomOpslag.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Where the tree keeps a field, read through the records' named members.
struct Gelezen
{
    // Copies rather than references, so a snapshot taken before a refused write can be held
    // against one taken afterwards. Lees fills the members by position, so their order here must
    // match its braces.
    PERSOON persoon;
    GEBOORTE geboorte;
    OVERLIJDEN overlijden;
    HUWELIJK huwelijk;
};

// One row of the round trip: the text is set under the code, then the lambda picks the record
// member that must hold it. A row is checked right after its own write, because all rows run in
// the same tree.
struct TekstGeval
{
    const char* code;
    const char* invoer;
    // Decides how Verwacht computes the expected number: through this text store, or, when empty,
    // by parsing the text.
    std::optional<stwf> store; // none: a date, time or number
    // Answers a 32-bit number whatever the member's own type, so text numbers, dates, times and
    // weights compare in one way. Signed members are cast in their row.
    std::function<std::uint32_t(const Gelezen&)> veld;
};

const std::vector<TekstGeval>& TekstGevallen()
{
    // _DIVDATE and _RELADIV read the same member, so the later row overwrites the earlier one;
    // their dates differ by a day so that the second write is seen. _NAMEFIRS and _NAMENICK share
    // a text store but not a member.
    static const std::vector<TekstGeval> gevallen = {
        {"_CODE", "A-12", stwf::Code, [](const Gelezen& g) { return g.persoon.Code; }},
        {"_SURN", "Jansen", stwf::Achternaam, [](const Gelezen& g) { return std::uint32_t(g.persoon.Achternaam); }},
        {"_NAMEPREF", "van", stwf::Tussenvoegsel, [](const Gelezen& g) { return g.persoon.Tussenvoegsel; }},
        {"_NAMEFIRS", "Jan Pieter", stwf::Voornaam, [](const Gelezen& g) { return g.persoon.Voornamen; }},
        {"_NAMENICK", "Piet", stwf::Voornaam, [](const Gelezen& g) { return g.persoon.Roepnaam; }},
        {"_BIRTDATE", "3-4-1850", {}, [](const Gelezen& g) { return g.persoon.GeboorteDatum; }},
        {"_BIRTPLAC", "Delft", stwf::Plaats, [](const Gelezen& g) { return g.persoon.GeboortePlaats; }},
        {"_BAPTDATE", "5-4-1850", {}, [](const Gelezen& g) { return g.persoon.DoopDatum; }},
        {"_BAPTPLAC", "Rijswijk", stwf::Plaats, [](const Gelezen& g) { return g.persoon.DoopPlaats; }},
        {"_DEATDATE", "1-1-1920", {}, [](const Gelezen& g) { return g.persoon.OverlijdensDatum; }},
        {"_DEATPLAC", "Leiden", stwf::Plaats, [](const Gelezen& g) { return g.persoon.OverlijdensPlaats; }},
        {"_BURIDATE", "4-1-1920", {}, [](const Gelezen& g) { return g.persoon.BegraafDatum; }},
        {"_BURIPLAC", "Oegstgeest", stwf::Plaats, [](const Gelezen& g) { return g.persoon.BegraafPlaats; }},
        {"_NOTE", "notitie", stwf::Notitie, [](const Gelezen& g) { return g.persoon.Notitie; }},
        {"_BIRTNOTE", "geboortenotitie", stwf::Notitie, [](const Gelezen& g) { return g.persoon.GeboorteNotitie; }},
        {"_DEATNOTE", "overlijdensnotitie", stwf::Notitie, [](const Gelezen& g) { return g.persoon.OverlijdensNotitie; }},
        {"_PERMNOTE", "toestemming", stwf::Notitie, [](const Gelezen& g) { return g.persoon.ToestemmingNotitie; }},
        {"_INQUVAR1CAT", "archief", stwf::Uitzoeken, [](const Gelezen& g) { return g.persoon.Onderzoek[0]; }},
        {"_INQUVAR2CAT", "kerk", stwf::Uitzoeken, [](const Gelezen& g) { return g.persoon.Onderzoek[1]; }},
        {"_INQUVAR3CAT", "notaris", stwf::Uitzoeken, [](const Gelezen& g) { return g.persoon.Onderzoek[2]; }},
        {"_BIRRDATE", "6-4-1850", {}, [](const Gelezen& g) { return g.geboorte.AangifteDatum; }},
        {"_BIRTWEIG", "3500", {}, [](const Gelezen& g) { return std::uint32_t(g.geboorte.Gewicht); }},
        {"_BIRTLENG", "51", {}, [](const Gelezen& g) { return std::uint32_t(g.geboorte.Lengte); }},
        {"_BIRTTIME", "14:30", {}, [](const Gelezen& g) { return g.geboorte.GeboorteTijd; }},
        {"_BIRRSOUR", "akte 12", stwf::Bron, [](const Gelezen& g) { return g.geboorte.AangifteBron; }},
        {"_BIRTSOUR", "akte 13", stwf::Bron, [](const Gelezen& g) { return g.geboorte.GeboorteBron; }},
        {"_BAPTSOUR", "doopboek", stwf::Bron, [](const Gelezen& g) { return g.geboorte.DoopBron; }},
        {"_DEATTIME", "03:15", {}, [](const Gelezen& g) { return g.overlijden.OverlijdensTijd; }},
        {"_DEARDATE", "2-1-1920", {}, [](const Gelezen& g) { return g.overlijden.AangifteDatum; }},
        {"_DEATCAUS", "griep", stwf::OorzaakOverlijden, [](const Gelezen& g) { return g.overlijden.Doodsoorzaak; }},
        {"_DEATSOUR", "akte 99", stwf::Bron, [](const Gelezen& g) { return g.overlijden.OverlijdensBron; }},
        {"_BURISOUR", "grafregister", stwf::Bron, [](const Gelezen& g) { return g.overlijden.BegraafBron; }},
        {"_DEARSOUR", "akte 100", stwf::Bron, [](const Gelezen& g) { return g.overlijden.AangifteBron; }},
        {"_MARLDATE", "1-5-1875", {}, [](const Gelezen& g) { return g.huwelijk.OndertrouwDatum; }},
        {"_MARLPLAC", "Gouda", stwf::Plaats, [](const Gelezen& g) { return g.huwelijk.OndertrouwPlaats; }},
        {"_MARLSOUR", "ondertrouwboek", stwf::Bron, [](const Gelezen& g) { return g.huwelijk.OndertrouwBron; }},
        {"_RELASTAR", "20-5-1875", {}, [](const Gelezen& g) { return g.huwelijk.RelatieDatum; }},
        {"_RELAPLAC", "Utrecht", stwf::Plaats, [](const Gelezen& g) { return g.huwelijk.RelatiePlaats; }},
        {"_RELASOUR", "huwelijksakte", stwf::Bron, [](const Gelezen& g) { return g.huwelijk.RelatieBron; }},
        {"_MARCDATE", "21-5-1875", {}, [](const Gelezen& g) { return g.huwelijk.KerkDatum; }},
        {"_MARCPLAC", "Zeist", stwf::Plaats, [](const Gelezen& g) { return g.huwelijk.KerkPlaats; }},
        {"_MARCSOUR", "kerkboek", stwf::Bron, [](const Gelezen& g) { return g.huwelijk.KerkBron; }},
        {"_DIVDATE", "1-1-1890", {}, [](const Gelezen& g) { return g.huwelijk.ScheidingDatum; }},
        {"_RELADIV", "2-1-1890", {}, [](const Gelezen& g) { return g.huwelijk.ScheidingDatum; }},
        {"_DIVPLAC", "Amsterdam", stwf::Plaats, [](const Gelezen& g) { return g.huwelijk.ScheidingPlaats; }},
        {"_DIVREAS", "onenigheid", stwf::RedenScheiding, [](const Gelezen& g) { return g.huwelijk.ScheidingReden; }},
        {"_DIVSOUR", "vonnis", stwf::Bron, [](const Gelezen& g) { return g.huwelijk.ScheidingBron; }},
        {"_RELANOTE", "relatienotitie", stwf::Notitie, [](const Gelezen& g) { return g.huwelijk.Notitie; }},
    };
    return gevallen;
}

// The tree is the judge in these tests: changes go in through a PersonComplete, and Rec, Lees and
// Huwelijk read the records back past it. Tests that look at the assembled person's own copy do so
// by name, through Werk, Geboorte or Relaties.
class PersoonVelden : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        Persoon(1, GeslachtMan);
        Persoon(2, GeslachtVrouw);
        Laad();
        // Writes both the link and the relation-event record with code 7, the code that Lees and
        // the relation tests read by.
        Partner(2, 7);
    }
    Gelezen Lees() const
    {
        // The person and relation records are read at once. The birth and death records start out
        // default-made and are filled by the two calls below, whose results are not checked.
        Gelezen g{Rec(1).Persoon, GEBOORTE(), OVERLIJDEN(), Huwelijk(7)};
        boom->LeesGeboorte(1, g.geboorte);
        boom->LeesOverlijden(1, g.overlijden);
        return g;
    }
    // The value a field's text is stored as, found without the person model.
    std::uint32_t Verwacht(const TekstGeval& c)
    {
        const QString tekst = QString::fromUtf8(c.invoer);
        // Runs after the field was set, so the store already holds this text. The comparison
        // relies on SetText answering the same number for the same text.
        if (c.store) return boom->Tekstbestand(*c.store)->SetText(tekst, false);
        const std::string code = c.code;
        // Catches _BIRTTIME and _DEATTIME. Any code without a store that is neither a time nor one
        // of the two whole numbers falls through to the date parser, so a new row of another kind
        // needs its own branch here.
        if (code.ends_with("TIME")) return objTime::Parse(tekst);
        if (code == "_BIRTWEIG" || code == "_BIRTLENG") return tekst.toUInt();
        return objDate::Parse(tekst);
    }
};

} // namespace

TEST_F(PersoonVelden, EveryTextFieldIsStoredInItsRecordAndReadBack)
{
    // The person is assembled anew for each row, but the tree keeps what earlier rows wrote. Death
    // rows therefore also leave the deceased mark behind, which this test does not look at.
    for (const TekstGeval& c : TekstGevallen()) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        const QString invoer = QString::fromUtf8(c.invoer);
        auto pc = Laden();
        const QString terug = pc->SetTextProperty(code, invoer);
        // Checks the number in the record, not the text, so a value filed under the wrong member
        // fails even if reading it back through the same code would work.
        EXPECT_EQ(c.veld(Lees()), Verwacht(c)) << "stored value";
        // A stored text comes back letter for letter. A date, time or number may be written out in
        // another form than was typed, so there only a non-empty answer is asked.
        if (c.store) EXPECT_EQ(terug, invoer);
        else EXPECT_FALSE(terug.isEmpty());
        // A fresh load reads the same text from the tree.
        EXPECT_EQ(Laden()->TextProperty(false, code, QString()), terug);
    }
}

// The table above checks this time in the birth record; this is the second copy, and a change to
// the setter must keep both.
TEST_F(PersoonVelden, TheBirthTimeIsKeptInThePersonRecordToo)
{
    Laden()->SetTextProperty(QStringLiteral("_BIRTTIME"), QStringLiteral("14:30"));
    EXPECT_EQ(Rec(1).Persoon.GeboorteTijd, objTime::Parse(QStringLiteral("14:30")));
    // Rules out that the equality above holds only because both sides are zero.
    EXPECT_NE(Rec(1).Persoon.GeboorteTijd, 0u);
}

TEST_F(PersoonVelden, EmptyTextClearsTheFieldAndWholeNumberZeroReadsEmpty)
{
    auto pc = Laden();
    pc->SetTextProperty(QStringLiteral("_SURN"), QStringLiteral("Jansen"));
    EXPECT_EQ(pc->SetTextProperty(QStringLiteral("_SURN"), QString()), QString());
    // Number 0 is the field without a text, so clearing resets the reference in the person record.
    EXPECT_EQ(Rec(1).Persoon.Achternaam, 0);
    pc->SetTextProperty(QStringLiteral("_BIRTWEIG"), QStringLiteral("3500"));
    // The weight becomes 0 in the record, yet the setter answers an empty text and not "0".
    EXPECT_EQ(pc->SetTextProperty(QStringLiteral("_BIRTWEIG"), QString()), QString());
    EXPECT_EQ(Lees().geboorte.Gewicht, 0);
}

TEST_F(PersoonVelden, NoWholeNumberIsRefusedBeforeAnythingIsStored)
{
    // One assembled person takes all the refusals, so a half-finished change left in its working
    // copy by one would still be there at the end.
    auto pc = Laden();
    pc->SetTextProperty(QStringLiteral("_BIRTWEIG"), QStringLiteral("3500"));
    pc->SetTextProperty(QStringLiteral("_BIRTLENG"), QStringLiteral("50"));
    // Taken after both numbers are set, so that a refusal which wiped a field to 0 would show as a
    // difference.
    const Gelezen voor = Lees();
    for (const char* code : {"_BIRTWEIG", "_BIRTLENG", "_MHVLAD"})
        for (const char* invoer : {"abc", "12kg", "1.5", "99999999999"}) {
            // The inputs fail in different ways: no digits, digits with a tail, a fraction, and a
            // number beyond 32 bits (the largest unsigned one is 4294967295).
            SCOPED_TRACE(std::string(code) + " " + invoer);
            EXPECT_THROW(pc->SetTextProperty(QString::fromUtf8(code), QString::fromUtf8(invoer)), StwError);
            const Gelezen na = Lees();
            EXPECT_EQ(na.geboorte, voor.geboorte);
            // Both records are compared because the codes are divided over them: weight and length
            // are in the birth record, _MHVLAD sets a member of the person record.
            EXPECT_TRUE(PersoonGelijk(na.persoon, voor.persoon));
        }
    // The assembled person's own copy must have kept the weight too, not just the tree.
    EXPECT_EQ(pc->TextProperty(false, QStringLiteral("_BIRTWEIG"), QString()), QStringLiteral("3500"));
}

TEST_F(PersoonVelden, ValueAddFlagTakesTheLowByteAndTheGetterAnswersItsValue)
{
    auto pc = Laden();
    // 258 is 0x102 and its low byte is 2, which is what the record gets. The setter still answers
    // the full text "258".
    EXPECT_EQ(pc->SetTextProperty(QStringLiteral("_MHVLAD"), QStringLiteral("258")), QStringLiteral("258"));
    EXPECT_EQ(Rec(1).Persoon.ValueAdds, 2);
    // The getter does not read the record for this code: it hands back the "x" it was given, not
    // "2".
    EXPECT_EQ(pc->TextProperty(false, QStringLiteral("_MHVLAD"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(PersoonVelden, PlainFlagsSetAndClearTheirBit)
{
    const struct
    {
        const char* code;
        PersoonVlag vlag;
    } gevallen[] = {
        {"_PERSBOLD", PersoonVlag::Vet},           {"_PERSITAL", PersoonVlag::Cursief},
        {"_PERSUNDE", PersoonVlag::Onderstreept},  {"_INQUBIRT", PersoonVlag::OnderzoekGeboorte},
        {"_INQURELA", PersoonVlag::OnderzoekRelaties}, {"_INQUCHIL", PersoonVlag::OnderzoekKinderen},
        {"_INQUDEAT", PersoonVlag::OnderzoekOverlijden}, {"_INQUVAR1", PersoonVlag::Onderzoek1},
        {"_INQUVAR2", PersoonVlag::Onderzoek2},    {"_INQUVAR3", PersoonVlag::Onderzoek3},
        {"_PRIV", PersoonVlag::NietPubliceren},    {"_RELASORT", PersoonVlag::EigenVolgordePartners},
        {"_CHILSORT", PersoonVlag::EigenVolgordeKinderen}, {"_EXCLVERI", PersoonVlag::UitsluitenControle},
        {"_PERMCHCK", PersoonVlag::ToestemmingPublicatie}, {"_PERSCOLO", PersoonVlag::KleurGebruiken},
    };
    auto pc = Laden();
    // Every row ends with its flag cleared again, so the next one starts from a record without it.
    for (const auto& c : gevallen) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        const PERSOON voor = Rec(1).Persoon;
        // The setter answers the state after the call, not whether something changed; clearing
        // below therefore answers false.
        EXPECT_TRUE(pc->SetFlagProperty(code, true));
        PERSOON na = Rec(1).Persoon;
        EXPECT_TRUE(na.Vlag(c.vlag));
        // Undoing the one expected bit, and taking over the earlier change date and time, must
        // give back the record from before. Any other bit or member touched by the setter remains
        // as a difference.
        na.ZetVlag(c.vlag, false);
        na.WijzigDatum = voor.WijzigDatum;
        na.WijzigTijd = voor.WijzigTijd;
        EXPECT_TRUE(PersoonGelijk(na, voor)) << "only the one bit changed";
        // A new load with false passed in, so the true can only come from the stored record.
        EXPECT_TRUE(Laden()->GetFlag(code, false));
        EXPECT_FALSE(pc->SetFlagProperty(code, false));
        EXPECT_FALSE(Rec(1).Persoon.Vlag(c.vlag));
    }
}

// These codes each stand for one value of a shared number, so setting one replaces the others and
// there is no clearing: false passed in selects the value just as well.
TEST_F(PersoonVelden, ChoiceFlagsStoreTheirNumberWhateverTheValue)
{
    const struct
    {
        const char* code;
        bool geslacht;
        // _MALE and _BURI close their groups, after another value has been stored. Person 1 starts
        // as a man, so _MALE as the first row would pass even if it wrote nothing.
        std::uint8_t waarde;
    } gevallen[] = {
        {"_FEMA", true, GeslachtVrouw}, {"_SEXUN", true, GeslachtOnbekend}, {"_MALE", true, GeslachtMan},
        {"_CREM", false, BegraafwijzeGecremeerd}, {"_SCIE", false, BegraafwijzeWetenschap},
        {"_LOST", false, BegraafwijzeVermist}, {"_UNBU", false, BegraafwijzeOnbekend},
        {"_BURI", false, BegraafwijzeBegraven},
    };
    auto pc = Laden();
    for (const auto& c : gevallen) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(pc->SetFlagProperty(QString::fromUtf8(c.code), false));
        const PERSOON p = Rec(1).Persoon;
        EXPECT_EQ(c.geslacht ? p.Geslacht : p.Begraafwijze, c.waarde);
    }
    // The last sex stored is a man, so the true passed in must not come back.
    EXPECT_FALSE(pc->GetFlag(QStringLiteral("_FEMA"), true));
}

// The value argument is ignored and the stored bit is flipped: two calls with true give on, then
// off, and a call with false switches on.
TEST_F(PersoonVelden, MenuFlagsInvertWhateverTheValue)
{
    auto pc = Laden();
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_CHILLESS"), true));
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Kinderloos));
    EXPECT_FALSE(pc->SetFlagProperty(QStringLiteral("_CHILLESS"), true));
    EXPECT_FALSE(Rec(1).Persoon.Vlag(PersoonVlag::Kinderloos));
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_RELALESS"), false));
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Ongehuwd));
}

TEST_F(PersoonVelden, OnlineSearchBitsStayInTheWorkingRecord)
{
    auto pc = Laden();
    // Changes only the working record of this assembled person. Until some other person write
    // happens, the tree does not have the bit and a second load would not see it.
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_MHSRCH"), true));
    EXPECT_FALSE(Rec(1).Persoon.Vlag(PersoonVlag::OnlineGezocht));
    // The next person write takes it along.
    pc->SetFlagProperty(QStringLiteral("_PERSBOLD"), true);
    // Setting bold stored the whole working record, so the bit that was waiting there went with
    // it. The same object has to be used for both calls.
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(PersoonVelden, DeathDataMarkThePersonDeceasedAndKeepTheMark)
{
    // The first three fields are kept in the person record, the last three in the death record, so
    // the mark must be set from either side and the refusal must look in both.
    const char* velden[][2] = {{"_DEATPLAC", "Leiden"}, {"_BURIDATE", "1-1-1900"}, {"_DEATNOTE", "n"},
                               {"_DEATCAUS", "griep"}, {"_DEARSOUR", "akte"}, {"_DEATTIME", "12:00"}};
    for (const auto& v : velden) {
        SCOPED_TRACE(v[0]);
        // A new tree for each field: the deceased mark stays once set, and a leftover would make
        // the next field pass without doing anything.
        Open();
        Persoon(1, GeslachtMan);
        Laad();
        auto pc = Laden();
        // Makes sure the mark below comes from the field and was not there at the start.
        EXPECT_FALSE(pc->GetFlag(QStringLiteral("_DEAT"), false));
        pc->SetTextProperty(QString::fromUtf8(v[0]), QString::fromUtf8(v[1]));
        EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
        // Clearing is refused while a death datum is there.
        EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_DEAT"), false));
        EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
        // Emptying the field does not clear the mark; then clearing it is allowed.
        pc->SetTextProperty(QString::fromUtf8(v[0]), QString());
        EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
        // The answer is the resulting state, so false here means the clearing was done, where the
        // true of the earlier call meant it was refused.
        EXPECT_FALSE(pc->SetFlagProperty(QStringLiteral("_DEAT"), false));
        EXPECT_FALSE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
    }
}

TEST_F(PersoonVelden, StillbornSetsDeceasedAndBlocksClearingIt)
{
    auto pc = Laden();
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_STIL"), true));
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
    // No death field is filled here; the stillborn flag alone is enough to refuse.
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_DEAT"), false));
    EXPECT_FALSE(pc->SetFlagProperty(QStringLiteral("_STIL"), false));
    // Taking back stillborn does not take back the deceased mark it had set. It lifts the block,
    // and clearing the mark remains a separate step.
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
}

TEST_F(PersoonVelden, SexTextTakesOnlyTheExactWords)
{
    const struct
    {
        const char* invoer;
        std::uint8_t geslacht;
        // The comparison is case-sensitive: "man" is not taken as "Man". It comes right after the
        // exact word, so the row shows a known sex going back to unknown, which reads as "M/V".
        const char* terug;
    } gevallen[] = {{"Vrouw", GeslachtVrouw, "Vrouw"}, {"Man", GeslachtMan, "Man"},
                    {"man", GeslachtOnbekend, "M/V"}, {"", GeslachtOnbekend, "M/V"}};
    auto pc = Laden();
    for (const auto& c : gevallen) {
        SCOPED_TRACE(c.invoer);
        EXPECT_EQ(pc->SetTextProperty(QStringLiteral("_SEX"), QString::fromUtf8(c.invoer)), QString::fromUtf8(c.terug));
        EXPECT_EQ(Rec(1).Persoon.Geslacht, c.geslacht);
    }
}

TEST_F(PersoonVelden, ASecondControlOfAFieldActsAsTheField)
{
    auto pc = Laden();
    // Person 1 is a man: first person field the person, second the partner.
    HUWELIJK h = Huwelijk(7);
    // Another form and the two persons the wrong way round, so that choosing marriage has
    // something to change in all three members.
    h.Relatievorm = RelatievormSamenleven;
    h.Persoon1 = 2;
    h.Persoon2 = 1;
    ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    // The record was changed directly in the tree, past the assembled person, which keeps its own
    // copy of the relations; it has to be loaded again to see the change.
    pc = Laden();
    EXPECT_FALSE(pc->GetFlag(QStringLiteral("_MARR2"), true));
    // The trailing 2 leads to the same field as _MARR, and as with the other choices false still
    // selects it.
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_MARR2"), false));
    const HUWELIJK na = Huwelijk(7);
    EXPECT_EQ(na.Relatievorm, RelatievormHuwelijk);
    // Choosing marriage also puts the persons in order, the man first: 2 and 1 become 1 and 2.
    EXPECT_EQ(na.Persoon1, 1);
    EXPECT_EQ(na.Persoon2, 2);
    // The assembled person's own copy of the relation follows the write without a new load.
    EXPECT_EQ(pc->CurrentPartner().Relatievorm, RelatievormHuwelijk);

    pc->SetTextProperty(QStringLiteral("_BAPTDATE2"), QStringLiteral("5-4-1850"));
    EXPECT_EQ(Rec(1).Persoon.DoopDatum, objDate::Parse(QStringLiteral("5-4-1850")));
    // A code that is no field in either form changes nothing and gives the value back.
    EXPECT_EQ(pc->SetTextProperty(QStringLiteral("_XQZW"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_XQZW"), true));
    EXPECT_EQ(pc->SetNumberProperty(QStringLiteral("_XQZW"), 5), 5);
}

TEST_F(PersoonVelden, NoRelationClearsTheEventDataButKeepsTheNote)
{
    auto pc = Laden();
    pc->SetTextProperty(QStringLiteral("_RELASTAR"), QStringLiteral("1-1-1880"));
    pc->SetTextProperty(QStringLiteral("_DIVPLAC"), QStringLiteral("Gouda"));
    pc->SetTextProperty(QStringLiteral("_RELANOTE"), QStringLiteral("notitie"));
    pc->SetFlagProperty(QStringLiteral("_DIVSPOK"), true);
    // Shows that there is a divorce to clear, so the zero checked after _NORE means something.
    // _DIVSPOK is kind 1.
    EXPECT_EQ(Huwelijk(7).Scheiding(), 1);
    // Choosing no relation is more than a change of form: the divorce kind, dates and places go in
    // the same call. Only data of the relation record are involved.
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_NORE"), false));
    const HUWELIJK h = Huwelijk(7);
    EXPECT_EQ(h.Relatievorm, RelatievormGeen);
    EXPECT_EQ(h.Scheiding(), 0);
    EXPECT_EQ(h.RelatieDatum, 0u);
    EXPECT_EQ(h.ScheidingPlaats, 0u);
    // The note is the exception and has to survive the clearing.
    EXPECT_NE(h.Notitie, 0u);
    EXPECT_FALSE(pc->GetFlag(QStringLiteral("_MARR"), true));
}

TEST_F(PersoonVelden, DivorceKindsAndRelationFormsAnswerTheirNumber)
{
    auto pc = Laden();
    EXPECT_TRUE(pc->SetFlagProperty(QStringLiteral("_DIVREG"), true));
    EXPECT_EQ(Huwelijk(7).Scheiding(), 2);
    // The divorce kinds share one number, so kind 2 set through _DIVREG makes the flag of kind 1
    // read false, even with true passed in.
    EXPECT_FALSE(pc->GetFlag(QStringLiteral("_DIVSPOK"), true));
    // Unlike the relation forms below, a divorce kind can be switched off: false brings the number
    // back to 0.
    EXPECT_FALSE(pc->SetFlagProperty(QStringLiteral("_DIVREG"), false));
    EXPECT_EQ(Huwelijk(7).Scheiding(), 0);
    const struct
    {
        const char* code;
        std::uint16_t vorm;
    } vormen[] = {{"_REGI", 1}, {"_TOGE", 2}, {"_OTHE", 3}, {"_UNRE", 5}, {"_MARR", 0}};
    for (const auto& v : vormen) {
        SCOPED_TRACE(v.code);
        EXPECT_TRUE(pc->SetFlagProperty(QString::fromUtf8(v.code), false));
        EXPECT_EQ(Huwelijk(7).Relatievorm, v.vorm);
    }
}

TEST_F(PersoonVelden, WithoutASelectedRelationRelationFieldsAreEmptyAndUnchanged)
{
    Persoon(3, GeslachtVrouw);
    Laad();
    PersonComplete pc(boom.get(), 3, true);
    // -1 means no relation is selected; the three calls below depend on it.
    ASSERT_EQ(pc.HuidigeRelatieIndex(), -1);
    // The answer is empty and not the text passed in, unlike an unknown code, which gives its
    // value back. A caller thus shows an empty field.
    EXPECT_EQ(pc.SetTextProperty(QStringLiteral("_RELAPLAC"), QStringLiteral("Gouda")), QString());
    EXPECT_FALSE(pc.SetFlagProperty(QStringLiteral("_MARR"), true));
    EXPECT_FALSE(pc.GetFlag(QStringLiteral("_DIVSPOK"), true));
}

TEST_F(PersoonVelden, NumbersAreStoredInThePersonRecord)
{
    auto pc = Laden();
    // As a number this code is the colour itself; as a flag the same code is the bit
    // KleurGebruiken. The two are kept apart in the person record.
    EXPECT_EQ(pc->SetNumberProperty(QStringLiteral("_PERSCOLO"), 0x123456), 0x123456);
    EXPECT_EQ(pc->SetNumberProperty(QStringLiteral("_MHALL"), 17), 17);
    EXPECT_EQ(Rec(1).Persoon.Kleur, 0x123456);
    EXPECT_EQ(Rec(1).Persoon.AantalMatches, 17);
    EXPECT_EQ(Laden()->NumberProperty(false, QStringLiteral("_MHALL"), 0), 17);
}

TEST_F(PersoonVelden, ReadOnlyFieldsAndARefusedWriteLeaveTheCopyAsStored)
{
    auto pc = Laden();
    EXPECT_EQ(pc->TextProperty(false, QStringLiteral("_CODEINTE"), QString()), QStringLiteral("1"));
    // Read-only, the store guard refuses changes from a thread that does not own the store.
    nsStirwen::ReadOnlyMode = true;
    // Any number other than this thread's own will do. Both settings are needed, since the owning
    // thread may still write in read-only mode.
    nsStirwen::StoreThreadId = CurrentThreadId() + 1;
    // The four changes go to the person record (twice), the birth record and the relation record,
    // so each kind of write has to take back its own copy. What the setters answer is not looked
    // at.
    pc->SetTextProperty(QStringLiteral("_BIRTDATE"), QStringLiteral("1-1-1850"));
    pc->SetFlagProperty(QStringLiteral("_PERSBOLD"), true);
    pc->SetTextProperty(QStringLiteral("_BIRTWEIG"), QStringLiteral("3000"));
    pc->SetTextProperty(QStringLiteral("_RELASTAR"), QStringLiteral("1-1-1880"));
    // These settings are shared by the whole process, so they are put back before the checks and
    // do not reach later tests.
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ReadOnlyMode = false;
    // The assembled person's members are read directly here: a refused change left in them would
    // be stored along with the next write that is accepted.
    EXPECT_EQ(pc->Geboorte.Gewicht, 0);
    EXPECT_EQ(pc->Relaties.at(0).Huwelijk.RelatieDatum, 0u);
    EXPECT_EQ(pc->Werk.Persoon.GeboorteDatum, 0u);
    EXPECT_FALSE(pc->Werk.Persoon.Vlag(PersoonVlag::Vet));
    EXPECT_TRUE(PersoonGelijk(pc->Werk.Persoon, Rec(1).Persoon));
}

TEST_F(PersoonVelden, PrivacyReasonLeavesTheThreadsFilterAsItWas)
{
    const std::uint32_t thread = CurrentThreadId();
    // Having no entry is a different state from an entry that is false. The first half starts
    // without one and must end without one.
    nsStirwen::RemovePrivacyEntry(thread);
    auto pc = Laden();
    EXPECT_FALSE(pc->TextProperty(false, QStringLiteral("_PRIVREAS"), QString()).isEmpty());
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(thread));
    // The second half starts with an entry that is false, which has to be kept with its value.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    pc->TextProperty(false, QStringLiteral("_PRIVREAS"), QString());
    EXPECT_TRUE(nsStirwen::HasPrivacyEntry(thread));
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
}

TEST(PrivacySchakelaar, PutsTheSwitchBackWhenAnExceptionPasses)
{
    nsStirwen::ZetPrivacyForCurrentThread(false);
    try {
        PrivacySchakelaar filter(true);
        EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
        // Leaves the block by way of an exception, so only the destructor can put the switch back.
        throw std::runtime_error("onderbroken");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    nsStirwen::ZetPrivacyForCurrentThread(true);
    {
        // The other direction, left in the normal way: true before, false inside, true again
        // after.
        PrivacySchakelaar filter(false);
        EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    }
    EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
    // The setting belongs to the thread, which the following tests use as well.
    nsStirwen::ZetPrivacyForCurrentThread(false);
}

TEST(VeldOpschriften, TheChangeHistoryNamesFieldsByTheTagTable)
{
    // Starts without a caption lookup and keeps the former one, which the last line puts back
    // because the lookup is shared by all history entries.
    auto vorige = DataHistorie::ZetTagCaptionLookup({});
    const DataHistorie voor(1, TagToken::SURN, QStringLiteral("_SURN"), 0, QStringLiteral("Jansen"));
    // Without a lookup the caption is empty, which leaves two spaces between the colon and the
    // arrow.
    EXPECT_TRUE(voor.Text().contains(QStringLiteral(":  -> Jansen")));
    InstalleerVeldOpschriften();
    const struct
    {
        // The entries are made with token 0, so the caption has to be found by the field's name.
        // _BIRTDATE2 must come out with the caption of _BIRTDATE.
        const char* veld;
        const char* opschrift;
    } gevallen[] = {{"_SURN", "Achternaam"}, {"_BIRTDATE", "Geboortedatum"}, {"_BIRTDATE2", "Geboortedatum"}};
    for (const auto& c : gevallen) {
        const DataHistorie h(1, 0, QString::fromUtf8(c.veld), 0, QStringLiteral("waarde"));
        EXPECT_TRUE(h.Text().endsWith(QStringLiteral(": ") + QString::fromUtf8(c.opschrift) +
                                      QStringLiteral(" -> waarde")))
            << h.Text().toStdString();
    }
    // An unknown name keeps an empty caption even with the lookup installed. As the text is empty,
    // the number 5 is shown as the new value.
    const DataHistorie onbekend(1, 0, QStringLiteral("_XQZW"), 5, QString());
    EXPECT_TRUE(onbekend.Text().endsWith(QStringLiteral(":  -> 5")));
    DataHistorie::ZetTagCaptionLookup(vorige);
}

TEST(VeldTabel, EveryTokenOnceAndEveryTextFieldWithAStore)
{
    // One set for both tables, so a token in the field table may not come back in the flag table
    // either.
    std::set<std::int32_t> tokens;
    for (const VeldTabelRij& r : VeldTabel()) {
        EXPECT_TRUE(tokens.insert(r.token).second) << r.token;
        // Holds in both directions: a text field without a store fails, and so does a date, time
        // or number that names one.
        EXPECT_EQ(r.store.has_value(), r.waarde == VeldWaarde::Tekst) << r.token;
        EXPECT_NE(TagRowByToken(r.token), nullptr) << r.token;
    }
    for (const VlagTabelRij& r : VlagTabel()) {
        // PERSCOLO is the one token allowed to repeat, being both a number and a flag. The insert
        // stands first so that it is done for every row.
        EXPECT_TRUE(tokens.insert(r.token).second || r.token == TagToken::PERSCOLO) << r.token;
        // A flag's place is a byte from 33 to 36 and a bit from 0 to 7; anything outside would
        // address another part of the record.
        EXPECT_TRUE(r.byte >= 33 && r.byte <= 36 && r.bit < 8);
    }
}
