// Opening a tree: from the container path to a tree whose member files are all
// open and whose lists are loaded, with the crash decision for a working folder
// that a killed or crashed run left behind.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "person/FeitBron.h"
#include "person/PersoonVolgorde.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/OpgeslagenVolgorde.h"
#include "store/StoreFileSupport.h"
#include "store/TekstVooraf.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/BoomVoortgang.h"
#include "tree/GenummerdePersonen.h"
#include "tree/ImportMarkering.h"
#include "tree/OpenenVooruit.h"
#include "tree/BronZoeken.h"
#include "tree/OpschoonMarkering.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomResten.h"
#include "tree/TekstenOnthouden.h"
#include "tree/StamboomVolgordes.h"
#include "tree/TekstenVooruit.h"
#include "tree/nsStamboomSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace OpenenVooruit;

namespace {

// The address of the download page named by the messages on trees of a newer
// or a too old version.
const QString kDownloadAdres = QStringLiteral("https://www.stirwen.nl/download");

std::mutex& DienstenMutex()
{
    static std::mutex m;
    return m;
}
StamboomDiensten& Diensten()
{
    static StamboomDiensten d;
    return d;
}

// The automatic repairs of this run (the two stages of a binding failure).
int& ReparatieTeller()
{
    static int teller = 0;
    return teller;
}

void Fout(const QString& tekst)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    StwLog::Log(tekst);
    if (d.Fout)
        d.Fout(tekst);
    else
        StoreSupport::ShowError(tekst);
}

void Informatie(const QString& tekst)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    StwLog::Log(tekst);
    if (d.Informatie)
        d.Informatie(tekst);
    else
        StoreSupport::ShowError(tekst);
}

bool Vraag(const QString& tekst)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    return d.Vraag ? d.Vraag(tekst) : true;
}

QString T(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

const QString kCrLf = QStringLiteral("\r\n");
// Told when another run holds the tree's lock.
const char* const kGeenLock = "Het bestand kan niet exclusief geopend worden. Start daarom geen tweede Stirwen-sessie";

void Stap(BoomVoortgang* balk)
{
    if (balk) balk->Stap();
}

void Fase(BoomVoortgang* balk, OpenFase fase)
{
    if (balk) balk->Fase(fase);
}

// A member file's path and its companions.
const char* const kCompagnons[] = {"$$$", "bak", "old"};

// Puts a companion in the place of a missing member file, or removes it beside
// a present one. "$$$" is a finished pack copy (a pack moves the file to "bak"
// only after "$$$" is whole), "bak" the file a pack moved aside, "old" the file
// before an index rewrite that did not publish.
void RegelCompagnon(const QString& lid, const QString& compagnon)
{
    if (!QFileInfo::exists(compagnon)) return;
    const std::uint32_t a = ReadFileAttributes(compagnon);
    SetFileAttributesLogged(compagnon, a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_ARCHIVE)
                                           ? FILE_ATTRIBUTE_ARCHIVE
                                           : FILE_ATTRIBUTE_NORMAL);
    if (QFileInfo::exists(lid)) {
        DeleteFileLogged(compagnon);
        return;
    }
    if (RenameFileTo(compagnon, lid))
        StwLog::Log(QStringLiteral("Hersteld uit ") + compagnon + QStringLiteral(": ") + lid);
    else
        StwLog::Log(QStringLiteral("FOUT: herstel uit ") + compagnon + QStringLiteral(" is niet gelukt"));
}

// The member files of the working folder (ListTreeFiles) of which one carries
// the archive mark: work written since the last save.
bool LidMetArchiefMarkering(const QString& werkmap, const QString& naam)
{
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(werkmap, naam, leden);
    for (const StirwenbestandInformatie& lid : leden) {
        const std::uint32_t a = ReadFileAttributes(lid.Pad);
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_ARCHIVE)) return true;
    }
    return false;
}

// Moves a working folder aside under a name no opening uses; the new name, or
// empty when it could not be moved.
QString ZetOpzij(const QString& werkmap, const QString& map, const QString& naam)
{
    const QString stempel = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 100; ++n) {
        QString doel = map + QStringLiteral("Stirwen-onvolledig-") + naam + QLatin1Char('-') + stempel;
        if (n > 0) doel += QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(doel)) continue;
        if (RenameFileTo(werkmap, doel)) return doel;
    }
    return QString();
}

} // namespace

StamboomDiensten ZetStamboomDiensten(StamboomDiensten diensten)
{
    std::lock_guard lock(DienstenMutex());
    StamboomDiensten vorige = std::move(Diensten());
    Diensten() = std::move(diensten);
    return vorige;
}

StamboomDiensten HuidigeStamboomDiensten()
{
    std::lock_guard lock(DienstenMutex());
    return Diensten();
}

// ---- opening

std::optional<QString> Stamboom::VrijeRuimteWeigering(const QString& container, qint64 containerSize, qint64 vrij)
{
    constexpr qint64 kMinimum = 5242880;
    const float nodig = 2.0f * float(containerSize) > float(kMinimum) ? 2.0f * float(containerSize) : float(kMinimum);
    if (vrij == -1) return std::nullopt;
    if (!(float(vrij) < 2.0f * float(containerSize)) && vrij >= kMinimum) return std::nullopt;
    return T("Er is onvoldoende ruimte om stamboom ") + container + T(" te openen.") + kCrLf +
           T("Maak ruimte op de schijf of verplaats de stamboom naar een schijf met minimaal ") +
           QString::number(double(nodig) / 1048576.0, 'f', 0) + T(" Mb beschikbare ruimte.");
}

