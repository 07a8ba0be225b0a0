// The facts of the import: the members of the fact table, the residence and
// its address, the person's and the family's events, the facts made from
// name parts, each through a whole import run with the program's handler
// table, checked in the stored facts and their links.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "base/nsStringTool.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Importeer puts this header before the test's records and the TRLR line behind them, so a test
// writes out its level 0 records and nothing else.
const QString kKop = QStringLiteral("0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n");

// Expected dates go through the same parser as the import. A match therefore shows that the import
// stored what ParseDate gives for that text, not that ParseDate reads the text rightly.
std::uint32_t Datum(const char* tekst)
{
    std::uint32_t d = 0;
    Gedcom::ParseDate(QString::fromLatin1(tekst), d);
    return d;
}

// The number of the person a pointer of the current line names; 0 else.
std::uint32_t PersoonVan(Gedcom& g)
{
    // An empty pointer is not looked up, and a pointer to a record other than INDI gives 0 too. In
    // FamilyEventGivesEachPartnerACopy the FAM records stand before the INDI records, so the
    // number must be known here before the person's own record has been read.
    const Xreference* x = g.current.pointer.isEmpty() ? nullptr : g.FindXref(g.current.pointer);
    return x && x->kind == TagRecordIndi ? std::uint32_t(x->number) : 0;
}

// The FAM handler of a test: HUSB and WIFE give the partners, EVEN goes to
// the family's event reader (the partners' lines come first in these files).
void InstalleerGezinHandler(Gedcom& reader)
{
    reader.ZetHandler(TagRecordFam, [](Gedcom& g, void*, void*, int) {
        std::uint32_t man = 0, vrouw = 0;
        // The level of the FAM line is taken before the loop, because NextSubLine moves g.current
        // on to the lines below it.
        const std::int32_t niveau = g.current.level;
        // The event reader gets the partners found so far, with 0 for one not yet seen. For F2 of
        // the family test (WIFE @I3@, then EVEN) it is called with man 0 and the number of I3. An
        // event it does not take has its sub lines skipped, so that they are not taken for lines
        // of the family.
        while (g.NextSubLine(niveau)) {
            if (g.current.tag == TagHUSB)
                man = PersoonVan(g);
            else if (g.current.tag == TagWIFE)
                vrouw = PersoonVan(g);
            else if (g.current.tag == TagEVEN && !g.ReadEventFact(man, vrouw))
                g.SkipChildren();
        }
        return true;
    });
}

// Runs a whole import of a small text and then looks at the tree that was stored. Tests go through
// Importeer first, since Feiten, EenFeit and T read from boom, which is null until an import has
// succeeded.
class GedcomFeitenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's handlers go in first and the test's FAM handler second, so that the latter
        // is the one that reads the families here.
        InstalleerGedcomHandlers(reader);
        InstalleerGezinHandler(reader);
        // The settings are not part of the fixture and outlive a test, so Reference is set back to
        // 0 before the next one starts.
        nsStamboomSettings::Settings().Reference = 0;
    }

    // Writes the records to a file, imports them into a new tree and opens that tree. On a failed
    // run boom stays null, so callers stop with ASSERT_TRUE before they read facts. The counter
    // goes up twice a call: the first call uses in1.ged and Boom2.stwf, the second in3.ged and
    // Boom4.stwf, so two imports in one test do not share a file.
    bool Importeer(const QString& records)
    {
        // Without this, a message of an earlier import in the same test could satisfy a check on
        // the present one.
        log.clear();
        opties.gedcomPad = dir.WriteText(QStringLiteral("in%1.ged").arg(++m_nummer),
                                         kKop + records + QStringLiteral("0 TRLR\n"));
        opties.boomPad = dir.FilePath(QStringLiteral("doel/Boom%1.stwf").arg(++m_nummer));
        // The tree of an earlier import is let go before the next run starts.
        boom.reset();
        if (!run.Run(opties)) return false;
        // The checks read a tree opened anew from the written files, so they cover what was stored
        // and not what the run held in memory.
        boom = std::make_unique<Stamboom>(nullptr, true);
        return boom->BoomOpenen(opties.boomPad, false);
    }
    // The stored facts of a person, in the order of their numbers.
    std::vector<FEIT> Feiten(std::uint32_t persoon)
    {
        std::vector<FEIT_KOPPELING> links;
        // The link has the person's number on one side and the fact's number in Nummer2, and the
        // fact itself is then found in the list by that number.
        boom->FeitKoppelingen.ZoekAlle(persoon, LinkSoortPersoon, links);
        std::vector<FEIT> feiten;
        for (const FEIT_KOPPELING& link : links) {
            const FEIT* feit = boom->FeitenLijst.Find(link.Nummer2);
            // A link to a fact that is not listed fails the test but does not end it. The fact is
            // left out of the result, so a later check of the count will show it as well.
            EXPECT_NE(feit, nullptr) << "fact " << link.Nummer2 << " is not listed";
            if (feit) feiten.push_back(*feit);
        }
        // Tests pick facts by index in the order of the file's lines, which is the order of their
        // numbers. Sorting keeps that independent of the order in which the links are found.
        std::sort(feiten.begin(), feiten.end(),
                  [](const FEIT& a, const FEIT& b) { return a.Nummer < b.Nummer; });
        return feiten;
    }
    FEIT EenFeit(std::uint32_t persoon)
    {
        const std::vector<FEIT> feiten = Feiten(persoon);
        // A wrong count is reported without stopping. With no fact at all an empty FEIT comes
        // back, so the caller's checks fail instead of reading the front of an empty vector.
        EXPECT_EQ(feiten.size(), 1u) << "person " << persoon;
        return feiten.empty() ? FEIT() : feiten.front();
    }
    QString T(stwf store, std::uint32_t id, bool alias = false)
    {
        // Number 0 stands for no text and gives an empty string without asking the store. With
        // alias set, a text that has no alias gives the text itself, which is why some rows
        // further on expect the same word twice.
        return id ? boom->Tekstbestand(store)->Tekst(id, alias) : QString();
    }
    std::string Log() const { return log.join(u'\n').toStdString(); }

    TempDir dir;
    Gedcom reader;
    // The order of these members matters: run is made from reader, omgeving from run, and log is
    // bound to a member of omgeving. Members are built in the order they are declared, so moving
    // one up would use another before it exists.
    GedcomImport run{reader};
    GedcomImportOpties opties;
    std::unique_ptr<Stamboom> boom;
    ImportTestOmgeving omgeving{run};
    QStringList& log = omgeving.log;

