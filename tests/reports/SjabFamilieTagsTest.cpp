// The parent, child, witnessed-event, swap, kinship, fact and notes-tree tags
// through Sjab::Run on one family: Jan with Anna (two relations, 100 and 102)
// and Bep (101); children under each relation, an adopted son with his own
// mother, a foster daughter of Bep alone; Wim witnessed eight events of eight
// kinds; Jan has facts of all eleven kinds; the tree has a notes tree three
// levels deep.

#include "reports/SjabExecutor.h"
#include "support/BronMap.h"

#include "base/nsStirwen.h"
#include "person/KinPair.h"
#include "dates/objDate.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// A file of the source tree.
QString SourceFile(const QString& relative)
{
    return BronMap() + u'/' + relative;
}

enum : std::uint32_t
{
    Jan = 1,
    Anna,
    Bep,
    Kees,
    Lies,
    Mark,
    Piet,
    Fien,
    Wim,
    Els,
    Cor,
    Dirk,
    Evert
};

class SjabFamilieTagsTest : public KleineBoom
{
protected:
    void Named(std::uint32_t n, std::uint8_t sex, const QString& name, std::uint32_t born,
               const std::function<void(PERSOON&)>& more = {})
    {
        const std::uint32_t first = Tekst(stwf::Voornaam, name);
        Persoon(n, sex, [&](PERSOON& p) {
            p.Voornamen = first;
            p.GeboorteDatum = born;
            if (more) more(p);
        });
    }

    void Relation(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t date)
    {
        HUWELIJK h(code);
        h.Persoon1 = a;
        h.Persoon2 = b;
        h.Relatievorm = RelatievormHuwelijk;
        h.RelatieDatum = date;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    }

    void Child(std::uint32_t child, std::uint32_t father, std::int32_t fatherKind, std::uint32_t mother,
               std::int32_t motherKind, std::uint32_t code)
    {
        if (father) Link(child, father, RelatieOuder, fatherKind, code);
        if (mother) Link(child, mother, RelatieOuder, motherKind, code);
    }

    void Fact(std::uint32_t person, std::int32_t kind, const std::function<void(FEIT&)>& fill)
    {
        FEIT f;
        f.Soort = kind;
        fill(f);
        ASSERT_NE(boom->FeitToevoegen(person, LinkSoortPersoon, f, false), 0u);
    }

