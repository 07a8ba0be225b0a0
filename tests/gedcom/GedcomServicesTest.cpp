// The services the record handlers share (notes, sources, texts built line by
// line, unsupported tags, names), the header record, and the skip report, each
// through a whole import run into a new tree.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "GedcomReaderSupport.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/MemberFile.h"
#include "store/StoreFileSupport.h"
#include "support/TempDir.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kKop = QStringLiteral("0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n");

// One reader, one run and one options object serve all imports of a test. Whatever a test changes
// on them, such as a replaced handler or unknownToNote, therefore still holds for its next import.
class GedcomServicesTest : public ::testing::Test
{
protected:
    // Puts the program's own record handlers on the reader. Tests that need to see single ids lay
    // the recording handlers over these with MetTestHandlers, or replace one record's handler
    // themselves.
    void SetUp() override { InstalleerGedcomHandlers(reader); }
    // TestMode is global to the process. Resetting it here also covers a test that leaves early
    // through a failed ASSERT, so later tests do not inherit it.
    void TearDown() override { nsStirwen::TestMode = false; }

    // Imports the records behind the default header (or the whole text when
    // it starts with "0 HEAD") into a new tree and opens that tree.
    bool Importeer(const QString& records)
    {
        // Gives each import its own input and tree file, and counts failed imports too. A test can
        // thus predict the next name: after one failed import the following tree is Boom2.
        ++m_nummer;
        log.clear();
        // The records must end with a line break, or the closing TRLR would be glued to the last
        // line. A text with its own header is taken as it is, which shifts the line numbers the
        // test must expect.
        const QString tekst = (records.startsWith(QLatin1String("0 HEAD")) ? records : kKop + records) +
                              QStringLiteral("0 TRLR\n");
        opties.gedcomPad = dir.WriteText(QStringLiteral("in%1.ged").arg(m_nummer), tekst);
        opties.boomPad = dir.FilePath(QStringLiteral("doel/Boom%1.stwf").arg(m_nummer));
        // Closes the tree of the previous import before the run starts on the next one. After a
        // failed run boom stays empty, so the text helpers below may be used only after a
        // successful import.
        boom.reset();
        if (!run.Run(opties)) return false;
        boom = std::make_unique<Stamboom>(nullptr, true);
        return boom->BoomOpenen(opties.boomPad, false);
    }
    // The handlers write down in tabel which text ids each person got, in reading order.
    // NotitieVan and BronnenVan read those pairs, so they find nothing unless this was called
    // before the import.
    void MetTestHandlers() { InstalleerTestHandlers(run, tabel); }

    // Id 0 stands for no text and gives a null string. It compares equal to an empty one, which is
    // how the tables below can write "" for a missing note or source.
    QString Tekst(stwf store, std::uint32_t id)
    {
        return id ? boom->Tekstbestand(store)->Tekst(id) : QString();
    }
    QString NotitieVan(std::uint32_t persoon)
    {
        // The first entry of the person wins. A table left over from an earlier import would
        // therefore answer with an id of the old tree, which is why the table tests clear tabel
        // before each case.
        for (const auto& [nummer, id] : tabel.notities)
            if (nummer == persoon) return Tekst(stwf::Notitie, id);
        return {};
    }
    // Keeps ids of 0 in the list: a citation that gave no source still counts as one entry, so
    // tests can tell it from a citation that was not read.
    std::vector<std::uint32_t> BronnenVan(std::uint32_t persoon)
    {
        std::vector<std::uint32_t> uit;
        for (const auto& [nummer, id] : tabel.bronnen)
            if (nummer == persoon) uit.push_back(id);
        return uit;
    }
    // Every text of a store.
    QStringList Teksten(stwf store)
    {
        QStringList uit;
        TxtFile<char16_t>* bestand = boom->Tekstbestand(store);
        // Tries ids rather than sorted positions and skips those without a text. The range runs
        // eight past the count, so a store of 3 texts is tried from id 1 to 11 and a few unused
        // ids in between do not hide the last text.
        for (std::uint32_t id = 1; id <= bestand->Count() + 8; ++id)
            if (const QString t = bestand->Tekst(id); !t.isNull()) uit.append(t);
        return uit;
    }
    QStringList Overslag() const { return OverslagRegels(opties); }
    std::string Log() const { return log.join(u'\n').toStdString(); }

    // The order of these members matters. The run is built on the reader, the test surroundings on
    // the run, and log and meldingen refer into those surroundings. Destruction goes the other
    // way, so the tree is closed before the temporary folder goes.
    TempDir dir;
    Gedcom reader;
    GedcomImport run{reader};
    TestHandlerTabel tabel;
    GedcomImportOpties opties;
    std::unique_ptr<Stamboom> boom;
    ImportTestOmgeving omgeving{run};
    QStringList& log = omgeving.log;
    QStringList& meldingen = omgeving.meldingen;

private:
    int m_nummer = 0;
};

