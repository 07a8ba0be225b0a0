/*
 * Checks a registry lookalike that keeps its keys and values in an ini file. The fixture points
 * the process-wide store path at a fresh temporary folder before each test and resets it
 * afterwards, so tests share no stored data. A Registry object carries one open key: OpenKey sets
 * it, and reads, writes and deletes act on it. Several tests write through one object and read
 * through another, or through IniFile, to prove that the data went through the file.
 */
#include "platform/Registry.h"
#include "platform/IniFile.h"
#include "platform/StwError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The leading backslash makes this path absolute, so it opens the same key whatever key is open.
// Section names in the store lack it, hence the mid(1) where IniFile reads this key.
const QString ProgramKey = QStringLiteral("\\Software\\Dodidezov Stirwen\\Stirwen");
const QString EmulationKey =
    QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Neither config nor Stirwen exists yet, so creating the first key has to make the folders
        // as well.
        m_store = m_dir.filePath(QStringLiteral("config/Stirwen/registry.ini"));
        Registry::ZetStorePath(m_store);
    }
    // An empty path brings back the default. The path is static, so without this a later test
    // would use a folder that is already deleted.
    void TearDown() override { Registry::ZetStorePath(QString()); }

    QTemporaryDir m_dir;
    QString m_store;
};

TEST_F(RegistryTest, StorePathDefaultsToTheConfigurationFolder)
{
    Registry::ZetStorePath(QString());
    EXPECT_TRUE(Registry::StorePath().endsWith(QStringLiteral("/registry.ini")));
    EXPECT_NE(Registry::StorePath(), m_store);
    Registry::ZetStorePath(m_store);
    EXPECT_EQ(Registry::StorePath(), m_store);
}

TEST_F(RegistryTest, MissingKeyOpensOnlyWhenItMayBeCreated)
{
    Registry reg;
    // A refused open must leave no trace: no current key and no store file.
    EXPECT_FALSE(reg.OpenKey(ProgramKey, false));
    EXPECT_TRUE(reg.CurrentPath().isEmpty());
    EXPECT_FALSE(QFile::exists(m_store));

    ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Dodidezov Stirwen\\Stirwen"));
    EXPECT_TRUE(QFile::exists(m_store));
    // A new key has no values: the language reads as empty, not as an error.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Language")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QString());

    Registry other;
    // Lookup ignores case and stray leading or trailing backslashes. Creating the full path also
    // made its parents exist.
    EXPECT_TRUE(other.KeyExists(QStringLiteral("software\\DODIDEZOV STIRWEN\\stirwen")));
    EXPECT_TRUE(other.KeyExists(QStringLiteral("\\Software\\Dodidezov Stirwen")));
    EXPECT_TRUE(other.KeyExists(QStringLiteral("Software\\")));
    // Names match per whole part: "Dodidezov" is just the beginning of "Dodidezov Stirwen", so it
    // is no key.
    EXPECT_FALSE(other.KeyExists(QStringLiteral("Software\\Dodidezov")));
    EXPECT_TRUE(other.OpenKey(QStringLiteral("SOFTWARE\\Dodidezov Stirwen\\Stirwen"), false));
}

TEST_F(RegistryTest, ValuesPersistWithTheirTypes)
{
    {
        // The writing object is gone before the reading one is made, so the values below can't
        // come from its memory.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(EmulationKey, true));
        reg.WriteInteger(QStringLiteral("Stirwen.exe"), 11001);
        reg.WriteInteger(QStringLiteral("Negative"), -2);
        // Opened while EmulationKey is still open; without the leading backslash this would become
        // a subkey of it.
        ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
        reg.WriteString(QStringLiteral("Language"), QStringLiteral("English"));
        // The empty name is the key's default value, which the store keeps under "@".
        reg.WriteString(QStringLiteral(""), QStringLiteral("default value"));
        reg.WriteString(QStringLiteral("Empty"), QString());
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(EmulationKey, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("stirwen.EXE")), 11001);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Negative")), -2);
    ASSERT_TRUE(reg.OpenKey(ProgramKey, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QStringLiteral("English"));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default value"));
    // An empty string is a stored value; ReadString alone can't tell it from a missing one,
    // ValueExists can.
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Empty")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QString());

    // The store is an ordinary settings file that a person can read.
    const IniFile ini(m_store);
    // Integers are stored as eight hexadecimal digits: 11001 = 2*4096 + 10*256 + 15*16 + 9, so
    // 2af9, padded with zeros.
    EXPECT_EQ(ini.ReadString(EmulationKey, QStringLiteral("Stirwen.exe"), {}),
              QStringLiteral("dword:00002af9"));
    // Negative numbers are stored in 32-bit two's complement: -2 becomes fffffffe and must read
    // back as -2.
    EXPECT_EQ(ini.ReadString(EmulationKey, QStringLiteral("Negative"), {}), QStringLiteral("dword:fffffffe"));
    EXPECT_EQ(ini.ReadString(ProgramKey.mid(1), QStringLiteral("Language"), {}),
              QStringLiteral("sz:English"));
    EXPECT_EQ(ini.ReadString(ProgramKey.mid(1), QStringLiteral("@"), {}), QStringLiteral("sz:default value"));
}

TEST_F(RegistryTest, WrongTypeOrMissingValueFailsAsTheRegistryDoes)
{
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    reg.WriteInteger(QStringLiteral("Language"), 3);
    reg.WriteString(QStringLiteral("Count"), QStringLiteral("12"));
    // The stored type decides, not the text: "12" written as a string is not converted to a
    // number.
    EXPECT_THROW(reg.ReadString(QStringLiteral("Language")), StwError);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Count")), StwError);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), StwError);
    // A missing string reads as empty, while a missing integer throws, since any number returned
    // could be mistaken for a stored one.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
}

TEST_F(RegistryTest, HandEditedValuesThatAreNotOursAreErrors)
{
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    }
    IniFile ini(m_store);
    const QString key = ProgramKey.mid(1);
    // In order: no type prefix, no digits, nine digits where eight fit, a sign, letters that are
    // not hexadecimal, and a type without its colon. Each text serves as both name and data, so a
    // failure message shows which one it was.
    const char* const bad[] = {"plain", "dword:", "dword:123456789", "dword:-1", "dword:xyz", "sz"};
    for (const char* data : bad)
        ini.WriteString(key, QString::fromLatin1(data), QString::fromLatin1(data));
    // The edits must be in the file before the new Registry looks for them.
    ini.UpdateFile();
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProgramKey, false));
    for (const char* data : bad)
        EXPECT_THROW(reg.ReadInteger(QString::fromLatin1(data)), StwError) << data;
    EXPECT_THROW(reg.ReadString(QStringLiteral("plain")), StwError);
}

