// Record files and text stores bound to a member whose place holds a symbolic
// link to an outside file: nothing is read from, written to or marked on the
// outside file, and the user is told which file was refused.

#include "StoreTestSupport.h"
#include "TxtFileTestSupport.h"

#include "platform/StwError.h"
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

// Whether a shown error or the given message names the path.
bool Told(const QStringList& shown, const QString& thrown, const QString& path)
{
    if (thrown.contains(path)) return true;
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
        QString thrown;
        bool appended = false;
        try {
            DataFile<GROEP> file(direct);
            file.Init(path, "Groep");
            appended = file.Append(Pattern<GROEP>(7), true);
            if (!direct) file.SetDirect(true);
        } catch (const StwError& e) {
            thrown = e.Message();
        }
        EXPECT_FALSE(appended);
        EXPECT_TRUE(Told(ShownErrors(), thrown, path)) << thrown.toStdString();
        outside.ExpectUnchanged();
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(StoreLinks, ATextStoreIsNeitherLoadedNorAppendedThroughALink)
{
    OutsideFile outside(WideRec(kIgnoreCase, 1, 0, QStringLiteral("Buiten")));
    const QString path = WorkPath(QStringLiteral("t_vn.qdt"));
    outside.PlantLink(path);
    QString thrown;
    std::uint32_t id = 0;
    try {
        TxtFile<char16_t> store(path, QStringLiteral("Voornaam"), true);
        store.Init(3, false);
        id = store.SetText(QStringLiteral("Jan"), true);
    } catch (const StwError& e) {
        thrown = e.Message();
    }
    EXPECT_EQ(id, 0u) << "no text was taken";
    EXPECT_TRUE(Told(ShownErrors(), thrown, path)) << thrown.toStdString();
    outside.ExpectUnchanged();
}

} // namespace