    void Family()
    {
        const std::uint32_t note =
            Tekst(stwf::Notitie, QStringLiteral("Bakker & \"molenaar\" <script>x()</script>"));
        Named(Jan, GeslachtMan, QStringLiteral("Jan"), Datum(1, 2, 1900),
              [&](PERSOON& p) { p.Notitie = note; });
        Named(Anna, GeslachtVrouw, QStringLiteral("Anna"), Datum(1, 3, 1901));
        Named(Bep, GeslachtVrouw, QStringLiteral("Bep"), Datum(1, 4, 1910));
        Named(Kees, GeslachtMan, QStringLiteral("Kees"), Datum(1, 5, 1926));
        Named(Lies, GeslachtVrouw, QStringLiteral("Lies"), Datum(1, 6, 1942));
        Named(Mark, GeslachtMan, QStringLiteral("Mark"), Datum(1, 7, 1945));
        Named(Piet, GeslachtMan, QStringLiteral("Piet"), Datum(1, 8, 1931));
        Named(Fien, GeslachtVrouw, QStringLiteral("Fien"), Datum(1, 9, 1948));
        Named(Wim, GeslachtMan, QStringLiteral("Wim"), Datum(1, 9, 1880));
        Named(Els, GeslachtVrouw, QStringLiteral("Els"), Datum(1, 10, 1925));
        Named(Cor, GeslachtMan, QStringLiteral("Cor"), Datum(1, 1, 1933));
        Named(Dirk, GeslachtMan, QStringLiteral("Dirk"), Datum(1, 1, 1934));
        Named(Evert, GeslachtMan, QStringLiteral("Evert"), Datum(1, 1, 1935));
        Laad();
        // Jan and Anna: relation 100 (1925), then 102 (1930); Jan and Bep: 101.
        Relation(100, Jan, Anna, Datum(1, 1, 1925));
        Relation(102, Jan, Anna, Datum(1, 1, 1930));
        Relation(101, Jan, Bep, Datum(1, 1, 1940));
        Child(Kees, Jan, SubsoortBiologisch, Anna, SubsoortBiologisch, 100);
        Child(Piet, Jan, SubsoortBiologisch, Anna, SubsoortBiologisch, 102);
        Child(Cor, Jan, SubsoortBiologisch, Anna, SubsoortBiologisch, 0);
        Child(Dirk, Jan, SubsoortAdoptie, Anna, SubsoortAdoptie, 102);
        Child(Evert, Jan, SubsoortAdoptie, Anna, SubsoortBiologisch, 100);
        Child(Lies, Jan, SubsoortBiologisch, Bep, SubsoortBiologisch, 101);
        Child(Mark, Jan, SubsoortAdoptie, Bep, SubsoortAdoptie, 101);
        Child(Mark, 0, 0, Els, SubsoortBiologisch, 0);
        Child(Fien, 0, 0, Bep, SubsoortPleeg, 0);
        // Wim witnessed eight events of eight kinds.
        Link(Jan, Wim, RelatieGetuigeGeboorte, 0);
        Link(Jan, Wim, RelatieGetuigeGeboorte, 1);
        Link(Jan, Wim, RelatieGetuigeHuwelijk, SubsoortBurgerlijk, 100);
        Link(Jan, Wim, RelatieGetuigeHuwelijk, 1, 100);
        Link(Jan, Wim, RelatieGetuigeHuwelijk, SubsoortOndertrouw, 100);
        Link(Jan, Wim, RelatieGetuigeRegistratie, 0, 101);
        Link(Jan, Wim, RelatieGetuigeOverlijden, 0);
        Link(Jan, Wim, RelatieGetuigeOverlijden, 1);
    }

    // Facts of all eleven kinds for Jan. Main values share text number 1 in
    // their stores (street "Hoofdstraat 1", title "Dr." ...).
    void Facts()
    {
        const auto text = [&](stwf store, const char* t) { return Tekst(store, QString::fromUtf8(t)); };
        const std::uint32_t street = text(stwf::Straat, "Hoofdstraat 1");
        text(stwf::Titel, "Dr.");
        Fact(Jan, FeitAdres, [&](FEIT& f) {
            f.Tekst = street;
            f.Plaats = text(stwf::Plaats, "Delft");
            f.Land = text(stwf::Land, "Nederland");
            f.BeginDatum = Datum(1, 1, 1920);
            const char zip[] = "2611\xE9 AB"; // Windows-1252 é
            std::memcpy(f.Postcode, zip, sizeof zip);
            f.Notitie = text(stwf::Notitie, "open [*geheim*] dicht");
        });
        Fact(Jan, FeitBeroep, [&](FEIT& f) {
            f.Beroep = text(stwf::Beroep, "bakker");
            f.BeginDatum = Datum(1, 1, 1921);
        });
        Fact(Jan, FeitBeroep, [&](FEIT& f) {
            f.Beroep = text(stwf::Beroep, "molenaar");
            f.BeginDatum = Datum(1, 1, 1931);
            f.EindDatum = Datum(1, 1, 1941);
        });
        Fact(Jan, FeitReligie, [&](FEIT& f) { f.Religie = text(stwf::Religie, "doopsgezind"); });
        Fact(Jan, FeitEigen, [&](FEIT& f) { f.Tekst = text(stwf::Categorie, "schaken"); });
        Fact(Jan, FeitFunctie, [&](FEIT& f) { f.Tekst = text(stwf::Functie, "wethouder"); });
        Fact(Jan, FeitHeerlijkheid, [&](FEIT& f) { f.Tekst = text(stwf::Heerlijkheid, "Ameide"); });
        Fact(Jan, FeitOnderscheiding, [&](FEIT& f) { f.Tekst = text(stwf::Onderscheiding, "lintje"); });
        Fact(Jan, FeitOpleiding, [&](FEIT& f) { f.Tekst = text(stwf::Opleiding, "mulo"); });
        Fact(Jan, FeitPredikaat, [&](FEIT& f) { f.Tekst = text(stwf::Predikaat, "jonkheer"); });
        Fact(Jan, FeitTitel, [&](FEIT& f) {
            f.Tekst = 1; // "Dr."
            f.Bron = text(stwf::Bron, "akte 12");
        });
        Fact(Jan, FeitVermelding, [&](FEIT& f) { f.Tekst = text(stwf::Vermeld, "krant"); });
    }