bool Stamboom::BoomOpenen(const QString& pad, bool vragen)
{
    // A tree another run holds is only read, also when it is opened again after
    // a failure.
    const bool kopie = AlleenLezenKopie::Is(*this);
    if (kopie) nsStirwen::ReadOnlyMode = true;
    ZetPaden(pad);
    const std::optional<std::uint32_t> klasse = KlasseVanContainer(pad);
    if (!klasse) {
        Fout(T("Kan bestand ") + pad + T(" niet openen"));
        return false;
    }
    HeaderKlassen = *klasse;

    if (HeaderKlassen & NieuwereVersie) {
        Fout(T("Dit bestand is gemaakt door een nieuwere versie van Stirwen. Download de nieuwste versie van Stirwen van ") +
             kDownloadAdres);
        return false;
    }
    if (HeaderKlassen & GeenStamboom) {
        Informatie(T("Dit is geen Stirwen-stamboom") + QStringLiteral(": ") + pad);
        return false;
    }
    if (HeaderKlassen & TeOud) {
        Informatie(T("Deze bestanden zijn gemaakt in een eerdere versie en kunnen niet automatisch worden "
                     "geconverteerd. Gebruik GEDCOM-import of converteer de stamboom via versie 6.2 (te vinden op ") +
                   kDownloadAdres + QStringLiteral(")"));
        return false;
    }
    const QString dubbel = kCrLf + kCrLf;
    if (vragen && (HeaderKlassen & (NietAlsTestGemerkt | NietGemerkt))) {
        const QString vraag =
            T("LET OP!") + dubbel + T("Het bestand") + QLatin1Char(' ') + pad + QLatin1Char(' ') +
            T("is niet gemarkeerd als testbestand.") + QLatin1Char(' ') +
            ((HeaderKlassen & NietAlsTestGemerkt)
                 ? T("Als u dit bestand in de testversie opent kan dit tot gegevensverlies leiden.")
                 : T("Als u dit bestand in de RC-versie opent kan dit tot gegevensverlies leiden.")) +
            dubbel + T("Wilt u het bestand toch openen?");
        if (!Vraag(vraag)) return false;
    } else if (vragen && (HeaderKlassen & Gemerkt)) {
        const QString vraag = T("LET OP!") + dubbel + T("Het bestand") + QLatin1Char(' ') + pad + QLatin1Char(' ') +
                              T("is gemarkeerd als testbestand.") + QLatin1Char(' ') +
                              T("Mogelijk is er sprake van gegevensverlies.") + dubbel +
                              T("Wilt u het bestand toch openen?");
        if (!Vraag(vraag)) return false;
    }
    if (HeaderKlassen & OudFormaat) {
        // The conversion replaces the tree file: a read-only run leaves it as it
        // is, so that it can be opened for writing later.
        if (nsStirwen::ReadOnlyMode.load()) {
            Informatie(T("Deze stamboom heeft een oud formaat en kan alleen worden omgezet als hij niet "
                         "alleen-lezen wordt geopend"));
            return false;
        }
        const StamboomDiensten d = HuidigeStamboomDiensten();
        if (!d.Conversie) {
            StwLog::Log(QStringLiteral("Conversie van ") + pad + QStringLiteral(" is niet beschikbaar"));
            Informatie(T("Conversie van ") + pad + QStringLiteral(": ") +
                       T("deze functie is niet beschikbaar") + QLatin1Char('.'));
            return false;
        }
        if (!d.Conversie(pad)) return false;
    }

    const QString werkmap = m_paden.Werkmap;
    if (FolderExists(werkmap) && !OneFileContinue(werkmap)) {
        // Reuse: the folder holds work of a run that did not save it.
        const bool ok = BoomNieuwOpen();
        // The work found counts as unsaved, so that it is offered for saving. A
        // read-only run leaves the marks alone: clearing them would let the
        // close throw the work away.
        if (ok && !nsStirwen::ReadOnlyMode.load()) SetAllFilesDirty(true);
        return ok;
    }

    // Unpack.
    qint64 grootte = 0;
    try {
        grootte = FileSizeOf(m_paden.Container());
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("Stamboom::BoomOpenen"), e);
    }
    if (const std::optional<QString> weigering =
            VrijeRuimteWeigering(m_paden.Container(), grootte,
                                 DiskFreeBytes(kopie               ? AlleenLezenKopie::Map(*this)
                                               : m_paden.Map.isEmpty() ? QDir::currentPath()
                                                                       : m_paden.Map))) {
        Fout(*weigering);
        return false;
    }
    if (!QDir().mkpath(werkmap)) {
        Fout(T("De stamboom kan niet worden geopend. Controleer of de schijf vol is, of dat er niet op de schijf "
               "geschreven mag worden."));
        return false;
    }
    SetFileAttributesLogged(werkmap, FILE_ATTRIBUTE_HIDDEN);
    // The kept orders are read while the members are unpacked.
    if (MetWerkers()) StamboomVolgordes::LeesVooraf(m_paden);
    // So are the person records, straight from the container.
    VergeetVooruit(this);
    Aangeboden() = 0;
    if (MetWerkers()) {
        try {
            Vooruit() = std::make_unique<PersonenVooruit>(this, pad, m_paden.Naam,
                                                          FileNamePart(BestandsNaam(stwf::Persoon)));
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("Stamboom::BoomOpenen"), e);
        }
        // And the text stores.
        try {
            std::vector<QString> lidNamen;
            for (const StamboomTekstbestand& def : kStamboomTekstbestanden)
                lidNamen.push_back(FileNamePart(BestandsNaam(def.sleutel)));
            TekstenVooraf() = std::make_unique<TekstenVooruit>(this, pad, m_paden.Naam, std::move(lidNamen));
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("Stamboom::BoomOpenen"), e);
        }
    }
    // However this opening ends (an exception of the unpack included), no read
    // ahead outlives it: a later tree at this address must never meet it.
    const auto vooruitWeg = qScopeGuard([this] { VergeetVooruit(this); });
    Fase(m_balk, OpenFase::Uitpakken);
    const StamboomDiensten d = HuidigeStamboomDiensten();
    bool uitgepakt = false;
    if (d.Uitpakken) {
        uitgepakt = d.Uitpakken(Eigenschappen, pad, m_paden.Naam, werkmap + QLatin1Char('/'));
    } else {
        ContainerVoortgang voortgang;
        // The unpack logs its reason, which names member files; the user gets
        // the one message below.
        voortgang.ToonFout = [](const QString&) {};
        try {
            uitgepakt = StamboomContainer::UnPackVoorOpenen(Eigenschappen, pad, m_paden.Naam, werkmap + QLatin1Char('/'),
                                                             voortgang);
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("Stamboom::BoomOpenen"), e);
            uitgepakt = false;
        }
    }
    if (uitgepakt) return BoomNieuwOpen();
    StamboomVolgordes::VergeetVooraf();
    VergeetVooruit(this);
    m_lock.Release();
    if (!StamboomContainer::ContainerIsHeel(pad, m_paden.Naam, werkmap + QLatin1Char('/'))) {
        Fout(T("Dit stamboombestand is beschadigd en kan niet worden geopend.") + kCrLf + kCrLf +
             T("Zet een recente veiligheidskopie terug."));
    } else {
        Fout(T("De stamboom kan niet worden geopend. Dit kan één van de volgende oorzaken hebben:") + kCrLf +
             kCrLf + T("1. Het stamboombestand is beschadigd, of") + kCrLf +
             T("2. Er is te weinig vrije ruimte op de schijf beschikbaar, of") + kCrLf +
             T("3. Er mag niet naar de schijf geschreven worden.") + kCrLf +
             T("4. De padnaam van één of meer uitgepakte bestanden is te lang."));
    }
    SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL);
    DeleteFilesInFolder(werkmap, nullptr, false);
    return false;
}

