#include "filemaint/BoomConversie.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "filemaint/OudeBoomConversie.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"
#include "platform/ZipArchief.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace OudeBoom {

namespace {

std::mutex& StoringMutex()
{
    static std::mutex m;
    return m;
}
BoomConversie::Storing& StoringOpslag()
{
    static BoomConversie::Storing s;
    return s;
}

bool Gestoord(ConversieStap stap)
{
    BoomConversie::Storing storing;
    {
        std::lock_guard lock(StoringMutex());
        storing = StoringOpslag();
    }
    return storing && storing(stap);
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kVoorConversie = QStringLiteral(" - voor conversie vs 7");

// The path without the extension of its file name.
QString ZonderExtensie(const QString& pad)
{
    return FolderPart(pad) + StripExtension(FileNamePart(pad));
}

// The announced steps' texts, by step; empty for those without an announcement.
const char* const kStapTeksten[] = {
    "",
    "Open huidige bestand",
    "Lees eigenschappen van stamboom",
    "Maak veiligheidskopie",
    "Maak nieuw stamboombestand",
    "Bewaar eigenschappen in nieuwe stamboom",
    "Converteer tekstbestanden",
    "Converteer databestanden",
    "",
    "Kopieer databestanden",
    "Afsluiten",
};

// A NUL-terminated 8-bit text of a record field, read as Windows-1252.
template <std::size_t N> QString RecordTekst(const char (&veld)[N])
{
    const void* nul = std::memchr(veld, 0, N);
    const std::size_t lengte = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - veld) : N;
    return CodePageToUnicode(QByteArrayView(veld, static_cast<qsizetype>(lengte)), CodePage::Windows1252);
}

// The conversion log: UTF-16LE without a byte-order mark, cut when opened, a
// stamped entry preceded by a line of today's date and the time.
class ConversieLog
{
public:
    bool Open(const QString& pad)
    {
        try {
            m_stream.Open(pad, StwOpenMode::Create);
            return true;
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("TDlgConversie::Execute"), e);
            return false;
        }
    }
    void Sluit() { m_stream.Close(); }
    bool IsOpen() const { return m_stream.IsOpen(); }

    void Schrijf(const QString& tekst, bool stempel)
    {
        if (!m_stream.IsOpen()) return;
        QString regels;
        if (stempel && !tekst.isEmpty())
            regels = objDate().Text() + QLatin1Char(' ') + objTime().Text(3) + kCrLf;
        regels += tekst + kCrLf;
        try {
            m_stream.Write(regels.utf16(), qint64(regels.size()) * 2);
        } catch (const StwError& e) {
            // The run goes on: the log only tells what it did.
            DeveloperLogException(QStringLiteral("TDlgConversie::Log"), e);
            m_stream.Close();
        }
    }

private:
    StwFileStream m_stream;
};

// What the member conversions report: the window gets the files, positions and
// total steps, the log file the lines.
class Doorgever : public ConversieVoortgang
{
public:
    Doorgever(ConversieVoortgang* venster, ConversieLog& log) : m_venster(venster), m_log(log) {}
    void Bestand(const QString& label, std::uint64_t maximum) override
    {
        if (m_venster) m_venster->Bestand(label, maximum);
    }
    void Positie(std::uint64_t positie) override
    {
        if (m_venster) m_venster->Positie(positie);
    }
    void Totaal() override
    {
        if (m_venster) m_venster->Totaal();
    }
    void Log(const QString& tekst, bool stempel) override { m_log.Schrijf(tekst, stempel); }

private:
    ConversieVoortgang* m_venster;
    ConversieLog& m_log;
};

