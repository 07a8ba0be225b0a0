// A process killed at any moment while it changes a tree's member files must
// leave every file in the state before or after one of its changes, never torn,
// and every file it began to change marked as changed, so that the next start
// knows the tree was not saved. The test runs this binary again as the writer and
// kills it at each file-system change it makes in turn.

#include "TxtFileTestSupport.h"

#include "platform/FileAttributes.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "store/DataFile.h"
#include "store/IndexFile.h"
#include "store/JoinFile.h"
// The writer's file-system changes, counted.
#include "support/ChildRun.h"
#include "support/FileSystemSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <map>
#include <set>

namespace {

#pragma pack(push, 1)
struct IndexEntry
{
    std::uint32_t key = 0;
    std::uint32_t value = 0;
};
#pragma pack(pop)

struct ByKey
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const IndexEntry*>(key)->key,
                   b = static_cast<const IndexEntry*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<IndexEntry*>(entries)[i], &static_cast<IndexEntry*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<IndexEntry*>(entries)[i], static_cast<IndexEntry*>(entries)[j]);
    }
};

const char* const kFolderVariable = "STW_STORE_CRASH_FOLDER";
const char* const kKillVariable = "STW_STORE_CRASH_KILL_AT";

const QString kPersons = QStringLiteral("t_sp.qdt"); // data file, direct
const QString kBirths = QStringLiteral("t_sg.qdt");  // data file, memory mode
const QString kIndex = QStringLiteral("t_ix.qdt");   // index file
const QString kLinks = QStringLiteral("t_sfkp.qdt"); // link file
const QString kTexts = QStringLiteral("t_vn.qdt");   // text store
const QString kNotes = QStringLiteral("t_at.qdt");   // notes tree
const QStringList kMembers{kPersons, kBirths, kIndex, kLinks, kTexts, kNotes};

FEIT_KOPPELING Link(std::uint32_t n1, std::int32_t k1, std::uint32_t n2, std::int32_t k2)
{
    FEIT_KOPPELING link;
    link.Nummer1 = n1;
    link.Soort1 = k1;
    link.Nummer2 = n2;
    link.Soort2 = k2;
    return link;
}

AantekeningBoom Notes(int generation)
{
    AantekeningBoom boom;
    const std::int32_t top = boom.VoegToe(-1, QStringLiteral("Bronnen"), 0, generation > 0);
    for (int i = 0; i <= generation; ++i)
        boom.VoegToe(top, QStringLiteral("Notitie %1").arg(i), 10 + i, false);
    return boom;
}

// The member files of one tree, open as the program keeps them open.
struct OpenStore
{
    explicit OpenStore(const QString& folder)
        : persons(true), births(false),
          index(BindKeyCompare<&ByKey::CompareKey>(&owner), BindEntryCompare<&ByKey::CompareEntries>(&owner),
                BindEntrySwap<&ByKey::Swap>(&owner), true),
          links(true), texts(folder + "/" + kTexts, QStringLiteral("Voornaam"), true)
    {
        // The program after a crash: the tree's writer, which settles companions.
        for (MemberFile* file : std::initializer_list<MemberFile*>{&persons, &births, &index, &texts})
            file->ZetRepairsCompanions(true);
        links.ZetRepairsCompanions(true);
        bound = persons.Init(folder + "/" + kPersons, QStringLiteral("Personen")) &&
                births.Init(folder + "/" + kBirths, QStringLiteral("Geboorten")) &&
                index.Init(folder + "/" + kIndex, QStringLiteral("Index")) && index.Read() &&
                links.Init(folder + "/" + kLinks, QStringLiteral("Feitenkoppelingen")) && texts.Init(3, false);
    }

    // Every member file was bound and read.
    bool bound = false;

    ByKey owner;
    DataFile<PERSOON> persons;
    DataFile<GEBOORTE> births;
    IndexFile<IndexEntry> index;
    JoinFile<FEIT_KOPPELING> links;
    TxtFile<char16_t> texts;
};

template <class T> QByteArray Records(DataFile<T>& file)
{
    QByteArray bytes = QByteArray::number(file.Count()) + ':';
    for (std::uint32_t n = 0; n < file.Count(); ++n) {
        T record{};
        bytes += QByteArray::number(file.LeesRecordUitDataBestand(record, n)) + BytesOf(record);
    }
    return bytes;
}

