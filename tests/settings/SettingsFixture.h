#pragma once
// A program folder, documents folder and registry of its own for each test, with
// the settings and build flags as at program start, all put back afterwards.

#include "base/nsStirwen.h"
#include "platform/Registry.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwen::ZetProgramFolder(m_dir.MakeDir(QStringLiteral("program")));
        nsStirwenFolder::ZetDocumentsFolder(m_dir.MakeDir(QStringLiteral("documents")));
        // The test's install ships no templates (the build puts the real ones
        // beside the test binaries); a test that wants them names its own.
        nsStirwenFolder::ZetShippedTemplatesFolder(m_dir.FilePath(QStringLiteral("geen-sjablonen")));
        Registry::ZetStorePath(m_dir.FilePath(QStringLiteral("registry.ini")));
        SetBuild(false, false, false);
        nsStirwen::OnlineState = 0;
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::ReadOnlyChoice = false;
        Nsprogrammasettings::ProgramSettings = {};
        nsStirwenSettings::UserSettings = {};
    }

    void TearDown() override
    {
        SetBuild(false, false, false);
        nsStirwen::OnlineState = 0;
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::ReadOnlyChoice = false;
        Nsprogrammasettings::ProgramSettings = {};
        nsStirwenSettings::UserSettings = {};
        Registry::ZetStorePath(QString());
        nsStirwenFolder::ZetDocumentsFolder(QString());
        nsStirwenFolder::ZetShippedTemplatesFolder(QString());
        nsStirwen::ZetProgramFolder(QString());
        nsStirwen::ZetUserSettingsFile(QStringLiteral("Stirwen.ini"));
    }

    static void SetBuild(bool testBuild, bool releaseCandidate, bool testSwitch)
    {
        nsStirwen::IsTestBuild = testBuild;
        nsStirwen::IsReleaseCandidate = releaseCandidate;
        nsStirwen::TestSwitchGiven = testSwitch;
        nsStirwen::BuiltAsTestBuild = testBuild && !testSwitch;
    }

    QString Program(const QString& name) const { return nsStirwen::ProgramFolder() + name; }
    QString ProgramFile() const { return nsStirwen::ProgramSettingsPath(); }
    QString Documents() const { return m_dir.FilePath(QStringLiteral("documents")); }

    // A settings file from lines joined with CR LF.
    static QByteArray Lines(std::initializer_list<const char*> lines)
    {
        QByteArray text;
        for (const char* line : lines)
            text += QByteArray(line) + "\r\n";
        return text;
    }

    TempDir m_dir;
};

// A folder as the settings files store it: '\' separators.
inline QString Stored(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A golden file of this folder, with its LF line ends turned into CR LF.
QByteArray GoldenFile(const QString& name);

// The value of one key line in file bytes, or a null text when the key is absent.
QString LineValue(const QByteArray& file, const QString& section, const QString& key);