// Removes the folders that killed conversions of the tree left beside it. A
// folder in which a file is held belongs to a run that still works.
void RuimOudeMappenOp(const QString& map, const QString& naam, ConversieLog& log)
{
    const QString prefix = BoomConversie::MapPrefix(naam);
    const QString plek = map.isEmpty() ? QStringLiteral(".") : map;
    const QStringList namen = QDir(plek).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& n : namen) {
        if (!n.startsWith(prefix) || n.size() != prefix.size() + 6) continue;
        const QString pad = QDir(plek).filePath(n);
        if (!FileStatusNoFollow(pad).IsFolder()) continue;
        if (FindLockedFileInFolder(pad)) continue;
        try {
            GehoudenMap ouder(plek, true);
            if (ouder.VerwijderBoom(n))
                log.Schrijf(QStringLiteral("Map van een afgebroken conversie verwijderd: ") + pad, true);
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("TDlgConversie::Execute"), e);
        }
    }
}

} // namespace

struct BoomConversie::Run
{
    Run(BoomConversie& eigenaar, const QString& p) : zelf(eigenaar), pad(p), doorgever(eigenaar.m_voortgang, log)
    {
        map = FolderPart(pad);
        naam = StripExtension(FileNamePart(pad));
    }
    ~Run() { Opruimen(); }

    BoomConversie& zelf;
    QString pad;
    QString map;  // with its separator, or empty
    QString naam; // without extension
    ConversieLog log;
    Doorgever doorgever;
    // The run's own folder, its lock and what is in it.
    QString werkmap;
    StwFileLock slot;
    std::unique_ptr<Stamboom> nieuw;
    bool nieuwGemaakt = false;

    ConversieVoortgang* Venster() const { return zelf.m_voortgang; }

    void Stap(ConversieStap stap)
    {
        const int n = static_cast<int>(stap);
        const QString tekst = QString::fromUtf8(kStapTeksten[n]);
        if (tekst.isEmpty()) {
            if (Venster()) Venster()->Stap(n, QString());
            return;
        }
        const QString vertaald = Vertaal(tekst);
        log.Schrijf(QString(), false);
        if (Venster()) Venster()->Stap(n, vertaald);
        log.Schrijf(vertaald, true);
        if (n >= 1 && n <= 4) log.Schrijf(QString(), false);
    }

    QString StandaardMelding() const
    {
        return Vertaal(QStringLiteral("Kan het bestand %1 niet converteren naar versie 7")).arg(pad);
    }

    // Logs the message with a stamp, shows it and ends the run with false.
    bool Mislukt(const QString& melding, bool ontwikkelaar = true)
    {
        zelf.m_melding = melding;
        log.Schrijf(melding, true);
        if (ontwikkelaar) DeveloperLogError(melding);
        if (Venster())
            Venster()->ToonFout(melding);
        else
            StoreSupport::ShowError(melding);
        Opruimen();
        return false;
    }

    // The intermediate tree and the run's folder go; the log is closed.
    void Opruimen()
    {
        if (nieuw) {
            // Its work is in the converted tree or given up: closing must not
            // keep its working folder for it.
            nieuw->WijzigingenVerworpen();
            nieuw.reset();
        }
        slot = StwFileLock();
        if (!werkmap.isEmpty()) {
            const QString plek = map.isEmpty() ? QStringLiteral(".") : map;
            try {
                GehoudenMap ouder(plek, true);
                if (!ouder.VerwijderBoom(FileNamePart(werkmap)))
                    StwLog::Log(QStringLiteral("Conversie: kan map niet verwijderen: ") + werkmap);
            } catch (const StwError& e) {
                DeveloperLogException(QStringLiteral("TDlgConversie::Execute"), e);
            }
            werkmap.clear();
        }
        log.Sluit();
    }

    bool Voer();
    bool Openen(QString& oudeBasis, QString& reden);
    bool Veiligheidskopie();
    bool NieuweBoom();
    bool EigenschappenBewaren(const StamboomEigenschappen& oud);
    bool Databestanden(OudeBoomConversie& conversie);
    bool Kopieren(const QString& oudeBasis);
};

BoomConversie::BoomConversie(ConversieVoortgang* voortgang) : m_voortgang(voortgang) {}

BoomConversie::~BoomConversie() = default;

QString BoomConversie::LogPad(const QString& pad)
{
    return ZonderExtensie(pad) + QStringLiteral(" conversie.log");
}

