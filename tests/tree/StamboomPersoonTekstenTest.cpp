/*
 * Tests how the tree turns a person's name fields into text and how it estimates a last life date
 * for someone flagged as deceased. The name tests build a PERSOON in memory, put its texts in the
 * stores and compare the results with tables of expected strings. The date test instead fills the
 * tree with persons, a marriage, links and a fact before it asks anything, because the estimates
 * are drawn from those related records.
 */
#include "RecordBoom.h"
#include "tree/StamboomOpslag.h"

namespace {

class StamboomPersoonTeksten : public RecordBoom
{
protected:
    PERSOON Naam(const char* voornamen, const char* roepnaam, const char* tussenvoegsel, const char* achternaam)
    {
        PERSOON p(1);
        // An empty string is not stored: its field becomes 0, which stands for no text.
        const auto tekst = [&](stwf store, const char* t) { return *t ? Tekst(store, t) : 0u; };
        p.Voornamen = tekst(stwf::Voornaam, voornamen);
        p.Roepnaam = tekst(stwf::Voornaam, roepnaam);
        p.Tussenvoegsel = tekst(stwf::Tussenvoegsel, tussenvoegsel);
        // Achternaam is signed, unlike what the lambda returns, and can therefore also hold -1,
        // which the person line test uses for a hidden name.
        p.Achternaam = static_cast<std::int32_t>(tekst(stwf::Achternaam, achternaam));
        return p;
    }
};

// Form 1 gives Voornamen alone, even when empty. Form 2 prefers Roepnaam and form 4 prefers
// Voornamen, each falling back on the other. Form 3 adds Roepnaam in brackets only when both are
// filled and differ, so "Jan" with "Jan" stays "Jan".
TEST_F(StamboomPersoonTeksten, GivenNamesInFourForms)
{
    struct Geval
    {
        const char* voornamen;
        const char* roepnaam;
        const char* vorm[5]; // forms 0 (none) to 4
    };
    const Geval gevallen[] = {
        {"Johannes Petrus", "Jan", {"", "Johannes Petrus", "Jan", "Johannes Petrus (Jan)", "Johannes Petrus"}},
        {"Johannes", "", {"", "Johannes", "Johannes", "Johannes", "Johannes"}},
        {"", "Jan", {"", "", "Jan", "Jan", "Jan"}},
        {"Jan", "Jan", {"", "Jan", "Jan", "Jan", "Jan"}},
    };
    for (const Geval& g : gevallen) {
        const PERSOON p = Naam(g.voornamen, g.roepnaam, "", "");
        for (int vorm = 0; vorm <= 4; ++vorm)
            EXPECT_EQ(boom->VoornaamTekst(p, vorm), QString::fromUtf8(g.vorm[vorm])) << g.voornamen << "/" << vorm;
        // A form past the last one gives an empty text.
        EXPECT_EQ(boom->VoornaamTekst(p, 5), QString());
    }
}

// The comma appears only when a surname is moved in front of something: "Dijk" alone and "Jan van"
// without a surname stay as they are. A prefix ending in an apostrophe joins the surname without a
// space, as in "Jan d'Arcy".
TEST_F(StamboomPersoonTeksten, PersonLineWithOrWithoutSurnameFirst)
{
    struct Geval
    {
        const char* voornamen;
        const char* tussenvoegsel;
        const char* achternaam;
        const char* gewoon;
        const char* achternaamEerst;
    };
    const Geval gevallen[] = {
        {"Jan", "van", "Dijk", "Jan van Dijk", "Dijk, Jan van"},
        {"Jan", "", "Dijk", "Jan Dijk", "Dijk, Jan"},
        {"Jan", "", "", "Jan", "Jan"},
        {"", "van", "Dijk", "van Dijk", "Dijk, van"},
        {"", "", "Dijk", "Dijk", "Dijk"},
        {"Jan", "d'", "Arcy", "Jan d'Arcy", "Arcy, Jan d'"},
        {"Jan", "van", "", "Jan van", "Jan van"},
    };
    for (const Geval& g : gevallen) {
        const PERSOON p = Naam(g.voornamen, "", g.tussenvoegsel, g.achternaam);
        EXPECT_EQ(boom->PersoonRegel(p, 1, false), QString::fromUtf8(g.gewoon)) << g.gewoon;
        EXPECT_EQ(boom->PersoonRegel(p, 1, true), QString::fromUtf8(g.achternaamEerst)) << g.achternaamEerst;
    }
    PERSOON verborgen = Naam("", "", "", "");
    // With -1 as surname the line is the privacy text from the settings, or empty when that text
    // is empty.
    verborgen.Achternaam = -1;
    nsStirwenSettings::PreferencesPrivacy.TextToPublish = QStringLiteral("Niet publiceren");
    EXPECT_EQ(boom->PersoonRegel(verborgen, 1, true), QStringLiteral("Niet publiceren"));
    // The setting is global, so clearing it also keeps the text from reaching later tests.
    nsStirwenSettings::PreferencesPrivacy.TextToPublish.clear();
    EXPECT_EQ(boom->PersoonRegel(verborgen, 1, true), QString());
}

PERSOON Overleden(std::uint32_t nummer, std::uint8_t geslacht)
{
    PERSOON p(nummer);
    p.Geslacht = geslacht;
    p.ZetVlag(PersoonVlag::Overleden, true);
    return p;
}

// The link is seen from persoon: a parent comes first and the child second, a witness first and a
// partner second. The code holds the marriage number, 0 for a child.
RELATIE_IDX Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code,
                 std::int32_t subsoort = 0)
{
    RELATIE_IDX e(persoon);
    e.AnderePersoon = ander;
    e.Type = type;
    e.RelatieCode = code;
    e.Subsoort = subsoort;
    return e;
}