// No text of the header reached a store.
void GeenKopTekst(const QStringList& teksten)
{
    for (const QString& t : teksten) {
        EXPECT_FALSE(t.contains(QLatin1String("UTF-8"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QLatin1String("5.5.1"))) << t.toStdString();
    }
}

// ---------------------------------------------------------------- the header

TEST_F(GedcomServicesTest, HeaderLogsProgramAndVersionsAndSwitchesProGenModeForOneImport)
{
    struct Geval
    {
        const char* kop;
        QStringList meldingen;
        bool proGen;
    };
    // The whole SOUR value decides on the mode, regardless of case: "pro-gen" switches it on,
    // "PRO-GEN 3.21" does not. Versions below SOUR are joined to the name with spaces, while each
    // version below GEDC gets a message of its own. No SOUR line gives no message, and an empty
    // one reads as an unknown program.
    const Geval gevallen[] = {
        {"1 SOUR pro-gen\n", {"GEDCOM gemaakt met pro-gen"}, true},
        {"1 SOUR PRO-GEN 3.21\n", {"GEDCOM gemaakt met PRO-GEN 3.21"}, false},
        {"", {}, false},
        {"1 SOUR\n", {"GEDCOM gemaakt met onbekend programma"}, false},
        {"1 SOUR Prog\n2 VERS 1.0\n2 VERS 2.0\n", {"GEDCOM gemaakt met Prog 1.0 2.0"}, false},
        {"1 SOUR Prog\n2 NAME Het programma\n2 CORP Firma\n3 ADDR Straat 1\n1 GEDC\n2 VERS 5.5\n2 VERS "
         "5.5.1\n",
         {"GEDCOM gemaakt met Prog", "GEDCOM-versie 5.5", "GEDCOM-versie 5.5.1"},
         false},
    };
    bool proGen = false;
    // The mode can be seen only while the import runs, so it is sampled at the phase for persons,
    // after the header has been handled. Both tags must have a handler for it to count.
    run.onFase = [&](GedcomImport::Fase fase) {
        if (fase == GedcomImport::Fase::Personen)
            proGen = reader.HasHandler(TagORDI) && reader.HasHandler(Tag_LIV);
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.kop);
        // Cleared for each case, since a run that stopped before the persons phase would otherwise
        // show the previous case's answer.
        proGen = false;
        ASSERT_TRUE(Importeer(QStringLiteral("0 HEAD\n") + QString::fromUtf8(geval.kop) +
                              QStringLiteral("1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan\n")))
            << Log();
        QStringList kop;
        for (const QString& regel : log)
            if (regel.startsWith(QLatin1String("I: GEDCOM gemaakt met")) ||
                regel.startsWith(QLatin1String("I: GEDCOM-versie")))
                kop.append(regel.mid(3));
        // The collected lines have lost their three-character "I: " prefix, and the order must
        // match too: the program first, then the GEDCOM versions as they stand in the file.
        EXPECT_EQ(kop, geval.meldingen);
        EXPECT_EQ(proGen, geval.proGen);
        EXPECT_FALSE(reader.HasHandler(TagORDI)) << "the mode lasts one import";
        for (const QString& regel : Overslag())
            EXPECT_FALSE(regel.contains(QLatin1String("HEAD"))) << regel.toStdString();
    }
}

// Three imports of the same family lines. In an ordinary file the tags have no handler, so the
// loop passes them by and nothing is counted. In the mode they do have one, which either skips the
// line and reports it, or hands it to the callback set on the reader.
TEST_F(GedcomServicesTest, InProGenModeOrdiLinesReachTheirHandlerOrAreSkippedCountedAndListed)
{
    // A family handler that hands every line with a handler on, as the
    // program's will.
    reader.ZetHandler(TagRecordFam, [](Gedcom& g, void*, void*, int) {
        while (g.NextSubLine(0))
            if (g.HasHandler(g.current.tag)) g.CallHandler(nullptr, nullptr, 0);
        return true;
    });
    const QString records = QStringLiteral("1 CHAR UTF-8\n0 @F1@ FAM\n1 ORDI Y\n1 _LIV Y\n");
    ASSERT_TRUE(Importeer(QStringLiteral("0 HEAD\n1 SOUR Ander\n") + records)) << Log();
    EXPECT_TRUE(log.contains(QStringLiteral("I: Regels zonder verwerking overgeslagen: 0"))) << Log();
    EXPECT_EQ(Overslag(), QStringList());

    // Without a handler: each line skipped, counted and listed.
    reader.churchMarriageNote = nullptr;
    reader.cohabitationNote = nullptr;
    ASSERT_TRUE(Importeer(QStringLiteral("0 HEAD\n1 SOUR PRO-GEN\n") + records)) << Log();
    EXPECT_TRUE(log.contains(QStringLiteral("I: Regels zonder verwerking overgeslagen: 2"))) << Log();
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("5\tFAM.ORDI\tniet ondersteund\t"),
                                       QStringLiteral("6\tFAM._LIV\tniet ondersteund\t")}));

    int ordi = 0, liv = 0;
    // The comma operator counts the call and then returns true. A count of exactly 1 also shows
    // that a line is not handed over twice.
    reader.churchMarriageNote = [&ordi](Gedcom&, void*, void*, int) { return ++ordi, true; };
    reader.cohabitationNote = [&liv](Gedcom&, void*, void*, int) { return ++liv, true; };
    ASSERT_TRUE(Importeer(QStringLiteral("0 HEAD\n1 SOUR PRO-GEN\n") + records)) << Log();
    EXPECT_EQ(ordi, 1);
    EXPECT_EQ(liv, 1);
}

// ---------------------------------------------------------------- notes

TEST_F(GedcomServicesTest, NotesOfAPersonAsTheNoteReaderGivesThem)
{
    MetTestHandlers();
    struct Geval
    {
        const char* records;
        const char* notitie;
    };
    // Continuations and the sub-lines NOTE and TEXT are glued on without a space, CONT starts a
    // new line, and two NOTE lines of one person are joined by CR LF. Pointers match regardless of
    // case, so @n1@ finds N1, and a note record that only points on yields the text at the end of
    // the chain.
    const Geval gevallen[] = {
        {"1 NOTE Een\n2 CONC twee\n2 NOTE drie\n2 TEXT vier\n", "Eentweedrievier"},
        {"1 NOTE @N1@\n0 @N1@ NOTE Tekst\n1 CONT regel 2\n", "Tekst\r\nregel 2"},
        {"1 NOTE @n1@\n0 @N1@ NOTE @N2@\n0 @N2@ NOTE Diep\n", "Diep"},
        {"1 NOTE Eerst\n1 NOTE Dan\n", "Eerst\r\nDan"},
        {"1 NOTE @N9@\n", ""},
        {"1 NOTE @I1@\n", ""},
        {"1 NOTE @N1@\n0 @N1@ NOTE\n1 TEXT Via tekst\n1 REFN 12\n", "Via tekst"},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.records);
        // Assigned in place, because the handlers were installed with this very object and go on
        // filling it.
        tabel = TestHandlerTabel{};
        ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan\n") + QString::fromUtf8(geval.records)))
            << Log();
        EXPECT_EQ(NotitieVan(1), QString::fromUtf8(geval.notitie));
        GeenKopTekst(Teksten(stwf::Notitie));
    }
}

