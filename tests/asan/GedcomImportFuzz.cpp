// Seed GEDCOM files holding the hard cases of the record handlers' services
// (pointers to no record, to records of another kind, a ring of note records,
// a long chain of them, a source record read as note and as source, citations
// with their own lines, unsupported tags, a PRO-GEN header) and the committed
// hostile files of the import tests, each run as it is and then damaged and run
// whole through the import into a new tree with the program's handler table
// and the tests' FAM handler, every other round with the tests' INDI handler
// in place of the program's (persons with names, flags, number tags, life
// events, registrations and disposals; facts of every kind with addresses;
// families with their events and children, witnesses, media records in a ring
// and certainties that are no number): every run ends, answers, and writes
// its skip report.

#include "FuzzTools.h"
#include "base/nsStirwen.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomImportFixture.h"
#include "platform/StwThread.h"
#include "store/StoreFileSupport.h"
#include "tree/StamboomDiensten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Feeds GEDCOM texts and committed files to the import, one input per round, and checks what a
// successful run leaves behind. Seeds builds the texts by number and VijandigeBestanden reads the
// committed files; together they form one numbered list that the rounds walk through in turn. The
// first pass uses the inputs as they are, later passes edit them with pieces from kPieces. The
// edits and the import options are drawn from one generator, so a repeated seed gives the same
// rounds only while the inputs, their order and the order of the draws stay the same.
QString Seeds(int which)
{
    const QString kop =
        QStringLiteral("0 HEAD\n1 SOUR PRO-GEN\n2 VERS 3\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n");
    switch (which) {
    // N9, S9 and O9 are defined nowhere, while I1 and F1 exist but are neither a note nor a
    // source. Both ways a pointer can miss are thus in one small file.
    case 0:
        return kop + QStringLiteral("0 @I1@ INDI\n1 NAME Jan /van Dam/\n1 NOTE @N9@\n1 SOUR @S9@\n2 PAGE p\n"
                                    "1 OBJE @O9@\n1 NOTE @I1@\n1 SOUR @F1@\n1 _FOO x\n2 _BAR y\n"
                                    "0 @F1@ FAM\n1 HUSB @I1@\n1 ORDI Y\n1 _LIV Y\n0 TRLR\n");
    // N1 leads to N2, N2 to N3 and N3 back to N1, and N3 also names itself in a sub-line. A reader
    // that follows notes without remembering where it has been would not come back from this.
    case 1:
        return kop + QStringLiteral("0 @I1@ INDI\n1 NOTE @N1@\n1 NOTE Los\n2 CONC tekst\n2 NOTE @N2@\n"
                                    "0 @N1@ NOTE @N2@\n0 @N2@ NOTE @N3@\n1 TEXT t\n0 @N3@ NOTE @N1@\n"
                                    "1 NOTE @N3@\n0 TRLR\n");
    // The person cites N1 both as note and as source, so the long chain is entered twice, by two
    // routes.
    case 2: {
        QString chain = kop + QStringLiteral("0 @I1@ INDI\n1 NOTE @N1@\n1 SOUR @N1@\n");
        // The first arg call fills both places of %1 and the second fills %2: i = 1 gives record
        // N1 pointing to N2 with the text "deel 1". The last step, i = 299, points to N300, which
        // is added after the loop and ends the chain with plain text.
        for (int i = 1; i < 300; ++i)
            chain += QStringLiteral("0 @N%1@ NOTE @N%2@\n1 TEXT deel %1\n").arg(i).arg(i + 1);
        return chain + QStringLiteral("0 @N300@ NOTE eind\n0 TRLR\n");
    }
    // Values at or past the edge of what a field can hold: 99999999999 does not fit in 32 bits,
    // 256 is one more than a byte holds, the time has too many parts, and there are signed, empty
    // and half-numeric values. Events also stand beneath other events, and names lack a slash, a
    // surname or everything.
    case 3:
        return kop +
               QStringLiteral(
                   "0 @I1@ INDI\n1 NAME Jan_Piet~/de Vries/x/\n2 SPFX de\n2 _SURNAS V\n2 NAME /Tweede/\n"
                   "1 NAME /Derde/\n2 GIVN Kees\n1 _PATR zoon\n1 _COLOR 12x\n1 _COLOR 99999999999\n"
                   "1 _NEW\n2 TYPE 256\n2 DATE 1 JAN 2001\n3 TIME 10:20:30:99:99\n1 CHAN\n2 _DATE 2002\n"
                   "1 BIRT\n2 TYPE Levenloos\n2 _WEIGHT -0\n2 _LENGTH +5\n2 BIRT\n3 _PLACAS x\n"
                   "2 _STIRWEN_TIME 99:99\n2 MARR\n3 DATE 1900\n1 CHR\n2 WITN @N1@\n2 BURI\n"
                   "1 DEAT\n2 CAUS\n2 _CAUSAS y\n1 _STIRWEN_TBS\n2 CREM\n1 _PRIVACY\n2 NOTE @N1@\n"
                   "2 _OBJECTION\n1 EVEN\n2 DATE 1850\n2 TYPE birth registration\n2 SOUR @S1@\n"
                   "1 _REFERENCE\n1 _INQUVAR3CAT c\n0 @I2@ INDI\n1 _REFERENCE\n1 NAME\n1 NAME /\n"
                   "0 @N1@ NOTE getuige\n0 @S1@ SOUR\n1 TITL register\n0 TRLR\n");
    case 4:
        return kop +
               QStringLiteral("0 @I1@ INDI\n1 NAME Jan /Bos/\n2 NPFX jhr\n2 NSFX jr\n2 ALIA x\n1 ADDR\n"
                              "2 CONT \U0001D11E\n1 RESI Weg\n2 ADDR\n3 CONT 1 A\n3 CONT NL\n4 _ADDRAS w\n"
                              "3 POST \U0001D11E\u0133123456789012345678\n3 CITY A\n3 CTRY NL\n3 _FOO\n"
                              "2 PLAC P\n2 PHON 1\n2 CAUS c\n1 PROP\n2 _PROPAS p\n2 TYPE HEERLIJKHEID\n"
                              "1 _MENT m\n2 TYPE\n2 _EVENAS e\n1 EVEN v\n2 _EVENAS e\n2 TYPE functie\n"
                              "2 TYPE titel\n2 _TITLAS t\n2 NOTE @N1@\n2 SOUR @S1@\n1 OCCU\n2 _OCCUAS o\n"
                              "2 DATE FROM 1900 TO\n1 TITL\n2 TYPE a\n1 IMMI\n2 CAUS\n"
                              "0 @F1@ FAM\n1 HUSB @I1@\n1 EVEN\n2 TYPE death registration\n"
                              "0 @N1@ NOTE n\n0 @S1@ SOUR s\n0 TRLR\n");
    // O2 and O3 point to each other, and I1 enters that ring through O3, while O1 is shared by two
    // persons. In F1 the person I2 is husband, wife and child at once, I9 does not exist, and the
    // family is listed as its own child.
    case 5:
        return kop + QStringLiteral(
                         "0 @I1@ INDI\n1 FAMC @F1@\n2 PEDI adoptie\n1 FAMC @I1@\n1 OBJE @O1@\n"
                         "1 OBJE @O3@\n1 OBJE @I2@\n1 OBJE\n2 TITL t\n2 NOTE n\n2 _ORDER x\n"
                         "1 OBJE\n2 FILE a/b.jpg\n2 FORM jpg\n2 _PRIVATE\n2 _ORDER 99999999999\n"
                         "1 ASSO @F1@\n2 RELA civil\n2 TYPE FAM\n2 _QUAY zeker\n1 ASSO @F2@\n"
                         "2 RELA baptize\n2 TYPE FAM\n1 ASSO @I1@\n2 RELA burial\n2 TYPE INDI\n"
                         "0 @I2@ INDI\n1 ASSO @I1@\n2 RELA baptize\n2 TYPE INDI\n2 _QUAY 2\n"
                         "1 OBJE @O1@\n1 FAMC @F2@\n2 PEDI foster\n0 @I3@ INDI\n"
                         "0 @F1@ FAM\n1 HUSB @I2@\n2 _QUAY x\n1 WIFE @I3@\n1 WIFE @I2@\n1 HUSB @I9@\n"
                         "1 CHIL @I1@\n2 _QUAY 255\n2 _QUAYHUSB -1\n1 CHIL @I2@\n1 CHIL @F1@\n"
                         "1 MARR\n2 TYPE religious\n2 DATE 1900\n2 _PLACAS p\n2 DIV\n3 CAUS c\n"
                         "1 MARR\n2 PLAC x\n2 _PLACAS y\n1 MARB\n2 _PLACAS z\n1 DIV\n2 TYPE Uitgesproken\n"
                         "2 _CAUSAS a\n1 ORDI\n2 _CHUR kerk\n1 _LIV\n2 DATE ABT 1890\n2 SOUR @S9@\n"
                         "1 EVEN e\n1 BIRT\n1 TYPE none\n0 @F2@ FAM\n1 CHIL @I1@\n1 NOTE n\n0 @F3@ FAM\n"
                         "0 @O1@ OBJE\n1 FILE c.png\n1 FORM PNG\n1 TITL k\n1 _TITLAS l\n"
                         "0 @O2@ OBJE @O3@\n0 @O3@ OBJE @O2@\n0 TRLR\n");
    // Number 6 in the test. S1 is read as a note and as a source and names itself as its note, and
    // N1, the note within a citation of S1, cites S1 again.
    default:
        return kop +
               QStringLiteral("0 @I1@ INDI\n1 NOTE @S1@\n1 BIRT\n2 SOUR @S1@\n3 PAGE folio 12\n"
                              "3 NOTE @N1@\n3 DATA\n4 TEXT tekst\n3 QUAY 2\n"
                              "1 SOUR Inline\n2 PAGE p. 3\n2 NOTE een\n3 CONC twee\n2 TEXT t\n"
                              "0 @S1@ SOUR\n1 TITL Kerkboek\n1 TEXT tekst\n1 NOTE @S1@\n1 REPO @R1@\n"
                              "0 @N1@ NOTE bij de akte\n1 SOUR @S1@\n0 @R1@ REPO\n0 @P1@ _PLAC x\n0 TRLR\n");
    }
}