TEST_F(RegistryTest, RelativeKeysCountFromTheOpenKey)
{
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), true));
    // No leading backslash, so this counts from Software; both levels are created at once and the
    // trailing backslash is dropped.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Sub\\Deeper\\"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Sub\\Deeper"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software"));
    reg.CloseKey();
    EXPECT_TRUE(reg.CurrentPath().isEmpty());
    // With no key open the name counts from the root, where there is no Deeper; the existing one
    // lies under Software\Sub.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Deeper"), false));
}

TEST_F(RegistryTest, NamesTheStoreCannotHoldAreRefused)
{
    Registry reg;
    // A key becomes a section header, so a bracket or line break in it would spoil the file, and
    // outer spaces may not survive reading. The empty path and the lone backslash name no key at
    // all.
    const QString badKeys[] = {QString(), QStringLiteral("\\"), QStringLiteral("Soft]ware"),
                               QStringLiteral("a\nb"), QStringLiteral(" Padded")};
    for (const QString& key : badKeys)
        EXPECT_FALSE(reg.OpenKey(key, true)) << key.toStdString();
    EXPECT_FALSE(QFile::exists(m_store));

    EXPECT_THROW(reg.WriteString(QStringLiteral("Language"), QStringLiteral("x")), StwError); // no key open
    ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    // Likewise for value names: "=" ends a name, "[" opens a section, and "@" is taken by the
    // default value.
    const QString badNames[] = {QStringLiteral("a=b"), QStringLiteral("@"), QStringLiteral("x\r"),
                                QStringLiteral("[x"), QStringLiteral(" y")};
    for (const QString& name : badNames) {
        EXPECT_THROW(reg.WriteInteger(name, 1), StwError) << name.toStdString();
        // Asking after an impossible name is no error; it is simply absent.
        EXPECT_FALSE(reg.ValueExists(name));
    }
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue)
{
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("x"));
    reg.WriteString(QStringLiteral("Other"), QStringLiteral("y"));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("LANGUAGE")));
    // The first delete found the value in spite of the different case, so the second has nothing
    // left to remove.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Language")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Language")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Other")), QStringLiteral("y"));
    EXPECT_TRUE(reg.KeyExists(ProgramKey));
}

TEST_F(RegistryTest, UnwritableStoreFailsWithoutCrashing)
{
    QFile blocker(m_dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    Registry reg;
    EXPECT_FALSE(reg.OpenKey(ProgramKey, true));
    // Reading a string without an open key gives an empty one, whereas writing without a key
    // throws.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QString());
}

TEST_F(RegistryTest, WritesFromSeveralThreadsAreAllKept)
{
    {
        // The key is made beforehand, so the workers can open it without creating it.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(ProgramKey, true));
    }
    constexpr int Threads = 4;
    constexpr int PerThread = 15;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            // Each thread has its own Registry, so they meet only in the shared store. A write
            // that put back an outdated copy of the file would lose another thread's values.
            Registry reg;
            if (!reg.OpenKey(ProgramKey, false)) return;
            // Names and numbers are unique per thread and round: thread 2, round 7 writes V2_7 =
            // 207. All 60 must be found below; a lost one makes ReadInteger throw.
            for (int i = 0; i < PerThread; ++i)
                reg.WriteInteger(QStringLiteral("V%1_%2").arg(t).arg(i), t * 100 + i);
        });
    for (std::thread& w : workers)
        w.join();
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProgramKey, false));
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < PerThread; ++i)
            EXPECT_EQ(reg.ReadInteger(QStringLiteral("V%1_%2").arg(t).arg(i)), t * 100 + i);
}

} // namespace