TEST_F(GedcomServicesTest, PointersThatLeadNowhereGiveNoNoteAndASkipLine)
{
    MetTestHandlers();
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NOTE @N9@\n1 NOTE @I1@\n"))) << Log();
    EXPECT_EQ(NotitieVan(1), QString());
    EXPECT_TRUE(Teksten(stwf::Notitie).isEmpty());
    EXPECT_TRUE(
        log.contains(QStringLiteral("E: Verwijzing @N9@ op regel 6 naar een record dat niet bestaat")))
        << Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("E: Verwijzing @I1@ op regel 7 leidt niet naar een notitie of bron")))
        << Log();
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("6\tINDI.NOTE\tverwijzing naar ontbrekend record\t"),
                                       QStringLiteral("7\tINDI.NOTE\tverwijzing naar ontbrekend record\t")}));
}

TEST_F(GedcomServicesTest, TwoPointersToOneNoteRecordGiveOneText)
{
    MetTestHandlers();
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NOTE @N1@\n0 @I2@ INDI\n1 NOTE @N1@\n"
                                         "0 @N1@ NOTE Gedeeld\n1 CONC e tekst\n")))
        << Log();
    ASSERT_EQ(tabel.notities.size(), 2u);
    // Both persons must hold the same id, not merely equal texts. The store then has a single
    // entry, put together as "Gedeeld" and "e tekst".
    EXPECT_EQ(tabel.notities[0].second, tabel.notities[1].second);
    EXPECT_EQ(Teksten(stwf::Notitie), QStringList({QStringLiteral("Gedeelde tekst")}));
    EXPECT_EQ(Overslag(), QStringList());
}

TEST_F(GedcomServicesTest, ARingOfThreeNoteRecordsEndsWithOneSkipLine)
{
    MetTestHandlers();
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NOTE @N1@\n"
                                         "0 @N1@ NOTE @N2@\n0 @N2@ NOTE @N3@\n0 @N3@ NOTE @N1@\n")))
        << Log();
    EXPECT_EQ(NotitieVan(1), QString());
    EXPECT_TRUE(log.contains(QStringLiteral(
        "E: Verwijzing @N1@ op regel 9 leidt terug naar een record dat al gelezen wordt; overgeslagen")))
        << Log();
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("9\tNOTE\tkring van verwijzingen\t")}));
}

TEST_F(GedcomServicesTest, ADeepChainOfNoteRecordsIsCutWithoutExhaustingTheStack)
{
    MetTestHandlers();
    // Far deeper than the reader's limit on a chain, so a reader that followed pointers to the end
    // by recursion would go down 10000 levels. The text "Einde" is never reached, hence the empty
    // note.
    constexpr int kDiepte = 10000;
    QString records = QStringLiteral("0 @I1@ INDI\n1 NOTE @N1@\n");
    for (int i = 1; i < kDiepte; ++i)
        records += QStringLiteral("0 @N%1@ NOTE @N%2@\n").arg(i).arg(i + 1);
    records += QStringLiteral("0 @N%1@ NOTE Einde\n").arg(kDiepte);
    ASSERT_TRUE(Importeer(records)) << Log();
    EXPECT_EQ(NotitieVan(1), QString());
    // N1 to N64 are read; N64's pointer is cut; N65 and later are never reached.
    const int eerste = 7; // the file line of N1
    const QStringList overslag = Overslag();
    ASSERT_EQ(overslag.size(), 1 + kDiepte - Gedcom::kMaxChain);
    EXPECT_EQ(overslag[0],
              QStringLiteral("%1\tNOTE\tkring van verwijzingen\t").arg(eerste + Gedcom::kMaxChain - 1));
    EXPECT_EQ(overslag[1],
              QStringLiteral("%1\tNOTE\trecord nergens gebruikt\t").arg(eerste + Gedcom::kMaxChain));
    EXPECT_TRUE(log.contains(QStringLiteral("I: Overgeslagen, kring van verwijzingen: 1"))) << Log();
    EXPECT_TRUE(log.contains(
        QStringLiteral("I: Overgeslagen, record nergens gebruikt: %1").arg(kDiepte - Gedcom::kMaxChain)));
}

// ---------------------------------------------------------------- sources

TEST_F(GedcomServicesTest, SourcesAsTheSourceReaderGivesThem)
{
    MetTestHandlers();
    struct Geval
    {
        const char* records;
        const char* bron;
    };
    // The parts of a source are joined with single spaces in reading order, but a CONC is glued on
    // directly: "Een" and "notitie" give "Eennotitie". What the citation adds, such as a page or a
    // note, comes after the text of the record. QUAY stays out of the text, a blank TEXT adds
    // nothing, and a missing record loses its page as well.
    const Geval gevallen[] = {
        {"1 SOUR Doopboek\n2 PAGE p. 3\n2 TEXT tekst\n2 QUAY 2\n", "Doopboek p. 3 tekst"},
        {"1 SOUR Doopboek\n2 DATA\n3 PAGE p. 4\n3 TEXT  \n", "Doopboek p. 4"},
        {"1 SOUR\n2 TITL Akte\n2 NOTE Een\n3 CONC notitie\n", "Akte Eennotitie"},
        {"1 SOUR @S1@\n0 @S1@ SOUR\n1 TITL Kerkboek\n1 AUTH Dominee\n1 REPO @R1@\n0 @R1@ REPO\n",
         "Kerkboek Dominee"},
        {"1 BIRT\n2 SOUR @S1@\n3 PAGE folio 12\n3 QUAY 3\n0 @S1@ SOUR\n1 TITL Kerkboek\n",
         "Kerkboek folio 12"},
        {"1 SOUR @S1@\n2 NOTE @N1@\n0 @S1@ SOUR\n1 TITL Kerkboek\n0 @N1@ NOTE bij de akte\n",
         "Kerkboek bij de akte"},
        {"1 SOUR @S9@\n2 PAGE folio 12\n", ""},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.records);
        tabel = TestHandlerTabel{};
        ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan\n") + QString::fromUtf8(geval.records)))
            << Log();
        const auto bronnen = BronnenVan(1);
        // The case with the missing record must give an entry too, with id 0, so the size is 1 in
        // each row.
        ASSERT_EQ(bronnen.size(), 1u);
        EXPECT_EQ(Tekst(stwf::Bron, bronnen[0]), QString::fromUtf8(geval.bron));
        GeenKopTekst(Teksten(stwf::Bron));
    }
}

