// The notes-tree file: its bytes, reading it back, its attributes, and what a
// damaged or unwritable file does.

#include "GeheugenGrens.h"
#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <limits>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the bit pattern of a negative number: -5 becomes FB FF FF FF.
QByteArray Le32s(std::int32_t value)
{
    return Le32(static_cast<std::uint32_t>(value));
}

// Low byte first for each UTF-16 unit. A character outside the basic plane is two units and so
// takes four bytes.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// One node as the file holds it: the title length in bytes, the title, the text number, the number
// of children and one flag byte. 'B' with text 7 takes 4 + 2 + 4 + 4 + 1 = 15 bytes; an empty
// title leaves the minimum of 13. Children follow their parent directly.
QByteArray Node(const QString& title, std::int32_t text, std::int32_t children, char flag)
{
    return Le32s(static_cast<std::int32_t>(title.size() * 2)) + Utf16(title) + Le32s(text) + Le32s(children) +
           QByteArray(1, flag);
}

// Category A, expanded, holding note B with text 7, collapsed.
AantekeningBoom ExampleTree()
{
    // VoegToe answers the index of the new node, which serves as the parent for the next; -1 puts
    // a node at the top level.
    AantekeningBoom boom;
    const std::int32_t a = boom.VoegToe(-1, QStringLiteral("A"), 0, true);
    boom.VoegToe(a, QStringLiteral("B"), 7, false);
    return boom;
}

// Gives each test a work folder and one notes-tree file in it. Writers pass their tree to
// AantekeningFile, readers pass nullptr and get the result through LeesBoom or TekstSet.
class AantekeningFileTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The base set-up comes first because WorkPath depends on it. The folder has to be made,
        // since writing into a missing folder fails.
        ASSERT_TRUE(QDir().mkpath(WorkPath(QString())));
    }
    QString Base() const { return WorkPath(QStringLiteral("boom")); }
    QString Path() const { return AantekeningFile::BestandsNaam(Base()); }

    // Puts the bytes in the place of the tree file and gives the text numbers found in them,
    // starting from an empty set.
    std::set<std::uint32_t> TextsOf(const QByteArray& bytes)
    {
        PutFile(QStringLiteral("boom_at.qdt"), bytes);
        std::set<std::uint32_t> set;
        EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
        return set;
    }
};

