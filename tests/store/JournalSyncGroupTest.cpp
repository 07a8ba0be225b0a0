// The group that syncs the journals of one edit together at its end: what it
// tells each journal, its answer, the descriptors it closes, and nesting.

#include "StoreTestSupport.h"

#include "store/JournalSyncGroup.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class SyncGroup : public StoreFixture
{
protected:
    // A descriptor of a file with something written to it.
    int Written(const QString& name)
    {
        const QString path = PutFile(name, QByteArray("abc"));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "def", 3), 3);
        return fd;
    }
    static bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
};

TEST_F(SyncGroup, FinishSyncsEveryJournalTellsEachAndAnswersFalseWhenOneFails)
{
    // A pipe cannot be synced: it stands for a journal whose sync fails.
    struct Case
    {
        int files;
        bool failing;
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{3, true}, Case{0, true}}) {
        std::vector<int> fds;
        for (int i = 0; i < c.files; ++i)
            fds.push_back(Written(QStringLiteral("j%1.qdt").arg(i)));
        int pipe[2] = {-1, -1};
        if (c.failing) {
            ASSERT_EQ(::pipe(pipe), 0);
            ::close(pipe[1]);
            fds.insert(fds.begin() + fds.size() / 2, pipe[0]);
        }
        std::vector<int> told(fds.size(), -1);
        JournalSyncGroup group;
        EXPECT_EQ(JournalSyncGroup::Current(), &group);
        for (std::size_t i = 0; i < fds.size(); ++i)
            group.Add(fds[i], [&told, i](bool ok) { told[i] = ok ? 1 : 0; });
        for (const int fd : fds)
            EXPECT_TRUE(IsOpen(fd)) << "not before the end";
        EXPECT_EQ(group.Finish(), !c.failing) << c.files << ' ' << c.failing;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            EXPECT_EQ(told[i], fds[i] == pipe[0] ? 0 : 1) << i;
            EXPECT_FALSE(IsOpen(fds[i])) << i;
        }
        EXPECT_EQ(JournalSyncGroup::Current(), nullptr) << "later changes sync at once";
        EXPECT_TRUE(group.Finish()) << "nothing left to sync";
    }
}

TEST_F(SyncGroup, AnInnerGroupSyncsItsOwnAndTheOuterTheRestWhenItEnds)
{
    std::vector<std::string> told;
    {
        JournalSyncGroup outer;
        outer.Add(Written("a.qdt"), [&told](bool ok) { told.push_back(ok ? "outer" : "outer failed"); });
        {
            JournalSyncGroup inner;
            EXPECT_EQ(JournalSyncGroup::Current(), &inner);
            inner.Add(Written("b.qdt"), [&told](bool ok) { told.push_back(ok ? "inner" : "inner failed"); });
            EXPECT_TRUE(inner.Finish());
            EXPECT_EQ(told, std::vector<std::string>{"inner"});
            EXPECT_EQ(JournalSyncGroup::Current(), &outer);
        }
        EXPECT_EQ(told, std::vector<std::string>{"inner"});
        // Left without Finish, as a refusing edit leaves it.
    }
    EXPECT_EQ(told, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(JournalSyncGroup::Current(), nullptr);
}

} // namespace