    // Familie > Jan > Brieven, Familie > Anna; Bronnen.
    void Notes()
    {
        AantekeningBoom notes;
        const auto note = [&](const char* t) {
            return std::int32_t(Tekst(stwf::Aantekening, QString::fromUtf8(t)));
        };
        const std::int32_t familie = notes.VoegToe(-1, QStringLiteral("Familie"), 0, true);
        const std::int32_t jan = notes.VoegToe(familie, QStringLiteral("Jan"), note("over Jan"), true);
        notes.VoegToe(jan, QStringLiteral("Brieven"), note("brieven"), false);
        notes.VoegToe(familie, QStringLiteral("Anna"), 0, false);
        notes.VoegToe(-1, QStringLiteral("Bronnen"), note("lijst"), false);
        ASSERT_TRUE(boom->AantekeningBestand(&notes).WriteTree());
    }

    void WriteNotesFile(const QByteArray& bytes)
    {
        const QString name = boom->AantekeningBestand().FileName();
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString Run(const QString& templ, std::uint32_t start = Jan, const QString& type = QStringLiteral("txt"))
    {
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        SjabExecutor executor(boom.get(), nullptr, settings);
        job.cancel = false;
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(type);
        nsStirwen::PrivacyScope entry(privacy);
        sjab.Run(in, out, boom->GeefPersoon(start));
        errors = sjab.ErrorCount();
        return written;
    }

    struct Case
    {
        const char* templ;
        std::uint32_t start;
        const char* written;
    };
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(QString::fromUtf8(c.templ), c.start), QString::fromUtf8(c.written))
                << c.templ << " for " << c.start;
    }

    ExportResultaten job;
    SjabExecutor::Settings settings;
    bool privacy = false;
    std::int32_t errors = -1;
};

} // namespace

TEST(SjabFamilieTags, WitnessRoleTokens)
{
    using namespace TagToken;
    struct R
    {
        std::int16_t type, sub;
        std::int32_t token;
    };
    const R cases[] = {
        {13, 0, WITNCIVI}, {13, 1, WITNRELI}, {13, 2, WITNMARL}, {13, 7, WITNMARL}, {14, 0, WITNREGI},
        {14, 1, WITNREGI}, {14, 5, WITNREGI}, {15, 0, WITNBIRT}, {15, 1, WITNBAPT}, {15, 3, WITNBAPT},
        {17, 0, WITNBIRT}, {17, 1, WITNBAPT}, {16, 0, WITNDEAT}, {16, 1, WITNBURI}, {18, 0, WITNDEAT},
        {18, 2, WITNBURI}, {12, 0, 0},        {19, 0, 0},        {1, 0, 0},         {-1, 0, 0},
    };
    for (const R& c : cases)
        EXPECT_EQ(SjabExecutor::WitnessRoleToken(c.type, c.sub), c.token) << c.type << "/" << c.sub;
}

TEST_F(SjabFamilieTagsTest, ParentsBySexAndSubKind)
{
    Family();
    RunCases({
        {"_FATHBEGI\n_NAMEFIRS:_PARETYPE:_BIOL(\"n;j\")\n_FATHEND\n", Kees, "Jan::j\n"},
        {"_MOTHAMOU/_MOTHAMOU(_ADOP)/_MOTHAMOU(_FOST)/_MOTH/_FATH(_BIOL)", Mark, "2/1//1/"},
        {"_MOTHBEGI(_ADOP)\n_NAMEFIRS:_ADOP:_CHILTYPE:_NUMB/_AMOU\n_MOTHEND\n", Mark, "Bep:1:1:1/1\n"},
        {"_MOTHBEGI(_BIOL)\n_NAMEFIRS\n_MOTHEND\n", Mark, "Els\n"},
        {"_MOTHBEGI(_FOST)\n_NAMEFIRS:_FOST:_PARETYPE\n_MOTHEND\n", Fien, "Bep:1:2\n"},
        {"_FATH/_FATHAMOU.", Fien, "/."},
        {"a\n_FATHBEGI\nx\n_FATHEND\nb", Jan, "a\nb"},
        // Another word keeps every link and is dropped; a text stays.
        {"_MOTHAMOU(_MALE)", Mark, "2"},
    });
}