TEST_F(GedcomServicesTest, OneSourceRecordCitedTenTimesIsReadOnce)
{
    MetTestHandlers();
    QString records = QStringLiteral("0 @I1@ INDI\n");
    for (int i = 0; i < 10; ++i)
        records += QStringLiteral("1 EVEN\n2 SOUR @S1@\n");
    records += QStringLiteral("0 @S1@ SOUR\n1 TITL Register\n1 _X een\n");
    ASSERT_TRUE(Importeer(records)) << Log();
    const auto bronnen = BronnenVan(1);
    ASSERT_EQ(bronnen.size(), 10u);
    for (const std::uint32_t id : bronnen)
        EXPECT_EQ(id, bronnen[0]);
    EXPECT_EQ(Teksten(stwf::Bron), QStringList({QStringLiteral("Register")}));
    // The record's passed-over line is listed once.
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("28\tSOUR._X\tonbekende tag\t")}));
}

TEST_F(GedcomServicesTest, ASourceRecordReadAsNoteAndAsSourceKeepsOneTextInEachStore)
{
    MetTestHandlers();
    // Person 1 uses the record first as a note and then as a source, person 2 the other way round.
    // Each reading has its own result: the note takes the TEXT alone, the source the title and the
    // text. Handing one reading's id to the other would point into the wrong store.
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NOTE @S1@\n1 BIRT\n2 SOUR @S1@\n"
                                         "0 @I2@ INDI\n1 SOUR @S1@\n1 NOTE @S1@\n"
                                         "0 @S1@ SOUR\n1 TITL Kerkboek\n1 TEXT tekst\n")))
        << Log();
    EXPECT_EQ(NotitieVan(1), QStringLiteral("tekst"));
    EXPECT_EQ(NotitieVan(2), QStringLiteral("tekst"));
    const auto een = BronnenVan(1), twee = BronnenVan(2);
    ASSERT_EQ(een.size(), 1u);
    ASSERT_EQ(twee.size(), 1u);
    EXPECT_EQ(een[0], twee[0]);
    EXPECT_EQ(Tekst(stwf::Bron, een[0]), QStringLiteral("Kerkboek tekst"));
    EXPECT_EQ(Teksten(stwf::Notitie), QStringList({QStringLiteral("tekst")}));
    // The title the note passes over is the source's: nothing is listed.
    EXPECT_EQ(Overslag(), QStringList());
}

TEST_F(GedcomServicesTest, ADanglingSourcePointerListsItsLinesAndGivesNoSource)
{
    MetTestHandlers();
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 SOUR @S9@\n2 PAGE folio 12\n"))) << Log();
    // The citation leaves an entry with id 0. Its PAGE line has no source to join, so it is listed
    // as well, under its own path and with the reason of the pointer above it.
    EXPECT_EQ(BronnenVan(1), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(Teksten(stwf::Bron).isEmpty());
    EXPECT_EQ(Overslag(),
              QStringList({QStringLiteral("6\tINDI.SOUR\tverwijzing naar ontbrekend record\t"),
                           QStringLiteral("7\tINDI.SOUR.PAGE\tverwijzing naar ontbrekend record\t")}));
}

// ---------------------------------------------------------------- unsupported tags

TEST_F(GedcomServicesTest, UnsupportedTagsAreLoggedOncePerKeyWithTheFileLine)
{
    MetTestHandlers();
    // The blank lines make the file's line numbers differ from the table's.
    ASSERT_TRUE(
        Importeer(QStringLiteral("\n\n0 @I1@ INDI\n1 _FOO waarde\n0 @I2@ INDI\n1 _FOO ander\n1 _BAR @I1@\n")))
        << Log();
    EXPECT_EQ(log.filter(QStringLiteral("wordt niet ondersteund")),
              QStringList({QStringLiteral("E: 8 GEDCOM-tag INDI::_FOO wordt niet ondersteund"),
                           QStringLiteral("E: 11 GEDCOM-tag INDI::_BAR wordt niet ondersteund")}));
    EXPECT_TRUE(tabel.notities.empty());
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("8\tINDI._FOO\tonbekende tag\t"),
                                       QStringLiteral("10\tINDI._FOO\tonbekende tag\t"),
                                       QStringLiteral("11\tINDI._BAR\tonbekende tag\t")}));
}

