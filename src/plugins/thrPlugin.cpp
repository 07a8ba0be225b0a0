/*
 * Finds the packages on disk, refreshes them from their signed version files and installs
 * packages, all on a worker thread. Execute takes one of two paths: it installs the list as given,
 * or it rebuilds the list from the folders and then reads the version file of each entry. The
 * worker changes the caller's list in place, so the list has to outlive it. Log lines and progress
 * go out through Synchronize. ThreadPlugin starts the worker and lets go of it in one of three
 * ways: the worker's own end notification, Stop(false) or WaitAndStop.
 */
#include "plugins/thrPlugin.h"

#include "base/DescriptionLine.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "plugins/Ondertekening.h"
#include "plugins/PakketInstallatie.h"
#include "settings/WebSite.h"
#include "settings/nsStirwenFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A description on disk is a short text; more is no description.
constexpr qint64 kMaxBeschrijving = 64 * 1024;
// Folders below the plug-in folder deeper than this are not searched.
constexpr int kMaxDiepte = 16;

// An empty folder stays empty; with a slash added it would name the root of the file system.
QString MetSlash(QString map)
{
    if (!map.isEmpty() && !map.endsWith(QLatin1Char('/'))) map += QLatin1Char('/');
    return map;
}

// A byte order mark at the start decides the encoding; a file without one is read as Windows-1252.
QString DecodeerBestand(const QByteArray& bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return CodePageToUnicode(bytes, CodePage::Windows1252);
}

// Hours, minutes, seconds and hundredths, two digits each: 3725430 ms is 372543 hundredths, which
// gives "01:02:05:43". The last digit of the milliseconds is cut off, not rounded.
QString Tijd(qint64 ms)
{
    const qint64 cs = ms / 10;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(cs / 360000, 2, 10, QLatin1Char('0'))
        .arg(cs / 6000 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs % 100, 2, 10, QLatin1Char('0'));
}

std::mutex& HelpSluiterMutex()
{
    static std::mutex m;
    return m;
}

// To be used only with HelpSluiterMutex held: the setter and the worker's set-up may run on
// different threads.
std::function<void()>& HelpSluiter()
{
    static std::function<void()> sluiter;
    return sluiter;
}

} // namespace

void thrPlugin::ZetHelpSluiter(std::function<void()> sluiter)
{
    const std::lock_guard<std::mutex> lock(HelpSluiterMutex());
    HelpSluiter() = std::move(sluiter);
}

thrPlugin::Omgeving thrPlugin::Omgeving::VanProgramma()
{
    Omgeving o;
    o.pluginMap = MetSlash(nsStirwenFolder::PluginFolder());
    o.programmaMap = MetSlash(nsStirwen::ProgramFolder());
    // Without an application object the path stays empty, and InstalleerEen then refuses a package
    // of the program itself.
    if (QCoreApplication::instance()) o.uitvoerbaar = QCoreApplication::applicationFilePath();
    o.web = objWWW::Standaard();
    if (o.web.site.isEmpty()) o.web.site = WebSite::Address();
    o.testMode = nsStirwen::TestMode.load();
    {
        // The copy is taken under the lock and called later without it. A closer set after this
        // point does not reach a run that already has its Omgeving.
        const std::lock_guard<std::mutex> lock(HelpSluiterMutex());
        o.sluitHelp = HelpSluiter();
    }
    return o;
}

bool thrPlugin::Omgeving::Schrijfbaar(const QString& map) const
{
    return schrijfbaar ? schrijfbaar(map) : QFileInfo(map).isWritable();
}

// The objWWW is built from the member m_omgeving, because the parameter has been moved from by
// then. This relies on m_omgeving being declared before m_www in the class.
thrPlugin::thrPlugin(PluginLijst& lijst, std::int32_t modus, PluginCallback* download, PluginCallback* uitpakken,
                     PluginCallback* totaal, Omgeving omgeving)
    : m_lijst(lijst), m_modus(modus), m_download(download), m_uitpakken(uitpakken), m_totaal(totaal),
      m_omgeving(std::move(omgeving)), m_www(std::make_unique<objWWW>(m_omgeving.web))
{
}

thrPlugin::~thrPlugin() = default;