TEST_F(SjabFamilieTagsTest, ChildrenOutsideAndInsideRelations)
{
    Family();
    RunCases({
        {"_CHILAMOU/_CHILAMOU(_ADOP)/_CHIL(_FOST)", Jan, "7/3/"},
        {"_CHILBEGI(_ADOP)\n_NAMEFIRS:_ADOP:_NUMB/_AMOU\n_CHILEND\n", Jan,
         "Dirk:1:1/3\nEvert:1:2/3\nMark:1:3/3\n"},
        {"_CHILBEGI(_FOST)\n_NAMEFIRS:_CHILTYPE\n_CHILEND\n", Bep, "Fien:2\n"},
        {"_CHILBEGI\n_NAMEFIRS _FIRS(\";f\") _LAST(\";l\")\n_CHILEND\n", Anna,
         "Kees f \nPiet  \nCor  \nDirk  \nEvert  l\n"},
        // The first parameter of the loop goes whatever it is.
        {"_CHILBEGI(\"x\")\n_NAMEFIRS\n_CHILEND\n", Bep, "Lies\nMark\nFien\n"},
    });
}

// Which children of the couple Jan and Anna a relation's loop lists: the
// relation number of the child's links (C), the relation of the loop (R) and
// the sub-kinds of both links decide.
TEST_F(SjabFamilieTagsTest, ChildrenOfRelationTable)
{
    Family();
    //  child  C    links            R = 100   R = 102
    //  Kees   100  bio / bio        yes       no (another relation, both bio)
    //  Piet   102  bio / bio        no        yes
    //  Cor    0    bio / bio        yes       yes (no relation number)
    //  Dirk   102  adopt / adopt    yes       yes (first relation of the pair is 100)
    //  Evert  100  adopt / bio      yes       no (first relation of the pair is 100)
    // Bep's relation 101: Lies and Mark; Fien is Bep's alone.
    const QString templ =
        QStringLiteral("_RELABEGI\n_RELAINTE:\n_CHILBEGI\n_NAMEFIRS,\n_CHILEND\n_RELAEND\n");
    const auto listed = [&](std::uint32_t start) {
        QString written = Run(templ, start);
        return written.replace(QStringLiteral(",\n"), QStringLiteral(","));
    };
    EXPECT_EQ(listed(Jan), QStringLiteral("100:\nKees,Cor,Dirk,Evert,101:\nLies,Mark,102:\nPiet,Cor,Dirk,"));
    EXPECT_EQ(Run(QStringLiteral("_RELABEGI\n_RELAINTE=_CHILAMOU/_CHILAMOU(_ADOP)\n_RELAEND\n")),
              QStringLiteral("100=4/2\n101=2/1\n102=3/1\n"));
    // From Anna's side the same relations give the same children.
    EXPECT_EQ(listed(Anna), QStringLiteral("100:\nKees,Cor,Dirk,Evert,102:\nPiet,Cor,Dirk,"));
}

