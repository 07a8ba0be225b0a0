/*
 * Tests how the member files of a tree are packed into one container and unpacked again, down to
 * bytes, attributes, progress steps and messages. A shared fixture gives each test its own
 * temporary folder, a record and the packed contents by suffix; fixtures built on it add a
 * container saved once before, or a check that a refused container leaves no trace. Failures are
 * provoked with cut files, a file size limit, open streams and planted links, after which the
 * tests look at what is left on disk and what was told.
 */
#include "tree/StamboomContainer.h"

#include "base/FileOperations.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "support/LogCapture.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/TreeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary files a pack left beside the container.
QStringList TemporariesOf(const QString& container)
{
    // Hidden and System entries are asked for as well, so a leftover that a plain listing skips
    // still shows.
    const QFileInfo info(container);
    return QDir(info.path()).entryList({info.fileName() + QStringLiteral("_tmp*")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Counts the progress steps and keeps the messages shown to the user. The callbacks hold a pointer
// to this object, so it must stay in place while the call that got them runs. Assigning a fresh
// Recorder between rounds only resets the counts, since Voortgang makes new callbacks each time.
struct Recorder
{
    int steps = 0;
    QStringList shown;
    ContainerVoortgang Voortgang()
    {
        return ContainerVoortgang{[this] { ++steps; }, [this](const QString& m) { shown.append(m); }};
    }
};

// Base of the container tests. The working folder and the container of a tree stand side by side
// in one temporary folder, so listing that folder also shows what a pack or unpack left beside its
// target.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The version number is shared by the whole process and ends up in the packed record. It
        // is fixed here, so that the bytes can be predicted, and put back in TearDown for the
        // tests that follow.
        savedVersion = nsStirwen::ProgramVersionNumber.load();
        nsStirwen::ProgramVersionNumber = 5020017;
        record.InitNieuw(1000, 0);
    }
    void TearDown() override { nsStirwen::ProgramVersionNumber = savedVersion; }

    QString Werkmap(const QString& naam) const { return dir.FilePath(QStringLiteral("_0x5C3E1350_") + naam); }
    QString Container(const QString& naam) const { return dir.FilePath(naam + QStringLiteral(".stwf")); }

    // Packs a tree named naam with the given contents; the container's bytes.
    QByteArray PackTree(const QString& naam, ContentMaker contents)
    {
        // A pack leaves the working folder read-only, so packing the same name a second time needs
        // it writable first. The first time there is no folder yet, which is why the result is not
        // checked.
        SetAttributesRecursive(Werkmap(naam), FILE_ATTRIBUTE_NORMAL);
        members = MakeTreeFolder(Werkmap(naam), naam, contents);
        // The person count 7 is a value to look for later: it must turn up in the container's
        // record and in the record passed in.
        EXPECT_TRUE(StamboomContainer::Pack(record, 7, Werkmap(naam), naam, Container(naam)));
        return ReadFileBytes(Container(naam));
    }

    TempDir dir;
    StamboomEigenschappen record{};
    // The contents given to the last packed tree, by file suffix such as _sp.qdt, to compare with
    // what comes out.
    QMap<QString, QByteArray> members;
    std::uint32_t savedVersion = 0;
};

} // namespace

TEST_F(ContainerTest, PackWritesTheRecordThenEveryMemberInListOrder)
{
    record.Gewijzigd = 1;
    record.HuidigePersoon = 12;
    const QByteArray container = PackTree(QStringLiteral("Smit"), SmallContent);

    // The record takes the first 1956 bytes and is copied from the container itself, so its fields
    // are checked one by one by offset. What follows is built up independently: name length in
    // characters, name in UTF-16, content length, content. For file_sp.qdt that is the number 11,
    // then 22 bytes of name.
    QByteArray expected = container.left(1956);
    EXPECT_EQ(GetU32(expected, 0), 0x5C3E1700u);
    EXPECT_EQ(GetU32(expected, 4), 12u);
    EXPECT_EQ(GetU32(expected, 916), 5020017u) << "the running program's version";
    EXPECT_EQ(GetU32(expected, 1180), 7u) << "the person count";
    EXPECT_EQ(GetU32(expected, 1184), 1u) << "the unsaved-changes flag is packed as it is";
    for (const QString& suffix : TreeFileSuffixes()) {
        const QString stored = QStringLiteral("file") + suffix;
        PutU32(expected, std::uint32_t(stored.size()));
        expected += Utf16Le(stored);
        PutU32(expected, std::uint32_t(members[suffix].size()));
        expected += members[suffix];
    }
    EXPECT_EQ(container.size(), expected.size());
    EXPECT_TRUE(container == expected);
    // The caller's record is updated too, not just the copy in the file.
    EXPECT_EQ(record.Magic, 0x5C3E1700u);
    EXPECT_EQ(record.AantalPersonen, 7u);
}