private:
    int m_nummer = 0;
};

// ---------------------------------------------------------------- the members

// Which field of the fact holds the main text.
enum class Veld
{
    Tekst,
    Beroep,
    Religie
};

// One row is one level 1 line of a person with what it must become. The test imports it twice,
// with unknown tags left out and with them put into the notes, so a row describes both results.
struct Lid
{
    const char* tag;
    const char* waarde;
    const char* type; // a TYPE line's value; null for none
    std::int32_t soort;
    // This also steers the expected notes: with the Categorie store the main text is a fixed word,
    // so the line's own value has to turn up in the notes instead, except for EVEN.
    stwf store;
    Veld veld;
    const char* tekst;         // the expected main text
    const char* aliasTag;      // null: the member has none
    bool oorzaakInNotitie;     // CAUS goes into the notes behind "Aanleiding"; else it is reported
    const char* plaatsLabel;   // null: PLAC sets the place (a residence)
    const char* typeInNotitie; // the TYPE line is reported into the notes
};

// GoogleTest finds this by its name and prints a failing row with it. The TYPE value is added
// because tags occur more than once in the table, such as OCCU with and without "vak".
void PrintTo(const Lid& lid, std::ostream* os)
{
    *os << lid.tag << (lid.type ? std::string(" TYPE ") + lid.type : std::string());
}

class GedcomFeitLidTest : public GedcomFeitenTest, public ::testing::WithParamInterface<Lid>
{
};

// Rows with the same tag show how TYPE decides the kind. PROP "Ter Horst" with TYPE Heerlijkheid
// keeps the value as its main text. Without the TYPE line the fact becomes FeitEigen with the
// category "Bezit", and "Ter Horst" moves to the notes.
const Lid kLeden[] = {
    {"OCCU", "smid", nullptr, FeitBeroep, stwf::Beroep, Veld::Beroep, "smid", "_OCCUAS", true, "Plaats",
     nullptr},
    {"OCCU", "smid", "vak", FeitBeroep, stwf::Beroep, Veld::Beroep, "smid", "_OCCUAS", true, "Plaats",
     "TYPE vak"},
    {"RELI", "RK", nullptr, FeitReligie, stwf::Religie, Veld::Religie, "RK", "_RELIAS", true, "Plaats",
     nullptr},
    {"EDUC", "MULO", nullptr, FeitOpleiding, stwf::Opleiding, Veld::Tekst, "MULO", "_EDUCAS", true, "Plaats",
     nullptr},
    {"TITL", "dr.", nullptr, FeitTitel, stwf::Titel, Veld::Tekst, "dr.", "_TITLAS", true, "Plaats", nullptr},
    {"_TITL2", "mr.", nullptr, FeitTitel, stwf::Titel, Veld::Tekst, "mr.", "_TITLAS", true, "Plaats",
     nullptr},
    {"_TITL3", "ir.", nullptr, FeitTitel, stwf::Titel, Veld::Tekst, "ir.", "_TITLAS", true, "Plaats",
     nullptr},
    {"PROP", "Ter Horst", "Heerlijkheid", FeitHeerlijkheid, stwf::Heerlijkheid, Veld::Tekst, "Ter Horst",
     "_PROPAS", true, "Plaats", nullptr},
    {"PROP", "Ter Horst", nullptr, FeitEigen, stwf::Categorie, Veld::Tekst, "Bezit", nullptr, true, "Plaats",
     nullptr},
    {"IMMI", "per schip", nullptr, FeitEigen, stwf::Categorie, Veld::Tekst, "Immigratie", nullptr, false,
     "Aankomstplaats", nullptr},
    {"EMIG", "naar Amerika", nullptr, FeitEigen, stwf::Categorie, Veld::Tekst, "Emigratie", nullptr, false,
     "Vertrekplaats", nullptr},
    {"NATU", "burgerbrief", nullptr, FeitEigen, stwf::Categorie, Veld::Tekst, "Naturalisatie", nullptr, false,
     "Plaats", nullptr},
    {"_MENT", "krant", "Courant", FeitVermelding, stwf::Vermeld, Veld::Tekst, "Courant", "_EVENAS", true,
     "Plaats", nullptr},
    {"RESI", "Dorpsweg 1", nullptr, FeitAdres, stwf::Straat, Veld::Tekst, "Dorpsweg 1", nullptr, false,
     nullptr, nullptr},
    {"EVEN", "burgemeester", "Functie", FeitFunctie, stwf::Functie, Veld::Tekst, "burgemeester", "_EVENAS",
     true, "Plaats", nullptr},
    {"EVEN", "", "Doop", FeitEigen, stwf::Categorie, Veld::Tekst, "Doop", nullptr, true, "Plaats", nullptr},
};