TEST_F(GedcomServicesTest, WithTheOptionOnEveryUnsupportedTagGoesIntoTheNoteStoredOnce)
{
    MetTestHandlers();
    opties.unknownToNote = true;
    struct Geval
    {
        bool testModus;
        const char* notitie1;
    };
    const Geval gevallen[] = {
        {false, "Eerst\r\n_FOO waarde\r\n_BAR @I2@\r\n_FOO"},
        {true, "Eerst\r\nGEDCOM-tag wordt niet ondersteund [regel 7] _FOO waarde\r\n"
               "GEDCOM-tag wordt niet ondersteund [regel 8] _BAR @I2@\r\n"
               "GEDCOM-tag wordt niet ondersteund [regel 9] _FOO"},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.testModus);
        nsStirwen::TestMode = geval.testModus;
        tabel = TestHandlerTabel{};
        ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NOTE Eerst\n1 _FOO waarde\n1 _BAR @I2@\n1 _FOO\n"
                                             "0 @I2@ INDI\n1 _FOO tweede\n")))
            << Log();
        EXPECT_EQ(NotitieVan(1), QString::fromUtf8(geval.notitie1));
        EXPECT_TRUE(NotitieVan(2).endsWith(QLatin1String("_FOO tweede")));
        // Only the final notes are stored: no text of a step in between.
        EXPECT_EQ(Teksten(stwf::Notitie).size(), 2) << Teksten(stwf::Notitie).join(u'|').toStdString();
        // The log still names two keys, _FOO and _BAR, though four lines went into the notes. The
        // report lists all four and marks each as kept in the note.
        EXPECT_EQ(log.filter(QStringLiteral("wordt niet ondersteund")).size(), 2);
        const QStringList overslag = Overslag();
        ASSERT_EQ(overslag.size(), 4);
        for (const QString& regel : overslag)
            EXPECT_TRUE(regel.endsWith(QLatin1String("\tonbekende tag\tin notitie"))) << regel.toStdString();
    }
}

// ---------------------------------------------------------------- texts built line by line

TEST_F(GedcomServicesTest, DraftTextsGrowInPlaceAndReachTheStoreOnce)
{
    // The checks run inside the import, where the tree is open for writing and the reader is tied
    // to it.
    run.onBoomGereed = [this](Stamboom& b) {
        TxtFile<char16_t>* notities = b.Tekstbestand(stwf::Notitie);
        const std::uint32_t voor = notities->Count();
        const std::uint32_t een = reader.AppendText(stwf::Notitie, 0, u"  een ", u"");
        // A draft id carries a marker bit that tells it from an id of the store. Such an id must
        // go through StoredTextId before it is written into a record.
        EXPECT_TRUE(een & Gedcom::kDraftText);
        EXPECT_EQ(reader.TextOf(stwf::Notitie, een), QStringLiteral("een"));
        // Starting from an existing draft the id stays the same, and the new part goes on its own
        // line with the prefix in front. Leading and trailing spaces were dropped in the first
        // call.
        const std::uint32_t twee = reader.AppendText(stwf::Notitie, een, u"twee", u"Plaats: ");
        EXPECT_EQ(twee, een);
        EXPECT_EQ(reader.TextOf(stwf::Notitie, twee), QStringLiteral("een\r\nPlaats: twee"));
        // A blank text makes no draft and gives 0, so a caller can store the result as "no text"
        // without a check.
        EXPECT_EQ(reader.AppendText(stwf::Notitie, 0, u"   ", u""), 0u);
        EXPECT_EQ(notities->Count(), voor);
        const std::uint32_t echt = reader.StoredTextId(stwf::Notitie, twee);
        EXPECT_FALSE(echt & Gedcom::kDraftText);
        EXPECT_EQ(notities->Tekst(echt), QStringLiteral("een\r\nPlaats: twee"));
        // Asking again for the same draft must return the same stored id. The count below confirms
        // that the steps in between left nothing in the store.
        EXPECT_EQ(reader.StoredTextId(stwf::Notitie, twee), echt);
        EXPECT_EQ(notities->Count(), voor + 1);
        // A stored text is not changed by a later append: that makes a new draft.
        const std::uint32_t drie = reader.AppendTextById(stwf::Notitie, echt, echt, u"");
        EXPECT_NE(drie, twee);
        EXPECT_EQ(reader.TextOf(stwf::Notitie, drie),
                  QStringLiteral("een\r\nPlaats: twee\r\neen\r\nPlaats: twee"));
        EXPECT_EQ(reader.StoredTextId(stwf::Notitie, drie), reader.StoredTextId(stwf::Notitie, drie));
        EXPECT_EQ(notities->Tekst(echt), QStringLiteral("een\r\nPlaats: twee"));
        // A draft of another store is no text here.
        EXPECT_EQ(reader.TextOf(stwf::Bron, drie), QString());
    };
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n"))) << Log();
}