QString BoomConversie::ArchiefPad(const QString& pad)
{
    return ZonderExtensie(pad) + kVoorConversie + QStringLiteral(".qix");
}

QString BoomConversie::MapPrefix(const QString& naam)
{
    return QLatin1String(TijdelijkeNamen::kConversie) + naam + QLatin1Char('.');
}

BoomConversie::Storing BoomConversie::ZetStoring(Storing storing)
{
    std::lock_guard lock(StoringMutex());
    Storing vorige = std::move(StoringOpslag());
    StoringOpslag() = std::move(storing);
    return vorige;
}

bool BoomConversie::Voer(const QString& pad)
{
    m_melding.clear();
    Run run(*this, pad);
    return run.Voer();
}

bool BoomConversie::Run::Openen(QString& oudeBasis, QString& reden)
{
    QByteArray sjabloon = QFile::encodeName(map + MapPrefix(naam) + QStringLiteral("XXXXXX"));
    if (::mkdtemp(sjabloon.data()) == nullptr) {
        StwLog::Log(QStringLiteral("Conversie: kan geen map maken naast ") + pad + QStringLiteral(" (") +
                    QString::fromLocal8Bit(std::strerror(errno)) + u')');
        return false;
    }
    werkmap = QFile::decodeName(sjabloon);
    // Held while the run works: a later run leaves the folder alone.
    slot = StwFileLock::Acquire(werkmap + QStringLiteral("/bezig"));
    if (Gestoord(ConversieStap::Openen)) return false;
    StamboomEigenschappen record{};
    ContainerVoortgang voortgang;
    voortgang.ToonFout = [&reden](const QString& tekst) { reden = tekst; };
    bool ok = false;
    try {
        ok = StamboomContainer::UnPack(record, pad, naam, werkmap + QStringLiteral("/oud/"), voortgang);
    } catch (const StwError& e) {
        reden = e.Message();
    }
    oudeBasis = werkmap + QStringLiteral("/oud/") + naam;
    return ok;
}

bool BoomConversie::Run::Veiligheidskopie()
{
    const QString bron = map + naam + QStringLiteral(".stwf");
    const QString boomLog = map + naam + QStringLiteral(".log");
    const QString archief = ArchiefPad(pad);
    try {
        if (Gestoord(ConversieStap::Veiligheidskopie))
            throw StwError(QStringLiteral("Kan niet schrijven naar ") + archief);
        if (!QFileInfo(bron).isFile()) {
            const QString tekst = QStringLiteral("Kan geen kopie maken van ") + bron;
            DeveloperLogError(tekst);
            throw StwError(tekst);
        }
        // Written beside its target and put in place whole by Sluit: an earlier
        // archive of that name stays until this one is complete.
        ZipSchrijver zip(archief);
        zip.VoegToe(bron, naam + kVoorConversie + QStringLiteral(".stwf"));
        if (QFileInfo::exists(boomLog)) zip.VoegToe(boomLog, naam + kVoorConversie + QStringLiteral(".log"));
        zip.Sluit();
        if (!QFileInfo(archief).isFile()) throw StwError(QStringLiteral("Kan niet schrijven naar ") + archief);
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("TDlgConversie::Execute"), e);
        zelf.m_melding = Vertaal(QStringLiteral("Kan geen veiligheidskopie maken van bestand %1 (%2)"))
                             .arg(pad, e.Message());
        return false;
    }
    return true;
}

bool BoomConversie::Run::NieuweBoom()
{
    if (Gestoord(ConversieStap::NieuweBoom)) return false;
    const QString container = werkmap + u'/' + naam + QStringLiteral(" - conversie vs7.stwf");
    {
        Stamboom maker(nullptr, true);
        if (!maker.BoomNieuw(container, QString())) return false;
    }
    nieuw = std::make_unique<Stamboom>(nullptr, true);
    if (!nieuw->BoomOpenen(container, false)) return false;
    // The conversion's changes follow one another in one fixed order, which is
    // what a crash at any point is judged by: the new tree's unpack reaches the
    // disk here, not on its worker while the conversion writes.
    StamboomContainer::WachtOpUitpakken();
    // Every member file in memory until the converted tree is written once.
    return nieuw->ZetStatus(false, false);
}