// What a reader of the store sees of each member file; the deleted-slot counter
// of a data file is a hint for packing and is left out.
std::map<QString, QByteArray> Contents(const QString& folder)
{
    OpenStore store(folder);
    std::map<QString, QByteArray> seen;
    if (!store.bound) {
        ADD_FAILURE() << "a member file in " << folder.toStdString() << " could not be bound";
        return seen;
    }
    seen[kPersons] = Records(store.persons);
    seen[kBirths] = Records(store.births);
    QByteArray entries = QByteArray::number(store.index.Count()) + ':';
    for (std::uint32_t i = 0; i < store.index.Count(); ++i)
        entries += BytesOf(store.index[i]);
    seen[kIndex] = entries;
    QByteArray links = QByteArray::number(store.links.Count()) + ':';
    for (std::uint32_t i = 0; i < store.links.Count(); ++i)
        links += BytesOf(store.links[i]);
    seen[kLinks] = links;
    QByteArray texts = QByteArray::number(store.texts.Count()) + ':';
    for (std::uint32_t p = 0; p < store.texts.Count(); ++p) {
        std::uint32_t id = 0, alias = 0;
        const QString text = store.texts.TextAndAliasBySortedPosition(p, id, alias);
        texts += QByteArray::number(id) + '/' + QByteArray::number(alias) + '=' + text.toUtf8() + ';';
    }
    seen[kTexts] = texts;
    AantekeningBoom notes;
    // A notes file that cannot be read matches no state the writer left.
    seen[kNotes] = AantekeningFile(folder + "/t", nullptr).LeesBoom(notes) ? AantekeningFile::Bytes(notes)
                                                                           : QByteArray("unreadable");
    return seen;
}

// The changes the writer makes, in order.
const std::vector<std::function<void(OpenStore&, const QString& folder)>> kChanges = {
    [](OpenStore& s, const QString&) { s.persons.Append(Pattern<PERSOON>(90), true); },
    [](OpenStore& s, const QString&) { s.persons.Write(Pattern<PERSOON>(91), 0, true); },
    [](OpenStore& s, const QString&) { s.persons.Delete(1, true); },
    // The pack drops the deleted slot: the old file or the packed one.
    [](OpenStore& s, const QString&) {
        EXPECT_EQ(s.persons.PackRecords([](PERSOON&, std::uint32_t) {}, {}).stand,
                  objDataFile::PackUitkomst::Stand::Gepakt);
    },
    [](OpenStore& s, const QString&) {
        s.births.Append(Pattern<GEBOORTE>(92), true);
        s.births.Write(Pattern<GEBOORTE>(93), 0, true);
        EXPECT_TRUE(s.births.Flush());
    },
    // The index was read through a map of its file: its first change goes to a
    // journal (which names the file by the CRC taken after the opening), then
    // into a new file.
    [](OpenStore& s, const QString&) {
        EXPECT_GT(s.index.MappedBlocks(), 0u);
        EXPECT_GE(s.index.AddOwn(IndexEntry{1500, 77}), 0);
        EXPECT_TRUE(s.index.FoldJournal());
    },
    [](OpenStore& s, const QString&) {
        for (std::uint32_t i = 0; i < s.index.Count(); ++i)
            s.index[i].value += 1;
        s.index.Write(true);
    },
    // A link goes to the journal first; the fold writes it into the file.
    [](OpenStore& s, const QString&) {
        s.links.Add(Link(5, 2, 9, 3));
        EXPECT_TRUE(s.links.FoldJournal());
    },
    [](OpenStore& s, const QString&) { s.texts.SetText(QStringLiteral("Willemijn"), true); },
    [](OpenStore& s, const QString&) { s.texts.DeleteText(1, true); },
    // Many texts released as one change: all of them or none.
    [](OpenStore& s, const QString&) {
        EXPECT_EQ(s.texts.DeleteTexts({2, 3}, true).size(), 2u);
    },
    // The pack of the text store: the old file or the packed one, which keeps
    // the highest id in a released record; the next text gets the id after it.
    [](OpenStore& s, const QString&) { EXPECT_FALSE(s.texts.PackStore({}).stopped); },
    [](OpenStore& s, const QString&) { EXPECT_EQ(s.texts.SetText(QStringLiteral("Xander"), true), 4u); },
    [](OpenStore&, const QString& folder) {
        const AantekeningBoom notes = Notes(1);
        AantekeningFile(folder + "/t", &notes).WriteTree();
    },
};