TEST_F(GedcomServicesTest, NewTextsGetTheirIdsAtOnceAndTheirOrderAtTheEnd)
{
    run.onBoomGereed = [this](Stamboom& b) {
        TxtFile<char16_t>* plaatsen = b.Tekstbestand(stwf::Plaats);
        // The later lookups with "DELFT" and "delft" rest on this store comparing without regard
        // to case.
        ASSERT_FALSE(plaatsen->IsCaseSensitive());
        std::vector<std::uint32_t> ids;
        // Deliberately not in alphabetical order, so that consecutive ids and the sorted order
        // checked further on cannot be mistaken for each other.
        for (const char16_t* tekst : {u"Zwolle", u"Assen", u"Lemmer", u"Delft", u"Baarn"})
            ids.push_back(run.Tekst(stwf::Plaats, tekst));
        for (std::uint32_t i = 1; i < 5; ++i)
            EXPECT_EQ(ids[i], ids[0] + i);
        // In the store at once, by id; waiting for their place in the order.
        EXPECT_EQ(plaatsen->Tekst(ids[4]), QStringLiteral("Baarn"));
        EXPECT_EQ(reader.TextOf(stwf::Plaats, ids[3]), QStringLiteral("Delft"));
        EXPECT_EQ(plaatsen->WaitingCount(), 5u);
        // Equal as the store compares: one id.
        EXPECT_EQ(run.Tekst(stwf::Plaats, u"DELFT"), ids[3]);
        run.TekstenVastleggen();
        EXPECT_EQ(plaatsen->WaitingCount(), 0u);
        EXPECT_EQ(plaatsen->FindText(u"delft"), ids[3]);
        QStringList volgorde;
        // Reads by sorted position, which starts at 0, while ids start at 1.
        for (std::uint32_t p = 0; p < plaatsen->Count(); ++p) {
            std::uint32_t id = 0;
            volgorde << plaatsen->TextBySortedPosition(p, id, false);
        }
        EXPECT_EQ(volgorde,
                  QStringList({QStringLiteral("Assen"), QStringLiteral("Baarn"), QStringLiteral("Delft"),
                               QStringLiteral("Lemmer"), QStringLiteral("Zwolle")}));

        // A write that comes short never leaves an id without its text: it stops the run.
        // The run holds the tree in memory: the new text reaches the image with
        // the ordering, where the write fails.
        plaatsen->ZetTestFaults(MemberFaults::Writes(0));
        const std::uint32_t voor = plaatsen->Count();
        // Handing out the id still succeeds, because nothing is written at this point. The failure
        // shows only when the texts are put in order.
        EXPECT_NE(run.Tekst(stwf::Plaats, u"Kort"), 0u);
        try {
            run.TekstenVastleggen();
            ADD_FAILURE() << "a text the store could not keep was left with its id";
        } catch (const StwError&) {
            EXPECT_EQ(plaatsen->Count(), voor);
            EXPECT_FALSE(plaatsen->AcceptsChanges());
            // Passed on so that the import itself fails. Swallowed here, the run would go on with
            // a store that no longer accepts changes, and the checks after the import for a logged
            // error and a missing tree file would not hold.
            throw;
        }
    };
    EXPECT_FALSE(Importeer(QStringLiteral("0 @I1@ INDI\n")));
    EXPECT_FALSE(log.filter(QStringLiteral("E: Kan tekst niet opslaan in ")).isEmpty()) << Log();
    EXPECT_FALSE(QFileInfo::exists(opties.boomPad));
}

TEST_F(GedcomServicesTest, PrefixesLeaveTheSurnameOnlyAsAWholeWord)
{
    struct Geval
    {
        const char16_t* achternaam;
        const char16_t* voorvoegsel;
        const char16_t* uit;
    };
    // The prefix must be bounded as a word: the end of "Donovan" does not count, while a "van" in
    // the middle does and leaves one space. Only the first match goes, so "van van Dam" keeps one.
    // A surname that is nothing but the prefix stays, as it would otherwise be empty.
    const Geval gevallen[] = {
        {u"van Dam", u"van", u"Dam"},
        {u"van Dam", u"de", u"van Dam"},
        {u"Donovan Dam", u"van", u"Donovan Dam"},
        {u"van van Dam", u"van", u"van Dam"},
        {u"Dam van Dam", u"van", u"Dam Dam"},
        {u"van", u"van", u"van"},
        {u"ter Horst", u"ter", u"Horst"},
    };
    run.onBoomGereed = [&](Stamboom&) {
        for (const Geval& geval : gevallen) {
            PERSOON p(1);
            p.Achternaam = std::int32_t(run.Tekst(stwf::Achternaam, geval.achternaam));
            p.Tussenvoegsel = run.Tekst(stwf::Tussenvoegsel, geval.voorvoegsel);
            reader.RemovePrefixFromSurname(p);
            EXPECT_EQ(reader.TextOf(stwf::Achternaam, std::uint32_t(p.Achternaam)),
                      QString::fromUtf16(geval.uit))
                << QString::fromUtf16(geval.achternaam).toStdString();
        }
        PERSOON zonder(2);
        zonder.Achternaam = std::int32_t(run.Tekst(stwf::Achternaam, u"van Dam"));
        const std::int32_t was = zonder.Achternaam;
        reader.RemovePrefixFromSurname(zonder);
        // Compares ids, not texts: without a prefix the person must keep the very same surname
        // entry.
        EXPECT_EQ(zonder.Achternaam, was);
    };
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n"))) << Log();
}

TEST_F(GedcomServicesTest, AliasLinesNameTheRecordsTextAndNeedOne)
{
    std::uint32_t plaats = 0;
    // Takes the place of the program's person handler for this test. It keeps the id of the last
    // place in eigen, and copies it to the outer variable so that the alias can be looked up in
    // the reopened tree.
    reader.ZetHandler(TagRecordIndi, [&](Gedcom& g, void*, void*, int) {
        std::uint32_t eigen = 0;
        while (g.NextSubLine(0)) {
            if (g.current.tag == TagPLAC)
                eigen = plaats = run.Tekst(stwf::Plaats, g.current.value);
            else if (g.current.tag == Tag_PLACAS)
                g.ReadAlias(stwf::Plaats, eigen);
        }
        return true;
    });
    ASSERT_TRUE(Importeer(
        QStringLiteral("0 @I1@ INDI\n1 _PLACAS Te vroeg\n1 PLAC Den Haag\n1 _PLACAS 's-Gravenhage\n")))
        << Log();
    ASSERT_NE(plaats, 0u);
    EXPECT_EQ(boom->Tekstbestand(stwf::Plaats)->AliasTekst(plaats), QStringLiteral("'s-Gravenhage"));
    EXPECT_FALSE(Teksten(stwf::Plaats).contains(QStringLiteral("Te vroeg")));
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("6\tINDI._PLACAS\tniet ondersteund\t")}));
}

// ---------------------------------------------------------------- the skip report