bool BoomConversie::Run::EigenschappenBewaren(const StamboomEigenschappen& oud)
{
    nieuw->Eigenschappen.HuidigePersoon = oud.HuidigePersoon;
    nieuw->Eigenschappen.AantalPersonen = oud.AantalPersonen;
    nsStamboomSettings::TStamboomSettings& s = nsStamboomSettings::Settings();
    s.MaxMainScreen = static_cast<std::int32_t>(oud.MaxGraad);
    s.MaxRelationScreen = static_cast<std::int32_t>(oud.MaxGeneraties);
    s.Path = RecordTekst(oud.MateriaalMap);
    s.Alias[0] = RecordTekst(oud.AliasMap1);
    s.Alias[1] = RecordTekst(oud.AliasMap2);
    s.Alias[2] = RecordTekst(oud.AliasMap3);
    s.Alias[3] = RecordTekst(oud.AliasMap4);
    s.Reference = static_cast<std::int32_t>(oud.Referentie);
    if (Gestoord(ConversieStap::EigenschappenBewaren)) return false;
    return nsStamboomSettings::Save(nieuw->InstellingenBestand());
}

bool BoomConversie::Run::Databestanden(OudeBoomConversie& conversie)
{
    if (Gestoord(ConversieStap::Databestanden)) return false;
    if (!conversie.ConverteerPersonen() || !conversie.ConverteerCondities() || !conversie.ConverteerMateriaal() ||
        !conversie.ConverteerFeiten() || !conversie.ConverteerAantekeningen() || !conversie.ConverteerGeboorte() ||
        !conversie.ConverteerRelaties() || !conversie.ConverteerOverlijden() ||
        !conversie.ConverteerMyHeritageValueAdd())
        return false;
    SetAttributesRecursive(nieuw->Werkmap(), FILE_ATTRIBUTE_NORMAL);
    // The groups and their index have the same layout in both versions. The
    // memory images of the new, empty files are dropped, so that the copies are
    // what the tree reads and writes from here on.
    nieuw->Groepen.Close();
    nieuw->GroepIdx.Close();
    for (const char* code : {"gr", "gri"}) {
        const QString bron = conversie.OudBestand(code);
        const QString doel = nieuw->BasisNaam() + QLatin1Char('_') + QLatin1String(code) + QStringLiteral(".qdt");
        if (QFileInfo::exists(bron) && !CopyFileTo(bron, doel, false)) {
            log.Schrijf(QStringLiteral("[FOUT] Kan ") + bron + QStringLiteral(" niet kopi\u00ebren"), true);
            return false;
        }
    }
    if (!conversie.ConverteerGroeplijst()) return false;
    const QString bladwijzers = conversie.OudBestand("tb");
    if (QFileInfo::exists(bladwijzers) &&
        !CopyFileTo(bladwijzers, nieuw->BasisNaam() + QStringLiteral("_tb.qdt"), false)) {
        log.Schrijf(QStringLiteral("[FOUT] Kan ") + bladwijzers + QStringLiteral(" niet kopi\u00ebren"), true);
        return false;
    }
    return conversie.ConverteerBladwijzers();
}

bool BoomConversie::Run::Kopieren(const QString& oudeBasis)
{
    if (Gestoord(ConversieStap::Kopieren)) return false;
    SetAttributesRecursive(nieuw->Werkmap(), FILE_ATTRIBUTE_NORMAL);
    for (const char* code : {"_kp", "_mm", "_mmi"}) {
        const QString bron = oudeBasis + QLatin1String(code) + QStringLiteral(".qdt");
        const QString doel = nieuw->BasisNaam() + QLatin1String(code) + QStringLiteral(".qdt");
        if (!QFileInfo::exists(bron)) continue;
        if (!CopyFileTo(bron, doel, false)) {
            log.Schrijf(QStringLiteral("[FOUT] Kan ") + bron + QStringLiteral(" niet kopi\u00ebren"), true);
            return false;
        }
    }
    return true;
}