void Stamboom::RegelCompagnons(const QString& werkmap)
{
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(werkmap, m_paden.Naam, leden);
    for (const StirwenbestandInformatie& lid : leden)
        for (const char* soort : kCompagnons) RegelCompagnon(lid.Pad, lid.Pad + QLatin1String(soort));
}

namespace {

bool EenLidAanwezig(const QString& werkmap, const QString& naam)
{
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(werkmap, naam, leden);
    for (const StirwenbestandInformatie& lid : leden)
        if (QFileInfo::exists(lid.Pad) || QFileInfo(lid.Pad).isSymLink()) return true;
    return false;
}

} // namespace

bool Stamboom::OneFileContinue(const QString& werkmap)
{
    // A file in use belongs to another run that has the tree open: its folder
    // is neither repaired nor removed, and this run gets no lock (read-only).
    const bool inGebruik = FindLockedFileInFolder(werkmap);
    if (!inGebruik) {
        if (!HeeftLock()) NeemLock();
        if (HeeftLock()) {
            m_repareert = true;
            RegelCompagnons(werkmap);
        }
    }
    // A clean-up that did not end leaves its marker: its folder may hold packed
    // data files beside indexes of before, so it is set aside whole and the
    // tree as saved when the clean-up began is unpacked anew.
    const auto zetWerkOpzij = [&] {
        m_lock.Release();
        m_repareert = false;
        const QString opzij = ZetOpzij(werkmap, m_paden.Map, m_paden.Naam);
        if (opzij.isEmpty()) {
            Fout(T("De map met niet opgeslagen wijzigingen kan niet opzij worden gezet: ") + werkmap);
            throw StwError(QStringLiteral("Werkmap ") + werkmap + QStringLiteral(" kan niet opzij worden gezet"));
        }
        return opzij;
    };
    if (!inGebruik && HeeftLock() &&
        QFileInfo::exists(werkmap + QLatin1Char('/') + QLatin1String(kOpschoonMarkering))) {
        const QString opzij = zetWerkOpzij();
        StwLog::Log(QStringLiteral("Bestand opschonen is niet afgerond; werkmap opzij gezet: ") + opzij);
        Informatie(T("Bestand opschonen is de vorige keer niet afgerond. Stirwen gaat verder met de laatst bewaarde "
                     "stamboom. De map van de onderbroken opschoning is bewaard als ") +
                   opzij);
        return true;
    }
    // The same for a check and repair that did not end, or failed.
    if (!inGebruik && HeeftLock() &&
        QFileInfo::exists(werkmap + QLatin1Char('/') + QLatin1String(kReparatieMarkering))) {
        const QString opzij = zetWerkOpzij();
        StwLog::Log(QStringLiteral("Bestandscontrole en -reparatie is niet afgerond; werkmap opzij gezet: ") + opzij);
        Informatie(T("Bestandscontrole en -reparatie is de vorige keer niet afgerond. Stirwen gaat verder met de "
                     "laatst bewaarde stamboom. De map van de onderbroken reparatie is bewaard als ") +
                   opzij);
        return true;
    }
    // An import into the open tree that did not end: the tree's files as they
    // were before it are put back, whatever its flush had written. The folder
    // is then taken as any other (unsaved work of before the import stays).
    if (!inGebruik && HeeftLock()) {
        const ImportMarkering::Terugzet terug = ImportMarkering::Terugzetten(werkmap);
        if (terug == ImportMarkering::Terugzet::Teruggezet) {
            Informatie(T("De GEDCOM-import werd onderbroken; de stamboom is teruggezet zoals hij voor de import "
                         "was."));
        } else if (terug == ImportMarkering::Terugzet::Mislukt) {
            const QString opzij = zetWerkOpzij();
            StwLog::Log(QStringLiteral("Onderbroken GEDCOM-import niet teruggezet; werkmap opzij gezet: ") + opzij);
            Informatie(T("De GEDCOM-import werd onderbroken en de stamboom kon niet worden teruggezet. Stirwen gaat "
                         "verder met de laatst bewaarde stamboom. De map van de onderbroken import is bewaard als ") +
                       opzij);
            return true;
        }
    }
    const bool gewijzigd = LidMetArchiefMarkering(werkmap, m_paden.Naam);

    const auto verwijder = [&] {
        m_lock.Release();
        m_repareert = false;
        SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_NORMAL);
        DeleteFilesInFolder(werkmap, nullptr, false);
        return true;
    };

    // An unpack for opening whose members were not all on the disk yet when its
    // run ended: the first change waits until they are, so the folder holds no
    // work, whatever marks a power loss left on its members. It goes like a
    // folder without marks, with a log line.
    if (!inGebruik && QFileInfo::exists(werkmap + QLatin1Char('/') +
                                        QLatin1String(StamboomContainer::kUitpakMarkering))) {
        StwLog::Log(QStringLiteral("Uitpakken was niet op de schijf afgerond; werkmap verwijderd: ") + werkmap);
        return verwijder();
    }
    // A folder without a single member is an unpack that never finished (the
    // unpack fills the folder in one rename): it holds no work and is no
    // crashed session, so it goes without a word.
    if (!inGebruik && !gewijzigd && !EenLidAanwezig(werkmap, m_paden.Naam)) return verwijder();
    if (!inGebruik && !AllTreeFilesExist(werkmap, m_paden.Naam)) {
        QString map = m_paden.Map;
        if (map.endsWith(QLatin1Char('/')) || map.endsWith(QLatin1Char('\\'))) map.chop(1);
        Informatie(T("Stirwen is de vorige keer niet goed afgesloten. De gegevens die u de laatste keer in stamboom ") +
                   map +
                   T(" hebt aangebracht zijn mogelijk niet allemaal goed opgeslagen. Stirwen gaat nu verder met de "
                     "laatst bewaarde stamboom. Het kan zijn dat u uw laatste wijzigingen opnieuw in deze stamboom "
                     "moet aanbrengen."));
        if (!gewijzigd) return verwijder();
        // Unsaved work in an incomplete folder is never deleted: it is set aside.
        const QString opzij = zetWerkOpzij();
        Informatie(T("De niet opgeslagen wijzigingen zijn bewaard in de map ") + opzij);
        return true;
    }
    if (gewijzigd || inGebruik) {
        const std::optional<qint64> n = LeesStamboomRecord(m_paden.Container(), Eigenschappen);
        if (!n) StwLog::Log(QStringLiteral("Stamboom::OneFileContinue: ") + m_paden.Container());
        return false;
    }
    return verwijder();
}