// Most pieces begin with a line break, so that they start a line of their own wherever they land.
// A bare level cuts a line in two: "\n9 " put before "Los" in "1 NOTE Los" leaves an empty note
// and a line "9 Los" whose level jumps. The pieces that define N4 and O4 add records leading into
// the rings of the seeds.
const char16_t* const kPieces[] = {u"@N1@",
                                   u"@S1@",
                                   u"@N9@",
                                   u"@I1@",
                                   u"\n1 NOTE @N2@",
                                   u"\n1 SOUR @S1@",
                                   u"\n2 PAGE p",
                                   u"\n0 @N4@ NOTE @N1@",
                                   u"\n3 NOTE ",
                                   u"\n1 _X ",
                                   u"\n9 ",
                                   u"\n0 ",
                                   u"@",
                                   u"\n1 CONC ",
                                   u"\n1 BIRT",
                                   u"\n2 _WEIGHT ",
                                   u"\n1 NAME /",
                                   u"\n1 BURI",
                                   u"\n2 TYPE birth registration",
                                   u"\n1 RESI",
                                   u"\n2 ADDR ",
                                   u"\n3 CONT ",
                                   u"\n2 POST ",
                                   u"\n1 EVEN",
                                   u"\n2 TYPE heerlijkheid",
                                   u"\n1 OCCU ",
                                   u"\n2 _OCCUAS ",
                                   u"\n1 CHIL @I2@",
                                   u"\n2 _QUAY ",
                                   u"\n1 OBJE @O2@",
                                   u"\n0 @O4@ OBJE @O1@",
                                   u"\n1 ASSO @F1@",
                                   u"\n2 RELA civil",
                                   u"\n2 PEDI adopted",
                                   u"\n1 HUSB @I3@",
                                   u"\n1 MARR",
                                   u"\r"};