TEST_F(ContainerTest, StoredNamesReplaceTheFirstOccurrenceOfTheTreeNameInAnyCase)
{
    struct Case
    {
        const char* file;
        const char* base;
        const char* stored;
    };
    // The cases pin down one replacement at the first match. In aa_aa.qdt only the first aa
    // changes, in Profile_sp.qdt the whole tree name goes although it contains file itself, and a
    // name without the tree name stays as it is.
    const Case cases[] = {
        {"Smit.ini", "Smit", "file.ini"},
        {"Smit_sp.qdt", "Smit", "file_sp.qdt"},
        {"Profile_sp.qdt", "Profile", "file_sp.qdt"},
        {"SMIT_sp.qdt", "smit", "file_sp.qdt"},
        {"aa_aa.qdt", "aa", "file_aa.qdt"},
        {"Jansen_sp.qdt", "Smit", "Jansen_sp.qdt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StamboomContainer::OpgeslagenNaam(QString::fromUtf8(c.file), QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.stored))
            << c.file;
}

TEST_F(ContainerTest, UnpackGivesBackEveryMemberByteForByteUnderAnyTreeName)
{
    struct Case
    {
        const char* packedAs;
        const char* unpackedAs;
    };
    // Profile and FILE contain the word that stands for the tree name in the container, so a
    // replacement at the wrong place or in the wrong case would give wrong file names here.
    const Case cases[] = {{"Smit", "Smit"}, {"Smit", "Kopie"}, {"Profile", "Kopie"}, {"FILE", "file"}};
    for (const Case& c : cases) {
        const QString packedAs = QString::fromUtf8(c.packedAs);
        const QString unpackedAs = QString::fromUtf8(c.unpackedAs);
        SCOPED_TRACE(c.packedAs + std::string(" as ") + c.unpackedAs);
        // Set again in each round, so that the cleared flag checked below is the work of the
        // unpack and not a value that was 0 already.
        record.Gewijzigd = 1;
        PackTree(packedAs, SmallContent);
        const QString target = dir.FilePath(QStringLiteral("uit_") + packedAs + u'_' + unpackedAs);
        ASSERT_TRUE(QDir().mkpath(target));

        StamboomEigenschappen back{};
        Recorder progress;
        ASSERT_TRUE(StamboomContainer::UnPack(back, Container(packedAs), unpackedAs, target + u'/',
                                              progress.Voortgang()));
        // One step for the record and one for each of the 51 members.
        EXPECT_EQ(progress.steps, 1 + 51);
        EXPECT_EQ(back.Gewijzigd, 0u) << "unpacking clears the unsaved-changes flag";
        // The flag is the one field that may differ. With it made equal, the two records can be
        // compared as raw bytes.
        back.Gewijzigd = record.Gewijzigd;
        EXPECT_EQ(std::memcmp(&back, &record, sizeof back), 0);

        QStringList expectedFiles;
        for (const QString& suffix : TreeFileSuffixes()) {
            const QString path = target + u'/' + unpackedAs + suffix;
            expectedFiles.append(unpackedAs + suffix);
            EXPECT_EQ(ReadFileBytes(path), members[suffix]) << suffix.toStdString();
            // Compared for equality, not as a bit test, so an extra attribute on the file fails
            // too.
            EXPECT_EQ(ReadFileAttributes(path), FILE_ATTRIBUTE_READONLY) << suffix.toStdString();
        }
        // The suffix list has an order of its own, so the names are sorted before they are
        // compared with the folder's listing.
        expectedFiles.sort();
        EXPECT_EQ(AllFilesBelow(target), expectedFiles);
    }
}

namespace {

// Members of very different sizes, so that an unpack for opening copies some on
// its helper and some on its own thread: every seventh a few hundred KiB to a
// few MiB, the others short, each with bytes of its own.
QByteArray MixedContent(int index)
{
    // Of the indexes 0 to 50 the seven numbers 3, 10, 17 and so on to 45 are large: index 3 gives
    // 4 * 97 KiB = 388 KiB, index 45 gives 46 * 97 KiB, about 4.4 MiB. The others run from 1 byte
    // at index 0 to 651 bytes at index 50, so no member is empty.
    const qsizetype size = index % 7 == 3 ? qsizetype(index + 1) * 97 * 1024 : qsizetype(index) * 13 + 1;
    QByteArray bytes(size, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which does not divide the usual block sizes: a block
    // written 4096 bytes off is shifted by 80 in the pattern and shows. The index moves the start
    // of the pattern, so a block from another member shows as well.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + index * 7) % 251);
    return bytes;
}

// The unpack folders of a run left beside a target.
QStringList UnpackFoldersIn(const QString& folder)
{
    // The folder names begin with a dot, so without the Hidden flag the list would be empty
    // whatever was left.
    return QDir(folder).entryList({QStringLiteral(".stirwen-tmp.uitpak.*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

// The unpack for opening copies its members on several threads at once: every
// member, short or of several MiB, is back byte for byte under the tree's name
// and exactly read-only, the progress counts each member once, and once its
// worker is done the folder holds the members alone.
TEST_F(ContainerTest, AnUnpackForOpeningGivesBackMembersOfEverySizeByteForByte)
{
    record.Gewijzigd = 1;
    PackTree(QStringLiteral("Smit"), MixedContent);
    // The folder is not made here: the unpack for opening has to bring it into being itself.
    const QString target = dir.FilePath(QStringLiteral("uit"));

    StamboomEigenschappen back{};
    Recorder progress;
    ASSERT_TRUE(StamboomContainer::UnPackVoorOpenen(back, Container(QStringLiteral("Smit")), QStringLiteral("Kopie"),
                                                    target + u'/', progress.Voortgang()));
    // Without this wait the checks below could look at the folder while the worker is still busy
    // in it.
    StamboomContainer::WachtOpUitpakken();
    EXPECT_EQ(progress.steps, 1 + 51);
    EXPECT_TRUE(progress.shown.isEmpty()) << progress.shown.join(u'|').toStdString();
    EXPECT_EQ(back.Gewijzigd, 0u);

    QStringList expectedFiles;
    qsizetype largeMembers = 0;
    for (const QString& suffix : TreeFileSuffixes()) {
        const QString path = target + QStringLiteral("/Kopie") + suffix;
        expectedFiles.append(QStringLiteral("Kopie") + suffix);
        // The smallest large member of MixedContent is 388 KiB, well over this bound, and the
        // largest short one is 651 bytes, so the count does not hang on the exact bound.
        if (members[suffix].size() > 256 * 1024) ++largeMembers;
        EXPECT_TRUE(ReadFileBytes(path) == members[suffix]) << suffix.toStdString();
        EXPECT_EQ(ReadFileAttributes(path), FILE_ATTRIBUTE_READONLY) << suffix.toStdString();
    }
    EXPECT_GE(largeMembers, 5) << "members large enough to be shared out between the threads";
    expectedFiles.sort();
    EXPECT_EQ(AllFilesBelow(target), expectedFiles);
    EXPECT_TRUE(UnpackFoldersIn(dir.Path()).isEmpty());
}

// A container cut short while its members are copied, inside any one of its
// large members (so on a helper for some, on the unpack's own thread for
// others): the unpack for opening fails whole, logs the member it could not
// write, and leaves nothing at the target and no folder of its own beside it.
TEST_F(ContainerTest, AContainerCutDuringAnUnpackForOpeningLeavesNothing)
{
    const QByteArray full = PackTree(QStringLiteral("Smit"), MixedContent);
    // The parse gives the offset of each part of each entry, which is what lets the cut be placed
    // inside a chosen member.
    const std::vector<ParsedEntry> entries = ParseContainer(full);
    ASSERT_EQ(entries.size(), 51u);
    const QString container = dir.FilePath(QStringLiteral("Cut.stwf"));
    const QString target = dir.FilePath(QStringLiteral("uit"));
    int cases = 0;
    for (const ParsedEntry& entry : entries) {
        if (entry.content.size() < 256 * 1024) continue;
        ++cases;
        SCOPED_TRACE(entry.name.toStdString());
        // Each round starts from the whole container again, as the round before cut it short.
        WriteFileBytes(container, full);
        // Half of the member's bytes remain, so its copy starts with data and then runs out.
        // Members before it are still whole, and the unpack must give those up as well.
        const qsizetype cut = entry.contentStart + entry.content.size() / 2;
        bool cutDone = false;
        // Cut once every member file is checked and before any byte is copied.
        StamboomContainer::ZetUitpakHaak([&](int, bool) {
            // The hook can be called more than once in an unpack; only the first call cuts. An
            // ASSERT in here leaves the hook alone, not the test, so the outcome is checked again
            // after the unpack.
            if (cutDone) return;
            cutDone = true;
            ASSERT_TRUE(QFile::resize(container, cut));
        });
        LogCapture log;
        StamboomEigenschappen back{};
        Recorder progress;
        const bool unpacked = StamboomContainer::UnPackVoorOpenen(back, container, QStringLiteral("Smit"),
                                                                 target + u'/', progress.Voortgang());
        // The hook refers to locals of this round, so it is taken away before a failing ASSERT can
        // leave the test with it still set.
        StamboomContainer::ZetUitpakHaak({});
        // Without the cut the unpack would meet a whole container, and the checks after this would
        // test nothing.
        ASSERT_TRUE(cutDone);
        EXPECT_FALSE(unpacked);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(UnpackFoldersIn(dir.Path()).isEmpty());
        EXPECT_TRUE(log.Contains(QStringLiteral("niet wegschrijven")));
        // Stored as "file" + suffix, written under the tree's name.
        EXPECT_TRUE(log.Contains(QStringLiteral("[Smit") + entry.name.mid(4) + QStringLiteral("] niet wegschrijven")))
            << "the member cut is named";
    }
    EXPECT_GE(cases, 5);
}

// A container cut short inside one member, the first large one, before any byte
// is copied: the unpack for opening tries every member on whichever thread takes
// it, so the log names each member whose bytes run past the cut and none other,
// not only the first that one of the copying threads met; nothing is left at
// the target or beside it.
TEST_F(ContainerTest, AnUnpackForOpeningNamesEveryMemberItCouldNotCopy)
{
    const QByteArray full = PackTree(QStringLiteral("Smit"), MixedContent);
    const std::vector<ParsedEntry> entries = ParseContainer(full);
    // With MixedContent the fourth member is the first large one. It and the 47 behind it then run
    // past the cut, while the three before it can still be copied.
    const auto groot = std::find_if(entries.begin(), entries.end(),
                                    [](const ParsedEntry& entry) { return entry.content.size() >= 256 * 1024; });
    ASSERT_NE(groot, entries.end());
    const qsizetype cut = groot->contentStart + groot->content.size() / 2;
    const QString container = dir.FilePath(QStringLiteral("Cut.stwf"));
    const QString target = dir.FilePath(QStringLiteral("uit"));
    WriteFileBytes(container, full);
    bool cutDone = false;
    StamboomContainer::ZetUitpakHaak([&](int, bool) {
        if (cutDone) return;
        cutDone = true;
        ASSERT_TRUE(QFile::resize(container, cut));
    });
    LogCapture log;
    StamboomEigenschappen back{};
    Recorder progress;
    const bool unpacked = StamboomContainer::UnPackVoorOpenen(back, container, QStringLiteral("Smit"), target + u'/',
                                                             progress.Voortgang());
    // Cleared before the checks, since the hook refers to locals of this test.
    StamboomContainer::ZetUitpakHaak({});
    ASSERT_TRUE(cutDone);
    EXPECT_FALSE(unpacked);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(UnpackFoldersIn(dir.Path()).isEmpty());
    int pastTheCut = 0;
    for (const ParsedEntry& entry : entries) {
        // A member that ends exactly at the cut is still whole, hence the strict comparison. One
        // without content has no bytes to miss and is not expected in the log.
        const bool past = !entry.content.isEmpty() && entry.contentStart + entry.content.size() > cut;
        // The first four characters of the stored name are the word file, so file_sp.qdt is looked
        // for as [Smit_sp.qdt]. The opening bracket keeps a name from matching as the tail of
        // another.
        const QString line = QStringLiteral("[Smit") + entry.name.mid(4) + QStringLiteral("] niet wegschrijven");
        // Checked in both directions: a member past the cut must be named, and one before it must
        // not be.
        EXPECT_EQ(log.Contains(line), past) << entry.name.toStdString();
        if (past) ++pastTheCut;
    }
    EXPECT_GE(pastTheCut, 10) << "members behind the cut, on every copying thread";
}

// The place of a member in the container is where its bytes are: the bytes at
// that offset and length are the member's file byte for byte, under any tree
// name the container is read as; a name that is no member, an older layout
// and a container cut short give no place.
TEST_F(ContainerTest, AMemberIsFoundWhereItsBytesLie)
{
    const QByteArray bytes = PackTree(QStringLiteral("Smit"), SmallContent);
    const std::vector<ParsedEntry> entries = ParseContainer(bytes);
    ASSERT_EQ(entries.size(), size_t(TreeFileSuffixes().size()));
    // The container holds the word file instead of a tree name, so a container packed as Smit must
    // give the same places when it is read as Kopie.
    for (const char* alsNaam : {"Smit", "Kopie"}) {
        const QString naam = QString::fromUtf8(alsNaam);
        // One stream serves all lookups of this name, so a lookup may not depend on where the one
        // before left the position.
        StwFileStream in(Container(QStringLiteral("Smit")), StwOpenMode::Read);
        for (const ParsedEntry& e : entries) {
            const QString suffix = e.name.mid(QStringLiteral("file").size());
            SCOPED_TRACE(naam.toStdString() + suffix.toStdString());
            // The name is asked for with its tree part in capitals, such as KOPIE_sp.qdt, which
            // has to match regardless of case.
            const std::optional<StamboomContainer::LidPlaats> plaats =
                StamboomContainer::ZoekLid(in, naam, naam.toUpper() + suffix);
            ASSERT_TRUE(plaats);
            // The offset is that of the content itself, past the entry's name and both length
            // fields, so a reader can start there without parsing the entry.
            EXPECT_EQ(plaats->offset, e.contentStart);
            EXPECT_EQ(bytes.mid(plaats->offset, plaats->lengte), members[suffix]);
        }
        EXPECT_FALSE(StamboomContainer::ZoekLid(in, naam, naam + QStringLiteral("_xx.qdt")));
    }
    // The older layout stores its names with one byte per character and is
    // converted before it is opened: none of its members is found.
    const QString eerste = entries.front().name.mid(QStringLiteral("file").size());
    // The bytes are those of the container read above apart from the magic, so the refusal can
    // only come from that field.
    QByteArray oud = bytes;
    const std::uint32_t oudeMagic = StamboomMagicOud;
    std::memcpy(oud.data() + offsetof(StamboomEigenschappen, Magic), &oudeMagic, sizeof oudeMagic);
    const QString oudPad = dir.Write(QStringLiteral("oud.stwf"), oud);
    {
        StwFileStream in(oudPad, StwOpenMode::Read);
        EXPECT_FALSE(StamboomContainer::ZoekLid(in, QStringLiteral("Smit"), QStringLiteral("Smit") + eerste));
    }
    // The cuts fall in the record, one byte past the start of the first member's content, and one
    // byte before the end. In the last case the first member lies well before the damage and is
    // still not given, so a lookup needs the container to be whole and not just the member asked
    // for.
    for (const qsizetype cut : {qsizetype(100), entries.front().contentStart + 1, bytes.size() - 1}) {
        const QString pad = dir.Write(QStringLiteral("kort.stwf"), bytes.left(cut));
        StwFileStream in(pad, StwOpenMode::Read);
        EXPECT_FALSE(StamboomContainer::ZoekLid(in, QStringLiteral("Smit"), QStringLiteral("Smit") + eerste))
            << "cut " << cut;
    }
}

TEST_F(ContainerTest, AfterASaveTheContainerAndTheWorkingFolderAreExactlyReadOnly)
{
    LogCapture log;
    Recorder progress;
    // The pack is called directly instead of through PackTree, because here its progress and its
    // log are part of what is checked.
    members = MakeTreeFolder(Werkmap(QStringLiteral("Smit")), QStringLiteral("Smit"), SmallContent);
    ASSERT_TRUE(StamboomContainer::Pack(record, 1, Werkmap(QStringLiteral("Smit")), QStringLiteral("Smit"),
                                        Container(QStringLiteral("Smit")), progress.Voortgang()));
    EXPECT_EQ(progress.steps, 1 + 51);
    // A successful save shows the user nothing; its message goes to the log only.
    EXPECT_TRUE(progress.shown.isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("Stamboombestand bewaard.")));
    EXPECT_EQ(ReadFileAttributes(Container(QStringLiteral("Smit"))), FILE_ATTRIBUTE_READONLY);
    // The folder itself becomes read-only too, so another save has to cope with that or be given a
    // folder made writable first.
    EXPECT_EQ(ReadFileAttributes(Werkmap(QStringLiteral("Smit"))),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    for (const QString& file : AllFilesBelow(Werkmap(QStringLiteral("Smit"))))
        EXPECT_EQ(ReadFileAttributes(Werkmap(QStringLiteral("Smit")) + u'/' + file), FILE_ATTRIBUTE_READONLY)
            << file.toStdString();
    EXPECT_TRUE(TemporariesOf(Container(QStringLiteral("Smit"))).isEmpty());

    // The read-only container of the last save is replaced by the next one.
    const QString changed = Werkmap(QStringLiteral("Smit")) + QStringLiteral("/Smit_sp.qdt");
    // The save left this file read-only, so it is unlocked before its contents change. The folder
    // and the other members keep their attribute, and the next save must work with that.
    ASSERT_TRUE(WriteFileAttributes(changed, FILE_ATTRIBUTE_NORMAL));
    WriteFileBytes(changed, "nieuw");
    ASSERT_TRUE(StamboomContainer::Pack(record, 1, Werkmap(QStringLiteral("Smit")), QStringLiteral("Smit"),
                                        Container(QStringLiteral("Smit"))));
    const std::vector<ParsedEntry> entries = ParseContainer(ReadFileBytes(Container(QStringLiteral("Smit"))));
    const auto sp = std::find_if(entries.begin(), entries.end(), [](const ParsedEntry& e) {
        return e.name == QStringLiteral("file_sp.qdt");
    });
    // Checked before the iterator is used, since an entry that was not found would leave it at the
    // end.
    ASSERT_NE(sp, entries.end());
    EXPECT_EQ(sp->content, QByteArray("nieuw"));
    EXPECT_EQ(ReadFileAttributes(Container(QStringLiteral("Smit"))), FILE_ATTRIBUTE_READONLY);
}

TEST_F(ContainerTest, ARecordAloneUnpacksToNothing)
{
    // A record with no entries behind it is a valid container of zero members, so the unpack
    // succeeds with the single step for the record.
    const QString container = dir.Write(QStringLiteral("Leeg.stwf"), RecordWithMagic(0x5C3E1700));
    const QString target = dir.MakeDir(QStringLiteral("uit"));
    Recorder progress;
    EXPECT_TRUE(
        StamboomContainer::UnPack(record, container, QStringLiteral("Leeg"), target, progress.Voortgang()));
    EXPECT_EQ(progress.steps, 1);
    EXPECT_TRUE(AllFilesBelow(target).isEmpty());
    EXPECT_EQ(record.Magic, 0x5C3E1700u);
}

TEST_F(ContainerTest, OlderContainersStoreNamesWithOneBytePerCharacter)
{
    struct Case
    {
        std::uint32_t magic;
        bool wide;
    };
    // The first two magic values go with names of one byte per character, the third with UTF-16
    // names.
    for (const Case& c : {Case{0x5C3E16FF, false}, Case{0x5C3E1350, false}, Case{0x5C3E1700, true}}) {
        QByteArray bytes = RecordWithMagic(c.magic);
        const QByteArray name = "FILE_sp.qdt";
        // The length field counts characters in both layouts: it is 11 here, followed by 11 bytes
        // in the older one and 22 in the current one. Reading it as a byte count would put the
        // content length at the wrong place.
        PutU32(bytes, std::uint32_t(name.size()));
        bytes += c.wide ? Utf16Le(QString::fromLatin1(name)) : name;
        PutU32(bytes, 3);
        bytes += "abc";
        const QString container = dir.Write(QStringLiteral("oud%1.stw").arg(c.magic), bytes);
        const QString target = dir.MakeDir(QStringLiteral("uit%1").arg(c.magic));
        // The stored name begins with FILE in capitals, which must still be recognised as the
        // place for the tree name.
        ASSERT_TRUE(StamboomContainer::UnPack(record, container, QStringLiteral("Oud"), target));
        // Written under the member's own spelling, as the tree opens it.
        EXPECT_EQ(AllFilesBelow(target), QStringList{QStringLiteral("Oud_sp.qdt")});
        EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/Oud_sp.qdt")), QByteArray("abc"));
    }
}

// The unpack fills its target in one rename: a target that already holds a
// file gets no member at all, keeps that file, and no helper folder is left.
TEST_F(ContainerTest, UnpackIntoAFolderThatHoldsAFileWritesNothingThere)
{
    PackTree(QStringLiteral("Smit"), SmallContent);
    const QString target = dir.MakeDir(QStringLiteral("uit"));
    const QStringList& suffixes = TreeFileSuffixes();
    // The file stands at the place of the fourth member, so an unpack that wrote straight into the
    // target would have put three members there before meeting it.
    const QString blocked = target + QStringLiteral("/Smit") + suffixes[3];
    WriteFileBytes(blocked, "old");
    ASSERT_TRUE(WriteFileAttributes(blocked, FILE_ATTRIBUTE_READONLY));
    // Taken after the container and the target exist, so the comparison at the end shows only what
    // the unpack added beside them, hidden folders included.
    const QStringList voor =
        QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    LogCapture log;
    EXPECT_FALSE(
        StamboomContainer::UnPack(record, Container(QStringLiteral("Smit")), QStringLiteral("Smit"), target));
    EXPECT_TRUE(log.Contains(QStringLiteral("Stamboombestand openen: [FOUT] Kan map [") + target +
                             QStringLiteral("] niet vullen")));
    // The file that was there is the only entry, so no member came in before or after it.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Smit") + suffixes[3]});
    EXPECT_EQ(dir.Read(QStringLiteral("uit/Smit") + suffixes[3]), QByteArray("old"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), voor);
}

TEST_F(ContainerTest, AMissingContainerIsAFailureNotAnError)
{
    // The answer is false; an exception would fail the test.
    EXPECT_FALSE(StamboomContainer::UnPack(record, Container(QStringLiteral("Niets")),
                                           QStringLiteral("Niets"), dir.Path()));
}

// ---- failures of the pack: the old container always survives

// A tree "Smit" saved once: the container to keep or unpack, and its working
// folder writable for the next save.
class SavedTreeTest : public ContainerTest
{
public:
    void SetUp() override
    {
        ContainerTest::SetUp();
        old = PackTree(QStringLiteral("Smit"), SmallContent);
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the first save themselves.
        ASSERT_FALSE(old.isEmpty());
        werkmap = Werkmap(QStringLiteral("Smit"));
        // The first save made the folder and its files read-only; the tests change, remove and
        // replace members in it.
        ASSERT_TRUE(SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL));
    }

    bool PackAgain()
    {
        // The person count is 1 where the first save had 7, so a new container differs from the
        // old one in the record as well.
        return StamboomContainer::Pack(record, 1, werkmap, QStringLiteral("Smit"), container(),
                                       progress.Voortgang());
    }
    QString container() const { return Container(QStringLiteral("Smit")); }

    // These members are public because the arranging functions below reach them through a plain
    // PackFailureTest reference, which a derived test class may not do with protected members.
    QByteArray old;
    QString werkmap;
    Recorder progress;
};

// Holds an old container and a working folder that no longer matches it, so a save that fails can
// be told apart from one that got through in part.
class PackFailureTest : public SavedTreeTest
{
public:
    void SetUp() override
    {
        SavedTreeTest::SetUp();
        // The next save has different contents, so a torn or mixed result shows.
        MakeTreeFolder(werkmap, QStringLiteral("Smit"), TinyContent);
    }

    QStringList temps() const { return TemporariesOf(container()); }

    // The attribute is checked along with the bytes: a save that made the old container writable
    // to replace it and then stopped would show here.
    void ExpectOldContainerIntact()
    {
        EXPECT_TRUE(ReadFileBytes(container()) == old) << "the old container changed";
        EXPECT_EQ(ReadFileAttributes(container()), FILE_ATTRIBUTE_READONLY);
    }
};

TEST_F(PackFailureTest, AFailureAtAnyByteOfTheNewContainerKeepsTheOldOne)
{
    // Where each part of the new container begins, from a pack elsewhere.
    const QString probe = dir.FilePath(QStringLiteral("probe.stwf"));
    // Packed from the same folder with the same person count as the saves that follow, so the
    // offsets found in this file hold for the container they try to write.
    ASSERT_TRUE(StamboomContainer::Pack(record, 1, werkmap, QStringLiteral("Smit"), probe));
    const QByteArray fresh = ReadFileBytes(probe);
    ASSERT_FALSE(fresh == old);
    // The probe's pack left the working folder read-only again.
    ASSERT_TRUE(SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL));
    // Limits for the record: nothing at all, one byte, about the middle, and one byte short of its
    // 1956.
    QList<qint64> limits = {0, 1, 1000, 1955};
    // Eight limits for each member: the start and the middle of the name length, the start of the
    // name and halfway its first two-byte character, the start of the content length and all but
    // its last byte, then the start and the middle of the content. With 51 members, the four for
    // the record and the last one that makes 413.
    for (const ParsedEntry& e : ParseContainer(fresh))
        limits << e.start << e.start + 2 << e.nameStart << e.nameStart + 1 << e.lengthStart
               << e.lengthStart + 3 << e.contentStart << e.contentStart + e.content.size() / 2;
    limits << fresh.size() - 1;

    // A write past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and that is what the pack has to
    // handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (qint64 limit : limits) {
        // A limit at the full size would let the pack succeed. It can occur when the last member
        // has no content, as its content then starts at the end of the file.
        if (limit >= fresh.size()) continue;
        progress = Recorder();
        rlimit limited = saved;
        // Only the soft limit goes down. The hard limit stays, so the process may raise the soft
        // one again without extra rights.
        limited.rlim_cur = rlim_t(limit);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool packed = PackAgain();
        // The limit holds for the whole process, so it is lifted before anything else is written,
        // the test's own output included.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(packed) << "limit " << limit;
        // One failure gives one message, however many steps were still to come.
        EXPECT_EQ(progress.shown.size(), 1) << "limit " << limit;
        ExpectOldContainerIntact();
        EXPECT_TRUE(temps().isEmpty()) << "limit " << limit;
        // Stops at the first limit that fails, as the hundreds after it would likely repeat the
        // same report.
        if (HasFailure()) break;
    }
}

TEST_F(PackFailureTest, EachFailingStepNamesItsCauseAndKeepsTheOldContainer)
{
    struct Case
    {
        const char* what;
        std::function<std::function<void()>(PackFailureTest&)> arrange; // gives the clean-up
        const char* message;
        bool tempKept;
    };
    const Case cases[] = {
        {"missing member",
         [](PackFailureTest& t) {
             // Writing the file again as clean-up keeps the cases apart: the next one must fail on
             // its own cause and not on this missing member.
             RemoveFile(t.werkmap + QStringLiteral("/Smit_gr.qdt"));
             return std::function<void()>(
                 [&t] { WriteFileBytes(t.werkmap + QStringLiteral("/Smit_gr.qdt"), "g"); });
         },
         "Stamboombestand bewaren: [FOUT] Kan bestand niet openen ", false},
        {"member being written",
         [](PackFailureTest& t) {
             // The open write stream is what makes the member unavailable. It is shared because a
             // std::function must be copyable, and it stays open until the clean-up closes it.
             auto writer = std::make_shared<StwFileStream>(t.werkmap + QStringLiteral("/Smit_xpi.qdt"),
                                                           StwOpenMode::Write);
             return std::function<void()>([writer] { writer->Close(); });
         },
         "Stamboombestand bewaren: [FOUT] Kan bestand niet openen ", false},
        {"container in use",
         [](PackFailureTest& t) {
             // A reader on the old container is enough to stop the save at the moment the
             // container has to make way. By then the new one is written, so this case also covers
             // the removal of a finished temporary file.
             auto reader = std::make_shared<StwFileStream>(t.container(), StwOpenMode::Read);
             return std::function<void()>([reader] { reader->Close(); });
         },
         "Stamboombestand bewaren: [FOUT] Kan tijdelijk bestand niet verwijderen ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progress = Recorder();
        LogCapture log;
        const std::function<void()> cleanUp = c.arrange(*this);
        EXPECT_FALSE(PackAgain());
        // Runs right after the pack and before the first ASSERT, so a failing case does not leave
        // its stream open or its member missing.
        cleanUp();
        ASSERT_EQ(progress.shown.size(), 1);
        // Only the start is compared, as the message goes on with details such as the path.
        EXPECT_TRUE(progress.shown[0].startsWith(QString::fromUtf8(c.message)))
            << progress.shown[0].toStdString();
        EXPECT_TRUE(log.Contains(progress.shown[0])) << "every failure is in the tree log";
        ExpectOldContainerIntact();
        EXPECT_EQ(temps().size(), c.tempKept ? 1 : 0);
    }
}

TEST_F(PackFailureTest, AFailedReplaceKeepsTheFinishedTemporaryFile)
{
    // A folder in the container's place cannot be replaced by a file.
    const QString blocked = dir.FilePath(QStringLiteral("Blok.stwf"));
    // The subfolder keeps the folder from being empty, so it cannot give way as an empty folder
    // might.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inhoud")));
    EXPECT_FALSE(
        StamboomContainer::Pack(record, 1, werkmap, QStringLiteral("Smit"), blocked, progress.Voortgang()));
    ASSERT_EQ(progress.shown.size(), 1);
    EXPECT_TRUE(progress.shown[0].startsWith(
        QStringLiteral("Stamboombestand bewaren: [FOUT] Kan tijdelijk bestand niet hernoemen ")));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inhoud")).isDir());
    const QStringList kept_ = TemporariesOf(blocked);
    // The opposite of the earlier failures, which clean up: here the new container is complete and
    // only the rename failed, so the temporary file holds the user's save and must stay.
    ASSERT_EQ(kept_.size(), 1);
    const QByteArray kept = ReadFileBytes(dir.FilePath(kept_[0]));
    ASSERT_EQ(ParseContainer(kept).size(), 51u) << "the kept file is a whole container";
    // The contents must be those of this save, in the right entry, and not those of the first one.
    EXPECT_TRUE(ParseContainer(kept)[3].content == TinyContent(3));
}

TEST_F(PackFailureTest, AMemberTooLargeForItsLengthFieldIsRefused)
{
    // A sparse file just over 4 GiB costs no disk space.
    const QString big = werkmap + QStringLiteral("/Smit_ti.qdt");
    {
        // The block closes the stream before the pack starts, as a member that is still open for
        // writing is refused for that reason and would hide the one tested here.
        StwFileStream out(big, StwOpenMode::Create);
        // The size is 4294967296 bytes, one more than a 32-bit length can hold; cut down to that
        // field it would read as 0.
        out.ZetSize(qint64(UINT32_MAX) + 1);
    }
    EXPECT_FALSE(PackAgain());
    ASSERT_EQ(progress.shown.size(), 1);
    EXPECT_TRUE(progress.shown[0].startsWith(QStringLiteral(
        "Stamboombestand bewaren: [FOUT] Kan lengte bestand niet naar tijdelijk bestand schrijven")));
    ExpectOldContainerIntact();
    EXPECT_TRUE(temps().isEmpty());
}

TEST_F(PackFailureTest, ATemporaryFileThatCannotBeMadeKeepsTheOldContainer)
{
    // The container's name leaves no room for the temporary file's longer one.
    const QString name = QString(245, u'L');
    // The name has 245 + 5 = 250 characters. With _tmp it would be 254, still within the 255 bytes
    // that common file systems allow for a name, so it takes a longer ending than that to fail.
    const QString blocked = dir.Write(name + QStringLiteral(".stwf"), "old container");
    ASSERT_TRUE(WriteFileAttributes(blocked, FILE_ATTRIBUTE_READONLY));
    LogCapture log;
    EXPECT_FALSE(
        StamboomContainer::Pack(record, 1, werkmap, QStringLiteral("Smit"), blocked, progress.Voortgang()));
    ASSERT_EQ(progress.shown.size(), 1);
    // The message gives the path with the plain _tmp ending, not the full name of the temporary
    // file.
    EXPECT_EQ(progress.shown[0],
              QStringLiteral("Stamboombestand bewaren: [FOUT] Kan attribuut van _tmp bestand niet aanpassen ") +
                  blocked + QStringLiteral("_tmp"));
    EXPECT_TRUE(log.Contains(progress.shown[0]));
    // The old file need not be a real container: the save fails before it would be replaced, so
    // comparing plain bytes is enough.
    EXPECT_EQ(ReadFileBytes(blocked), QByteArray("old container"));
    EXPECT_EQ(ReadFileAttributes(blocked), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(TemporariesOf(blocked).isEmpty());
}

// ---- hostile and damaged containers

class HostileContainerTest : public ContainerTest
{
protected:
    // Unpacks bytes as the tree Smit into a fresh folder inside the test's folder
    // and checks that nothing was written anywhere when it is refused.
    void ExpectRefused(const QByteArray& bytes, const char* what, const QString& messagePart)
    {
        SCOPED_TRACE(what);
        const QString container = dir.Write(QStringLiteral("hostile.stwf"), bytes);
        const QString target = dir.MakeDir(QStringLiteral("uit"));
        // Listed after the container and the target were made, so a difference later comes from
        // the unpack alone.
        const QStringList before = AllFilesBelow(dir.Path());
        // The unpack gets a copy, which is compared with the original afterwards: a record may not
        // be handed over from a container whose entries are refused.
        StamboomEigenschappen kept = record;
        Recorder progress;
        LogCapture log;
        EXPECT_FALSE(StamboomContainer::UnPack(kept, container, QStringLiteral("Smit"), target,
                                               progress.Voortgang()));
        ASSERT_EQ(progress.shown.size(), 1);
        EXPECT_TRUE(progress.shown[0].contains(messagePart)) << progress.shown[0].toStdString();
        EXPECT_TRUE(log.Contains(progress.shown[0])) << "the reason is in the tree log too";
        // The record at the front is valid in the containers used here, and still no step is
        // counted, so the entries are checked before the unpack reports any progress.
        EXPECT_EQ(progress.steps, 0) << "refused before the record counted";
        EXPECT_EQ(AllFilesBelow(dir.Path()), before) << "something was written";
        EXPECT_EQ(std::memcmp(&kept, &record, sizeof kept), 0) << "the record in memory changed";
        // Removes the target, so the next call in the same test starts with an empty one.
        QDir(target).removeRecursively();
    }
};

TEST_F(HostileContainerTest, BadEntriesRejectTheWholeContainer)
{
    const QByteArray head = RecordWithMagic(0x5C3E1700);
    const QPair<QString, QByteArray> good{QStringLiteral("file_sp.qdt"), "x"};
    // The bad entry comes second, behind a good one. An unpack that wrote entries as it read them
    // would have left file_sp.qdt behind before it noticed.
    auto with = [&](const QString& name) { return BuildContainer(head, {good, {name, "data"}}); };
    QByteArray longLength = BuildContainer(head, {good});
    // The name is there in full, 260 characters in 520 bytes, so the refusal comes from the limit
    // of 259 and not from data running out.
    PutU32(longLength, 260);
    longLength += Utf16Le(QString(260, u'a'));
    QByteArray hugeLength = BuildContainer(head, {good});
    // Nothing follows the field. The expected message is about the length and not a read error, so
    // the value is judged before a name is read with it.
    PutU32(hugeLength, 0xFFFFFFFF);
    QByteArray zeroLength = BuildContainer(head, {good});
    // The first zero is the name length and the second the content length, so the entry is
    // complete and only its empty name is wrong.
    PutU32(zeroLength, 0);
    PutU32(zeroLength, 0);
    QByteArray beyondEnd = BuildContainer(head, {good, {QStringLiteral("file_gr.qdt"), "abc"}});
    // The last 7 bytes are a length of 3 and the content abc. Setting the length to 4 makes the
    // entry end one byte past the container.
    SetU32(beyondEnd, beyondEnd.size() - 7, 4);

    // Two kinds of refusal are told apart. A name with a separator, a NUL or two dots in a row is
    // invalid in itself; a well-formed name that is not one of a tree's files is unknown.
    ExpectRefused(with(QStringLiteral("../file_gr.qdt")), "parent folder",
                  QStringLiteral("Ongeldige bestandsnaam"));
    ExpectRefused(with(QStringLiteral("sub/file_gr.qdt")), "slash", QStringLiteral("Ongeldige bestandsnaam"));
    ExpectRefused(with(QStringLiteral("sub\\file_gr.qdt")), "backslash",
                  QStringLiteral("Ongeldige bestandsnaam"));
    ExpectRefused(with(QStringLiteral("/tmp/file_gr.qdt")), "absolute",
                  QStringLiteral("Ongeldige bestandsnaam"));
    // A function that stops at the NUL would see file_gr.qdt, a proper member, so the whole stored
    // length has to be looked at.
    ExpectRefused(with(QStringLiteral("file_gr.qdt") + QChar(0) + QStringLiteral("x")), "NUL",
                  QStringLiteral("Ongeldige bestandsnaam"));
    ExpectRefused(with(QStringLiteral("file..qdt")), "two dots", QStringLiteral("Ongeldige bestandsnaam"));
    ExpectRefused(with(QStringLiteral("file_zz.qdt")), "no member of a tree",
                  QStringLiteral("Onbekend bestand"));
    ExpectRefused(with(QStringLiteral("HK")), "the lock file", QStringLiteral("Onbekend bestand"));
    // It matches the good entry before it when case is ignored, so both would claim the same
    // member.
    ExpectRefused(with(QStringLiteral("FILE_SP.QDT")), "duplicate in another case",
                  QStringLiteral("komt meer dan eens voor"));
    ExpectRefused(longLength, "name over 259 characters",
                  QStringLiteral("Ongeldige lengte bestandsnaam (260)"));
    ExpectRefused(hugeLength, "name length 4G", QStringLiteral("Ongeldige lengte bestandsnaam"));
    ExpectRefused(zeroLength, "empty name", QStringLiteral("Ongeldige lengte bestandsnaam (0)"));
    ExpectRefused(beyondEnd, "length beyond the end", QStringLiteral("loopt voorbij het einde"));
}

TEST_F(HostileContainerTest, ANameOf259CharactersIsReadButMustStillBeAMember)
{
    QByteArray bytes = RecordWithMagic(0x5C3E1700);
    // The name is 4 + 255 = 259 characters, the longest that is read. The expected reason is the
    // unknown name and not its length, which fixes the limit between 259 and 260.
    PutU32(bytes, 259);
    bytes += Utf16Le(QStringLiteral("file") + QString(255, u'a'));
    PutU32(bytes, 0);
    ExpectRefused(bytes, "259 characters", QStringLiteral("Onbekend bestand"));
}

// Every prefix of a small container: a cut at an entry's end is a smaller valid
// container; any other cut is refused before anything is written.
TEST_F(HostileContainerTest, AContainerCutAtAnyOffsetIsRefusedOrUnpacksWhatItHolds)
{
    const QByteArray full = PackTree(QStringLiteral("Smit"), TinyContent);
    const std::vector<ParsedEntry> entries = ParseContainer(full);
    ASSERT_EQ(entries.size(), 51u);
    const QString container = dir.FilePath(QStringLiteral("cut.stwf"));
    const QString target = dir.MakeDir(QStringLiteral("uit"));
    // The full size is left out, as that container is not cut.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        WriteFileBytes(container, full.left(cut));
        size_t whole = 0;
        // The end of the record is a valid end as well: at 1955 bytes the container is refused, at
        // 1956 it is accepted with no members, and at 1957 it ends inside the first name length
        // and is refused again.
        bool atBoundary = cut == 1956;
        for (const ParsedEntry& e : entries) {
            const qsizetype end = e.contentStart + e.content.size();
            // Counts the entries that lie wholly before the cut, which is the number of files an
            // accepted container must give.
            if (end <= cut) ++whole;
            if (end == cut) atBoundary = true;
        }
        StamboomEigenschappen back{};
        Recorder progress;
        const bool accepted =
            StamboomContainer::UnPack(back, container, QStringLiteral("Smit"), target, progress.Voortgang());
        const QString message = progress.shown.join(u'|');
        // ASSERT instead of EXPECT, so the loop ends at the first wrong cut and does not go on to
        // report the ones after it.
        ASSERT_EQ(accepted, atBoundary) << "cut " << cut << " " << message.toStdString();
        ASSERT_EQ(progress.shown.size(), accepted ? 0 : 1) << "cut " << cut;
        if (!accepted) {
            ASSERT_TRUE(AllFilesBelow(target).isEmpty()) << "cut " << cut;
            // A cut inside a content leaves the entry's length readable, so that length is found
            // to reach past the end, which has a message of its own. Anywhere else a fixed part or
            // a name comes up short, and that is a plain read error.
            const bool inContent =
                cut > 1956 && std::any_of(entries.begin(), entries.end(), [&](const ParsedEntry& e) {
                    return cut >= e.contentStart && cut < e.contentStart + e.content.size();
                });
            if (!inContent) {
                ASSERT_EQ(message, QStringLiteral("Leesfout")) << "cut " << cut;
            }
        } else {
            ASSERT_EQ(size_t(AllFilesBelow(target).size()), whole) << "cut " << cut;
            // An accepted cut fills the target, and a target that holds files is refused, so it is
            // emptied and made again before the next cut.
            QDir(target).removeRecursively();
            QDir().mkpath(target);
        }
    }
}

// ---- links in the folders of a tree: never followed, always told

namespace {

class LinkedPlacesTest : public SavedTreeTest
{
public:
    QString member(const char* suffix) const { return werkmap + QStringLiteral("/Smit") + QLatin1String(suffix); }

    // Passes no progress, so the tests that use it look for the reason of a refusal in the log.
    bool UnpackInto(const QString& target)
    {
        return StamboomContainer::UnPack(record, container(), QStringLiteral("Smit"), target);
    }
};

bool ContainsBytes(const QByteArray& container, const QByteArray& bytes)
{
    return container.contains(bytes);
}

} // namespace

TEST_F(LinkedPlacesTest, PackRefusesAMemberThatIsALink)
{
    for (const char* suffix : {".ini", "_pl.qdt", "_xpi.qdt"}) {
        SCOPED_TRACE(suffix);
        progress = Recorder();
        // The text is unlike the contents of the tree, so it can be searched for in the container
        // afterwards.
        OutsideFile outside("outside bytes that must not be packed");
        const QString path = member(suffix);
        ASSERT_TRUE(RemoveFile(path));
        outside.PlantLink(path);
        LogCapture log;
        EXPECT_FALSE(PackAgain());
        ASSERT_EQ(progress.shown.size(), 1);
        EXPECT_EQ(progress.shown[0], QStringLiteral("Stamboombestand bewaren: [FOUT] Bestand ") + path +
                                         QStringLiteral(" is een symbolische koppeling"));
        EXPECT_TRUE(log.Contains(progress.shown[0]));
        EXPECT_TRUE(ReadFileBytes(container()) == old) << "the old container stays";
        EXPECT_FALSE(ContainsBytes(ReadFileBytes(container()), "outside bytes"));
        EXPECT_TRUE(TemporariesOf(container()).isEmpty());
        outside.ExpectUnchanged();
        // Removes the link and not the file it points to. A plain file takes its place, so the
        // next round can fail only on the link it plants itself.
        ASSERT_TRUE(RemoveFile(path));
        WriteFileBytes(path, "m");
        ASSERT_TRUE(SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL));
    }
}

TEST_F(LinkedPlacesTest, PackRefusesAWorkingFolderThatIsALink)
{
    // The real folder moves away; a link to it takes its place.
    const QString real = werkmap + QStringLiteral("_echt");
    // The members behind the link are whole and in order, so the link itself is the only reason
    // left for refusing.
    ASSERT_TRUE(QDir().rename(werkmap, real));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(werkmap).constData()), 0);
    EXPECT_FALSE(PackAgain());
    ASSERT_EQ(progress.shown.size(), 1);
    EXPECT_EQ(progress.shown[0],
              QStringLiteral("Stamboombestand bewaren: [FOUT] Werkmap is een symbolische koppeling ") + werkmap);
    EXPECT_TRUE(ReadFileBytes(container()) == old);
}

TEST_F(LinkedPlacesTest, ALinkWhereTheOldTemporaryNameWasIsLeftAlone)
{
    OutsideFile outside;
    // This is the plain _tmp name. A pack that opened it for writing would follow the link and
    // overwrite the outside file.
    const QString planted = outside.PlantLink(container() + QStringLiteral("_tmp"));
    ASSERT_TRUE(PackAgain()) << (progress.shown.isEmpty() ? "" : progress.shown[0].toStdString());
    outside.ExpectUnchanged();
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    EXPECT_FALSE(QFileInfo(container()).isSymLink()) << "the container is a file of its own";
    EXPECT_EQ(ParseContainer(ReadFileBytes(container())).size(), 51u);
    // The planted link is the only match, so the pack used another name for its temporary file and
    // removed that one again.
    EXPECT_EQ(TemporariesOf(container()), QStringList{QStringLiteral("Smit.stwf_tmp")});
}

TEST_F(LinkedPlacesTest, UnpackRefusesLinkedOrSharedMemberPlacesBeforeWritingAnything)
{
    struct Case
    {
        const char* what;
        std::function<void(const OutsideFile&, const QString&)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"symbolic link", [](const OutsideFile& o, const QString& p) { o.PlantLink(p); },
         "is een symbolische koppeling"},
        {"hard link",
         [](const OutsideFile& o, const QString& p) {
             // A hard link is an ordinary file to a check for symbolic links; only its count of
             // names gives it away. Writing to it would change the outside file, as both names
             // lead to the same data.
             ASSERT_EQ(::link(QFile::encodeName(o.Path()).constData(), QFile::encodeName(p).constData()), 0);
         },
         "heeft meer dan een naam"},
        {"FIFO",
         [](const OutsideFile&, const QString& p) {
             // Opening a FIFO can block until another process opens the other end, so the kind of
             // file has to be looked at before it is opened.
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0);
         },
         "is geen gewoon bestand"},
    };
    const QStringList& suffixes = TreeFileSuffixes();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutsideFile outside;
        // Each round has its own target, as the planted entry of the round before stays where it
        // is.
        const QString target = dir.MakeDir(QStringLiteral("uit%1").arg(round++));
        // A member in the middle of the list: nothing before it may be written either.
        const QString place = target + QStringLiteral("/Smit") + suffixes[20];
        c.plant(outside, place);
        LogCapture log;
        EXPECT_FALSE(UnpackInto(target));
        EXPECT_TRUE(log.Contains(QStringLiteral("Stamboombestand openen: [FOUT] Bestand [") + place +
                                 QStringLiteral("] ") + QLatin1String(c.reason)));
        outside.ExpectUnchanged();
        // The planted entry is still there and still alone, so the twenty members before it in the
        // list were not written either.
        EXPECT_EQ(AllFilesBelow(target), QStringList{QStringLiteral("Smit") + suffixes[20]});
    }
}

TEST_F(LinkedPlacesTest, UnpackRefusesATargetFolderThatIsALink)
{
    OutsideFile outside;
    const QString target = outside.PlantFolderLink(dir.FilePath(QStringLiteral("uit")));
    // With a slash at the end the system resolves the link and reports the folder behind it, so a
    // check on the path as given would miss it. Both spellings must be refused, and the message
    // repeats the one that was given.
    for (const QString& given : {target, target + u'/'}) {
        LogCapture log;
        EXPECT_FALSE(UnpackInto(given));
        EXPECT_TRUE(log.Contains(QStringLiteral("Stamboombestand openen: [FOUT] Map [") + given +
                                 QStringLiteral("] is een symbolische koppeling")));
        outside.ExpectUnchanged(); // no member landed beside the outside file
    }
}