// Changes that each first meet a write cut short, which is refused and taken
// back, and are then made again once the fault is gone. An overwrite in place
// is cut short only where the bytes it got out leave the record as before or
// as after (a status, an id), and a bulk append inside its first record: whole
// records a short write got out before a kill are found until the cut-back.
template <class File, class Attempt> void CutShortThenAgain(File& file, MemberFaults fault, Attempt&& attempt)
{
    file.ZetTestFaults(std::move(fault));
    EXPECT_FALSE(attempt());
    file.ZetTestFaults({});
    EXPECT_TRUE(attempt());
}

MemberFaults Passing(std::int64_t budget)
{
    MemberFaults fault = MemberFaults::Writes(budget);
    fault.transient = true;
    return fault;
}

const std::vector<std::function<void(OpenStore&, const QString& folder)>> kShortChanges = {
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.persons, MemberFaults::Writes(60),
                          [&] { return s.persons.Append(Pattern<PERSOON>(94), true); });
    },
    [](OpenStore& s, const QString&) {
        const PERSOON two[] = {Pattern<PERSOON>(95), Pattern<PERSOON>(96)};
        CutShortThenAgain(s.persons, MemberFaults::Writes(100),
                          [&] { return s.persons.AppendAll(two, 2, true); });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.persons, Passing(1), [&] { return s.persons.Delete(2, true); });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.persons, Passing(3),
                          [&] { return s.persons.Write(Pattern<PERSOON>(97), 0, true); });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.texts, MemberFaults::Writes(20),
                          [&] { return s.texts.SetText(QStringLiteral("Cornelis"), true) != 0; });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.texts, MemberFaults::Writes(20), [&] {
            return s.texts.ZetTexts({QStringLiteral("Dirk"), QStringLiteral("Eva")}, true)[1] != 0;
        });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.texts, Passing(5), [&] { return s.texts.DeleteText(1, true) == 0; });
    },
    [](OpenStore& s, const QString&) {
        CutShortThenAgain(s.texts, MemberFaults::Writes(20), [&] {
            return !s.texts.DeleteTexts({2, 3}, true).empty();
        });
    },
};

// The writer: opens the store in the folder and makes the changes, killed at the
// step the parent chose. Without a step it saves each file after each change as
// a snapshot and writes down how many steps it took.
void RunChanges(const std::vector<std::function<void(OpenStore&, const QString& folder)>>& changes)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of a StoreCrash test";
    killAtStep = qEnvironmentVariable(kKillVariable).toLongLong();
    OpenStore store(folder);
    ASSERT_TRUE(store.bound);
    for (size_t change = 0; change < changes.size(); ++change) {
        stepsArmed = true;
        changes[change](store, folder);
        stepsArmed = false;
        if (killAtStep == 0)
            for (const QString& name : kMembers)
                WriteFileBytes(folder + QStringLiteral("/snapshot%1/").arg(change) + name,
                               ReadFileBytes(folder + "/" + name));
    }
    if (killAtStep == 0) WriteFileBytes(folder + "/steps", QByteArray::number(stepsTaken.load()));
}

TEST(StoreCrashChild, WriterChild)
{
    RunChanges(kChanges);
}

TEST(StoreCrashChild, ShortWriteChild)
{
    RunChanges(kShortChanges);
}

