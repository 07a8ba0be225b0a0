// Seed GEDCOM files damaged by bit flips, cuts and inserted zero characters, CR,
// LF and "@", read through the character-set check and both passes with a
// handler table that walks every record, follows its pointers and skips
// sub-lines: the reader stays inside its buffer whatever the bytes, and every
// run ends with the closing counts.

#include "FuzzTools.h"
#include "gedcom/Gedcom.h"
#include "platform/StwError.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace {

// Edits small GEDCOM texts in memory and runs them through Gedcom::Import, without a file or a
// tree. Mutate damages one of the seeds, which end their lines with CR LF, LF and CR respectively,
// and the test hands the resulting buffer to the reader by raw pointer. Walk serves as handler for
// several tags and calls itself for records that pointers lead to, moving the reader's position
// and putting it back. The text must outlive the reader that works in it.
const char* const kSeeds[] = {
    "0 HEAD\r\n1 SOUR PROG\r\n2 VERS 1\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Jan /Jansen/\r\n1 BIRT\r\n"
    "2 DATE 12 MAR 1850\r\n2 PLAC Zwolle\r\n1 FAMS @F1@\r\n1 NOTE @N1@\r\n0 @I2@ INDI\r\n1 FAMC @F1@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I3@\r\n1 CHIL @I2@\r\n1 MARR\r\n2 DATE BET 1870 AND 1872\r\n"
    "0 @N1@ NOTE Een notitie met @@ en\r\n1 CONC  een vervolg\r\n1 CONT tweede regel\r\n0 TRLR\r\n",
    "0 HEAD\n1 CHAR ANSI\n0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I2@\n1 WIFE @I1@\n0 @I1@ INDI\n1 NAME a\n"
    "2 GIVN a\n5 NOTE sprong\n0 @I1@ INDI\n0 @S1@ SOUR\n1 TITL x\n0 @R1@ REPO\n0 @U1@ SUBM\n0 TRLR\n",
    "0 HEAD\r1 CHAR UTF-8\r0 @i1@ indi\r1 name x\r1 famc @f9@ rest\r1 note @@begin\r2 conc @@\r0 trlr\r",
};

QString Mutate(std::mt19937& rng, const QString& seed)
{
    QString text = seed;
    const int steps = 1 + int(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        // The position may equal the length, so insertions can append and still work on a text cut
        // to nothing; the bit flip has to check for that case itself.
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(rng() % std::uint32_t(text.size() + 1));
        switch (rng() % 7) {
        case 0:
            // Flipping bit 5 turns "I" (0x49) into "i" (0x69); a high bit moves the character far
            // outside ASCII.
            if (at < text.size()) text[at] = QChar(char16_t(text[at].unicode() ^ (1u << (rng() % 16))));
            break;
        case 1:
            text.truncate(at);
            break;
        case 2:
            text.insert(at, QChar(u'\0'));
            break;
        case 3:
            text.insert(at, QChar(u'\r'));
            break;
        case 4:
            text.insert(at, QChar(u'\n'));
            break;
        case 5:
            text.insert(at, QChar(u'@'));
            break;
        default:
            // Up to 299 equal digits; landing in a level number, they make it too large for any
            // integer type.
            text.insert(at, QString(int(rng() % 300), QChar(char16_t(u'0' + rng() % 10))));
            break;
        }
    }
    return text;
}

// Walks a record the way record handlers do.
bool Walk(Gedcom& g, void*, void*, int depth)
{
    // Taken before the first NextLine, which replaces the current line.
    const std::int32_t level = g.current.level;
    while (g.NextLine()) {
        // This line belongs to the caller. A walk begun at a level 1 line takes the level 2 lines
        // below it and puts the next level 1 line back to be read again.
        if (g.current.level <= level) {
            g.StepBack();
            break;
        }
        EXPECT_GE(g.current.value.size(), 0);
        if (!g.current.pointer.isEmpty()) {
            Xreference* x = g.FindXref(g.current.pointer);
            // The busy mark stops a ring of pointers from being followed round, and the depth
            // limit bounds how far a chain is followed.
            if (x && !x->busy && depth < 4) {
                // Read the record pointed at, as the note reader does.
                const std::uint32_t back = g.nextIndex;
                x->busy = true;
                // Reading restarts at the record's own line, which NextLine makes current so that
                // the nested walk takes its level from there. Without the saved index the outer
                // walk would go on behind the other record.
                g.nextIndex = x->line;
                if (g.NextLine()) Walk(g, nullptr, nullptr, depth + 1);
                x->busy = false;
                g.nextIndex = back;
            }
        }
        if (g.current.tag == TagBIRT) g.SkipSubLines();
        if (g.current.tag == TagDATE && g.current.date1 == 0 && g.current.date2 == 0) continue;
    }
    return true;
}

TEST(GedcomReaderFuzz, DamagedFilesThroughBothPasses)
{
    const std::uint32_t seed = FuzzSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 6000; ++round) {
        QString text = Mutate(rng, QString::fromUtf8(kSeeds[rng() % std::size(kSeeds)]));
        text.detach();
        Gedcom gedcom;
        gedcom.text = reinterpret_cast<char16_t*>(text.data());
        gedcom.length = text.size();
        gedcom.encoding = rng() % 2 ? 4 : 2;
        gedcom.state = 1;
        QStringList log;
        gedcom.onLog = [&log](const QString& line, int) { log.append(line); };
        for (const TagType tag : {TagHEAD, TagRecordIndi, TagRecordFam, TagBIRT})
            gedcom.ZetHandler(tag, &Walk);
        // About one round in twenty stops itself at its first progress report, so the checks below
        // also cover an import broken off midway.
        if (rng() % 20 == 0) gedcom.onProgress = [&gedcom](std::int64_t, std::int64_t) { gedcom.Stop(); };
        gedcom.Import(1);
        ASSERT_FALSE(log.isEmpty()) << "round " << round;
        // The terminator lies just past the length given to the reader, so a stray write there
        // shows up. constData does not copy, so this is the buffer the reader used.
        ASSERT_EQ(text.constData()[text.size()], QChar(u'\0')) << "round " << round;
        ASSERT_TRUE(gedcom.lines.empty());
    }
}

} // namespace
