#include "filemaint/Backup.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

QString MetScheiding(QString map)
{
    if (!map.isEmpty() && !map.endsWith(QLatin1Char('/')) && !map.endsWith(QLatin1Char('\\')))
        map += QLatin1Char('/');
    return map;
}

} // namespace

Veiligheidskopie::Veiligheidskopie(Stamboom& boom, const QString& archief, BackupVoortgang* venster, bool sluiten)
    : m_boom(boom), m_venster(venster), m_archief(archief), m_map(boom.Map()), m_naam(boom.Naam())
{
    const QString materiaal = nsStamboomSettings::Path();
    m_metMateriaal = nsStirwenSettings::PreferencesBackup.Files && !materiaal.isEmpty() && !sluiten;
    if (m_metMateriaal) {
        m_materiaalMap = MetScheiding(materiaal);
        m_stapMaximum = boom.MateriaalRecords.Count() + 2;
    }
}

Veiligheidskopie::~Veiligheidskopie()
{
    // The derived part must outlive the run: stop and wait here.
    if (!Suspended() || Finished()) {
        Stop();
        WaitFor();
    }
}

BackupAfloop Veiligheidskopie::Afloop() const
{
    if (!Finished()) return BackupAfloop::Bezig;
    if (m_gelukt) return BackupAfloop::Gelukt;
    return m_stop ? BackupAfloop::Gestopt : BackupAfloop::Mislukt;
}

void Veiligheidskopie::StuurVoortgang()
{
    if (!m_venster) return;
    const std::uint32_t maximum = m_stapMaximum;
    const std::int32_t positie = m_stappen.load();
    BackupVoortgang* venster = m_venster;
    StwThread::Synchronize([venster, maximum, positie] { venster->Voortgang(maximum, positie); });
}

namespace {

std::mutex g_beginSlot;
Veiligheidskopie::BeginHaak g_begin;

} // namespace

Veiligheidskopie::BeginHaak Veiligheidskopie::ZetBeginHaak(BeginHaak haak)
{
    std::lock_guard lock(g_beginSlot);
    std::swap(g_begin, haak);
    return haak;
}

void Veiligheidskopie::Execute()
{
    StwThread::NameThreadForDebugging(QStringLiteral("Veiligheidskopie"));
    BeginHaak begin;
    {
        std::lock_guard lock(g_beginSlot);
        begin = g_begin;
    }
    if (begin) begin();
    try {
        // A fresh install has no backup folder yet: it is made, parents included.
        const QString map = QFileInfo(m_archief).absolutePath();
        if (!QFileInfo(map).isDir() && !QDir().mkpath(map))
            throw StwError(QStringLiteral("Kan map ") + map + QStringLiteral(" niet aanmaken"));
        ZipSchrijver zip(m_archief);
        if (m_metMateriaal) ControleerRuimte(zip);
        for (const char* extensie : {".stwf", ".log"}) {
            if (m_stapHaak) m_stapHaak();
            if (m_stop) break;
            // An empty entry name stores the file under its own name.
            zip.VoegToe(m_map + m_naam + QString::fromLatin1(extensie), QString());
            ++m_stappen;
            StuurVoortgang();
        }
        // A stopped backup puts nothing in place; the older archive stays.
        if (m_stop) return;
        zip.Sluit();
        m_gelukt = true;
    } catch (const std::exception& fout) {
        DeveloperLogException(QStringLiteral("Veiligheidskopie::Execute"), fout);
        throw;
    }
}

void Veiligheidskopie::ControleerRuimte(ZipSchrijver& zip)
{
    const qint64 vrij = m_vrijeRuimte ? m_vrijeRuimte(m_archief) : DiskFreeBytes(m_archief);
    double totaal = 0;
    // The archive reader refuses two entries of one name (they would hold the
    // same file): a path text already taken is passed by.
    QSet<QString> genomen;
    TxtFile<char16_t>* teksten = m_boom.Tekstbestand(stwf::MateriaalTekst);
    for (std::uint32_t i = 0; i < m_boom.MateriaalRecords.Count() && !m_stop; ++i) {
        ++m_stappen;
        StuurVoortgang();
        // A deleted slot still holds its record and is taken like the others;
        // a slot that cannot be read is passed by.
        ARCHIVE record;
        const int gelezen = m_boom.MateriaalRecords.LeesRecordUitDataBestand(record, i);
        if (gelezen != objDataFile::LeesOk && gelezen != objDataFile::LeesVerwijderd) continue;
        if (!teksten || record.Pad == 0) continue;
        const QString tekst = teksten->Tekst(record.Pad);
        if (tekst.isEmpty()) continue;
        // A stored path that would lead out of the material folder (absolute,
        // a drive, "..") is never followed.
        if (!Zip::VeiligeNaam(tekst)) {
            StwLog::Log(QStringLiteral("Veiligheidskopie: materiaal buiten de materiaalmap niet opgenomen: ") + tekst);
            continue;
        }
        if (genomen.contains(tekst)) continue;
        const QString bron = m_materiaalMap + QString(tekst).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(bron);
        if (!info.exists() && !info.isSymLink()) continue;
        try {
            totaal += static_cast<double>(FileSizeOf(bron));
            if (vrij >= 0 && static_cast<double>(vrij) < 1.1 * totaal) {
                const QString melding = QString::fromUtf8(kTeWeinigRuimte);
                if (m_venster) {
                    BackupVoortgang* venster = m_venster;
                    StwThread::Synchronize([venster, melding] { venster->Informatie(melding); });
                } else if (const auto informatie = HuidigeStamboomDiensten().Informatie) {
                    StwThread::Synchronize([informatie, melding] { informatie(melding); });
                } else {
                    StwLog::Log(melding);
                }
                return;
            }
            zip.VoegToe(bron, tekst);
            genomen.insert(tekst);
        } catch (const StwError& fout) {
            // A media file that cannot be read (in use, a link, no access) is
            // left out; the archive goes on without it.
            StwLog::Log(QStringLiteral("Veiligheidskopie: materiaal niet opgenomen: ") + fout.Message());
        }
    }
}

void PruneBackups(const QString& map, const QString& naam, int houden)
{
    const QString voor = naam + QLatin1Char('_');
    const QDir folder(map);
    std::vector<QFileInfo> archieven;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        const QString bestand = info.fileName();
        if (!bestand.startsWith(voor, Qt::CaseInsensitive) || !bestand.endsWith(QStringLiteral(".qix"), Qt::CaseInsensitive))
            continue;
        // "Oud_Familie_20240101.qix" starts with "Oud_" but belongs to Oud_Familie.
        const QString boom = bestand.left(bestand.lastIndexOf(QLatin1Char('_')));
        if (boom.compare(naam, Qt::CaseInsensitive) != 0) continue;
        archieven.push_back(info);
    }
    const std::uint32_t aantal = static_cast<std::uint32_t>(archieven.size());
    const std::uint32_t blijven = static_cast<std::uint32_t>(houden);
    if (aantal <= blijven) return;
    std::stable_sort(archieven.begin(), archieven.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    for (std::uint32_t i = 0; i < aantal - blijven; ++i)
        DeleteFileLogged(archieven[i].absoluteFilePath());
}