// The hostile and damaged files of the import tests, and the files with what
// the tree does not hold, as they are committed.
std::vector<QByteArray> VijandigeBestanden()
{
    const QDir data(GedcomTestBestand(QString()));
    std::vector<QByteArray> uit;
    QStringList namen{QStringLiteral("vreemd-551.ged"), QStringLiteral("ontbrekende-verwijzingen.ged")};
    // Sorting by name fixes the number each file gets in the rounds; in directory order a repeated
    // seed could edit another file.
    for (const QString& naam : QDir(data.filePath(QStringLiteral("vijandig"))).entryList({QStringLiteral("*.ged")}, QDir::Files, QDir::Name))
        namen << QStringLiteral("vijandig/") + naam;
    for (const QString& naam : namen) {
        QFile f(data.filePath(naam));
        if (f.open(QIODevice::ReadOnly)) uit.push_back(f.readAll());
    }
    // Guards against a wrong data folder, which would give an empty list and leave only the
    // built-in texts. It is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_GE(uit.size(), 10u) << data.path().toStdString();
    return uit;
}

TEST(GedcomImportFuzz, DamagedFilesRunWholeThroughTheProgramsTable)
{
    std::mt19937 rng(FuzzSeed());
    // Damaged input may make the store report errors; they are dropped here. The former sink is
    // kept, to be put back after the rounds.
    StoreSupport::MessageSink vorige = StoreSupport::ZetErrorSink([](const QString&) {});
    const StamboomDiensten diensten = ZetStamboomDiensten({});
    // Run is called on this thread, so this thread is named as the store's before the first round.
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An unset variable or one that is no number reads as 0, so those cases, zero and negative
    // values all give 120 rounds.
    const int rounds = qEnvironmentVariableIntValue("STW_FUZZ_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("STW_FUZZ_ROUNDS")
                           : 120;
    const std::vector<QByteArray> bestanden = VijandigeBestanden();
    // The 7 stands for the cases of Seeds, 0 to 5 and the default, and is used again below; a new
    // case needs all of them changed. With 10 files there are 17 inputs: rounds 0 to 16 run them
    // unchanged, round 17 edits Seeds(0) and round 24 the first file.
    const int seeds = 7 + int(bestanden.size());
    for (int round = 0; round < rounds; ++round) {
        // The seeds and the committed files as they are, then mutations of them.
        const int seed = round % seeds;
        const QString basis = seed < 7 ? Seeds(seed) : QString::fromUtf8(bestanden[std::size_t(seed - 7)]);
        QByteArray bytes;
        // Edits work on text, and decoding replaces bytes that are not valid UTF-8. The unedited
        // pass therefore writes a committed file's own bytes rather than the decoded text. An
        // edited round gets 1 to 12 edits, each cut at most 40 characters long.
        if (round >= seeds)
            bytes = FuzzMutate(basis, rng, kPieces, 12, 40).toUtf8();
        else
            bytes = seed < 7 ? basis.toUtf8() : bestanden[std::size_t(seed - 7)];
        const QString gedcom = dir.filePath(QStringLiteral("in.ged"));
        {
            // The block closes the file, and so flushes it, before the import opens it by its
            // path.
            QFile f(gedcom);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        Gedcom reader;
        InstalleerGedcomHandlers(reader);
        GedcomImport run(reader);
        TestHandlerTabel tabel;
        // The test handlers go in after the program's table so that theirs take effect; tabel is
        // handed over by reference and has to outlive Run.
        InstalleerTestHandlers(run, tabel);
        // Every other round the program's own INDI handler reads the persons.
        if (round % 2) InstalleerGedcomHandlers(reader);
        bool einde = false;
        // Recognizes the closing report by the start of its text, so a change of wording in the
        // import must be made here too.
        run.onLog = [&einde](const QString& regel, int) {
            if (regel.startsWith(QLatin1String("Verwijzingen naar ontbrekende records: "))) einde = true;
        };
        GedcomImportOpties opties;
        opties.gedcomPad = gedcom;
        // The round number in the name gives each run a tree path of its own.
        opties.boomPad = dir.filePath(QStringLiteral("doel/Boom%1.stwf").arg(round));
        opties.nameCase = rng() % 2;
        opties.unknownToNote = rng() % 2;
        const bool ok = run.Run(opties);
        // A refusal is an accepted answer to damaged input. Only a run that reports success must
        // have logged its closing line and left both the skip report and the tree.
        if (ok) {
            EXPECT_TRUE(einde) << round;
            EXPECT_TRUE(QFileInfo::exists(GedcomImport::OverslagPad(opties))) << round;
            EXPECT_TRUE(QFileInfo::exists(opties.boomPad)) << round;
        }
        // Done after refused runs as well, since those may leave files; removing a file that is
        // not there merely returns false.
        QFile::remove(opties.boomPad);
        QFile::remove(GedcomImport::OverslagPad(opties));
    }
    ZetStamboomDiensten(diensten);
    StoreSupport::ZetErrorSink(std::move(vorige));
}

} // namespace