// Terminate comes first: when the cancelled exchange returns, InstalleerEen already sees
// Terminated and gives "afgebroken" as the reason instead of a network error.
void thrPlugin::BreekAf()
{
    Terminate();
    m_www->Cancel();
}

void thrPlugin::Execute()
{
    NameThreadForDebugging(QStringLiteral("Invoegtoepassing"));
    if (m_modus == Installeer) {
        InstalleerAlles();
        return;
    }
    BepaalUpdates();
    // The stop request is looked at between entries; a fetch under way is ended by BreekAf.
    for (int i = 0; i < m_lijst.size() && !Terminated(); ++i)
        LeesVersielijst(i);
}

void thrPlugin::Log(const QString& regel)
{
    Synchronize([regel] { StwLog::Log(regel); });
}

void thrPlugin::Meld(PluginCallback* sink, std::int64_t positie, std::int64_t maximum)
{
    // A caller that passes no sink costs no trip through Synchronize.
    if (!sink) return;
    Synchronize([sink, positie, maximum] { sink->OnProgress(positie, maximum); });
}

void thrPlugin::MeldTotaal()
{
    Meld(m_totaal, m_gedaan, m_stappen);
}

// Rebuilds the list from what is on disk: first the plug-ins, then the program's own packages put
// in front of them. Entries the caller had in the list are lost, also when nothing is found.
void thrPlugin::BepaalUpdates()
{
    m_lijst.clear();
    if (m_modus == ZoekAlles || m_modus == ZoekInvoeg) {
        const QString map = m_omgeving.pluginMap;
        if (!map.isEmpty() && QFileInfo(map).isDir()) ZoekPlugins(map, 0);
    }
    if (m_modus == ZoekAlles || m_modus == ZoekProgramma) {
        // An interrupted install is settled first, so that the descriptions read below belong to a
        // finished state of the folder.
        PakketInstallatie::HerstelOnderbroken(m_omgeving.programmaMap);
        const struct
        {
            const char* bestand;
            std::int32_t soort;
        } eigen[] = {{"rapporten.qplg", Plugin::Rapporten}, {"help.qplg", Plugin::Help}, {"stirwen.qplg", Plugin::Programma}};
        for (const auto& e : eigen) {
            const QString pad = m_omgeving.programmaMap + QString::fromLatin1(e.bestand);
            if (!QFileInfo(pad).isFile()) continue;
            Plugin record{QString(), QString()};
            if (!LeesPakket(pad, record)) continue;
            record.SetKind(e.soort);
            // Each one goes to the front, so the table's order is reversed: the list starts with
            // stirwen, then help, then rapporten, followed by the plug-ins. A missing or
            // unreadable one is left out.
            m_lijst.prepend(record);
        }
    }
}

void thrPlugin::ZoekPlugins(const QString& map, int diepte)
{
    // The plug-in folder itself has depth 0, so folders at depth 16 are still searched and those
    // at 17 are not.
    if (diepte > kMaxDiepte) return;
    // An install cut short is settled before anything in the folder is read.
    PakketInstallatie::HerstelOnderbroken(map);
    const QDir dir(map);
    const QStringList bestanden =
        dir.entryList({QStringLiteral("*.qplg")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QString& naam : bestanden) {
        const QString lower = naam.toLower();
        // The program's own descriptions are no plug-ins. They are passed over here without
        // claiming the folder, so another description or the subfolders still get their turn.
        if (lower == QLatin1String("rapporten.qplg") || lower == QLatin1String("stirwen.qplg") ||
            lower == QLatin1String("help.qplg"))
            continue;
        Plugin record{QString(), QString()};
        if (LeesPakket(dir.filePath(naam), record)) m_lijst.append(record);
        // The first other description, in name order, claims the folder, even when LeesPakket
        // could not read it: no second description and no subfolder is looked at.
        return;
    }
    static const QStringList overslaan{QStringLiteral("stirwen-rapporten"), QStringLiteral("cbg-rapporten"),
                                       QStringLiteral("grafische rapporten"), QStringLiteral("lib stirwen"),
                                       QStringLiteral("lib user")};
    const QStringList mappen = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& naam : mappen) {
        if (overslaan.contains(naam.toLower()) || PakketInstallatie::IsHulpNaam(naam)) continue;
        // A folder searched gets its attributes back to normal (logged in test mode).
        SetFileAttributesLogged(dir.filePath(naam), FILE_ATTRIBUTE_NORMAL);
        ZoekPlugins(dir.filePath(naam) + QLatin1Char('/'), diepte + 1);
    }
}