TEST_F(StamboomPersoonTeksten, LatestLifeDateOfADeceasedPersonWithoutDeathDate)
{
    // 1 a man and 2 a woman, parents of 3 (born 1 June 1900) and of 4 (born
    // 1 March 1898); 5 has nothing dated; 6 and 7 married in 1890, 8 was a
    // witness at their church wedding in 1891; 9 has a fact ending in 1920.
    PERSOON kind = Overleden(3, 1);
    kind.GeboorteDatum = Datum(1, 6, 1900);
    PERSOON ouder = Overleden(4, 1);
    // Only a baptism date is set here, and it is earlier than the birth of 3, so the youngest
    // child decides the result for both parents.
    ouder.DoopDatum = Datum(1, 3, 1898);
    PERSOON levend(10);
    PERSOON gestorven = Overleden(11, 0);
    gestorven.BegraafDatum = Datum(3, 3, 1950);
    Personen({Overleden(1, 1), Overleden(2, 0), kind, ouder, Overleden(5, 2), Overleden(6, 1), Overleden(7, 0),
              Overleden(8, 1), Overleden(9, 0), levend, gestorven});
    HUWELIJK h(100);
    h.Persoon1 = 6;
    h.Persoon2 = 7;
    h.RelatieDatum = Datum(5, 5, 1890);
    h.KerkDatum = Datum(6, 6, 1891);
    ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    for (const RELATIE_IDX& e : {Link(1, 3, RelatieKind, 0), Link(1, 4, RelatieKind, 0), Link(2, 3, RelatieKind, 0),
                                 Link(2, 4, RelatieKind, 0), Link(6, 7, RelatiePartner, 100),
                                 Link(8, 6, RelatieAlsGetuigeHuwelijk, 100, SubsoortKerkelijk)})
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    FEIT f;
    f.Soort = 1;
    f.BeginDatum = Datum(1, 1, 1910);
    f.EindDatum = Datum(31, 12, 1920);
    ASSERT_NE(boom->FeitToevoegen(9, LinkSoortPersoon, f, false), 0u);

    // A fixed current date keeps the result for the living person 10 independent of the clock.
    const std::uint32_t vandaag = Datum(1, 1, 2030);
    const auto laatste = [&](std::uint32_t nr) {
        // Find's result is dereferenced directly, so nr must be a person stored above.
        return boom->LaatsteLevensdatum(boom->Personenlijst().Find(nr)->Persoon, vandaag);
    };
    // A father need only have lived until conception: the birth on 1 June 1900 less a year, plus
    // 91 days. The mother must have lived until the birth itself.
    EXPECT_EQ(laatste(1), Datum(31, 8, 1899)); // 91 days after 1 June 1899
    EXPECT_EQ(laatste(2), Datum(1, 6, 1900));
    EXPECT_EQ(laatste(5), 0u);
    // The partner's date comes from RelatieDatum, although KerkDatum is later; the witness, linked
    // with SubsoortKerkelijk, gets KerkDatum.
    EXPECT_EQ(laatste(6), Datum(6, 5, 1890)); // the relation date and a day
    EXPECT_EQ(laatste(8), Datum(7, 6, 1891)); // the church wedding witnessed and a day
    EXPECT_EQ(laatste(9), Datum(1, 1, 1921)); // the end of the fact and a day
    EXPECT_EQ(laatste(10), vandaag);
    // A known burial date is returned unchanged, without an added day.
    EXPECT_EQ(laatste(11), Datum(3, 3, 1950));
}

} // namespace
