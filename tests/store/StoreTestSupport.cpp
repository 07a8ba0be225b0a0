/*
 * Gives each store test the same starting switches and collects the errors that would be shown.
 * SetUp and TearDown reset the same three switches, so no test inherits or leaves a changed one.
 * PutFile and Bound put their files in the folder WorkPath names.
 */
#include "StoreTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

void StoreFixture::SetUp()
{
    nsStirwen::TestMode = false;
    nsStirwen::StoreThreadId = 0;
    nsStirwen::ReadOnlyMode = false;
    // Messages may arrive from another thread, so the list is touched only under the mutex.
    StoreSupport::ZetErrorSink([this](const QString& message) {
        std::lock_guard lock(m_shownMutex);
        m_shown << message;
    });
}

void StoreFixture::TearDown()
{
    // The sink captured this fixture, so it must go before the fixture does.
    StoreSupport::ZetErrorSink({});
    nsStirwen::TestMode = false;
    nsStirwen::StoreThreadId = 0;
    nsStirwen::ReadOnlyMode = false;
}

QString StoreFixture::WorkPath(const QString& name) const
{
    return dir.FilePath(QStringLiteral("bomen/werk/") + name);
}

QString StoreFixture::PutFile(const QString& name, const QByteArray& bytes)
{
    // A read-only file left by an earlier step would refuse the new bytes.
    if (dir.Exists(QStringLiteral("bomen/werk/") + name)) WriteFileAttributes(WorkPath(name), 0);
    const QString path = dir.Write(QStringLiteral("bomen/werk/") + name, bytes);
    WriteFileAttributes(path, 0);
    return path;
}

std::uint32_t StoreFixture::Attributes(const QString& path)
{
    return ReadFileAttributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

QStringList StoreFixture::ShownErrors()
{
    std::lock_guard lock(m_shownMutex);
    return m_shown;
}

DataFile<PERSOON>& PersonFileFixture::Bound(const QByteArray& bytes, bool direct)
{
    file.reset();
    path = PutFile("t_sp.qdt", bytes);
    file = std::make_unique<DataFile<PERSOON>>(direct);
    file->ZetRepairsCompanions(true); // the tree's writer
    // EXPECT, because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(file->Init(path, "Persoon"));
    return *file;
}