bool Stamboom::ZetVerlatenWerkOpzij()
{
    const QString werkmap = m_paden.Werkmap;
    if (werkmap.isEmpty() || !FolderExists(werkmap) || FindLockedFileInFolder(werkmap)) return true;
    if (!LidMetArchiefMarkering(werkmap, m_paden.Naam)) return true;
    const QString opzij = ZetOpzij(werkmap, m_paden.Map, m_paden.Naam);
    if (opzij.isEmpty()) {
        Fout(T("De map met niet opgeslagen wijzigingen kan niet opzij worden gezet: ") + werkmap);
        return false;
    }
    Informatie(T("De niet opgeslagen wijzigingen zijn bewaard in de map ") + opzij);
    return true;
}

bool Stamboom::GroepBestandenOntbreken() const
{
    for (const char* suffix : {"_gr", "_gri", "_ci", "_cii", "_gt", "_mt"})
        if (QFileInfo::exists(m_paden.Prefix + QLatin1String(suffix) + QStringLiteral(".qdt"))) return false;
    return true;
}

namespace {

void MaakLeegTekstbestand(const QString& pad)
{
    if (QFileInfo::exists(pad)) return;
    TxtFile<char16_t> tijdelijk(pad, QString(), true);
    (void)tijdelijk.Create();
}

template <class T> void MaakData(const QString& pad)
{
    if (QFileInfo::exists(pad)) return;
    DataFile<T> file(true);
    (void)file.Create(pad);
    file.Close();
}

} // namespace

bool Stamboom::MaakGroepBestanden()
{
    MaakData<GROEP>(BestandsNaam(stwf::Groep));
    if (!QFileInfo::exists(BestandsNaam(stwf::GroepIdx))) (void)objIndexFile::Create(BestandsNaam(stwf::GroepIdx));
    MaakData<Conditie<char16_t>>(BestandsNaam(stwf::Conditie));
    if (!QFileInfo::exists(BestandsNaam(stwf::ConditieIdx))) (void)objIndexFile::Create(BestandsNaam(stwf::ConditieIdx));
    MaakLeegTekstbestand(BestandsNaam(stwf::GroepTekst));
    MaakLeegTekstbestand(BestandsNaam(stwf::Vermeld));
    return true;
}

bool Stamboom::MaakMatchBestanden()
{
    MaakData<MyHeritageMatch>(BestandsNaam(stwf::Match));
    if (!QFileInfo::exists(BestandsNaam(stwf::MatchIdx))) (void)objIndexFile::Create(BestandsNaam(stwf::MatchIdx));
    MaakData<MyHeritageValueAdd>(BestandsNaam(stwf::MatchValue));
    if (!QFileInfo::exists(BestandsNaam(stwf::MatchValueIdx)))
        (void)objIndexFile::Create(BestandsNaam(stwf::MatchValueIdx));
    MaakLeegTekstbestand(BestandsNaam(stwf::MatchUrlPrefix));
    return true;
}

bool Stamboom::MaakBronBestand()
{
    MaakData<BRON>(BestandsNaam(stwf::Bronnen));
    return true;
}