TEST_F(GedcomServicesTest, SkipReportListsExactlyTheUnsupportedLinesAndUnreachedRecords)
{
    MetTestHandlers();
    QString records;
    QStringList verwacht;
    int regel = 5; // the first line after the header
    // Appends a line and returns the number it has in the file. The expected list is built from
    // these numbers, so a line added by any other route would shift all that follow.
    auto voegToe = [&](const QString& tekst) {
        records += tekst + u'\n';
        return regel++;
    };
    for (int persoon = 1; persoon <= 100; ++persoon) {
        voegToe(QStringLiteral("0 @I%1@ INDI").arg(persoon));
        voegToe(QStringLiteral("1 NAME Jan /Bakker/"));
        for (int k = 0; k < 10; ++k) {
            const int r = voegToe(QStringLiteral("1 _X%1 waarde").arg(k));
            verwacht.append(QStringLiteral("%1\tINDI._X%2\tonbekende tag\t").arg(r).arg(k));
        }
        voegToe(QStringLiteral("1 FAMS @F1@"));
    }
    voegToe(QStringLiteral("0 @F1@ FAM"));
    voegToe(QStringLiteral("1 HUSB @I1@"));
    int r = voegToe(QStringLiteral("0 @N7@ NOTE los"));
    verwacht.append(QStringLiteral("%1\tNOTE\trecord nergens gebruikt\t").arg(r));
    r = voegToe(QStringLiteral("0 @S7@ SOUR"));
    verwacht.append(QStringLiteral("%1\tSOUR\trecord nergens gebruikt\t").arg(r));
    voegToe(QStringLiteral("1 TITL Losse"));
    // The unused record is listed line by line, hence r + 1 for the title. The CONC below it gets
    // no entry, because it counts as part of the title line it continues.
    verwacht.append(QStringLiteral("%1\tSOUR.TITL\trecord nergens gebruikt\t").arg(r + 1));
    voegToe(QStringLiteral("2 CONC  bron"));
    r = voegToe(QStringLiteral("0 @P1@ _PLAC Ergens"));
    verwacht.append(QStringLiteral("%1\t_PLAC\trecord nergens gebruikt\t").arg(r));
    ASSERT_TRUE(Importeer(records)) << Log();
    EXPECT_EQ(Overslag(), verwacht);
    // The log ends with the report's path and a count per reason.
    const QStringList staart = log.mid(log.size() - 8);
    EXPECT_EQ(staart,
              QStringList({QStringLiteral("I: Overgeslagen regels: ") + GedcomImport::OverslagPad(opties),
                           QStringLiteral("I: Overgeslagen, niet ondersteund: 0"),
                           QStringLiteral("I: Overgeslagen, onbekende tag: 1000"),
                           QStringLiteral("I: Overgeslagen, verwijzing naar ontbrekend record: 0"),
                           QStringLiteral("I: Overgeslagen, kring van verwijzingen: 0"),
                           QStringLiteral("I: Overgeslagen, geen geheel getal: 0"),
                           QStringLiteral("I: Overgeslagen, record nergens gebruikt: 4"),
                           QStringLiteral("I: Overgeslagen, datum niet exact gelezen: 0")}));
}

TEST_F(GedcomServicesTest, WithOnlyTheProgramsTableUnhandledRecordsAreListedLineByLine)
{
    ASSERT_TRUE(Importeer(
        QStringLiteral("0 @I1@ INDI\n1 NAME Jan\n2 CONC  Bakker\n1 FAMS @F1@\n1 OBJE @O9@\n1 _UID 7\n"
                       "0 @F1@ FAM\n1 HUSB @I1@\n0 @U1@ SUBM\n1 NAME Ik\n")))
        << Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("E: Verwijzing @O9@ op regel 9 naar een record dat niet bestaat")))
        << Log();
    // The program reads the person, its name and its family; the OBJE pointer leads nowhere.
    EXPECT_EQ(Overslag(), QStringList({QStringLiteral("9\tINDI.OBJE\tverwijzing naar ontbrekend record\t"),
                                       QStringLiteral("10\tINDI._UID\tonbekende tag\t"),
                                       QStringLiteral("13\tSUBM\trecord nergens gebruikt\t"),
                                       QStringLiteral("14\tSUBM.NAME\trecord nergens gebruikt\t")}));
}

TEST_F(GedcomServicesTest, TheSkipReportIsWrittenWhenTheImportFailsAndNeverThroughALink)
{
    MetTestHandlers();
    // Lets the recording handler fail at this record. The tree file must not be left behind, but
    // the report of what was skipped so far must be.
    tabel.gooiBijRecord = 1;
    EXPECT_FALSE(Importeer(QStringLiteral("0 @I1@ INDI\n1 _X een\n")));
    EXPECT_FALSE(QFileInfo::exists(opties.boomPad));
    EXPECT_TRUE(QFileInfo::exists(GedcomImport::OverslagPad(opties)));

    // A file that is never read gives no report and names none.
    log.clear();
    opties.gedcomPad = dir.FilePath(QStringLiteral("weg.ged"));
    opties.boomPad = dir.FilePath(QStringLiteral("doel/Weg.stwf"));
    EXPECT_FALSE(run.Run(opties));
    EXPECT_TRUE(log.filter(QStringLiteral("Overgeslagen")).isEmpty()) << Log();
    EXPECT_FALSE(QFileInfo::exists(GedcomImport::OverslagPad(opties)));

    // A link in the report's place is refused, never written through.
    tabel = TestHandlerTabel{};
    const QString doel = dir.WriteText(QStringLiteral("buiten.txt"), QStringLiteral("blijft"));
    const QString pad = dir.FilePath(QStringLiteral("doel/Boom2-gedcom-overgeslagen.txt"));
    // The link is placed under the name the next import will use for its report: the direct run
    // above did not raise the number, so that is Boom2. The folder is there already, because the
    // report of the first import was written into it.
    ASSERT_TRUE(QFile::link(doel, pad));
    // The import still succeeds. A report that cannot be written is an error line in the log, not
    // a reason to give up the tree.
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 _X een\n"))) << Log();
    EXPECT_EQ(GedcomImport::OverslagPad(opties), pad);
    EXPECT_EQ(dir.Read(QStringLiteral("buiten.txt")), QByteArray("blijft"));
    EXPECT_FALSE(log.filter(QStringLiteral("E: Kan overzicht van overgeslagen regels niet schrijven: ") + pad)
                     .isEmpty())
        << Log();
}