TEST_P(GedcomFeitLidTest, ValueStoreAliasCausePlaceTypeAndUnsupportedTag)
{
    const Lid& lid = GetParam();
    QString regels =
        QStringLiteral("0 @I1@ INDI\n1 %1 %2\n").arg(QLatin1String(lid.tag), QString::fromUtf8(lid.waarde));
    if (lid.type) regels += QStringLiteral("2 TYPE %1\n").arg(QLatin1String(lid.type));
    // The order of these sub lines sets the order of the parts in the notes, so the list built up
    // in the loop below has to follow it: TYPE, CAUS, PLAC, _FOO, NOTE.
    regels += QStringLiteral("2 DATE FROM 1 JAN 1900 TO 1910\n2 CAUS oorlog\n2 PLAC Dorp\n");
    if (lid.aliasTag) regels += QStringLiteral("2 %1 Anders\n").arg(QLatin1String(lid.aliasTag));
    regels += QStringLiteral("2 _FOO bar\n2 NOTE Zie akte\n2 SOUR Register\n");

    for (const bool inNotitie : {false, true}) {
        SCOPED_TRACE(inNotitie ? "unknown tags into the notes" : "unknown tags left out");
        opties.unknownToNote = inNotitie;
        ASSERT_TRUE(Importeer(regels)) << Log();
        const FEIT feit = EenFeit(1);
        EXPECT_EQ(feit.Soort, lid.soort);
        // Occupation and religion have fields of their own in the fact, and the other kinds in the
        // table keep their main text in Tekst. The number found here is looked up in the store
        // that the row names.
        const std::uint32_t hoofd = lid.veld == Veld::Beroep    ? feit.Beroep
                                    : lid.veld == Veld::Religie ? feit.Religie
                                                                : feit.Tekst;
        EXPECT_EQ(T(lid.store, hoofd), QString::fromUtf8(lid.tekst));
        if (lid.aliasTag) {
            EXPECT_EQ(T(lid.store, hoofd, true), QStringLiteral("Anders"));
        }
        EXPECT_EQ(feit.BeginDatum, Datum("1 JAN 1900"));
        EXPECT_EQ(feit.EindDatum, Datum("1910"));
        EXPECT_EQ(T(stwf::Bron, feit.Bron), QStringLiteral("Register"));

        // The expected notes are built part by part. For IMMI with unknown tags kept they are "per
        // schip", "CAUS oorlog", "Aankomstplaats: Dorp", "_FOO bar" and "Zie akte"; with unknown
        // tags left out the second and fourth are missing.
        QStringList notitie;
        // A value that is no main text (the main text is a fixed category) is kept in the notes.
        if (lid.store == stwf::Categorie && qstrcmp(lid.tag, "EVEN") != 0)
            notitie << QString::fromUtf8(lid.waarde);
        if (lid.typeInNotitie && inNotitie) notitie << QString::fromLatin1(lid.typeInNotitie);
        if (lid.oorzaakInNotitie)
            notitie << QStringLiteral("Aanleiding: oorlog");
        else if (inNotitie)
            notitie << QStringLiteral("CAUS oorlog");
        if (lid.plaatsLabel) {
            notitie << QString::fromLatin1(lid.plaatsLabel) + QStringLiteral(": Dorp");
            EXPECT_EQ(feit.Plaats, 0u) << "a place line of this member only goes into the notes";
        } else {
            EXPECT_EQ(T(stwf::Plaats, feit.Plaats), QStringLiteral("Dorp"));
        }
        if (inNotitie) notitie << QStringLiteral("_FOO bar");
        notitie << QStringLiteral("Zie akte");
        // A mention with a TYPE line takes that value as its main text ("Courant"). The line's own
        // value "krant" then goes to the notes, behind the NOTE text and not in front like the
        // value of a fixed category.
        if (lid.soort == FeitVermelding) notitie << QString::fromUtf8(lid.waarde);
        // The whole text is compared, so a part too many fails as well as one missing, for example
        // "_FOO bar" while unknown tags are left out.
        EXPECT_EQ(T(stwf::Notitie, feit.Notitie), notitie.join(QStringLiteral("\r\n")));
        // The tag is reported in the log in both rounds, also when its text was kept in the notes.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) {
            return l.contains(QStringLiteral("_FOO wordt niet ondersteund"));
        })) << Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Leden, GedcomFeitLidTest, ::testing::ValuesIn(kLeden));