bool BoomConversie::Run::Voer()
{
    // 0. The log.
    if (Gestoord(ConversieStap::Log) || !log.Open(LogPad(pad))) {
        const QString melding =
            Vertaal(QStringLiteral("Kan het bestand ")) + pad + Vertaal(QStringLiteral(" niet converteren naar versie 7"));
        zelf.m_melding = melding;
        StwLog::Log(melding);
        if (Venster())
            Venster()->ToonFout(melding);
        else
            StoreSupport::ShowError(melding);
        return false;
    }
    log.Schrijf(QStringLiteral("Start conversie %1").arg(pad), true);
    log.Schrijf(QString(), false);
    if (Venster()) Venster()->Stap(0, QString());
    RuimOudeMappenOp(map, naam, log);

    // 1. The old tree, unpacked into the run's own folder.
    Stap(ConversieStap::Openen);
    QString oudeBasis;
    QString reden;
    if (!Openen(oudeBasis, reden))
        return Mislukt(reden.isEmpty() ? StandaardMelding() : StandaardMelding() + kCrLf + kCrLf + reden, false);

    // 2. The old tree record.
    Stap(ConversieStap::Eigenschappen);
    StamboomEigenschappen oud{};
    const std::optional<qint64> gelezen =
        Gestoord(ConversieStap::Eigenschappen) ? std::nullopt : LeesStamboomRecord(pad, oud);
    if (!gelezen) return Mislukt(StandaardMelding(), false);

    // 3. The backup archive, whole before anything else.
    Stap(ConversieStap::Veiligheidskopie);
    if (!Veiligheidskopie()) return Mislukt(zelf.m_melding, false);

    // 4. The intermediate tree.
    Stap(ConversieStap::NieuweBoom);
    if (!NieuweBoom()) return Mislukt(StandaardMelding());

    // 5. The tree properties.
    Stap(ConversieStap::EigenschappenBewaren);
    if (!EigenschappenBewaren(oud)) return Mislukt(StandaardMelding());

    OudeBoomConversie conversie(oudeBasis, *nieuw, &doorgever);
    const auto metReden = [&] {
        return conversie.Fout().isEmpty() ? StandaardMelding()
                                          : StandaardMelding() + kCrLf + kCrLf + conversie.Fout();
    };
    // 6. The text stores.
    Stap(ConversieStap::Teksten);
    if (Gestoord(ConversieStap::Teksten) || !conversie.ConverteerTekstbestanden()) return Mislukt(metReden());

    // 7. The record files, notes, groups and bookmarks.
    if (Venster()) Venster()->Positie(0);
    Stap(ConversieStap::Databestanden);
    if (!Databestanden(conversie)) return Mislukt(metReden());

    // 8. Every member file written from memory.
    Stap(ConversieStap::Wegschrijven);
    if (Gestoord(ConversieStap::Wegschrijven) || !nieuw->ZetStatus(true, true)) return Mislukt(StandaardMelding());

    // 9. The files of the same layout in both versions.
    Stap(ConversieStap::Kopieren);
    if (!Kopieren(oudeBasis)) return Mislukt(StandaardMelding());

    // 10. The converted tree, packed beside P, takes P's place in one rename.
    Stap(ConversieStap::Afsluiten);
    const std::uint32_t kenmerken = ReadFileAttributes(pad);
    SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
    if (Gestoord(ConversieStap::Afsluiten) || !nieuw->BoomInpakken(pad)) {
        // The old tree file stays as it was, its marks included.
        if (kenmerken != INVALID_FILE_ATTRIBUTES) SetFileAttributesLogged(pad, kenmerken);
        return Mislukt(StandaardMelding());
    }
    log.Schrijf(QString(), false);
    const QString gereed = Vertaal(QStringLiteral("Gereed"));
    if (Venster()) Venster()->Stap(11, gereed);
    log.Schrijf(gereed, true);
    Opruimen();
    return true;
}

} // namespace OudeBoom