bool Stamboom::BindBestanden(QString& fout)
{
    // Binds one file; after the first that fails nothing more is bound or made.
    const auto bind = [&](auto& file, stwf sleutel, const QString& alias) {
        if (!fout.isEmpty()) return;
        file.ZetRepairsCompanions(m_repareert);
        if (!file.Init(BestandsNaam(sleutel), alias))
            fout = QStringLiteral("Bestand ") + alias + QStringLiteral(" is niet aanwezig");
    };
    const auto alias = [](stwf sleutel) {
        for (const StamboomLid& lid : kStamboomBestanden)
            if (lid.sleutel == sleutel) return QString::fromUtf8(lid.alias);
        return QString();
    };
    const auto data = [&](auto& file, stwf sleutel) { bind(file, sleutel, Vertaal(alias(sleutel))); };
    const auto index = [&](auto& file, stwf sleutel) {
        bind(file, sleutel, Vertaal(alias(sleutel)) + QStringLiteral(" index"));
    };

    data(Personen, stwf::Persoon);
    // The person records are read while the other files bind and the text
    // stores and indexes load. A read from the container this opening
    // unpacked, started before the unpack, goes on (the fill checks that it
    // read what the bound file holds).
    const bool vooruitMag = fout.isEmpty() && MetWerkers() && !QFileInfo::exists(TekstVerhuizingBestand());
    const bool uitContainer =
        vooruitMag && Vooruit() && Vooruit()->Boom() == this && Vooruit()->UitContainer();
    if (!uitContainer) VergeetVooruit(this);
    if (vooruitMag && !uitContainer) {
        try {
            Vooruit() = std::make_unique<PersonenVooruit>(this, Personen);
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("Stamboom::BindBestanden"), e);
        }
    }
    data(Geboortes, stwf::Geboorte);
    data(Huwelijken, stwf::Huwelijk);
    data(Overlijdens, stwf::Overlijden);
    data(Feiten, stwf::Feit);
    data(MateriaalRecords, stwf::Materiaal);
    if (fout.isEmpty() && (Eigenschappen.Magic < 0x5C3E1360 || GroepBestandenOntbreken()))
        MaakGroepBestanden();
    data(Groepen, stwf::Groep);
    data(Condities, stwf::Conditie);
    // Also when a wipe of the match data could not make them again.
    if (fout.isEmpty() && (Eigenschappen.Magic < 0x5C3E1600 || MatchBestandOntbreekt())) MaakMatchBestanden();
    data(Matches, stwf::Match);
    data(ValueAdds, stwf::MatchValue);
    if (fout.isEmpty() && Eigenschappen.Magic < 0x5C3E1700) MaakBronBestand();
    data(BronRecords, stwf::Bronnen);

    bind(MateriaalKoppelingen, stwf::MateriaalKoppeling, alias(stwf::MateriaalKoppeling));
    bind(FeitKoppelingen, stwf::FeitKoppeling, alias(stwf::FeitKoppeling));
    bind(BronKoppelingen, stwf::BronKoppeling, alias(stwf::BronKoppeling));
    bind(GroepKoppelingen, stwf::GroepKoppeling, alias(stwf::GroepKoppeling));

    index(RelatieIdx, stwf::RelatieIdx);
    index(GeboorteIdx, stwf::GeboorteIdx);
    index(HuwelijkIdx, stwf::HuwelijkIdx);
    index(OverlijdenIdx, stwf::OverlijdenIdx);
    index(GroepIdx, stwf::GroepIdx);
    index(ConditieIdx, stwf::ConditieIdx);
    index(MatchIdx, stwf::MatchIdx);
    index(ValueAddIdx, stwf::MatchValueIdx);

    // The text stores read ahead serve only the first load of this opening,
    // after a binding without failure.
    if (!fout.isEmpty() || !MetWerkers() || QFileInfo::exists(TekstVerhuizingBestand()))
        TekstenAanbod::Vergeet(*this);
    if (!fout.isEmpty()) return false;
    Fase(m_balk, OpenFase::Tekstbestanden);
    if (!OpenTekstbestanden()) fout = QStringLiteral("Tekstbestand niet geladen");
    TekstenAanbod::Vergeet(*this);
    return fout.isEmpty();
}

bool Stamboom::LeesIndexen(QString& fout)
{
    const std::pair<objIndexFile*, stwf> volgorde[] = {
        {&RelatieIdx, stwf::RelatieIdx}, {&GeboorteIdx, stwf::GeboorteIdx}, {&HuwelijkIdx, stwf::HuwelijkIdx},
        {&OverlijdenIdx, stwf::OverlijdenIdx}, {&GroepIdx, stwf::GroepIdx}, {&ConditieIdx, stwf::ConditieIdx},
        {&MatchIdx, stwf::MatchIdx}, {&ValueAddIdx, stwf::MatchValueIdx},
    };
    Fase(m_balk, OpenFase::Indexen);
    // The relation index is many times the size of all others together: it is
    // read on a worker while this thread reads the others (see MetWerkers).
    std::unique_ptr<IndexLezer> lezer;
    if (MetWerkers()) {
        lezer = std::make_unique<IndexLezer>(*volgorde[0].first);
        lezer->Start();
    }
    bool gelezen[std::size(volgorde)] = {};
    for (std::size_t i = lezer ? 1 : 0; i < std::size(volgorde); ++i) {
        gelezen[i] = volgorde[i].first->Read();
        // Read one after the other, the first that fails ends the reading.
        if (!lezer && !gelezen[i]) break;
    }
    if (lezer) {
        lezer->WaitFor();
        gelezen[0] = lezer->Gelezen();
    }
    for (std::size_t i = 0; i < std::size(volgorde); ++i) {
        if (fout.isEmpty() && !gelezen[i]) fout = T("Leesfout in bestand ") + volgorde[i].first->GetAlias();
        Stap(m_balk);
    }
    return fout.isEmpty();
}

bool Stamboom::VulLijsten(QString& fout)
{
    m_ladingen.fetch_add(1, std::memory_order_acq_rel);
    const std::pair<bool (Stamboom::*)(), const char*> lijsten[] = {
        {&Stamboom::VulMateriaallijst, "Fout in vullen materiaallijst"},
        {&Stamboom::VulFeitenlijst, "Fout in vullen feitenlijst"},
        {&Stamboom::VulBronnenlijst, "Fout in vullen bronnenlijst"},
        {&Stamboom::VulPersonenlijst, "Fout in vullen personenlijst"},
    };
    Fase(m_balk, OpenFase::Lijsten);
    // The material, fact and source lists (a record each, ordered by texts)
    // fill on workers of their own; the opening does not wait for them
    // (tree/Achtergrondlijst.h).
    const bool opWerkers = MetWerkers();
    if (opWerkers) StartLijstVullingen();
    for (const auto& [vul, tekst] : lijsten) {
        const bool opWerker = vul != &Stamboom::VulPersonenlijst;
        bool gevuld = true;
        if (fout.isEmpty() && !(opWerkers && opWerker)) gevuld = (this->*vul)();
        if (fout.isEmpty() && !gevuld) fout = T(tekst);
        Stap(m_balk);
    }
    return fout.isEmpty();
}

void Stamboom::LijstMislukt(const char* tekst, const QString& lijst)
{
    Fout(T("Bij het openen van de stamboom is de volgende fout opgetreden:") + kCrLf + T(tekst));
    // An edit would number records from an empty list: the tree is only read
    // (VolgendFeitId gives no number either).
    nsStirwen::ReadOnlyMode = true;
    LogRegel(lijst + QStringLiteral(" niet gevuld: de stamboom is alleen-lezen"));
}