TEST_F(SjabFamilieTagsTest, WitnessedEvents)
{
    Family();
    RunCases({
        {"_WITN/_WITNAMOU/_WITNAMOU(_WITNRELI)/_WITN(_WITNREGI)", Wim, "1/8/1/1"},
        {"_WITN/_WITNAMOU", Jan, "/"},
        {"_WITNBEGI(_WITNBURI)\n_NAMEFIRS:_WITNTYPE:_WITNBURI:_WITNDEAT(\"n;j\")\n_WITNEND\n", Wim,
         "Jan:7:1:n\n"},
        {"_WITNBEGI(_WITNMARL)\n_WITNTYPE\n_WITNEND\n", Wim, "8\n"},
        // A text keeps all and is dropped.
        {"_WITNBEGI(\"x\")\n_NUMB\n_WITNEND\n", Wim, "1\n2\n3\n4\n5\n6\n7\n8\n"},
    });
    // Every role once.
    const QString all = Run(QStringLiteral("_WITNBEGI\n_WITNTYPE\n_WITNEND\n"), Wim);
    for (int role = 1; role <= 8; ++role)
        EXPECT_EQ(all.count(QString::number(role) + u'\n'), 1) << role << all.toStdString();
}

TEST_F(SjabFamilieTagsTest, SwapWritesTheOwner)
{
    Family();
    RunCases({
        {"_CHILBEGI(_ADOP)\n_NAMEFIRS>_SWAPBEGI\n_NAMEFIRS\n_SWAPEND\n_CHILEND\n", Bep, "Mark>Bep\n"},
        {"_FATHBEGI\n_SWAPBEGI\n_SWAPBEGI\n_NAMEFIRS\n_SWAPEND\n_SWAPEND\n_FATHEND\n", Kees, "Jan\n"},
        // At the top level there is no one to swap with: the block is read over.
        {"a\n_SWAPBEGI\n_NAMEFIRS\n_SWAPEND\nb", Jan, "a\nb"},
    });
}

TEST_F(SjabFamilieTagsTest, Kinship)
{
    Family();
    RunCases({
        // Brothers: civil degree 2, canonical 1.
        {"_KINSDEGRCIVI(7)/_KINSDEGRCANO(7)", Kees, "2/1"},
        {"_KINSDEGRCIVI(4,7)/_KINSDEGRCANO(\"4\",\"7\")", Wim, "2/1"},
        // Father and son: 1 and 1; grandfather path codes 2 and 1.
        {"_KINSDEGRCIVI(1,4)/_KINSDEGRCANO(1,4)", Wim, "1/1"},
        // No common ancestor within six generations: nothing.
        {"[_KINCODE(2)]/_KINSDEGRCIVI(2)/_KINSDEGRCANO(9)", Jan, "[]//"},
        // Full brothers: the father's code with the mother's after it; a half
        // sister through the father: the father's code alone; the father: 2.
        {"[_KINCODE(7)]", Kees, "[2.02 3.03]"},
        {"[_KINCODE(5)]", Kees, "[2.02]"},
        {"[_KINCODE(1)]", Kees, "[2]"},
        {"[_KINCODE(7,4)]", Wim, "[2.02 3.03]"},
    });
    EXPECT_FALSE(Run(QStringLiteral("_KINCODE(7)"), Kees).isEmpty());
    EXPECT_EQ(errors, 0);
    const QString bad = Run(QStringLiteral("x _KINCODE(\"7a\") y"), Kees);
    EXPECT_TRUE(bad.contains(QStringLiteral("Operant '7a' is niet numeriek."))) << bad.toStdString();
    EXPECT_TRUE(bad.startsWith(QStringLiteral("x "))) << bad.toStdString();
    EXPECT_TRUE(bad.endsWith(QStringLiteral(" y"))) << bad.toStdString();
    EXPECT_EQ(errors, 1);
}

