#pragma once
// A small open tree for the backup tests (RecordBoom) with material records and
// media files in a material folder of its own, the backup settings kept and put
// back, and readers of a finished archive: its entries read back whole through
// ZipLezer, and the entry names as the local headers store them.

#include "base/Log.h"
#include "platform/ZipArchief.h"
#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tree/RecordBoom.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

struct ArchiefEntry
{
    QString naam; // as ZipLezer gives it ('/' between folders)
    QByteArray bytes;
    friend bool operator==(const ArchiefEntry&, const ArchiefEntry&) = default;
    friend void PrintTo(const ArchiefEntry& e, std::ostream* os)
    {
        *os << e.naam.toStdString() << " (" << e.bytes.size() << " bytes: " << e.bytes.left(16).toStdString() << ")";
    }
};

// Every entry of the archive, in order, read back through ZipLezer.
inline std::vector<ArchiefEntry> LeesArchief(const QString& archief)
{
    std::vector<ArchiefEntry> uit;
    TempDir uitpak;
    ZipLezer lezer(archief);
    for (int i = 0; i < lezer.Aantal(); ++i) {
        const QString map = uitpak.MakeDir(QStringLiteral("e%1").arg(i));
        lezer.PakUit(i, map, QStringLiteral("inhoud"));
        uit.push_back({lezer.Naam(i), ReadFileBytes(map + QStringLiteral("/inhoud"))});
    }
    return uit;
}

// The entry names exactly as the local headers hold them (UTF-8), walking the
// archive from its first byte.
inline QStringList RuweNamen(const QString& archief)
{
    const QByteArray b = ReadFileBytes(archief);
    QStringList namen;
    qsizetype p = 0;
    while (p + 30 <= b.size() && qFromLittleEndian<quint32>(b.constData() + p) == 0x04034b50u) {
        const quint32 gepakt = qFromLittleEndian<quint32>(b.constData() + p + 18);
        const quint16 lengte = qFromLittleEndian<quint16>(b.constData() + p + 26);
        const quint16 extra = qFromLittleEndian<quint16>(b.constData() + p + 28);
        namen << QString::fromUtf8(b.mid(p + 30, lengte));
        p += 30 + lengte + extra + gepakt;
    }
    return namen;
}

// The names of the files in a folder, hidden ones included.
inline QStringList BestandenIn(const QString& map)
{
    return QDir(map).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class BackupBoom : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        backup = nsStirwenSettings::PreferencesBackup;
        materiaalPad = nsStamboomSettings::Settings().Path;
        media = tmp.path() + QStringLiteral("/Media");
        ASSERT_TRUE(QDir().mkpath(media));
        doelMap = tmp.path() + QStringLiteral("/Kopieen");
        ASSERT_TRUE(QDir().mkpath(doelMap));
        archief = doelMap + QStringLiteral("/Klein_202401011200.qix");
        // The backup takes the log as a file no writer holds.
        StwLog::SluitStamboomLog();
    }

    void TearDown() override
    {
        nsStirwenSettings::PreferencesBackup = backup;
        nsStamboomSettings::Settings().Path = materiaalPad;
        RecordBoom::TearDown();
    }

    // Files on or off, and the material folder (empty: none).
    void ZetMedia(bool files, const QString& map)
    {
        nsStirwenSettings::PreferencesBackup.Files = files;
        nsStamboomSettings::Settings().Path = map;
    }

    // A media file below the material folder with its bytes.
    QByteArray MediaBestand(const QString& relatief, const QByteArray& bytes)
    {
        const QString pad = media + QLatin1Char('/') + relatief;
        QDir().mkpath(QFileInfo(pad).absolutePath());
        WriteFileBytes(pad, bytes);
        return bytes;
    }

    // A material record in the next slot naming the path text (none: no text);
    // verwijderd marks its slot deleted.
    void MateriaalRecord(const std::optional<QString>& pad, bool verwijderd = false)
    {
        ARCHIVE a(static_cast<std::int32_t>(boom->MateriaalRecords.Count() + 1));
        if (pad) a.Pad = boom->Tekstbestand(stwf::MateriaalTekst)->SetText(*pad, true);
        ASSERT_TRUE(boom->MateriaalRecords.Append(a, true));
        if (verwijderd) {
            ASSERT_TRUE(boom->MateriaalRecords.Delete(boom->MateriaalRecords.Count() - 1, true));
        }
    }

    QString Container() const { return boom->Map() + boom->Naam() + QStringLiteral(".stwf"); }
    QString LogBestand() const { return boom->Map() + boom->Naam() + QStringLiteral(".log"); }

    // The two main files as the archive must hold them.
    std::vector<ArchiefEntry> HoofdBestanden() const
    {
        return {{boom->Naam() + QStringLiteral(".stwf"), ReadFileBytes(Container())},
                {boom->Naam() + QStringLiteral(".log"), ReadFileBytes(LogBestand())}};
    }

    nsStirwenSettings::TPreferencesBackup backup;
    QString materiaalPad;
    QString media;
    QString doelMap;
    QString archief;
};