bool Stamboom::BoomNieuwOpen()
{
    using Nsprogrammasettings::ProgramSettings;
    // A read ahead of the person records that the list did not take ends with
    // the opening, and before the tree's files are closed.
    struct VooruitWeg
    {
        const Stamboom* boom;
        ~VooruitWeg() { VergeetVooruit(boom); }
    } vooruitWeg{this};
    QString fout;
    QString bindFout;
    bool gebonden = false;
    try {
        if (m_balk) m_balk->ZetMaximum(38);
        Fase(m_balk, OpenFase::Binden);
        if (Eigenschappen.Sortering != 0) {
            ProgramSettings.PersonsList.Sort = static_cast<std::int32_t>(Eigenschappen.Sortering - 1);
        } else {
            Eigenschappen.Sortering = 2;
            ProgramSettings.PersonsList.Sort = 1;
        }
        nsStamboomSettings::Load(InstellingenBestand());
        for (std::int32_t* waarde : {&nsStamboomSettings::Settings().MaxMainScreen,
                                     &nsStamboomSettings::Settings().MaxRelationScreen}) {
            if (*waarde <= 0) *waarde = 3;
            if (*waarde > 62) *waarde = 62;
        }
        // The tree's log beside the container is the holding run's.
        const bool kopie = AlleenLezenKopie::Is(*this);
        if (!kopie) OpenLog();
        LogRegel(QString());
        LogRegel(QStringLiteral("=== OPEN STAMBOOM ") + m_paden.Naam + QStringLiteral(" ==="));
        if (!HeeftLock() && !NeemLock()) {
            Informatie(T(kGeenLock));
            // Without the lock another run may be writing the tree: this run
            // only reads it, for as long as this tree is open.
            m_zonderLock = true;
            nsStirwen::ReadOnlyMode = true;
            LogRegel(QStringLiteral("Geen lock: de stamboom is alleen-lezen geopend"));
        }
        // A copy's lock is that of its own folder: it repairs nothing, and the
        // leftovers beside the container are the holding run's.
        m_repareert = HeeftLock() && !kopie;
        // Leftovers of killed runs of this tree go while no run can be writing them.
        if (m_repareert) (void)StamboomResten::RuimOp(m_paden);
        // Only the tree's writer marks files; a reader of another run's tree
        // changes nothing in its folder.
        if (m_repareert) {
            StoreSupport::ZetAttributesKeepingArchive(BestandsNaam(stwf::Code), FILE_ATTRIBUTE_READONLY);
            StoreSupport::ZetAttributesKeepingArchive(BasisNaam() + QStringLiteral("_at.qdt"),
                                                       FILE_ATTRIBUTE_READONLY);
        }
        StamboomVolgordes::Begin(*this);
        gebonden = BindBestanden(bindFout);
        if (gebonden)
            Historie = std::make_unique<DataHistorieLijst>();
        else
            DeveloperLogLine(QStringLiteral("Stamboom::BoomNieuwOpen"), bindFout);
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("Stamboom::BoomNieuwOpen"), e);
        bindFout = e.Message();
    }
    // A file that could not be bound: the first time in this run the tree is
    // unpacked anew from its container, the next time the user is asked to
    // remove the working folder.
    if (!gebonden) {
        VergeetVooruit(this);
        StamboomVolgordes::Einde(*this, false);
        if (ReparatieTeller() == 0) {
            ReparatieTeller() = 1;
            Informatie(T("Bij het openen van de stamboom is de volgende fout opgetreden:") + kCrLf + kCrLf +
                       bindFout + kCrLf + kCrLf + T("Stirwen probeert deze fout te herstellen."));
            const QString container = m_paden.Container();
            BoomSluiten();
            m_repareert = false;
            return BoomOpenen(container, true);
        }
        ReparatieTeller() = 0;
        Fout(T("Stirwen heeft de fout helaas niet kunnen herstellen.") + kCrLf + T("Verwijder de verborgen map") +
             QStringLiteral(" \"") + m_paden.Werkmap + QStringLiteral("\" ") +
             T("en open de stamboom dan opnieuw, of zet een recente veiligheidskopie terug."));
        BoomSluiten();
        return false;
    }

    LeesIndexen(fout);
    // A move of a text that a crash interrupted is finished before the lists
    // are read from the records it changes.
    if (fout.isEmpty() && HeeftLock() && !nsStirwen::ReadOnlyMode.load())
        static_cast<void>(TekstVerhuizingAfmaken());
    if (fout.isEmpty()) VulLijsten(fout);
    if (!fout.isEmpty()) {
        VergeetVooruit(this);
        StamboomVolgordes::Einde(*this, false);
        Fout(T("Bij het openen van de stamboom is de volgende fout opgetreden:") + kCrLf + fout);
        // An index or list left unread would be wiped by the next edit: the tree
        // is not opened.
        BoomSluiten();
        return false;
    }
    Fase(m_balk, OpenFase::Klaar);
    if (!Eigenschappen.HeeftBoomId()) Eigenschappen.MaakBoomId();
    if (!ProgramSettings.Main.NotAutoComplete) ZetTekstbestandenVlag(true);
    const StamboomDiensten d = HuidigeStamboomDiensten();
    PrivacyGroepen();
    MeldGeopend();
    if (d.OnlineMonitor) d.OnlineMonitor(this);
    if (d.OnlineWachtrij) d.OnlineWachtrij(this);
    StamboomVolgordes::Einde(*this, true);
    return true;
}

// ---- lists

