// Damaged files read as the import reads them (reading step, character-set
// check, both passes with a recording handler table): each ends with a clear
// message or counted skips.

#include "GedcomReaderSupport.h"
#include "GedcomTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

namespace {

// Feeds deliberately broken GEDCOM bytes through reading and import, and checks the success flag,
// the log lines and the values the handlers received. ReadDamaged writes the bytes to a temporary
// file, reads it back as text and imports that text with recording handlers, collecting everything
// in a DamageRun. A read that throws ends there, so such a run has a failed flag, one log line and
// no recorded values. The tests compare Dutch messages literally, including the line numbers in
// them.
struct DamageRun
{
    bool ok = false;
    QStringList log;
    QStringList seen;
};

DamageRun ReadDamaged(const QByteArray& bytes)
{
    TempDir dir;
    DamageRun result;
    const QString path = dir.Write(QStringLiteral("schade.ged"), bytes);
    int encoding = -1;
    std::optional<QString> text;
    // Only the reading step is guarded: an exception from Import would escape and fail the test
    // rather than become a log line.
    try {
        text = ReadGedcomFile(path, encoding);
    } catch (const StwError& error) {
        result.log.append(QStringLiteral("E: ") + error.Message());
        return result;
    }
    // A read that returns no text is imported as an empty string, so the outcome still comes from
    // Import.
    ReaderRun run(text.value_or(QString()), encoding);
    Recorder recorder;
    // Handlers must be installed before Import, otherwise seen stays empty.
    recorder.Install(run.gedcom);
    result.ok = run.gedcom.Import(1);
    result.log = run.log;
    result.seen = recorder.seen;
    return result;
}

const QByteArray kHead = "0 HEAD\r\n1 CHAR UTF-8\r\n";

TEST(GedcomReaderDamage, EachEndsWithAMessageOrCountedSkips)
{
    // Source of the three truncation cases. Cutting 4 bytes into "/Jansen" leaves "1 NAME Jan
    // /Jan" without a line end; cutting before "1 BIRT" keeps the complete NAME line, so one
    // person is still counted.
    const QByteArray whole = kHead + "0 @I1@ INDI\r\n1 NAME Jan /Jansen/\r\n1 BIRT\r\n2 DATE 1850\r\n0 TRLR\r\n";
    QByteArray junk = kHead;
    for (int i = 0; i < 200; ++i)
        junk.append(char((i * 37 + 11) % 256));
    const QByteArray bigValue = kHead + "0 @I1@ INDI\r\n1 NOTE " + QByteArray(1 << 20, 'x') + "\r\n0 TRLR\r\n";
    QByteArray chain = kHead + "0 @I1@ INDI\r\n1 NOTE a\r\n";
    for (int i = 0; i < 20000; ++i)
        chain += "2 CONC b\r\n";
    chain += "0 TRLR\r\n";
    const QByteArray longTag = kHead + "0 @I1@ INDI\r\n1 " + QByteArray(5000, 'T') + " x\r\n0 TRLR\r\n";
    // A level of 2000 digits fits no integer type; the line must be reported and counted as one
    // skipped line.
    const QByteArray longLevel = kHead + "0 @I1@ INDI\r\n" + QByteArray(2000, '1') + " NAME x\r\n0 TRLR\r\n";
    // Damage alone does not make ok false: only the odd UTF-16 byte and the mismatched character
    // set do. The odd-byte case lists no log lines, so only the non-empty log check in the loop
    // covers its message here. The zero-byte input passes its length, 13 + 13 + 8 = 34, because a
    // QByteArray built from a plain C string would stop at the zero.
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool ok;
        QStringList expectedLog; // lines that must be in the log
    } cases[] = {
        {"cut mid-line", whole.left(whole.indexOf("/Jansen") + 4), true,
         {"E: GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig"}},
        {"cut mid-record", whole.left(whole.indexOf("1 BIRT")), true,
         {"E: GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig", "I: Personen: 1"}},
        {"no trailer", whole.left(whole.indexOf("0 TRLR")), true,
         {"E: GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig"}},
        {"odd UTF-16 byte", kUtf16LeBom + Utf16Le(QString::fromLatin1(whole)) + QByteArray(1, 'x'), false, {}},
        {"binary junk", junk, true, {"E: GEDCOM-structuur onjuist op regel 3"}},
        {"zero characters in values", kHead + QByteArray("0 @I1@ INDI\r\n1 NAME J\0an\r\n0 TRLR\r\n", 34), true,
         {"E: Nultekens weggelaten op regel 4"}},
        {"one-megabyte value", bigValue, true, {"I: GEDCOM-bestand verwerken gereed"}},
        {"long CONC chain", chain, true, {"I: GEDCOM-bestand verwerken gereed"}},
        {"long tag", longTag, true, {"E: Onbekende tag " + QString(254, 'T') + " op regel 4"}},
        {"long level digits", longLevel, true, {"E: GEDCOM-structuur onjuist op regel 4", "E: Onleesbare regels overgeslagen: 1"}},
        {"undefined identifier", kHead + "0 @I1@ INDI\r\n1 FAMS @F404@\r\n0 TRLR\r\n", true,
         {"E: Verwijzing @F404@ op regel 4 naar een record dat niet bestaat",
          "E: Verwijzingen naar ontbrekende records: 1"}},
        {"duplicate identifier", kHead + "0 @I1@ INDI\r\n0 @I1@ INDI\r\n0 TRLR\r\n", true,
         {"E: Verwijzing @I1@ op regel 4 is al gebruikt op regel 3; dit record wordt apart ingelezen",
          "I: Personen: 2"}},
        {"wrong declared set", "0 HEAD\r\n1 CHAR UNICODE\r\n0 TRLR\r\n", false,
         {"E: Encoding van het bestand (UTF-8 (geen BOM)) komt niet overeen met de encoding in tag HEAD.CHAR (UNICODE).",
          "E: Het importeren van de GEDCOM is gestopt op regel 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DamageRun run = ReadDamaged(c.bytes);
        EXPECT_EQ(run.ok, c.ok);
        // Each expected line must equal a whole log entry; extra entries are allowed. Failure
        // output is cut short because inputs run to a megabyte.
        for (const QString& line : c.expectedLog)
            EXPECT_TRUE(run.log.contains(line)) << line.left(120).toStdString() << "\n"
                                                << run.log.join('\n').left(3000).toStdString();
        // Every finished run says what it left out.
        if (run.log.contains(QStringLiteral("I: GEDCOM-bestand controleren")))
            EXPECT_TRUE(run.log.filter(QStringLiteral("Regels zonder verwerking overgeslagen: ")).size() == 1);
        else
            EXPECT_FALSE(run.log.isEmpty());
    }
}

TEST(GedcomReaderDamage, ValuesSurviveWhole)
{
    const QByteArray big(1 << 20, 'x');
    const DamageRun run = ReadDamaged(kHead + "0 @I1@ INDI\r\n1 NOTE " + big + "\r\n2 CONC y\r\n" +
                                      QByteArray("1 NAME J\0an\r\n", 13) + "0 TRLR\r\n");
    // Stops the test before the indexing below can run past the end. CONC and TRLR add no entries
    // of their own.
    ASSERT_EQ(run.seen.size(), 5); // HEAD, its CHAR line, the record, NOTE, NAME
    // The CONC text is joined to the NOTE value without a separator, giving 1048576 x's and one y.
    EXPECT_EQ(run.seen[3], QStringLiteral("  1 NOTE=") + QString::fromLatin1(big) + QStringLiteral("y"));
    EXPECT_EQ(run.seen[4], QStringLiteral("  1 NAME=Jan"));
}

TEST(GedcomReaderDamage, OddUtf16ByteIsRefusedWithItsMessage)
{
    TempDir dir;
    // 2 bytes of byte order mark, 16 for eight characters and 1 extra make 19, so the last
    // character is half present.
    const DamageRun run = ReadDamaged(kUtf16LeBom + Utf16Le(QStringLiteral("0 HEAD\r\n")) + QByteArray(1, 'x'));
    ASSERT_EQ(run.log.size(), 1);
    EXPECT_TRUE(run.log[0].startsWith(QStringLiteral("E: Bestand ")));
    EXPECT_TRUE(run.log[0].endsWith(QStringLiteral(" is afgebroken: het eindigt midden in een UTF-16-teken.")));
}

} // namespace