// ---------------------------------------------------------------- edge cases

TEST_F(GedcomFeitenTest, ResidenceAddressAndPostalCode)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        // 1: PLAC then CITY; 2: CITY then PLAC
        "0 @I1@ INDI\n1 RESI\n2 PLAC Eerst\n2 CITY Stad\n"
        "0 @I2@ INDI\n1 RESI\n2 CITY Stad\n2 PLAC Later\n"
        // 3: a two-line ADDR with ADR1 and ADR2
        "0 @I3@ INDI\n1 RESI\n2 ADDR Kerkstraat 1\n3 CONT Achterhuis\n3 ADR1 Bus 3\n3 ADR2 Kamer 2\n"
        // 4: the written form: the second line repeats POST and CITY, a third the country
        "0 @I4@ INDI\n1 RESI\n2 ADDR Weg 2\n3 CONT 1234 AB Dorp\n3 CONT Nederland\n4 _ADDRAS Weg twee\n"
        "3 POST 1234 AB\n3 CITY Dorp\n4 _PLACAS Dorpje\n3 CTRY Nederland\n4 _CTRYAS NL\n"
        "2 PHON 012-345\n"
        // 5: a POST of 20 characters; 6: characters Windows-1252 lacks, a surrogate pair
        "0 @I5@ INDI\n1 RESI\n2 POST 12345678901234567890\n"
        "0 @I6@ INDI\n1 RESI\n2 POST \u00E9\u0133\U0001D11Eabcdefghijklmnop\n"
        // 7: an ADDR of the person, with a NOTE and SOUR
        "0 @I7@ INDI\n1 ADDR Markt 5\n2 CITY Stad\n2 NOTE Winkel\n2 SOUR Adresboek\n2 _BAR x\n")))
        << Log();

    // CITY decides the place of a residence whether it comes after PLAC, as for person 1, or
    // before it, as for person 2.
    EXPECT_EQ(T(stwf::Plaats, EenFeit(1).Plaats), QStringLiteral("Stad"));
    EXPECT_EQ(T(stwf::Plaats, EenFeit(2).Plaats), QStringLiteral("Stad"));

    EXPECT_EQ(T(stwf::Straat, EenFeit(3).Tekst),
              QStringLiteral("Kerkstraat 1\r\nAchterhuis\r\nBus 3\r\nKamer 2"));

    const FEIT f4 = EenFeit(4);
    EXPECT_EQ(f4.Soort, FeitAdres);
    // The lines of ADDR that repeat the postal code with the city and the country are dropped from
    // the street. Otherwise the text would also hold "1234 AB Dorp" and "Nederland", which the
    // fact keeps in its own fields.
    EXPECT_EQ(T(stwf::Straat, f4.Tekst), QStringLiteral("Weg 2"));
    EXPECT_EQ(T(stwf::Straat, f4.Tekst, true), QStringLiteral("Weg twee"));
    EXPECT_STREQ(f4.Postcode, "1234 AB");
    EXPECT_EQ(T(stwf::Plaats, f4.Plaats), QStringLiteral("Dorp"));
    EXPECT_EQ(T(stwf::Plaats, f4.Plaats, true), QStringLiteral("Dorpje"));
    EXPECT_EQ(T(stwf::Land, f4.Land), QStringLiteral("Nederland"));
    EXPECT_EQ(T(stwf::Land, f4.Land, true), QStringLiteral("NL"));
    EXPECT_EQ(T(stwf::Notitie, f4.Notitie), QStringLiteral("telefoon: 012-345"));

    const FEIT f5 = EenFeit(5);
    // The field is compared over its full 16 bytes: of the 20 digits 15 are kept, and the last
    // byte must be the closing zero.
    EXPECT_EQ(QByteArray(f5.Postcode, sizeof f5.Postcode), QByteArray("123456789012345\0", 16));
    // é is E9; ĳ has no byte ("?"); the surrogate pair is one character ("?").
    const FEIT f6 = EenFeit(6);
    // The 15 places count characters, not UTF-16 units: é, ĳ and the surrogate pair take three,
    // which leaves twelve for a to l. Were the pair counted as two, the text would end at k.
    EXPECT_EQ(QByteArray(f6.Postcode), QByteArray("\xE9??abcdefghijkl"));

    const FEIT f7 = EenFeit(7);
    EXPECT_EQ(f7.Soort, FeitAdres);
    EXPECT_EQ(T(stwf::Straat, f7.Tekst), QStringLiteral("Markt 5"));
    EXPECT_EQ(T(stwf::Plaats, f7.Plaats), QStringLiteral("Stad"));
    EXPECT_EQ(T(stwf::Notitie, f7.Notitie), QStringLiteral("Winkel"));
    EXPECT_EQ(T(stwf::Bron, f7.Bron), QStringLiteral("Adresboek"));
    // The message names the parent tag before the unknown one, so _BAR is reported as a line under
    // ADDR.
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("ADDR::_BAR wordt niet ondersteund"))) << Log();
}