// ---------------------------------------------------------------- handler conventions

TEST(GedcomConventionsTest, NameCaseByCharacter)
{
    Gedcom g;
    g.nameCase = true;
    struct Geval
    {
        const char16_t* in;
        const char16_t* uit;
    };
    // Lower-case particles stay as they are, also behind a bracket. A word in capitals made of I,
    // V and X is kept as a number unless it comes first. "ij" is raised as one letter, and
    // capitals are chosen per character rather than per UTF-16 unit, so a surrogate pair changes
    // as a whole.
    const Geval gevallen[] = {
        {u"jan van der berg", u"Jan van der Berg"},
        {u"JAN VAN DER BERG", u"Jan Van Der Berg"}, // particles in capitals are words as any
        {u"ELIZABETH II", u"Elizabeth II"},
        {u"lodewijk XIV", u"Lodewijk XIV"},
        {u"anne of cleves", u"Anne of Cleves"},
        {u"willem (de zwijger) van oranje", u"Willem (de Zwijger) van Oranje"},
        {u"LI", u"Li"},          // a first word is a name, not a number
        {u"wei LI", u"Wei Li"},  // L, C, D and M make no number here
        {u"jan ii", u"Jan Ii"},  // numbers are kept in capitals only
        {u"jan 't hart", u"Jan 't Hart"},
        {u"ijsbrand", u"IJsbrand"},
        {u"IJSBRAND", u"IJsbrand"},
        {u"o'brien", u"o'Brien"},
        {u"anna-maria", u"Anna-Maria"},
        {u"(jan) PIET", u"(Jan) Piet"},
        {u"straße", u"Straße"},
        {u"ÉMILE", u"Émile"},
        {u"\U00010428\U00010428", u"\U00010400\U00010428"}, // Deseret: one character of two units
        {u"a\xD800" u"b", u"A\xD800" u"b"},               // a lone surrogate stays
        {u"", u""},
    };
    for (const Geval& geval : gevallen)
        EXPECT_EQ(g.ConvertNameCase(QString::fromUtf16(geval.in)), QString::fromUtf16(geval.uit))
            << QString::fromUtf16(geval.in).toStdString();
    // With the option off the text must come back untouched, including the capitals in the middle.
    g.nameCase = false;
    EXPECT_EQ(g.ConvertNameCase(QStringLiteral("jan VAN dam")), QStringLiteral("jan VAN dam"));
}

TEST(GedcomConventionsTest, TheFirstDateCountsAndTheProgramsOwnDateAlways)
{
    // Gives both ends of a date as the reader encodes them, so the rows can name dates without
    // writing out encoded numbers.
    auto datum = [](const char* tekst) {
        std::uint32_t a = 0, b = 0;
        Gedcom::ParseDateRange(QString::fromUtf8(tekst), a, b);
        return std::make_pair(a, b);
    };
    struct Rij
    {
        const char* regels;
        bool eind;
        std::uint32_t verwacht;
    };
    // The first DATE is kept and a later one ignored, but a _DATE wins whether it comes before or
    // after. With eind set, the closing end of a range is taken: "FROM 1900 TO 1910" gives 1910,
    // otherwise 1900.
    const Rij rijen[] = {
        {"1 DATE 1 JAN 1900\n1 DATE 2 FEB 1901\n1 _DATE 3 MAR 1902\n", false, datum("3 MAR 1902").first},
        {"1 DATE 1 JAN 1900\n1 DATE 2 FEB 1901\n", false, datum("1 JAN 1900").first},
        {"1 _DATE 3 MAR 1902\n1 DATE 1 JAN 1900\n", false, datum("3 MAR 1902").first},
        {"1 DATE FROM 1900 TO 1910\n1 DATE 1 JAN 1920\n", true, datum("FROM 1900 TO 1910").second},
        {"1 DATE FROM 1900 TO 1910\n", false, datum("FROM 1900 TO 1910").first},
    };
    for (const Rij& rij : rijen) {
        SCOPED_TRACE(rij.regels);
        ReaderRun lezer(QString::fromUtf8(rij.regels));
        lezer.gedcom.CheckStructure();
        std::uint32_t d = 0;
        // Starts the walk at the first line again after the structure check. TakeDate works on the
        // current line, so NextLine must come before each call.
        lezer.gedcom.nextIndex = 0;
        while (lezer.gedcom.NextLine())
            lezer.gedcom.TakeDate(d, rij.eind);
        EXPECT_EQ(d, rij.verwacht);
        // Guards against a row in which both sides are 0, which would pass the comparison without
        // any date having been read.
        EXPECT_NE(d, 0u);
    }
}

TEST(GedcomConventionsTest, TheSubLineWalkSeesEveryDepthAndLeavesTheEndingLine)
{
    ReaderRun lezer(QStringLiteral("0 @I1@ INDI\n1 BIRT\n2 DATE 1900\n3 _X x\n1 NAME Jan\n0 TRLR\n"));
    Gedcom& g = lezer.gedcom;
    g.CheckStructure();
    g.nextIndex = 0;
    ASSERT_TRUE(g.NextLine());
    QStringList gezien;
    // The walk returns lines of any level deeper than 0, not just direct children. It stops before
    // the TRLR line without consuming it, so the NextLine after the loop still gets that line.
    // Handlers that call each other rely on this, as a consumed line would be lost to the caller.
    while (g.NextSubLine(0))
        gezien.append(Dump(g.current));
    EXPECT_EQ(gezien, QStringList({QStringLiteral("1 BIRT"), QStringLiteral("2 DATE=1900"),
                                   QStringLiteral("3 _X=x"), QStringLiteral("1 NAME=Jan")}));
    ASSERT_TRUE(g.NextLine());
    EXPECT_EQ(Dump(g.current), QStringLiteral("0 TRLR"));
}

} // namespace