// Spells out all 34 bytes: 4 for the total and 15 for each of the two nodes. Bytes() is not used
// for the expectation, so an error in the layout cannot hide on both sides.
TEST_F(AantekeningFileTest, WritesTheExampleByteForByte)
{
    const AantekeningBoom boom = ExampleTree();
    ASSERT_TRUE(AantekeningFile(Base(), &boom).WriteTree());
    EXPECT_TRUE(Path().endsWith(QStringLiteral("/bomen/werk/boom_at.qdt")));
    const QByteArray expected = Le32s(2) + Le32s(2) + QByteArray("A\0", 2) + Le32s(0) + Le32s(1) +
                                QByteArray("\1", 1) + Le32s(2) + QByteArray("B\0", 2) + Le32s(7) + Le32s(0) +
                                QByteArray("\0", 1);
    EXPECT_EQ(ReadFileBytes(Path()), expected);
    EXPECT_EQ(Attributes(Path()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    // TekstSet adds to the set it is given: the 3 stays and 7 comes in. Category A has text 0,
    // which means no text and is left out.
    std::set<std::uint32_t> set{3};
    EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
    EXPECT_EQ(set, (std::set<std::uint32_t>{3, 7}));
    EXPECT_EQ(Attributes(Path()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    AantekeningBoom back;
    ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
    EXPECT_EQ(back, boom);
}

// An empty tree still writes its total, so the file has four bytes; a file of length 0 reads as an
// empty tree too.
TEST_F(AantekeningFileTest, EmptyTreeIsFourZeroBytes)
{
    const AantekeningBoom boom;
    ASSERT_TRUE(AantekeningFile(Base(), &boom).WriteTree());
    EXPECT_EQ(ReadFileBytes(Path()), QByteArray(4, '\0'));
    std::set<std::uint32_t> set;
    EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
    EXPECT_TRUE(set.empty());
}

TEST_F(AantekeningFileTest, RewriteReplacesAnOlderReadOnlyFile)
{
    // Forty bytes are more than the 34 of the new tree, so a writer that did not shorten the file
    // would leave a tail of x.
    PutFile(QStringLiteral("boom_at.qdt"), QByteArray(40, 'x'));
    WriteFileAttributes(Path(), FILE_ATTRIBUTE_READONLY);
    const AantekeningBoom boom = ExampleTree();
    ASSERT_TRUE(AantekeningFile(Base(), &boom).WriteTree());
    EXPECT_EQ(ReadFileBytes(Path()), AantekeningFile::Bytes(boom));
    EXPECT_EQ(Attributes(Path()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(ShownErrors().isEmpty());
}

// The writer cuts the title and counts what is left: of five characters only 'Ab' is stored, with
// a length of 4 bytes.
TEST_F(AantekeningFileTest, TitleEndsAtItsFirstZeroCharacter)
{
    AantekeningBoom boom;
    boom.VoegToe(-1, QStringLiteral("Ab") + QChar(u'\0') + QStringLiteral("cd"), 4, false);
    EXPECT_EQ(AantekeningFile::Bytes(boom), Le32s(1) + Node(QStringLiteral("Ab"), 4, 0, 0));
}

// Takes a tree with accents, a surrogate pair, empty titles, a shared text number and a negative
// one through the file and back.
TEST_F(AantekeningFileTest, WrittenTreeReadsBackEqual)
{
    AantekeningBoom boom;
    // Nodes are kept parent first, each followed by its descendants. Adding below an earlier node
    // moves the later ones up, so an index is good only until something is inserted before it. The
    // family node stays at 0 because the inserts all come after it.
    const std::int32_t family = boom.VoegToe(-1, QStringLiteral("Familie Ørsted €"), 0, true);
    boom.VoegToe(-1, QStringLiteral("Archieven"), 0, false);
    boom.VoegToe(family, QStringLiteral("Brief 𝄞"), 12, false);
    const std::int32_t sub = boom.VoegToe(family, QString(), 0, true);
    boom.VoegToe(sub, QStringLiteral("Diep"), 12, true); // the same text twice
    boom.VoegToe(boom.VoegToe(-1, QStringLiteral("Los"), 0x7FFFFFFF, false), QStringLiteral("x"), -5, false);
    // A child added to an earlier node goes after that node's descendants.
    boom.VoegToe(family, QStringLiteral("Laatste"), 30, false);
    // Archieven started as node 1 and was pushed to 5 by the four nodes put below the family.
    ASSERT_EQ(boom[5].Titel, QStringLiteral("Archieven"));

    ASSERT_TRUE(AantekeningFile(Base(), &boom).WriteTree());
    AantekeningBoom back;
    ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
    EXPECT_EQ(back, boom);
    // Counts in file order: the family has Brief, the untitled node and Laatste; the untitled node
    // has Diep; Los has x.
    EXPECT_EQ(back.AantallenKinderen(), (std::vector<std::int32_t>{3, 0, 1, 0, 0, 0, 1, 0}));

    std::set<std::uint32_t> set;
    EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
    // 12 is used by two nodes and appears once, the zeros are left out, and -5 comes back as the
    // unsigned number with the same bits, 0xFFFFFFFB.
    EXPECT_EQ(set, (std::set<std::uint32_t>{12, 30, 0x7FFFFFFFu, 0xFFFFFFFBu}));
}

TEST_F(AantekeningFileTest, ReaderTakesTheNodesAsTheyCome)
{
    // The total disagrees with the nodes, an odd title length leaves a byte that
    // is skipped, a title ends at a zero character, and any non-zero flag means
    // expanded.
    const QByteArray bytes =
        Le32s(9) + Le32s(3) + QByteArray("Q\0z", 3) + Le32s(5) + Le32s(1) + QByteArray("\7", 1) +
        Node(QStringLiteral("R") + QChar(u'\0') + QStringLiteral("S"), 6, 0, 0) + Node(QString(), 0, 0, 1);
    // The total says 9 while three nodes follow, and both readers go by the nodes. In the first
    // title, 3 bytes make one whole character; the third byte is skipped, or the fields after it
    // would be read one byte off.
    EXPECT_EQ(TextsOf(bytes), (std::set<std::uint32_t>{5, 6}));
    AantekeningBoom back;
    ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
    ASSERT_EQ(back.Aantal(), 3);
    EXPECT_EQ(back[0], (AantekeningBoom::Knoop{QStringLiteral("Q"), 5, true, 0}));
    // The last value is 1 for R, the child of Q, and 0 for the two top-level nodes.
    EXPECT_EQ(back[1], (AantekeningBoom::Knoop{QStringLiteral("R"), 6, false, 1}));
    EXPECT_EQ(back[2], (AantekeningBoom::Knoop{QString(), 0, true, 0}));
}

// A chain of 200000 nodes, each the child of the one before. Writing or reading it with one nested
// call for each level could exhaust the stack.
TEST_F(AantekeningFileTest, DeepNestingNeedsNoStack)
{
    AantekeningBoom boom;
    std::int32_t parent = -1;
    for (std::int32_t level = 0; level < 200000; ++level)
        parent = boom.VoegToe(parent, QString(), level % 3 == 0 ? level : 0, false);
    ASSERT_TRUE(AantekeningFile(Base(), &boom).WriteTree());
    AantekeningBoom back;
    ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
    EXPECT_EQ(back, boom);
    std::set<std::uint32_t> set;
    EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
    // Of the levels 0 to 199999, 66667 divide by three; level 0 gives text 0, which does not
    // count, so 66666 remain.
    EXPECT_EQ(set.size(), 66666u);
}

// The second node has text 8 in the cases that get as far as its text, yet 8 must not turn up in
// the set: a node counts only when it is whole and the bytes after it can hold its children.
TEST_F(AantekeningFileTest, DamagedFileIsRefusedAndKeepsWhatWasFound)
{
    // Every damaged file but the first starts with a whole node holding text 3.
    const QByteArray first = Le32s(2) + Node(QStringLiteral("A"), 3, 0, 0);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no total", QByteArray("\0\0", 2)},
        {"negative title length", first + Le32s(-2) + Le32s(8) + Le32s(0) + QByteArray(1, 0)},
        {"title beyond the end", first + Le32s(0x7FFFFFFE) + QByteArray(20, 'x')},
        {"more children than bytes", first + Node(QStringLiteral("B"), 8, 0x7FFFFFFF, 0) + first},
        {"missing child", first + Node(QStringLiteral("B"), 8, 1, 0)},
        {"no flag", first + Node(QStringLiteral("B"), 8, 0, 0).chopped(1)},
    };
    for (const auto& c : cases) {
        PutFile(QStringLiteral("boom_at.qdt"), c.bytes);
        QStringList labels;
        // The writer captures labels by reference, so the previous writer has to be back in place
        // before this round ends and the list is gone.
        const auto previous =
            ZetDeveloperLogWriter([&](const QString& label, const QString&) { labels << label; });
        std::set<std::uint32_t> set{1};
        // Shown errors pile up over the rounds, so only the messages added after this point are
        // compared.
        const qsizetype shownBeforeSet = ShownErrors().size();
        EXPECT_FALSE(AantekeningFile(Base(), nullptr).TekstSet(set)) << c.what;
        EXPECT_EQ(ShownErrors().mid(shownBeforeSet), QStringList{QStringLiteral("Fout in aantekeningenbestand")})
            << c.what;
        ZetDeveloperLogWriter(previous);
        EXPECT_TRUE(labels.contains(QStringLiteral("AantekeningFile::TekstSet"))) << c.what;
        // The set came in holding 1, which stays also when the file is refused. Text 3 is added
        // only where the file has its whole first node.
        const auto expected =
            c.bytes.startsWith(first) ? std::set<std::uint32_t>{1, 3} : std::set<std::uint32_t>{1};
        EXPECT_EQ(set, expected) << c.what;
        // A damaged file keeps its attributes, so a save can still rewrite it.
        EXPECT_EQ(Attributes(Path()), 0u) << c.what;

        // The notes window is told, and keeps the nodes read before the damage.
        AantekeningBoom back;
        // An old node in the tree shows that LeesBoom empties it first: after a refusal the tree
        // holds only what came from this file, which is nothing for the case without a total.
        back.VoegToe(-1, QStringLiteral("oud"), 1, false);
        const qsizetype shownBefore = ShownErrors().size();
        EXPECT_FALSE(AantekeningFile(Base(), nullptr).LeesBoom(back)) << c.what;
        EXPECT_EQ(ShownErrors().mid(shownBefore), QStringList{QStringLiteral("Fout in aantekeningenbestand")})
            << c.what;
        if (c.bytes.startsWith(first)) {
            ASSERT_EQ(back.Aantal(), 1) << c.what;
            EXPECT_EQ(back[0], (AantekeningBoom::Knoop{QStringLiteral("A"), 3, false, 0})) << c.what;
        } else {
            EXPECT_EQ(back.Aantal(), 0) << c.what;
        }
    }
}

// Length 0 is accepted while two bytes are damage, so the reader has to test for an empty file
// before it asks for the total. The old node is still cleared, and the set keeps its 1.
TEST_F(AantekeningFileTest, EmptyFileIsAnEmptyTree)
{
    // Every new tree starts with a notes-tree file of length 0.
    PutFile(QStringLiteral("boom_at.qdt"), QByteArray());
    AantekeningBoom back;
    back.VoegToe(-1, QStringLiteral("oud"), 1, false);
    ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
    EXPECT_EQ(back.Aantal(), 0);
    std::set<std::uint32_t> set{1};
    EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
    EXPECT_EQ(set, (std::set<std::uint32_t>{1}));
}

// A negative count must not be taken as a huge one or eat into what follows: C stays a top-level
// node beside B. The smallest 32-bit number is among the rows because it has no positive
// counterpart.
TEST_F(AantekeningFileTest, ChildCountOfZeroOrLessMeansNoChildren)
{
    for (const std::int32_t count : {0, -1, -7, std::numeric_limits<std::int32_t>::min()}) {
        PutFile(QStringLiteral("boom_at.qdt"), Le32s(3) + Node(QStringLiteral("A"), 3, 0, 1) +
                                                   Node(QStringLiteral("B"), 8, count, 0) +
                                                   Node(QStringLiteral("C"), 9, 0, 0));
        AantekeningBoom back;
        ASSERT_TRUE(AantekeningFile(Base(), nullptr).LeesBoom(back));
        ASSERT_EQ(back.Aantal(), 3) << count;
        EXPECT_EQ(back[1], (AantekeningBoom::Knoop{QStringLiteral("B"), 8, false, 0})) << count;
        EXPECT_EQ(back[2], (AantekeningBoom::Knoop{QStringLiteral("C"), 9, false, 0})) << count;
        std::set<std::uint32_t> set;
        EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
        EXPECT_EQ(set, (std::set<std::uint32_t>{3, 8, 9})) << count;
    }
}

// A file cut after each of its first 64 bytes: one row per cut. Only the cut
// after the node total leaves a whole (empty) tree; every other cut is damage,
// answered with false and the message, and the tree keeps the nodes read
// before the damage.
class AantekeningFileCut : public AantekeningFileTest, public ::testing::WithParamInterface<int>
{
};

// Works out from the layout how many nodes must survive each cut and compares them with what the
// reader kept. The four nodes end at bytes 31, 50, 71 and 90, and only Familie has children, two
// of them.
TEST_P(AantekeningFileCut, IsDamageThatKeepsTheNodesBeforeIt)
{
    AantekeningBoom tree;
    const std::int32_t a = tree.VoegToe(-1, QStringLiteral("Familie"), 0, true);
    tree.VoegToe(a, QStringLiteral("Jan"), 7, false);
    tree.VoegToe(a, QStringLiteral("Piet"), 8, true);
    tree.VoegToe(-1, QStringLiteral("Los"), 9, false);
    const QByteArray whole = AantekeningFile::Bytes(tree);
    ASSERT_GT(whole.size(), 64);
    // Where each whole node ends: the total, then 4 + title + 9 bytes a node.
    std::vector<qsizetype> ends;
    // Each node takes its length field of 4 bytes, two bytes for a title character, and 9 for
    // text, child count and flag. Familie is 4 + 14 + 9 = 27, so it ends at 31.
    qsizetype at = 4;
    for (std::int32_t i = 0; i < tree.Aantal(); ++i)
        ends.push_back(at += 4 + tree[i].Titel.size() * 2 + 9);
    const std::vector<std::int32_t> children = tree.AantallenKinderen();

    const qsizetype cut = GetParam();
    PutFile(QStringLiteral("boom_at.qdt"), whole.left(cut));
    AantekeningBoom back;
    const bool read = AantekeningFile(Base(), nullptr).LeesBoom(back);
    // The total is there and no node has begun, so the reader sees the end of the nodes and not a
    // broken one, although the total itself promises nodes.
    if (cut == 4) {
        EXPECT_TRUE(read);
        EXPECT_EQ(back.Aantal(), 0);
        EXPECT_TRUE(ShownErrors().isEmpty());
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(ShownErrors(), QStringList{QStringLiteral("Fout in aantekeningenbestand")});
    // A node is kept when it is whole and the bytes after it can still hold
    // its children (13 bytes at least each); the first that is not ends it.
    std::int32_t kept = 0;
    // At cut 50 Familie is whole, but the 19 bytes after it are too few for two children (26), so
    // nothing is kept. From cut 57 on there is room, and Jan, which ends at 50, is kept with it.
    // Up to 64 the result therefore stays at two.
    while (kept < tree.Aantal() && ends[kept] <= cut && children[kept] * 13 <= cut - ends[kept])
        ++kept;
    ASSERT_EQ(back.Aantal(), kept);
    for (std::int32_t i = 0; i < kept; ++i)
        EXPECT_EQ(back[i], tree[i]) << i;
}

// The end of Range is not included, so the cuts run from 1 to 64. Cut 0 is left out because an
// empty file is no damage.
INSTANTIATE_TEST_SUITE_P(FirstBytes, AantekeningFileCut, ::testing::Range(1, 65));

// Not being able to open the file is reported with its path, unlike damage, which has one fixed
// message. In both cases the old contents of the tree are gone.
TEST_F(AantekeningFileTest, AFileThatCannotBeReadAnswersFalseAndIsShown)
{
    const struct
    {
        const char* what;
        bool folder; // a folder in the file's place, else no file at all
    } cases[] = {{"missing", false}, {"a folder in its place", true}};
    // The order of the rows matters: the folder made for the second stays in the file's place, so
    // the missing file has to come first.
    for (const auto& c : cases) {
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(Path()));
        }
        AantekeningBoom back;
        back.VoegToe(-1, QStringLiteral("oud"), 1, false);
        const qsizetype shownBefore = ShownErrors().size();
        EXPECT_FALSE(AantekeningFile(Base(), nullptr).LeesBoom(back)) << c.what;
        EXPECT_EQ(back.Aantal(), 0) << c.what;
        const QStringList shown = ShownErrors().mid(shownBefore);
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_TRUE(shown[0].contains(Path())) << c.what << ": " << shown[0].toStdString();
    }
}

// ---- large files

struct LargeFileCase
{
    const char* what;
    qint64 size;             // a sparse file of zero bytes: bare nodes
    std::uint64_t headroom;  // address space the reader may add
    const char* message; // "shown: " for a refusal or "thrown: " for an StwError, and its text, %1 the path
};

// Runs the reader on files too large to write out in a test, one row for each size.
class AantekeningFileLarge : public AantekeningFileTest, public ::testing::WithParamInterface<LargeFileCase>
{
};

// Read in a child process whose address space is limited: the reader refuses a
// file above the cap and answers a shortage with StwError, never with a runaway
// allocation or an abort.
TEST_P(AantekeningFileLarge, IsRefusedWithAClearErrorWithinAMemoryLimit)
{
    const LargeFileCase& c = GetParam();
    const QString path = PutFile(QStringLiteral("boom_at.qdt"), QByteArray());
    // Setting the length alone gives a file that reads as zero bytes. Thirteen zero bytes form a
    // valid node without title, text or children, so such a file is refused for its size and not
    // for damage.
    ASSERT_TRUE(QFile::resize(path, c.size));
    const QString expected = QString::fromUtf8(c.message).arg(path);
    // The outcome comes back as text, because a failed check inside the child process would not
    // count in this one. The prefix tells a refusal that was shown from an exception that was
    // thrown.
    const QByteArray answer = AnswerWithinMemoryLimit(c.headroom, [&] {
        QByteArray text = "no error";
        try {
            AantekeningBoom boom;
            if (!AantekeningFile(Base(), nullptr).LeesBoom(boom))
                text = "shown: " + ShownErrors().join('|').toUtf8();
        } catch (const StwError& e) {
            text = "thrown: " + e.Message().toUtf8();
        } catch (...) {
            // Kept apart from StwError, so that an allocation failure that escapes the reader
            // makes the comparison fail.
            text = "another exception";
        }
        return text;
    });
    EXPECT_EQ(QString::fromUtf8(answer), expected) << c.what;
}

// 2 GiB and one byte above the cap must be refused with 256 MiB to spare. A file of exactly the
// cap passes the size check, so with only 96 MiB the reader runs short while building the tree and
// has to throw.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AantekeningFileLarge,
    ::testing::Values(LargeFileCase{"2 GiB", qint64{2} << 30, std::uint64_t{256} << 20,
                                    "shown: Bestand %1 is te groot om in te kunnen lezen."},
                      LargeFileCase{"just above the cap", AantekeningFile::kMaxBestand + 1,
                                    std::uint64_t{256} << 20,
                                    "shown: Bestand %1 is te groot om in te kunnen lezen."}
#ifndef STW_NO_MEMORY_LIMIT
                      ,
                      // Millions of bare nodes do not fit the limit: the shortage
                      // is an error of the reader.
                      LargeFileCase{"the cap, too little memory", AantekeningFile::kMaxBestand,
                                    std::uint64_t{96} << 20, "thrown: Te weinig geheugen voor bestand %1"}
#endif
                      ),
    [](const auto& info) {
        // Names of test cases may hold only letters, digits and underscores, so '2 GiB' becomes
        // '2_GiB'. The cast is needed because isalnum is undefined for a negative char.
        std::string name;
        for (const char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// TekstSet reports a missing file in the same way as LeesBoom: false, one message with the file
// name, and nothing added to the set.
TEST_F(AantekeningFileTest, MissingFileAnswersFalseAndIsShown)
{
    std::set<std::uint32_t> set;
    const qsizetype shownBefore = ShownErrors().size();
    EXPECT_FALSE(AantekeningFile(Base(), nullptr).TekstSet(set));
    ASSERT_EQ(ShownErrors().size(), shownBefore + 1);
    EXPECT_TRUE(ShownErrors().back().contains(QStringLiteral("boom_at.qdt"))) << ShownErrors().back().toStdString();
    EXPECT_TRUE(set.empty());
}

// A successful read leaves the file read-only, also when it was not so before, but does not invent
// or drop the archive mark: 0 becomes read-only alone, and archive alone becomes read-only with
// archive.
TEST_F(AantekeningFileTest, ReadingKeepsTheArchiveMarkAsItWas)
{
    const QByteArray bytes = AantekeningFile::Bytes(ExampleTree());
    for (const std::uint32_t before : {0u, FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY,
                                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}) {
        PutFile(QStringLiteral("boom_at.qdt"), bytes);
        WriteFileAttributes(Path(), before);
        std::set<std::uint32_t> set;
        EXPECT_TRUE(AantekeningFile(Base(), nullptr).TekstSet(set));
        EXPECT_EQ(Attributes(Path()), FILE_ATTRIBUTE_READONLY | (before & FILE_ATTRIBUTE_ARCHIVE)) << before;
    }
}

// A failed write must leave no trace on the old file: its bytes and its attributes are as before,
// for a file with the archive mark and for one without, and the user gets one message.
TEST_F(AantekeningFileTest, FailedWriteIsShownAndKeepsTheOldFile)
{
    const QByteArray old = AantekeningFile::Bytes(ExampleTree());
    for (const std::uint32_t before :
         {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}) {
        PutFile(QStringLiteral("boom_at.qdt"), old);
        WriteFileAttributes(Path(), before);
        AantekeningBoom boom;
        boom.VoegToe(-1, QStringLiteral("nieuw"), 1, false);
        // This open stream is what makes the write fail. It is closed before the checks, so that
        // they read the file without it being in use.
        StwFileStream reader(Path(), StwOpenMode::Read); // the file is in use
        const qsizetype shownBefore = ShownErrors().size();
        EXPECT_FALSE(AantekeningFile(Base(), &boom).WriteTree());
        reader.Close();
        EXPECT_EQ(ShownErrors().size(), shownBefore + 1);
        EXPECT_EQ(ReadFileBytes(Path()), old);
        EXPECT_EQ(Attributes(Path()), before);
    }

    // A folder that is not there.
    AantekeningBoom boom;
    // The writer does not make the missing folder: it answers false, and no file appears.
    EXPECT_FALSE(AantekeningFile(WorkPath(QStringLiteral("nergens/boom")), &boom).WriteTree());
    EXPECT_FALSE(QFileInfo::exists(WorkPath(QStringLiteral("nergens/boom_at.qdt"))));
}

} // namespace