TEST_F(GedcomFeitenTest, PropertyMentionTitleAndEventForms)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        // 1: PROP with another TYPE value: kind other, "Bezit", the TYPE passed over
        "0 @I1@ INDI\n1 PROP Huis\n2 TYPE woning\n"
        // 2: _MENT without TYPE: its value is the text
        "0 @I2@ INDI\n1 _MENT Courant\n"
        // 3: TITL with a TYPE line: an alias
        "0 @I3@ INDI\n1 TITL jhr.\n2 TYPE jonkheer\n"
        // 4: EVEN in each written form, with aliases
        "0 @I4@ INDI\n1 EVEN lintje\n2 TYPE onderscheiding\n3 _EVENAS Lint\n"
        "1 EVEN jonkheer\n2 TYPE PREDIKAAT\n"
        "1 EVEN baron\n2 TYPE titel\n3 _TITLAS Baronie\n3 _EVENAS niet\n"
        "1 EVEN krant\n2 TYPE vermelding\n"
        "1 EVEN\n2 TYPE Verhuizing\n3 _EVENAS niet\n")))
        << Log();
    const FEIT f1 = EenFeit(1);
    EXPECT_EQ(f1.Soort, FeitEigen);
    EXPECT_EQ(T(stwf::Categorie, f1.Tekst), QStringLiteral("Bezit"));
    // FindText gives 0 for a text the store does not hold, so "Huis" was not taken for a
    // Heerlijkheid.
    EXPECT_EQ(boom->Tekstbestand(stwf::Heerlijkheid)->FindText(QStringLiteral("Huis")), 0u);

    const FEIT f2 = EenFeit(2);
    EXPECT_EQ(f2.Soort, FeitVermelding);
    EXPECT_EQ(T(stwf::Vermeld, f2.Tekst), QStringLiteral("Courant"));
    EXPECT_EQ(f2.Notitie, 0u);
    EXPECT_EQ(f2.Beroep, 0u) << "a mention keeps nothing in the occupations store";

    const FEIT f3 = EenFeit(3);
    EXPECT_EQ(T(stwf::Titel, f3.Tekst), QStringLiteral("jhr."));
    EXPECT_EQ(T(stwf::Titel, f3.Tekst, true), QStringLiteral("jonkheer"));

    const std::vector<FEIT> f4 = Feiten(4);
    // The facts are read by index below, so a wrong count has to stop the test here. The TYPE
    // words in the file differ in case, such as "PREDIKAAT", and must be known all the same.
    ASSERT_EQ(f4.size(), 5u);
    EXPECT_EQ(f4[0].Soort, FeitOnderscheiding);
    EXPECT_EQ(T(stwf::Onderscheiding, f4[0].Tekst), QStringLiteral("lintje"));
    EXPECT_EQ(T(stwf::Onderscheiding, f4[0].Tekst, true), QStringLiteral("Lint"));
    EXPECT_EQ(f4[1].Soort, FeitPredikaat);
    EXPECT_EQ(T(stwf::Predikaat, f4[1].Tekst), QStringLiteral("jonkheer"));
    EXPECT_EQ(f4[2].Soort, FeitTitel);
    // A title takes its alias from _TITLAS, and the _EVENAS line that follows must not replace it.
    EXPECT_EQ(T(stwf::Titel, f4[2].Tekst, true), QStringLiteral("Baronie"));
    EXPECT_EQ(f4[3].Soort, FeitVermelding);
    EXPECT_EQ(T(stwf::Vermeld, f4[3].Tekst), QStringLiteral("krant"));
    EXPECT_EQ(f4[4].Soort, FeitEigen);
    EXPECT_EQ(T(stwf::Categorie, f4[4].Tekst), QStringLiteral("Verhuizing"));
    EXPECT_EQ(T(stwf::Categorie, f4[4].Tekst, true), QStringLiteral("Verhuizing"))
        << "no alias of a category";
}

TEST_F(GedcomFeitenTest, RegistrationsMakeNoFactAndCountLinesBeforeType)
{
    ASSERT_TRUE(Importeer(
        QStringLiteral("0 @I1@ INDI\n1 EVEN\n2 DATE 5 MAY 1900\n2 SOUR Akte\n2 TYPE Death Registration\n"
                       "1 EVEN\n2 TYPE birth registration\n2 DATE 1 JAN 1850\n")))
        << Log();
    // Both events go to the declaration fields of the death and the birth, read below, and leave
    // no fact behind. In the first one DATE and SOUR stand before TYPE, so their values must be
    // held until the kind of event is known.
    EXPECT_TRUE(Feiten(1).empty());
    OVERLIJDEN o(1);
    boom->LeesOverlijden(1, o);
    EXPECT_EQ(o.AangifteDatum, Datum("5 MAY 1900"));
    EXPECT_EQ(T(stwf::Bron, o.AangifteBron), QStringLiteral("Akte"));
    GEBOORTE g(1);
    boom->LeesGeboorte(1, g);
    EXPECT_EQ(g.AangifteDatum, Datum("1 JAN 1850"));
}