TEST_F(SjabFamilieTagsTest, FactLoopsAndKinds)
{
    Family();
    Facts();
    RunCases({
        {"_FACT/_FACTAMOU/_FACTAMOU(_OCCU)/_FACTAMOU(_CIVI)/_FACT(\"x\")", Jan,
         "1/12/2/"
         "/1"},
        {"_FACTBEGI(_OCCU)\n_FACTOCCU:_OCCU:_ADDR(\"n;j\"):_NUMB\n_FACTEND\n", Jan,
         "bakker:1:n:1\nmolenaar:1:n:2\n"},
        {"a\n_FACTBEGI(_CIVI)\nx\n_FACTEND\nb", Jan, "a\nb"},
        {"_FACTBEGI(_ADDR)\n_FACTSTRE:_FACTCITY:_FACTCOUN:_FACTZIP:_FACTTITL:_FACTDES2:_FACTDES4.\n_"
         "FACTEND\n",
         Jan, "Hoofdstraat 1:Delft:Nederland:2611\u00e9 AB:Dr.::.\n"},
        {"_FACTBEGI(_TITL)\n_FACTTITL:_FACTSOUR:_TITL:_PROM(\"n;j\")\n_FACTEND\n", Jan, "Dr.:akte 12:1:n\n"},
        {"_FACTBEGI(_PROM)\n_FACTPROM:_PROM:_TITL(\"n;j\")\n_FACTEND\n", Jan, "lintje:1:n\n"},
        {"_FACTBEGI(_RELI)\n_FACTRELI:_RELI\n_FACTEND\n", Jan, "doopsgezind:1\n"},
        {"_FACTBEGI(_MISC)\n_FACTCAT\n_FACTEND\n_FACTBEGI(_SOCF)\n_FACTSOCF\n_FACTEND\n", Jan,
         "schaken\nwethouder\n"},
        {"_FACTBEGI(_ESTA)\n_FACTESTA\n_FACTEND\n_FACTBEGI(_EDUC)\n_FACTEDUC\n_FACTEND\n", Jan,
         "Ameide\nmulo\n"},
        {"_FACTBEGI(_PRED)\n_FACTPRED\n_FACTEND\n_FACTBEGI(_MENT)\n_FACTMENT:_MENT\n_FACTEND\n", Jan,
         "jonkheer\nkrant:1\n"},
        // Outside a fact loop the fact tags yield nothing.
        {"[_FACTOCCU _FACTSTRE _FACTNOTESECRET]/_ADDR/_TITL", Jan, "[  ]//"},
        {"_FACTAMOU", Kees, ""},
    });
    // Every fact once; the kind tests name exactly one kind per fact.
    const QString kinds = Run(QStringLiteral("_FACTBEGI\n[_ADDR][_OCCU][_RELI][_MISC][_SOCF][_ESTA][_PROM][_"
                                             "EDUC][_PRED][_TITL][_MENT]\n_FACTEND\n"));
    const QStringList lines = kinds.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 12) << kinds.toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(line.count(u'1'), 1) << line.toStdString();
}

TEST_F(SjabFamilieTagsTest, ReligionTestWithAndWithoutFact)
{
    Family();
    Facts();
    // Without a current fact "_RELI" asks the element's relation kind: a
    // religious-marriage witness.
    EXPECT_EQ(Run(QStringLiteral("_RELABEGI\n_MARWBEGI\n_NAMEFIRS:_RELI:_CIVI\n_MARWEND\n_RELAEND\n")),
              QStringLiteral("Wim::1\nWim:1:\nWim::\n"));
    EXPECT_EQ(Run(QStringLiteral("_FACTBEGI(_ADDR)\n[_RELI]\n_FACTEND\n")), QStringLiteral("[]\n"));
}

TEST_F(SjabFamilieTagsTest, FactNotesAndProtectedText)
{
    Family();
    Facts();
    const QString templ = QStringLiteral("_FACTBEGI(_ADDR)\n_FACTNOTE/_FACTNOTESECRET\n_FACTEND\n");
    settings.showProtected = true;
    EXPECT_EQ(Run(templ), QStringLiteral("open geheim dicht/open [*geheim*] dicht\n"));
    settings.showProtected = false;
    const QString hidden = Run(templ);
    EXPECT_FALSE(hidden.contains(QStringLiteral("geheim"))) << hidden.toStdString();
    EXPECT_TRUE(hidden.startsWith(QStringLiteral("open"))) << hidden.toStdString();
}

TEST_F(SjabFamilieTagsTest, NotesTree)
{
    Family();
    Notes();
    RunCases({
        {"_ANNO/_ANNOAMOU", Jan, "1/2"},
        {"_ANNOBEGI\n_ANNONAME:_ANNOAMOU:_NUMB/_AMOU:_ANNONOTE\n_ANNOEND\n", Jan,
         "Familie:2:1/2:\nBronnen::2/2:lijst\n"},
        {"_ANNOBEGI\n_ANNOBEGI\n_ANNONAME:_ANNONOTE\n_ANNOEND\n_ANNOEND\n", Jan, "Jan:over Jan\nAnna:\n"},
        {"_ANNOBEGI\n_ANNOBEGI\n_ANNOBEGI\n_ANNONAME:_ANNONOTE\n_ANNOEND\n_ANNOEND\n_ANNOEND\n", Jan,
         "Brieven:brieven\n"},
    });
}

