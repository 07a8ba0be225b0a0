#pragma once
// A templates folder and a plug-in folder of their own for a test of the
// reports window, put back afterwards.

#include "base/nsStirwen.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <initializer_list>

class RapportenMappen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwen::ZetProgramFolder(m_dir.MakeDir(QStringLiteral("program")) + QLatin1Char('/'));
        nsStirwenFolder::ZetShippedTemplatesFolder(m_dir.MakeDir(QStringLiteral("geleverd")));
        nsStirwenSettings::PreferencesReportPath.ReportAndPlugin =
            m_dir.MakeDir(QStringLiteral("plug")) + u'/';
        QDir().mkpath(Sjablonen());
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesReportPath.ReportAndPlugin.clear();
        nsStirwenFolder::ZetShippedTemplatesFolder(QString());
        nsStirwen::ZetProgramFolder(QString());
    }

    static QString Sjablonen() { return nsStirwenFolder::TemplatesFolder(); }
    static QString Plugins() { return nsStirwenFolder::PluginFolder(); }

    // Files at full paths (a name ending in '/' is an empty folder); each file
    // holds its own name, so that none is empty.
    static void Maak(const QString& map, std::initializer_list<const char*> namen)
    {
        for (const char* naam : namen) {
            const QString pad = map + QString::fromUtf8(naam);
            if (pad.endsWith(u'/')) {
                QDir().mkpath(pad);
                continue;
            }
            QDir().mkpath(QFileInfo(pad).absolutePath());
            WriteFileBytes(pad, QByteArray(naam));
        }
    }

    TempDir m_dir;
};