class StoreCrash : public StoreFixture
{
protected:
    // The tree as the last save left it: every member file unmarked.
    void PutSavedTree(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, bytes] : m_saved) {
            WriteFileBytes(folder + "/" + name, bytes);
            WriteFileAttributes(folder + "/" + name, 0);
        }
    }

    void MakeSavedTree()
    {
        QByteArray persons = Header();
        for (std::uint8_t i = 0; i < 3; ++i)
            persons += Slot(0, Pattern<PERSOON>(i));
        m_saved[kPersons] = persons;
        m_saved[kBirths] = Header() + Slot(0, Pattern<GEBOORTE>(7));
        QByteArray index(20, '\0');
        // Large enough to be read through a map of the file.
        for (std::uint32_t k = 0; k < 20000; ++k)
            index += Le32(k) + Le32(k * 3);
        m_saved[kIndex] = index;
        m_saved[kTexts] = WideRec(kIgnoreCase, 1, 0, QStringLiteral("Anna")) +
                          WideRec(kNext, 2, 0, QStringLiteral("Bernard"));
        m_saved[kNotes] = AantekeningFile::Bytes(Notes(0));
        const QString work = WorkPath(QStringLiteral("template"));
        ASSERT_TRUE(QDir().mkpath(work));
        {
            JoinFile<FEIT_KOPPELING> links(true);
            ASSERT_TRUE(links.Init(work + "/" + kLinks, QStringLiteral("Feitenkoppelingen")));
            ASSERT_TRUE(links.Add(Link(1, 1, 2, 2)));
        }
        m_saved[kLinks] = ReadFileBytes(work + "/" + kLinks);
    }

    // Runs the writer on a saved tree; false when it was killed.
    bool RunWriter(const QString& folder, std::int64_t killAt, QString& output,
                   const char* writer = "WriterChild")
    {
        const ChildRunResult run =
            RunTestChild(QStringLiteral("StoreCrashChild.") + QString::fromLatin1(writer),
                         {{kFolderVariable, folder}, {kKillVariable, QString::number(killAt)}});
        output = run.output;
        return run.normalExit && run.exitCode == 0;
    }

    // Runs the child once whole, then kills it at each of its file-system
    // steps in turn: every member file must be found as saved or as after one
    // of the child's changes, never torn; each file in changed must change.
    void KillAtEveryStep(const char* child, std::size_t changes, const QStringList& changed)
    {
        MakeSavedTree();
        const QString full = WorkPath(QStringLiteral("full"));
        PutSavedTree(full);
        QString output;
        ASSERT_TRUE(RunWriter(full, 0, output, child)) << output.toStdString();
        const std::int64_t steps = ReadFileBytes(full + "/steps").toLongLong();
        ASSERT_GT(steps, 20) << "the writer's changes must reach the disk";

        // What a reader may find of each file: the saved state or the state after
        // any one change.
        std::map<QString, std::set<QByteArray>> allowed;
        const QString saved = WorkPath(QStringLiteral("saved"));
        PutSavedTree(saved);
        for (const auto& [name, seen] : Contents(saved))
            allowed[name].insert(seen);
        for (size_t change = 0; change < changes; ++change) {
            const QString state = WorkPath(QStringLiteral("state%1").arg(change));
            ASSERT_TRUE(QDir().mkpath(state));
            for (const QString& name : kMembers)
                WriteFileBytes(state + "/" + name,
                               ReadFileBytes(full + QStringLiteral("/snapshot%1/").arg(change) + name));
            for (const auto& [name, seen] : Contents(state))
                allowed[name].insert(seen);
        }
        for (const QString& name : changed)
            EXPECT_GE(allowed[name].size(), 2u) << name.toStdString() << " is never changed";

        for (std::int64_t step = 1; step <= steps; ++step) {
            const QString folder = WorkPath(QStringLiteral("kill%1").arg(step));
            PutSavedTree(folder);
            ASSERT_FALSE(RunWriter(folder, step, output, child)) << step << ": not killed\n"
                                                                 << output.toStdString();
            for (const QString& name : kMembers) {
                // A rewrite cut short may have left the file under its "old" name
                // only, a pack between its renames under its "$$$" name.
                QString path = folder + "/" + name;
                if (!QFileInfo::exists(path))
                    path += QFileInfo::exists(path + QStringLiteral("$$$")) ? QStringLiteral("$$$")
                                                                            : QStringLiteral("old");
                if (ReadFileBytes(path) != m_saved[name]) {
                    EXPECT_TRUE(ReadFileAttributes(path) & FILE_ATTRIBUTE_ARCHIVE)
                        << name.toStdString() << " changed but unmarked at step " << step;
                }
            }
            std::map<QString, QByteArray> seen;
            try {
                seen = Contents(folder);
            } catch (const StwError& e) {
                ADD_FAILURE() << "step " << step << ": " << e.Message().toStdString();
                continue;
            }
            for (const auto& [name, contents] : seen)
                EXPECT_TRUE(allowed[name].contains(contents))
                    << name.toStdString() << " torn at step " << step;
            QDir(folder).removeRecursively();
        }
    }

    std::map<QString, QByteArray> m_saved;
};

TEST_F(StoreCrash, KilledWriterLeavesEveryFileWhole)
{
    KillAtEveryStep("WriterChild", kChanges.size(), kMembers);
}

// The same with every change first cut short by the disk and made again.
TEST_F(StoreCrash, KilledWriterWithShortWritesLeavesEveryFileWhole)
{
    KillAtEveryStep("ShortWriteChild", kShortChanges.size(), {kPersons, kTexts});
}

} // namespace