TEST_F(SjabFamilieTagsTest, NoNotesTree)
{
    Family();
    QFile::remove(boom->AantekeningBestand().FileName());
    EXPECT_EQ(Run(QStringLiteral("a[_ANNOAMOU]_ANNOBEGI\nx\n_ANNOEND\nb")), QStringLiteral("a[]b"));
    WriteNotesFile(QByteArray());
    EXPECT_EQ(Run(QStringLiteral("a[_ANNOAMOU]_ANNOBEGI\nx\n_ANNOEND\nb")), QStringLiteral("a[]b"));
    EXPECT_EQ(errors, 0);
}

// Damaged or oversized files give one message per run naming the file; the
// tags then act as if there were none.
TEST_F(SjabFamilieTagsTest, HostileNotesTreeFiles)
{
    Family();
    const auto le = [](std::int32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
        return b;
    };
    const auto node = [&](const QString& title, std::int32_t text, std::int32_t children) {
        QByteArray b = le(std::int32_t(title.size() * 2));
        for (QChar c : title)
            b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
        return b + le(text) + le(children) + QByteArray(1, '\1');
    };
    const QByteArray good = le(2) + node(QStringLiteral("Een"), 0, 1) + node(QStringLiteral("Twee"), 0, 0);
    const QByteArray bad[] = {
        good.left(good.size() - 5),                         // truncated
        le(2) + node(QStringLiteral("Een"), 0, 0x7FFFFFFF), // a child count of 2^31 - 1
        le(1) + le(0x7FFFFFF0) + QByteArray("ab"),          // a title longer than the file
        le(1) + le(-2) + node(QStringLiteral("Een"), 0, 0), // a negative title length
    };
    const QString templ = QStringLiteral("a[_ANNOAMOU][_ANNO]_ANNOBEGI\nx\n_ANNOEND\nb");
    const QString name = boom->AantekeningBestand().FileName();
    for (const QByteArray& bytes : bad) {
        WriteNotesFile(bytes);
        QString written = Run(templ);
        const qsizetype at = written.indexOf(QStringLiteral("Aantekeningenbestand ") + name + u' ');
        ASSERT_GE(at, 0) << written.toStdString();
        written.remove(at, written.indexOf(u'\n', at) + 1 - at);
        EXPECT_EQ(written, QStringLiteral("a[][]b"));
        EXPECT_EQ(errors, 0); // a level-1 message
    }
    // The count of the whole tree is not read: 2^31 there is no damage.
    WriteNotesFile(le(std::int32_t(0x80000000u)) + node(QStringLiteral("Een"), 0, 0));
    EXPECT_EQ(Run(templ), QStringLiteral("a[1][1]x\nb"));
    // 100,000 levels deep is a sound file: each level has one child.
    QByteArray deep = le(100000);
    for (int i = 0; i < 100000; ++i)
        deep += node(QStringLiteral("n"), 0, i + 1 < 100000 ? 1 : 0);
    WriteNotesFile(deep);
    EXPECT_EQ(
        Run(QStringLiteral("_ANNOAMOU _ANNOBEGI\n_ANNOAMOU _ANNOBEGI\n_ANNOAMOU\n_ANNOEND\n_ANNOEND\n")),
        QStringLiteral("1 1 1\n"));
}