TEST_F(GedcomFeitenTest, FamilyEventGivesEachPartnerACopy)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 EVEN Groningen\n2 TYPE Verhuizing\n2 DATE 1901\n"
        "2 NOTE Samen\n"
        "0 @F2@ FAM\n1 WIFE @I3@\n1 EVEN\n2 TYPE Alleen\n"
        "0 @I1@ INDI\n0 @I2@ INDI\n0 @I3@ INDI\n")))
        << Log();
    const FEIT man = EenFeit(1);
    const FEIT vrouw = EenFeit(2);
    // The partners must not share one fact: each has a fact with its own number and the same
    // contents.
    EXPECT_NE(man.Nummer, vrouw.Nummer);
    for (const FEIT& f : {man, vrouw}) {
        EXPECT_EQ(f.Soort, FeitEigen);
        EXPECT_EQ(T(stwf::Categorie, f.Tekst), QStringLiteral("Verhuizing"));
        EXPECT_EQ(f.BeginDatum, Datum("1901"));
        // The notes hold the NOTE text alone, so the value "Groningen" of the event line is not
        // added to them.
        EXPECT_EQ(T(stwf::Notitie, f.Notitie), QStringLiteral("Samen"));
    }
    // A family with one known partner gives one fact, for that partner.
    EXPECT_EQ(T(stwf::Categorie, EenFeit(3).Tekst), QStringLiteral("Alleen"));
}

// ---------------------------------------------------------------- name parts

TEST_F(GedcomFeitenTest, NamePartsMakeFacts)
{
    // With the conversion of names switched on, the prefix "jonkheer" must still come out in lower
    // case, since it becomes the text of a fact and not a part of the name.
    opties.nameCase = true;
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME jan /bos/\n2 NPFX  jonkheer \n2 NSFX  jr. \n"
                                         "2 ALIA Jan de Smid\n2 _ALIA  Smidje \n")))
        << Log();
    const std::vector<FEIT> feiten = Feiten(1);
    ASSERT_EQ(feiten.size(), 4u);
    EXPECT_EQ(feiten[0].Soort, FeitPredikaat);
    EXPECT_EQ(T(stwf::Predikaat, feiten[0].Tekst), QStringLiteral("jonkheer")) << "trimmed, not converted";
    EXPECT_EQ(feiten[1].Soort, FeitTitel);
    EXPECT_EQ(T(stwf::Titel, feiten[1].Tekst), QStringLiteral("jr."));
    // ALIA and _ALIA give the same kind of fact: the category is the fixed word "Alias" and the
    // other name itself stands in the notes.
    for (int i : {2, 3}) {
        EXPECT_EQ(feiten[i].Soort, FeitEigen);
        EXPECT_EQ(T(stwf::Categorie, feiten[i].Tekst), QStringLiteral("Alias"));
    }
    EXPECT_EQ(T(stwf::Notitie, feiten[2].Notitie), QStringLiteral("Jan de Smid"));
    EXPECT_EQ(T(stwf::Notitie, feiten[3].Notitie), QStringLiteral("Smidje"));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("wordt niet ondersteund"))) << Log();
}

// ---------------------------------------------------------------- the written form