// Fills the record from one description file. Folder and name are set from the path before the
// file is opened, so they are filled in even when the answer is false. A link is refused, and a
// text that does not parse is logged with its path.
bool thrPlugin::LeesPakket(const QString& pad, Plugin& record)
{
    const QFileInfo info(pad);
    record.SetFolder(MetSlash(info.path()));
    // Only the last extension goes: "a.b.qplg" gives the name "a.b".
    record.SetName(info.completeBaseName());
    QFile file(pad);
    if (info.isSymLink() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.read(kMaxBeschrijving);
    try {
        record.Parse(SplitDescriptionText(DecodeerBestand(bytes)));
    } catch (const StwError& e) {
        Log(QStringLiteral("[FOUT] ") + pad + QStringLiteral(": ") + e.Message());
        return false;
    }
    // The digest of a package is taken from the signed version file only.
    record.ZetSha256(QString());
    return true;
}

// Refreshes one entry from its version file. This is also where an entry found on disk can get the
// digest that LeesPakket cleared and that InstalleerEen demands before it downloads. Entries
// without automatic update, and all entries while there is no connection, stay untouched.
void thrPlugin::LeesVersielijst(int index)
{
    if (index < 0 || index >= m_lijst.size()) return;
    Plugin& entry = m_lijst[index];
    if (!entry.CheckAutoUpdate() || !m_www->IsConnected()) return;
    QElapsedTimer gestart;
    gestart.start();
    const QString tekst = m_www->LeesOndertekend(entry.VersionFile());
    // The signed text only: a bad version text leaves the entry as it was.
    Plugin gelezen = entry;
    try {
        // Parsing goes into a copy that replaces the entry only on success, so an exception
        // halfway cannot leave it with a mix of old and new values.
        if (gelezen.Parse(SplitDescriptionText(tekst))) entry = gelezen;
    } catch (const StwError& e) {
        Log(QStringLiteral("[FOUT] ") + entry.VersionFile() + QStringLiteral(": ") + e.Message());
    }
    // Reached after a failed read as well; only the early returns above skip it.
    entry.SetNewestUnknown(false);
    if (m_omgeving.testMode) Log(entry.Name() + QStringLiteral(" gelezen in ") + Tijd(gestart.elapsed()));
}

void thrPlugin::InstalleerAlles()
{
    // Two steps per package, one for fetching and checking and one for unpacking: three packages
    // make a total of 6.
    m_stappen = 2 * int(m_lijst.size());
    m_gedaan = 0;
    MeldTotaal();
    for (int i = 0; i < m_lijst.size(); ++i) {
        // Entries after the stop are not touched, so they get no Failed mark from this run.
        if (Terminated()) break;
        InstalleerEen(m_lijst[i]);
    }
}

// Installs one package: obtain it, check it, unpack it. Each way out through a return or the end
// adds exactly two steps to the total, either 2 at once before the archive is accepted, or 1 there
// and 1 at the end; a new exit must keep to this or the total bar no longer comes out. Failures
// are recorded in the entry and not thrown, so the next entry still gets its turn.
void thrPlugin::InstalleerEen(Plugin& entry)
{
    entry.ZetFailed(false);
    Meld(m_download, 0, 100);
    Meld(m_uitpakken, 0, 1);
    Log(QStringLiteral("*** invoegtoepassing installeren ***"));
    Log(QStringLiteral("Invoegtoepassing ") + entry.Name());
    Log(QStringLiteral("Type ") + QString::number(entry.Kind()));
    Log(QStringLiteral("Bron ") + entry.Download());
    Log(QStringLiteral("Doel ") + entry.Folder());

    const auto overslaan = [this](int stappen) {
        m_gedaan += stappen;
        MeldTotaal();
    };
    // Only logs and marks the entry. The caller still has to remove the temporary file, count the
    // steps and return.
    const auto mislukt = [&](const QString& reden) {
        Log(QStringLiteral("[FOUT] Invoegtoepassing ") + entry.Name() + QStringLiteral(" kan niet worden geïnstalleerd") +
            (reden.isEmpty() ? QString() : QStringLiteral(" (") + reden + QLatin1Char(')')));
        entry.ZetFailed(true, reden);
    };

    const QFileInfo lokaal(entry.Download());
    // Only an absolute path to an existing file counts as local. A web address is no absolute path
    // and takes the download branch, as does an empty one.
    const bool isLokaal = !entry.Download().isEmpty() && lokaal.isAbsolute() && lokaal.isFile();
    // No file is made until open(), so a local package leaves nothing in the temporary folder. On
    // an exit without an explicit remove() the destructor deletes the file.
    QTemporaryFile tijdelijk(QDir::tempPath() + QStringLiteral("/stirwen-pakket-XXXXXX.qplg"));
    QString pakket;
    if (isLokaal) {
        // An unsigned package: never the program's own ones.
        if (entry.Kind() != Plugin::Invoeg) {
            mislukt(QStringLiteral("niet ondertekend"));
            overslaan(2);
            return;
        }
        pakket = lokaal.absoluteFilePath();
    } else {
        Log(QStringLiteral("Invoegtoepassing ") + entry.Name() + QStringLiteral(" downloaden"));
        // Without a digest from a signed version file nothing is fetched at all.
        if (entry.Sha256().size() != 64) {
            // 64 is the length of a SHA-256 digest in hexadecimal. An entry whose signed version
            // file was not read has an empty digest and ends here.
            mislukt(QStringLiteral("controle van het pakket mislukt"));
            overslaan(2);
            return;
        }
        QString fout;
        bool gelukt = false;
        if (!m_www->IsConnected()) {
            fout = QStringLiteral("geen verbinding");
        } else if (!tijdelijk.open()) {
            fout = QStringLiteral("geen tijdelijk bestand");
        } else {
            // Starts at -1 so that the first piece is reported too. Pieces up to 1048575 bytes
            // fall in MiB 0 and give one report together; the next comes once 1048576 bytes are
            // in. The closing call has a total above 0 for a body that is not empty, so it gets
            // through whatever the count.
            std::int64_t gemeld = -1;
            gelukt = m_www->DownloadNaarBestand(
                entry.Download(), tijdelijk,
                [&](std::int64_t ontvangen, std::int64_t totaal) {
                    // One report per MiB keeps the main thread free.
                    if (totaal == 0 && ontvangen / (1 << 20) == gemeld) return;
                    gemeld = ontvangen / (1 << 20);
                    Meld(m_download, ontvangen, totaal);
                },
                &fout);
            // Bytes still in the buffer may fail to reach the disk; the flush brings that out
            // before the file counts as downloaded. No reason is set then, so it becomes
            // "onbekende fout".
            gelukt = gelukt && tijdelijk.flush();
            tijdelijk.close();
        }
        if (!gelukt) {
            if (fout.isEmpty()) fout = QStringLiteral("onbekende fout");
            Log(QStringLiteral("FOUT: Downloaden is niet gelukt (") + fout + QLatin1Char(')'));
            tijdelijk.remove();
            // A download stopped by the user is no fault of the package.
            mislukt(Terminated() ? QStringLiteral("afgebroken") : QStringLiteral("download mislukt: ") + fout);
            overslaan(2);
            return;
        }
        pakket = tijdelijk.fileName();
        // The digest is taken from the file on disk, the same one that is unpacked later, and not
        // from the bytes as they came in. The comparison is exact, so both must use the same
        // letter case.
        if (Ondertekening::Sha256VanBestand(pakket) != entry.Sha256()) {
            tijdelijk.remove();
            mislukt(QStringLiteral("controle van het pakket mislukt"));
            overslaan(2);
            return;
        }
    }
    // An archive that breaks the package rules is refused before anything is
    // prepared, so that its reason is told apart from a failed install.
    try {
        // The reader lives only inside this block, so the archive is closed again before the file
        // is removed or unpacked.
        const ZipLezer lezer(pakket);
        PakketInstallatie::ControleerPakket(lezer);
    } catch (const StwError& e) {
        if (!isLokaal) tijdelijk.remove();
        mislukt(QStringLiteral("pakket geweigerd: ") + e.Message());
        overslaan(2);
        return;
    }
    // The first of the package's two steps is done; the exits below count only one more.
    overslaan(1);
    Log(QStringLiteral("Status Alleen-lezen opheffen"));
    if (entry.Kind() == Plugin::Help && m_omgeving.sluitHelp) {
        // The viewer lets go of the help file before the package replaces it.
        const std::function<void()> sluit = m_omgeving.sluitHelp;
        // The closer runs through Synchronize, not directly on the worker, because it deals with a
        // window of the program.
        Synchronize([sluit] { sluit(); });
    }
    // A local package has reported no download progress, so this fills its bar as well.
    Meld(m_download, 100, 100);

    const QString pakketNaam = QFileInfo(pakket).fileName();
    try {
        const auto voortgang = [this](int gedaan, int aantal) { Meld(m_uitpakken, gedaan, aantal); };
        // The kind decides the destination: a plug-in goes to the entry's folder, the program to
        // the folder of its executable, and the remaining kinds to the program folder. The stop
        // request is not looked at from here on, so an install that has begun is carried through.
        if (entry.Kind() == Plugin::Invoeg) {
            Log(QStringLiteral("Invoegtoepassing ") + pakketNaam + QStringLiteral(" uitpakken in ") + entry.Folder());
            PakketInstallatie::InstalleerInvoeg(pakket, entry.Folder(), m_omgeving.pluginMap, voortgang);
        } else if (entry.Kind() == Plugin::Programma) {
            const QFileInfo exe(m_omgeving.uitvoerbaar);
            // Only a program in a folder of its own user's (a portable install)
            // replaces itself; a system install is updated by the package manager.
            if (m_omgeving.uitvoerbaar.isEmpty() || !m_omgeving.Schrijfbaar(exe.path())) {
                Log(QStringLiteral("[FOUT] Invoegtoepassing ") + entry.Name() + QStringLiteral(" kan niet in de map ") +
                    QFileInfo(exe.path()).path() + QStringLiteral(" worden geïnstalleerd"));
                entry.ZetFailed(true, QStringLiteral("geen schrijfrechten in de map ") + exe.path());
                overslaan(1);
                return;
            }
            const QString map = MetSlash(exe.path());
            Log(QStringLiteral("Invoegtoepassing ") + pakketNaam + QStringLiteral(" uitpakken in ") + map);
            PakketInstallatie::InstalleerInProgrammaMap(pakket, Plugin::Programma, map, exe.fileName(), voortgang);
        } else {
            Log(QStringLiteral("Invoegtoepassing ") + pakketNaam + QStringLiteral(" uitpakken in ") +
                m_omgeving.programmaMap);
            PakketInstallatie::InstalleerInProgrammaMap(pakket, entry.Kind(), m_omgeving.programmaMap, QString(),
                                                        voortgang);
        }
    } catch (const StwError& e) {
        if (!isLokaal) tijdelijk.remove();
        mislukt(QStringLiteral("installeren mislukt: ") + e.Message());
        overslaan(1);
        return;
    }
    Log(QStringLiteral("Invoegtoepassing ") + pakketNaam + QStringLiteral(" uitgepakt"));
    if (!isLokaal) {
        tijdelijk.remove();
        Log(pakket + QStringLiteral(" verwijderd"));
    }
    Log(QStringLiteral("Status Alleen-lezen zetten"));
    Log(QStringLiteral("Invoegtoepassing ") + entry.Name() + QStringLiteral(" geïnstalleerd"));
    overslaan(1);
}

// ---- the controller

ThreadPlugin::~ThreadPlugin()
{
    // The end notification holds a pointer to this controller, so the worker must be gone before
    // the controller is.
    if (m_worker) Stop(false);
}

QString ThreadPlugin::Verstreken() const
{
    // Before the first start the timer is not valid, and the time reads "00:00:00:00".
    return Tijd(m_gestart.isValid() ? m_gestart.elapsed() : 0);
}

void ThreadPlugin::LogTest(const QString& regel) const
{
    if (m_testMode) StwLog::Log(regel);
}

bool ThreadPlugin::Start(PluginLijst& lijst, std::int32_t modus, std::function<void()> eind, PluginCallback* download,
                         PluginCallback* uitpakken, PluginCallback* totaal, thrPlugin::Omgeving omgeving)
{
    // Read before omgeving is moved into the worker below.
    m_testMode = omgeving.testMode;
    // One worker at a time: a second start is refused and leaves the running worker and its list
    // alone.
    if (!m_gestopt || m_worker) {
        LogTest(QString());
        LogTest(QStringLiteral("00:00:00:00 start auto-update-thread [%1]: [FOUT] thread loopt nog")
                    .arg(m_worker ? m_worker->ThreadID() : 0u, 8, 16, QLatin1Char('0')));
        return false;
    }
    m_worker = new thrPlugin(lijst, modus, download, uitpakken, totaal, std::move(omgeving));
    if (eind) {
        m_worker->OnTerminate = [this, eind = std::move(eind)] {
            // The controller lets go of the worker before the caller's routine runs, so that
            // routine finds it stopped and may start a new run. The wait in VoerUpdateUit relies
            // on this too: after a normal end WaitAndStop finds no worker and returns at once.
            Stop(true);
            eind();
        };
    } else {
        m_worker->OnTerminate = [this] { Stop(true); };
    }
    // From here the worker owns itself. The controller may delete it only after taking this back,
    // as Stop(false) and WaitAndStop do.
    m_worker->ZetFreeOnTerminate(true);
    // Set before the start, so that an end notification that sets m_gestopt to true cannot be
    // overwritten by it.
    m_gestopt = false;
    m_worker->Start();
    LogTest(QString());
    LogTest(QStringLiteral("00:00:00:00 start auto-update-thread [%1]").arg(m_worker->ThreadID(), 8, 16, QLatin1Char('0')));
    m_gestart.start();
    return true;
}

// With normaal true this is called from the worker's own end notification and only drops the
// pointer; waiting for the worker or deleting it there would pull it away under its own call. With
// false it breaks the worker off, waits for it and deletes it. A call without a worker does no
// more than write a log line in test mode.
void ThreadPlugin::Stop(bool normaal)
{
    const QString id = QStringLiteral("%1").arg(m_worker ? m_worker->ThreadID() : 0u, 8, 16, QLatin1Char('0'));
    const QString hoe = normaal ? QStringLiteral("]: normaal gestopt")
                        : m_worker ? QStringLiteral("]: afgebroken")
                                   : QStringLiteral("]: thread was niet gestart");
    LogTest(Verstreken() + QStringLiteral(" stop auto-update-thread [") + id + hoe);
    if (normaal) {
        // The worker frees itself once its end notification is done.
        m_gestopt = true;
        m_worker = nullptr;
        return;
    }
    if (!m_worker) return;
    m_gestopt = true;
    // The caller's end routine is not called after a break-off; a caller that needs it, such as
    // the stop routine in VoerUpdateUit, calls it itself.
    m_worker->OnTerminate = nullptr;
    // Must come before the wait: a worker that still freed itself would be deleted a second time
    // below.
    m_worker->ZetFreeOnTerminate(false);
    // A read or download under way ends at once: a window that stops its
    // worker never waits for the network.
    m_worker->BreekAf();
    m_worker->Terminate();
    // The network part ends quickly, but a package being unpacked is finished first, so this can
    // take as long as that install.
    m_worker->WaitFor();
    delete m_worker;
    m_worker = nullptr;
}

// Lets the worker finish its whole list, unlike Stop(false), which breaks it off. The end routine
// given to Start is not called on this path either. With no worker left, as after a normal end, it
// returns at once.
void ThreadPlugin::WaitAndStop()
{
    if (!m_worker) return;
    m_worker->OnTerminate = nullptr;
    m_worker->ZetFreeOnTerminate(false);
    m_worker->WaitFor();
    m_gestopt = true;
    delete m_worker;
    m_worker = nullptr;
    LogTest(Verstreken() + QStringLiteral(" stop auto-update-thread: normaal gestopt"));
}
