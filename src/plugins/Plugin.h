#pragma once
// One package description: the program itself, its help file, the standard
// report templates or a report plug-in. A value record, copied whole in and out
// of the plug-in list. A description is a text of "key=value" lines; the first
// line must carry a known key, or the text is no description at all (an HTML
// page, an empty first line).
//
// Descriptions published on the program's web site also carry "sha256": the
// digest of the package that "download" names. A package is installed only when
// its bytes have that digest (see thrPlugin).

#include "base/StwVersion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class Plugin
{
public:
    // The kinds of package; each has its own package file name and target folder.
    enum Soort : std::int32_t
    {
        Programma = 0,  // "stirwen.qplg", the program folder
        Help = 1,       // "help.qplg", the program folder
        Rapporten = 2,  // "rapporten.qplg", the program folder (below "Stirwen-sjablonen/")
        Invoeg = 3,     // any other ".qplg": the folder of its description
    };

    Plugin(const QString& name, const QString& folder);

    // Reads description lines into the record. False (and nothing changed) when
    // the list is empty or its first line carries no known key. Keys that do not
    // occur leave their fields as they are, so a second text adds to the first.
    // A version text that is not a version throws StwError; fields stored from
    // earlier lines keep their new values.
    bool Parse(const QStringList& lines);

    const QString& Name() const { return m_name; }
    StwVersion Versie() const { return m_versie; }
    StwVersion HuidigeVersie() const { return m_huidigeVersie; }
    StwVersion ProgrammaVersie() const { return m_programmaVersie; }
    const QString& Folder() const { return m_folder; }
    const QString& Download() const { return m_download; }
    const QString& Info() const { return m_info; }
    const QString& VersionFile() const { return m_versionFile; }
    const QString& Author() const { return m_author; }
    std::int32_t Kind() const { return m_kind; }
    bool Failed() const { return m_failed; }
    // Why the last install of the entry failed, in Dutch ("download mislukt:
    // HTTP 404"); empty when it did not fail.
    const QString& Reden() const { return m_reden; }
    bool NewestUnknown() const { return m_newestUnknown; }
    bool CheckAutoUpdate() const { return m_checkAutoUpdate; }
    // The package's SHA-256 digest in lower-case hexadecimal; empty when the
    // description gives none.
    const QString& Sha256() const { return m_sha256; }

    void SetName(const QString& name) { m_name = name; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    void SetDownload(const QString& download) { m_download = download; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    void SetNewestUnknown(bool value) { m_newestUnknown = value; }
    void ZetFailed(bool value, const QString& reden = QString())
    {
        m_failed = value;
        m_reden = value ? reden : QString();
    }
    void ZetSha256(const QString& digest) { m_sha256 = digest; }

    // Version decisions.
    // A newer version has been published.
    bool UpdateBeschikbaar() const;
    // The running program is recent enough for the package (its "stirwenversion").
    bool GeschiktVoor(const StwVersion& programma) const;

    // The kind that a package file name stands for: "stirwen.qplg" 0,
    // "help.qplg" 1, "rapporten.qplg" 2 (without case), anything else 3.
    static std::int32_t SoortVanBestand(const QString& fileName);

private:
    QString m_name;
    StwVersion m_versie{0, 0, 0, 0};
    StwVersion m_huidigeVersie{0, 0, 0, 0};
    StwVersion m_programmaVersie;
    QString m_folder;
    QString m_download;
    QString m_info;
    QString m_versionFile;
    QString m_author;
    std::int32_t m_kind = Invoeg;
    bool m_failed = false;
    QString m_reden;
    bool m_newestUnknown = true;
    bool m_checkAutoUpdate = false;
    QString m_sha256;
};

using PluginLijst = QList<Plugin>;