// A person as the export writes it: every fact kind with its aliases, notes,
// periods and sources.
TEST_F(GedcomFeitenTest, WrittenFormImportsEveryKind)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        "0 @N1@ NOTE Gelezen in de krant\n"
        "0 @S1@ SOUR Bevolkingsregister\n"
        "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan /Bos/\n2 _SURNAS Bosch\n1 SEX M\n"
        "1 RESI \n2 ADDR Kerkstraat 1\n3 CONT 9999 ZZ Dorp\n4 _ADDRAS Kerkstr. 1\n3 POST 9999 ZZ\n"
        "3 CITY Dorp\n4 _PLACAS Dorpje\n3 CTRY Nederland\n4 _CTRYAS NL\n2 DATE FROM 1900 TO 1910\n"
        "2 SOUR @S1@\n"
        "1 OCCU smid\n2 _OCCUAS hoefsmid\n2 NOTE @N1@\n2 DATE FROM 1 MAR 1901\n2 _DATE FROM 1 MAR 1901\n"
        "1 RELI RK\n2 _RELIAS katholiek\n2 DATE TO 1920\n"
        "1 EVEN\n2 TYPE Verhuizing\n3 _EVENAS Verhuisd\n2 DATE 1905\n"
        "1 EVEN wethouder\n2 TYPE functie\n3 _EVENAS Raadslid\n"
        "1 PROP Ter Horst\n2 TYPE heerlijkheid\n3 _PROPAS Horst\n"
        "1 EVEN lintje\n2 TYPE onderscheiding\n"
        "1 EDUC MULO\n2 _EDUCAS Ulo\n"
        "1 EVEN jonkheer\n2 TYPE predikaat\n3 _EVENAS Jhr\n"
        "1 TITL dr.\n2 _TITLAS doctor\n"
        "1 EVEN krant\n2 TYPE vermelding\n3 _EVENAS Dagblad\n2 DATE FROM 1 JAN 1900 TO 31 DEC 1900\n")))
        << Log();
    const std::vector<FEIT> feiten = Feiten(1);
    // The loop below uses the index of a fact for the expected rows too, so another count than 11
    // must end the test before it reads past them.
    ASSERT_EQ(feiten.size(), 11u);
    struct Verwacht
    {
        std::int32_t soort;
        stwf store;
        // A pointer to a member lets a row name the field that holds its main text, so one loop
        // can check Tekst, Beroep and Religie.
        std::uint32_t FEIT::*veld;
        const char* tekst;
        const char* alias;
    };
    // The rows follow the order of the lines in the file. "Verhuizing" is expected as its own
    // alias although the file gives "Verhuisd", because a category takes none; "lintje" has no
    // alias line.
    const Verwacht verwacht[] = {
        {FeitAdres, stwf::Straat, &FEIT::Tekst, "Kerkstraat 1", "Kerkstr. 1"},
        {FeitBeroep, stwf::Beroep, &FEIT::Beroep, "smid", "hoefsmid"},
        {FeitReligie, stwf::Religie, &FEIT::Religie, "RK", "katholiek"},
        {FeitEigen, stwf::Categorie, &FEIT::Tekst, "Verhuizing", "Verhuizing"},
        {FeitFunctie, stwf::Functie, &FEIT::Tekst, "wethouder", "Raadslid"},
        {FeitHeerlijkheid, stwf::Heerlijkheid, &FEIT::Tekst, "Ter Horst", "Horst"},
        {FeitOnderscheiding, stwf::Onderscheiding, &FEIT::Tekst, "lintje", "lintje"},
        {FeitOpleiding, stwf::Opleiding, &FEIT::Tekst, "MULO", "Ulo"},
        {FeitPredikaat, stwf::Predikaat, &FEIT::Tekst, "jonkheer", "Jhr"},
        {FeitTitel, stwf::Titel, &FEIT::Tekst, "dr.", "doctor"},
        {FeitVermelding, stwf::Vermeld, &FEIT::Tekst, "krant", "Dagblad"},
    };
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(feiten[i].Soort, verwacht[i].soort);
        EXPECT_EQ(T(verwacht[i].store, feiten[i].*verwacht[i].veld), QString::fromUtf8(verwacht[i].tekst));
        EXPECT_EQ(T(verwacht[i].store, feiten[i].*verwacht[i].veld, true),
                  QString::fromUtf8(verwacht[i].alias));
    }
    EXPECT_STREQ(feiten[0].Postcode, "9999 ZZ");
    EXPECT_EQ(T(stwf::Plaats, feiten[0].Plaats, true), QStringLiteral("Dorpje"));
    EXPECT_EQ(T(stwf::Land, feiten[0].Land, true), QStringLiteral("NL"));
    EXPECT_EQ(feiten[0].BeginDatum, Datum("1900"));
    EXPECT_EQ(feiten[0].EindDatum, Datum("1910"));
    EXPECT_EQ(T(stwf::Bron, feiten[0].Bron), QStringLiteral("Bevolkingsregister"));
    EXPECT_EQ(T(stwf::Notitie, feiten[1].Notitie), QStringLiteral("Gelezen in de krant"));
    EXPECT_EQ(feiten[1].BeginDatum, Datum("1 MAR 1901"));
    // An open period keeps 0 on its open side: FROM alone leaves the end at 0, TO alone the start.
    // A single date such as 1905 fills both.
    EXPECT_EQ(feiten[1].EindDatum, 0u);
    EXPECT_EQ(feiten[2].BeginDatum, 0u);
    EXPECT_EQ(feiten[2].EindDatum, Datum("1920"));
    EXPECT_EQ(feiten[3].BeginDatum, Datum("1905"));
    EXPECT_EQ(feiten[3].EindDatum, Datum("1905"));
    EXPECT_EQ(feiten[10].BeginDatum, Datum("1 JAN 1900"));
    EXPECT_EQ(feiten[10].EindDatum, Datum("31 DEC 1900"));
    // The whole written form must be understood, including lines not checked above such as RIN and
    // _DATE, so there may be no message about an unsupported tag.
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("wordt niet ondersteund"))) << Log();
}

// ---------------------------------------------------------------- an open tree

QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(GedcomFeitenTest, OpenTreeKeepsItsTextsOrdersNewOnesOnceAndStopsWithFilesEqual)
{
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    boom = MaakGevuldeBoom(pad, 20, 3);
    ASSERT_TRUE(boom);
    TxtFile<char16_t>* plaatsen = boom->Tekstbestand(stwf::Plaats);
    ASSERT_GT(plaatsen->Count(), 0u);
    std::uint32_t oudePlaats = 0;
    // This takes the first place in sorted order with its number. The import below names it in
    // capitals and must come back with that same number.
    const QString oud = plaatsen->TextBySortedPosition(0, oudePlaats, false);
    FEIT eigen;
    eigen.Soort = FeitBeroep;
    eigen.Beroep = boom->Tekstbestand(stwf::Beroep)->SetText(u"smid", true);
    ASSERT_NE(boom->FeitToevoegen(1, LinkSoortPersoon, eigen, false), 0u);
    // The link's journal settled into its file, as the import's start would.
    ASSERT_TRUE(boom->ZetStatus(false, false));
    ASSERT_TRUE(boom->ZetStatus(true, true));
    const std::uint32_t plaatsenVoor = plaatsen->Count();
    const std::uint32_t feitenVoor = boom->FeitenLijst.Count();

    // Of the four CITY lines two bring a new text: the first repeats a place of the tree in
    // capitals, and "Zuiderdorp" and "zuiderdorp" count as one, which leaves that one and
    // "Aadorp". SMID likewise matches the tree's own "smid".
    const QString records =
        QStringLiteral("0 @I1@ INDI\n1 RESI\n2 CITY %1\n1 OCCU SMID\n1 RESI\n2 CITY Zuiderdorp\n"
                       "0 @I2@ INDI\n1 RESI\n2 CITY Aadorp\n1 RESI\n2 CITY zuiderdorp\n")
            .arg(oud.toUpper());
    opties.gedcomPad = dir.WriteText(QStringLiteral("open.ged"), kKop + records + QStringLiteral("0 TRLR\n"));
    // The run now works in this open tree instead of making one at boomPad. The fixture keeps
    // owning the tree, so it has to stay alive through both runs.
    opties.boom = boom.get();

    // A stop before storing leaves every file as it was and the lists as they were.
    const QStringList bestanden = {plaatsen->GetFileName(), boom->Feiten.GetFileName(),
                                   boom->FeitKoppelingen.GetFileName(),
                                   boom->Tekstbestand(stwf::Beroep)->GetFileName()};
    // The bytes are read after the ZetStatus calls above. If the journal were still to be settled,
    // the start of the run would change a file and the comparison would fail for a reason other
    // than the import.
    std::vector<QByteArray> voor;
    for (const QString& b : bestanden)
        voor.push_back(Bytes(b));
    // The stop comes at the start of the storing phase, when the run has got past the earlier
    // phases but may not yet have changed a file.
    run.onFase = [this](GedcomImport::Fase fase) {
        if (fase == GedcomImport::Fase::Bewaren) run.Stop();
    };
    EXPECT_FALSE(run.Run(opties));
    for (int i = 0; i < bestanden.size(); ++i)
        EXPECT_EQ(Bytes(bestanden[i]), voor[std::size_t(i)]) << bestanden[i].toStdString();
    // The store is asked for again after a run, here and below, so that the checks do not rest on
    // a pointer taken before it.
    plaatsen = boom->Tekstbestand(stwf::Plaats);
    EXPECT_EQ(plaatsen->Count(), plaatsenVoor);
    EXPECT_EQ(boom->FeitenLijst.Count(), feitenVoor);

    // The same run object and options are used again, so the callback must go, or this run would
    // stop at the same phase.
    run.onFase = nullptr;
    ASSERT_TRUE(run.Run(opties)) << Log();
    plaatsen = boom->Tekstbestand(stwf::Plaats);
    // The tree's own texts are found (any case), the run's own once each.
    EXPECT_EQ(plaatsen->Count(), plaatsenVoor + 2);
    EXPECT_EQ(plaatsen->WaitingCount(), 0u);
    // The two imported persons are the last in the list and numbered on from the tree's own: with
    // 22 persons they would be 21 and 22.
    const std::uint32_t eerste = boom->Personenlijst().Count() - 1;
    const std::vector<FEIT> a = Feiten(eerste);
    const std::vector<FEIT> b = Feiten(eerste + 1);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].Plaats, oudePlaats);
    EXPECT_EQ(a[1].Beroep, eigen.Beroep);
    // The two spellings come from different persons and still lead to one text number.
    EXPECT_EQ(a[2].Plaats, b[1].Plaats);
    EXPECT_EQ(plaatsen->FindText(u"ZUIDERDORP"), a[2].Plaats);
    EXPECT_EQ(plaatsen->FindText(u"Aadorp"), b[0].Plaats);
    // The facts are numbered on, listed and linked; the tree's own fact stays.
    EXPECT_EQ(boom->FeitenLijst.Count(), feitenVoor + 5);
    EXPECT_GT(a[0].Nummer, eigen.Nummer);
    EXPECT_EQ(Feiten(1).size(), 1u);
    // Every text in its place of the store's order.
    QString vorige;
    // Walks the store by sorted position and compares each text with the one before it. The first
    // is compared with an empty string, which sorts before it, and texts that differ in case alone
    // count as equal.
    for (std::uint32_t p = 0; p < plaatsen->Count(); ++p) {
        std::uint32_t id = 0;
        const QString tekst = plaatsen->TextBySortedPosition(p, id, false);
        EXPECT_LE(nsStringTool::CompareText(vorige, tekst, nsStringTool::CompareIgnoreCase), 0)
            << vorige.toStdString() << " before " << tekst.toStdString();
        vorige = tekst;
    }
}

} // namespace
