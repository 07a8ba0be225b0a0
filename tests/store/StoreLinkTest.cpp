// Record files and text stores bound to a member whose place holds a symbolic
// link to an outside file: nothing is read from, written to or marked on the
// outside file, and the user is told which file was refused.

#include "StoreTestSupport.h"
#include "TxtFileTestSupport.h"

#include "store/DataFile.h"
#include "store/TxtFile.h"
#include "support/OutsideFile.h"

namespace {

const QByteArray kGroups = Header() + Slot(0, Pattern<GROEP>(1));

class StoreLinks : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        dir.MakeDir(QStringLiteral("bomen/werk"));
    }
};

// Whether a shown error names the path.
bool Told(const QStringList& shown, const QString& path)
{
    for (const QString& message : shown)
        if (message.contains(path)) return true;
    return false;
}

TEST_F(StoreLinks, ADataFileIsNeitherLoadedNorAppendedThroughALink)
{
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "memory");
        OutsideFile outside(kGroups);
        const QString path = WorkPath(QStringLiteral("t_gr.qdt"));
        outside.PlantLink(path);
        bool appended = false;
        {
            DataFile<GROEP> file(direct);
            ASSERT_TRUE(file.Init(path, "Groep"));
            appended = file.Append(Pattern<GROEP>(7), true);
            EXPECT_TRUE(file.SetDirect(true)) << "no image holds a change";
        }
        EXPECT_FALSE(appended);
        EXPECT_TRUE(Told(ShownErrors(), path)) << ShownErrors().join('|').toStdString();
        outside.ExpectUnchanged();
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(StoreLinks, ATextStoreIsNeitherLoadedNorAppendedThroughALink)
{
    OutsideFile outside(WideRec(kIgnoreCase, 1, 0, QStringLiteral("Buiten")));
    const QString path = WorkPath(QStringLiteral("t_vn.qdt"));
    outside.PlantLink(path);
    std::uint32_t id = 0;
    {
        TxtFile<char16_t> store(path, QStringLiteral("Voornaam"), true);
        EXPECT_FALSE(store.Init(3, false));
        id = store.SetText(QStringLiteral("Jan"), true);
    }
    EXPECT_EQ(id, 0u) << "no text was taken";
    EXPECT_TRUE(Told(ShownErrors(), path)) << ShownErrors().join('|').toStdString();
    outside.ExpectUnchanged();
}

} // namespace