TEST_F(SjabFamilieTagsTest, UserTextsAreEscapedInHtml)
{
    const QString hostile = QStringLiteral("<script>&\"'");
    Named(Jan, GeslachtMan, hostile, 0);
    Named(Kees, GeslachtMan, QStringLiteral("Kees"), 0);
    Laad();
    Link(Kees, Jan, RelatieOuder, SubsoortBiologisch);
    Fact(Jan, FeitBeroep, [&](FEIT& f) { f.Beroep = Tekst(stwf::Beroep, hostile); });
    AantekeningBoom notes;
    notes.VoegToe(-1, hostile, std::int32_t(Tekst(stwf::Aantekening, hostile)), false);
    ASSERT_TRUE(boom->AantekeningBestand(&notes).WriteTree());
    const QString templ = QStringLiteral("_FATHBEGI\n_NAMEFIRS\n_FACTBEGI\n_FACTOCCU\n_FACTEND\n_FATHEND\n_"
                                         "ANNOBEGI\n_ANNONAME/_ANNONOTE\n_ANNOEND\n");
    const QString asText = Run(templ, Kees);
    EXPECT_EQ(asText, hostile + u'\n' + hostile + u'\n' + hostile + u'/' + hostile + u'\n');
    const QString html = Run(templ, Kees, QStringLiteral("html"));
    EXPECT_FALSE(html.contains(u'<')) << html.toStdString();
    EXPECT_FALSE(html.contains(u'"')) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("&lt;script&gt;&amp;")), 4) << html.toStdString();
}

// The person cards of the benchmark's template (bench/templates/persoonskaart.qsj)
// for the whole family, compared byte for byte with a file read and checked
// once (tests/reports/golden/persoonskaart.html). STW_GOLDEN_WRITE=1 writes
// the file anew (then read it again).
TEST_F(SjabFamilieTagsTest, PersonCardsMatchTheirCheckedFile)
{
    Family();
    Facts();
    QTemporaryDir dir;
    QString source = SourceFile(QStringLiteral("bench/templates/persoonskaart.qsj"));
    QString target = dir.filePath(QStringLiteral("kaart.html"));
    {
        SjabExecutor executor(boom.get(), nullptr, settings);
        extendedFile in(source, extendedFile::IfNewer);
        ASSERT_EQ(in.Open("rb"), 1) << source.toStdString();
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        Sjab sjab(boom.get(), nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        nsStirwen::PrivacyScope entry(false);
        EXPECT_EQ(sjab.Run(in, out, boom->GeefPersoon(Jan)), 1);
        EXPECT_EQ(sjab.ErrorCount(), 0);
        sjab.CloseOutput(out);
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString golden = SourceFile(QStringLiteral("tests/reports/golden/persoonskaart.html"));
    if (qEnvironmentVariableIsSet("STW_GOLDEN_WRITE")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(bytes, expected.readAll());
    EXPECT_FALSE(bytes.contains("<script>"));
}

// The notation of one kin code, as a table: A, then "." and B padded to the
// width (two digits for a one-digit B without a width); with the form, the
// partner's pair after a blank unless the code is itself a partner's
// full-blood code.
TEST(SjabKinCodeNotation, KinPairsAsWritten)
{
    struct Case
    {
        std::uint64_t a, b;
        std::int32_t width;
        bool fullBlood, form;
        const char* text;
    };
    const Case cases[] = {
        {2, 2, 2, false, false, "2.02"},
        {4, 1, 0, false, false, "4"},
        {1, 6, 2, false, false, "1.06"},
        {12, 150, 3, false, false, "12.150"},
        {1, 1, 0, false, false, "1"},
        {4, 8, 2, false, false, "4.08"},
        {4, 12, 2, false, false, "4.12"},
        {4, 136, 2, false, false, "4.136"},
        {4, 8, 0, false, false, "4.08"},
        {2, 0, 0, false, false, "2"},
        {2, 2, 2, false, true, "2.02 3.03"},
        {4, 1, 0, false, true, "4 5"},
        {4, 8, 2, false, true, "4.08 5.09"},
        {8, 99, 2, false, true, "8.99 9.100"},
        {3, 3, 2, true, true, "3.03"},
        {3, 3, 2, true, false, "3.03"},
        {0x8000000000000000ull, 2, 2, false, false, "9223372036854775808.02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KinPair code(c.a, c.b, 0, c.fullBlood, c.width);
        EXPECT_EQ(Sjab::KinCodeNotation(code, c.form), QString::fromUtf8(c.text));
    }
}