namespace {

// The records in use of a data file, each with its slot, into one block;
// false at a read failure. stop (when given) is polled every 4,096 slots.
template <class T> bool LeesRecords(DataFile<T>& data, std::vector<T>& blok, const std::atomic<bool>* stop)
{
    blok.reserve(data.Count());
    const int r = data.ReadAll([&](const T& record, std::uint32_t n, bool inUse) {
        if (stop && (n & 0xFFF) == 0 && stop->load(std::memory_order_relaxed)) throw LijstVullingGestopt{};
        if (!inUse) return;
        blok.push_back(record);
        blok.back().Slot = static_cast<std::int32_t>(n);
    });
    return r == objDataFile::LeesOk;
}

// A list's fill on its worker: the records read (from then on found by
// number), then, once the list allows it, ordered by orden and listed.
template <class T, class Orden>
typename Achtergrondlijst<T>::Staat VulOpWerker(DataFile<T>& data, Achtergrondlijst<T>& lijst,
                                                const std::atomic<bool>& stop, Orden&& orden)
{
    std::vector<T> blok;
    if (!LeesRecords(data, blok, &stop)) return Achtergrondlijst<T>::Staat::Mislukt;
    const std::size_t aantal = blok.size();
    T* const begin = lijst.Gelezen(std::move(blok));
    lijst.WachtOpOrdenen(stop);
    std::vector<T*> records(aantal);
    for (std::size_t i = 0; i < aantal; ++i)
        records[i] = begin + i;
    orden(records, &stop);
    GenericList<T>& uit = lijst.Ongewacht();
    for (std::size_t i = 0; i < aantal; ++i) {
        if ((i & 0x3FFF) == 0 && stop.load(std::memory_order_relaxed)) throw LijstVullingGestopt{};
        uit.Add(records[i]);
    }
    return Achtergrondlijst<T>::Staat::Klaar;
}

// A list's fill on the calling thread: the records read and, with those the
// list holds, ordered once by orden and listed in that order.
template <class T, class Orden> bool VulHier(DataFile<T>& data, Achtergrondlijst<T>& lijst, Orden&& orden)
{
    GenericList<T>& uit = lijst.Ongewacht();
    std::vector<T> blok;
    if (!LeesRecords(data, blok, nullptr)) return false;
    std::vector<T*> records;
    records.reserve(uit.Count() + blok.size());
    uit.AppendTo(records);
    for (T& r : blok)
        records.push_back(&r);
    orden(records, static_cast<const std::atomic<bool>*>(nullptr));
    uit.Clear(false);
    for (T* r : records)
        uit.Add(r);
    // The vector's storage moves with it: the listed records stay where they are.
    lijst.NeemBlok(std::move(blok));
    return true;
}

} // namespace

void Stamboom::OrdenMateriaal(std::vector<ARCHIVE*>& records, const std::atomic<bool>* stop)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    if (d.ArchiveSort) {
        d.ArchiveSort(*this, records, stop);
    } else if (d.ArchiveLess) {
        std::uint32_t vergeleken = 0;
        std::sort(records.begin(), records.end(), [&](const ARCHIVE* a, const ARCHIVE* b) {
            if (stop && (++vergeleken & 0xFFF) == 0 && stop->load(std::memory_order_relaxed))
                throw LijstVullingGestopt{};
            return d.ArchiveLess(*this, *a, *b);
        });
    } else {
        std::sort(records.begin(), records.end(),
                  [](const ARCHIVE* a, const ARCHIVE* b) { return a->Nummer < b->Nummer; });
    }
}

void Stamboom::OrdenFeiten(std::vector<FEIT*>& feiten, const std::atomic<bool>* stop)
{
    // Ordered once by keys (SorteerFeiten: the order of FeitLess without a
    // text lookup per comparison).
    FeitContext context;
    context.Bron = this;
    context.SlotBeslist = true;
    SorteerFeiten(context, feiten, stop);
}

bool Stamboom::VulMateriaallijst()
{
    // A fill on a worker ends first; this one fills the list as it stands.
    Materiaal.WachtOpWerker();
    std::unique_lock lock(MateriaalSlot);
    if (!VulHier(MateriaalRecords, Materiaal, [this](auto& r, auto* stop) { OrdenMateriaal(r, stop); }))
        return false;
    Materiaal.Heel();
    return true;
}

bool Stamboom::VulFeitenlijst()
{
    FeitenLijst.WachtOpWerker();
    std::unique_lock lock(FeitenSlot);
    if (!VulHier(Feiten, FeitenLijst, [this](auto& f, auto* stop) { OrdenFeiten(f, stop); })) return false;
    FeitenLijst.Heel();
    return true;
}

void Stamboom::StartLijstVullingen()
{
    // A fill stopped before it ended is made by the first call that needs its
    // list, on that call's thread; no one else touches the list meanwhile.
    FeitenLijst.Start(
        *this,
        [this](const std::atomic<bool>& stop) {
            return VulOpWerker(Feiten, FeitenLijst, stop, [this](auto& f, auto* s) { OrdenFeiten(f, s); });
        },
        [this] {
            return VulHier(Feiten, FeitenLijst, [this](auto& f, auto* s) { OrdenFeiten(f, s); })
                       ? Feitenlijst::Staat::Klaar
                       : Feitenlijst::Staat::Mislukt;
        },
        [this] { LijstMislukt("Fout in vullen feitenlijst", QStringLiteral("Feitenlijst")); });
    Materiaal.Start(
        *this,
        [this](const std::atomic<bool>& stop) {
            return VulOpWerker(MateriaalRecords, Materiaal, stop,
                               [this](auto& r, auto* s) { OrdenMateriaal(r, s); });
        },
        [this] {
            return VulHier(MateriaalRecords, Materiaal, [this](auto& r, auto* s) { OrdenMateriaal(r, s); })
                       ? Materiaallijst::Staat::Klaar
                       : Materiaallijst::Staat::Mislukt;
        },
        [this] { LijstMislukt("Fout in vullen materiaallijst", QStringLiteral("Materiaallijst")); });
    // The sources by the keys of the settings as they are now (read here, on
    // the window thread); a change of the keys orders the whole list anew.
    const auto bronnen = [this, sleutels = HuidigeBronSleutels()](std::vector<BRON*>& b,
                                                                  const std::atomic<bool>* stop) {
        ::SorteerBronnen(*this, sleutels, b, stop);
    };
    Bronnen.Start(
        *this,
        [this, bronnen](const std::atomic<bool>& stop) {
            return VulOpWerker(BronRecords, Bronnen, stop, bronnen);
        },
        [this, bronnen] {
            return VulHier(BronRecords, Bronnen, bronnen) ? Bronnenlijst::Staat::Klaar
                                                          : Bronnenlijst::Staat::Mislukt;
        },
        [this] { LijstMislukt("Fout in vullen bronnenlijst", QStringLiteral("Bronnenlijst")); });
}

bool Stamboom::VulBronnenlijst()
{
    Bronnen.WachtOpWerker();
    const BronSorteerSleutels sleutels = HuidigeBronSleutels();
    if (!VulHier(BronRecords, Bronnen,
                 [this, &sleutels](auto& b, auto* stop) { ::SorteerBronnen(*this, sleutels, b, stop); }))
        return false;
    Bronnen.Heel();
    return true;
}

void Stamboom::SorteerBronnen()
{
    SorteerBronLijst(*this, HuidigeBronSleutels());
}

bool Stamboom::VulPersonenlijst()
{
    m_personen.Clear();
    GenummerdePersonen::Vergeet(*this);
    // The stored records alone, as the file holds them: the list keeps no more
    // of a person until a worker gives it working fields. Read ahead by this
    // tree's opening, or read now.
    std::optional<GelezenPersonen> vooruit;
    if (Vooruit() && Vooruit()->Boom() == this) {
        if (!Vooruit()->UitContainer() || Vooruit()->PastBij(BestandsNaam(stwf::Persoon)))
            vooruit = Vooruit()->Neem();
        Vooruit().reset();
    }
    GelezenPersonen records = vooruit ? std::move(*vooruit) : LeesPersoonRecords(Personen);
    const int r = records.uitkomst;
    if (!records.geindexeerd) {
        records.aantal = records.personen.size();
        records.geindexeerd = objPersonenLijst::Indexeer(std::move(records.personen));
    }
    const std::size_t gelezen = records.aantal;
    Fase(m_balk, OpenFase::Sorteren);
    const std::size_t genomen = StamboomVolgordes::LaadGeindexeerd(
        *this, m_personen, std::move(*records.geindexeerd), gelezen, records.hash);
    if (genomen < gelezen)
        StwLog::Log(QString::number(gelezen - genomen) +
                    QStringLiteral(" persoonsnummer(s) komen meer dan eens voor; alleen het eerste slot is gelezen"));
    return r == objDataFile::LeesOk;
}

bool Stamboom::ControleerBestandsgroottes()
{
    bool ok = true;
    ok = Personen.CheckSize() && ok;
    ok = Geboortes.CheckSize() && ok;
    ok = Huwelijken.CheckSize() && ok;
    ok = Overlijdens.CheckSize() && ok;
    ok = BronRecords.CheckSize() && ok;
    ok = Feiten.CheckSize() && ok;
    ok = MateriaalRecords.CheckSize() && ok;
    ok = Groepen.CheckSize() && ok;
    ok = Condities.CheckSize() && ok;
    ok = Matches.CheckSize() && ok;
    return ok;
}

void Stamboom::ZetTekstbestandenVlag(bool aan)
{
    for (const StamboomTekstbestand& def : kStamboomTekstbestanden)
        if (kTxtStores[static_cast<std::size_t>(def.soort)].autoComplete)
            if (TxtFile<char16_t>* store = Tekstbestand(def.sleutel)) store->SetAutoComplete(aan);
}

PERSOON_REC Stamboom::GeefPersoon(std::uint32_t nummer) const
{
    return m_personen.GetPersoon(nummer);
}

// ---- the person list's view of the tree

TxtFile<char16_t>* Stamboom::TekstbestandVan(TekstBestand bestand) const
{
    static constexpr stwf kSleutels[AantalTekstBestanden] = {
        stwf::Code,   stwf::Achternaam, stwf::Tussenvoegsel, stwf::Voornaam,     stwf::Straat,
        stwf::Plaats, stwf::Land,       stwf::Beroep,        stwf::Religie,      stwf::Bron,
        stwf::Notitie, stwf::Categorie, stwf::Functie,       stwf::Heerlijkheid, stwf::Onderscheiding,
        stwf::Opleiding, stwf::Predikaat, stwf::Titel,       stwf::Vermeld,
    };
    const auto i = static_cast<std::size_t>(bestand);
    return i < std::size(kSleutels) ? Tekstbestand(kSleutels[i]) : nullptr;
}

QString Stamboom::Tekst(TekstBestand bestand, std::uint32_t nummer) const
{
    if (nummer == 0) return QString();
    // The texts a batch of reads keeps on this thread (TekstenOnthouden).
    QString* bewaard = TekstenOnthouden::Plek(*this, static_cast<std::uint32_t>(bestand), nummer);
    if (bewaard && !bewaard->isNull()) return *bewaard;
    TxtFile<char16_t>* store = TekstbestandVan(bestand);
    QString tekst = store ? store->Tekst(nummer) : QString();
    if (bewaard) *bewaard = tekst;
    return tekst;
}

QString Stamboom::SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const
{
    if (nummer == 0) return QString();
    TxtFile<char16_t>* store = TekstbestandVan(bestand);
    return store ? store->SorteerTekst(nummer) : QString();
}

void Stamboom::Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const
{
    // A copy taken under the index's lock: workers call this while the main
    // thread may change the index.
    RelatieIdx.VanPersoon(persoon, entries);
}

PersoonSorteerTabel Stamboom::SorteerTabel() const
{
    PersoonSorteerTabel tabel{};
    const auto& kolommen = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
    std::copy(std::begin(kolommen), std::end(kolommen), tabel.begin());
    // Settings never read (a tool, a test): the standard order.
    if (tabel[0] == 0) return StandaardSorteerTabel();
    return tabel;
}

PrivacyInstellingen Stamboom::Privacy() const
{
    const auto& p = nsStirwenSettings::PreferencesPrivacy;
    PrivacyInstellingen uit;
    uit.Active = p.Active;
    uit.YearsAfterDeath = p.YearsAfterDeath;
    uit.YearsAfterRelation = p.YearsAfterRelation;
    uit.YearsAfterBirth = p.YearsAfterBirth;
    uit.PublishNothing = p.PublishNothing;
    uit.PublishName = p.PublishName;
    uit.PublishText = p.PublishText;
    uit.TextToPublish = p.TextToPublish;
    return uit;
}

bool SchakelAlleenLezen(Stamboom* open, bool aan)
{
    if (!aan && open && AlleenLezenKopie::Is(*open)) {
        // The tree is another run's: this run only reads it.
        Informatie(AlleenLezenKopie::Melding());
        nsStirwen::ReadOnlyMode = true;
        return true;
    }
    if (!aan && open && open->ZonderLock() && !open->NeemLock()) {
        // Another run still holds the tree: switching off would let this run
        // write under it.
        Informatie(T(kGeenLock));
        nsStirwen::ReadOnlyMode = true;
        return true;
    }
    nsStirwen::ReadOnlyChoice = aan;
    nsStirwen::ReadOnlyMode = aan;
    return aan;
}
