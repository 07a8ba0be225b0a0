// The import run: file, tree, reader, and the one flush or the way back.

#include "gedcom/GedcomImport.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/libMemory.h"
#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"
#include "tree/ImportMarkering.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

GedcomImport* s_huidig = nullptr;

std::int64_t NuMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VerwijderBouwmap(const QString& map)
{
    if (map.isEmpty() || !QFileInfo(map).isDir()) return;
    SetAttributesRecursive(map, FILE_ATTRIBUTE_NORMAL);
    DeleteFilesInFolder(map, nullptr, false);
}

} // namespace

GedcomImport::GedcomImport(Gedcom& reader) : m_reader(reader) {}

GedcomImport::~GedcomImport()
{
    if (s_huidig == this) s_huidig = nullptr;
}

GedcomImport* GedcomImport::Huidig()
{
    return s_huidig;
}

void GedcomImport::NaarFase(Fase fase)
{
    const std::int64_t nu = NuMs();
    if (m_faseStart) m_faseMs[int(m_fase)] += double(nu - m_faseStart);
    m_faseStart = nu;
    m_fase = fase;
    if (onFase) onFase(fase);
    if (onPump) onPump();
}

// ---------------------------------------------------------------- the run

bool GedcomImport::Run(const GedcomImportOpties& opties)
{
    m_opties = opties;
    m_boom = nullptr;
    m_nieuweBoom.reset();
    m_bouwmap.clear();
    m_kopiemap.clear();
    m_gekopieerd.clear();
    m_wasDirect = true;
    std::vector<PERSOON>().swap(m_personen);
    std::vector<GEBOORTE>().swap(m_geboortes);
    std::vector<OVERLIJDEN>().swap(m_overlijdens);
    std::vector<FEIT>().swap(m_feiten);
    std::vector<std::uint32_t>().swap(m_feitEigenaars);
    m_referentie = 0;
    VerbandenLegen();
    m_gebruikteCodes.clear();
    m_volgendeCode = 1;
    WachtendLegen();
    m_ordenMs = 0;
    std::fill(std::begin(m_faseMs), std::end(m_faseMs), 0.0);
    m_faseStart = 0;
    s_huidig = this;

    m_reader.onLog = onLog;
    m_reader.onProgress = onProgress;
    m_reader.onPump = onPump;
    m_reader.onStatus = [this](const QString& text) {
        if (text == Vertaal(QStringLiteral("GEDCOM-bestand verwerken"))) NaarFase(Fase::Families);
        if (onStatus) onStatus(text);
    };
    m_reader.newRelationCode = [this] { return std::int32_t(NieuweRelatiecode()); };
    m_reader.reserveRelations = [this](std::int64_t aantal) {
        if (testReserveringMislukt || aantal > std::int64_t(UINT32_MAX)) return false;
        return m_boom->RelatieIdx.Reserve(std::uint32_t(aantal));
    };
    m_reader.familiesDone = [this] {
        // Only the entries written are sorted in; in memory mode nothing is written yet.
        if (!m_boom->RelatieIdx.SortAndWrite())
            throw StwError(QStringLiteral("Kan relatie-index niet schrijven"));
        NaarFase(Fase::Personen);
    };
    m_reader.state = 1;
    m_reader.skipReportPath = OverslagPad(opties);
    m_reader.skipReportWritten = false;

    // Making and opening a new tree loads its settings into the program-wide
    // set of the open tree's; they are put back however the run ends.
    const nsStamboomSettings::TStamboomSettings instellingen = nsStamboomSettings::Settings();
    const bool bladwijzersGewijzigd = nsStamboomSettings::BladwijzersGewijzigd;
    const auto instellingenTerug = qScopeGuard([&] {
        if (opties.boom) return;
        nsStamboomSettings::Settings() = instellingen;
        nsStamboomSettings::BladwijzersGewijzigd = bladwijzersGewijzigd;
    });
    bool ok = false;
    std::optional<QString> tekst;
    const auto afgebroken = [this] {
        Log(QStringLiteral("GEDCOM-import afgebroken"), 1);
        return false;
    };
    try {
        NaarFase(Fase::Lezen);
        int encoding = -1;
        if (!QFileInfo(opties.gedcomPad).isFile()) {
            Log(Vertaal(QStringLiteral("GEDCOM-bestand ")) + opties.gedcomPad +
                    Vertaal(QStringLiteral(" bestaat niet.")),
                1);
        } else if (!(tekst = ReadGedcomFile(opties.gedcomPad, encoding))) {
            Log(Vertaal(QStringLiteral("GEDCOM-bestand ")) + opties.gedcomPad +
                    Vertaal(QStringLiteral(" kan niet gelezen worden.")),
                1);
        } else if (Gestopt()) {
            afgebroken();
        } else {
            NaarFase(Fase::Boom);
            const bool klaar = opties.boom ? OpenBoomVoorbereiden() : NieuweBoom(opties.boomPad);
            if (!klaar) {
                Log(Vertaal(QStringLiteral("Fout bij maken stamboom")), 1);
            } else {
                if (onBoomGereed) onBoomGereed(*m_boom);
                if (Gestopt()) {
                    afgebroken();
                } else {
                    NaarFase(Fase::Structuur);
                    m_reader.text = reinterpret_cast<char16_t*>(tekst->data());
                    m_reader.length = tekst->size();
                    m_reader.encoding = encoding;
                    m_reader.convertPrefix = opties.convertPrefix;
                    m_reader.nameCase = opties.nameCase;
                    m_reader.unknownToNote = opties.unknownToNote;
                    const std::uint32_t eerste = opties.boom ? m_boom->Personenlijst().NextFreeNumber() : 1;
                    // The reader keeps the text in bytes after its structure
                    // pass: the file's UTF-16 text goes then.
                    m_reader.releaseText = [&tekst] { tekst.reset(); };
                    ok = m_reader.Import(std::int32_t(eerste));
                    m_reader.releaseText = nullptr;
                    m_reader.text = nullptr;
                    m_reader.length = 0;
                    // The text and the line table go before the flush.
                    tekst.reset();
                    if (ok && Gestopt()) ok = afgebroken();
                    if (ok) {
                        NaarFase(Fase::Bewaren);
                        // A stop asked before storing still counts; once the
                        // flush has started the run goes to its end.
                        ok = Gestopt() ? afgebroken() : Bewaren();
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        DeveloperLogError(QStringLiteral("GedcomImport::Run: Onvoldoende geheugen"));
        Log(QStringLiteral("Onvoldoende geheugen"), 1);
    } catch (const std::exception& error) {
        ok = false;
        DeveloperLogException(QStringLiteral("GedcomImport::Run"), error);
        const auto* eigen = dynamic_cast<const StwError*>(&error);
        Log(eigen ? eigen->Message() : QString::fromLocal8Bit(error.what()), 1);
    }
    m_reader.releaseText = nullptr;
    m_reader.text = nullptr;
    m_reader.length = 0;
    tekst.reset();
    if (!ok) {
        try {
            Terugdraaien();
        } catch (const std::exception& error) {
            DeveloperLogException(QStringLiteral("GedcomImport::Terugdraaien"), error);
            Log(QStringLiteral("Het terugdraaien van de GEDCOM-import is mislukt"), 1);
        }
    }
    m_reader.newRelationCode = nullptr;
    m_reader.reserveRelations = nullptr;
    m_reader.familiesDone = nullptr;
    std::vector<PERSOON>().swap(m_personen);
    std::vector<GEBOORTE>().swap(m_geboortes);
    std::vector<OVERLIJDEN>().swap(m_overlijdens);
    std::vector<FEIT>().swap(m_feiten);
    std::vector<std::uint32_t>().swap(m_feitEigenaars);
    VerbandenLegen();
    WachtendLegen();
    m_gebruikteCodes.clear();
    NaarFase(Fase::Klaar);
    if (m_reader.skipReportWritten) {
        Log(QStringLiteral("Overgeslagen regels: ") + m_reader.skipReportPath, 0);
        for (int reden = 0; reden < int(SkipReason::Count); ++reden)
            Log(QStringLiteral("Overgeslagen, ") + Gedcom::SkipReasonText(SkipReason(reden)) +
                    QStringLiteral(": ") + QString::number(m_reader.skipCounts[reden]),
                0);
    }
    m_reader.skipReportPath.clear();
    m_reader.state = 0;
    s_huidig = nullptr;
    return ok;
}

QString GedcomImport::OverslagPad(const GedcomImportOpties& opties)
{
    const QString boom = opties.boom ? opties.boom->Paden().Container() : opties.boomPad;
    if (boom.isEmpty()) return {};
    const QFileInfo info(boom);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("-gedcom-overgeslagen.txt");
}

bool GedcomImport::NieuweBoom(const QString& pad)
{
    const QFileInfo info(pad);
    const QString map = info.absolutePath();
    if (!QDir().mkpath(map)) {
        Log(Vertaal(QStringLiteral("Map")) + u' ' + map +
                Vertaal(QStringLiteral(" kan niet gemaakt worden.")),
            1);
        return false;
    }
    if (IsTreeLocked(info.absoluteFilePath())) {
        Log(pad + Vertaal(QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")), 1);
        return false;
    }
    // A folder of the import's own beside the target: a killed run leaves no
    // tree file, and the clean-up knows the folder by its name.
    try {
        m_bouwmap = GehoudenMap(map, true).MaakTijdelijk(ImportMarkering::KopiePrefix()).Pad();
    } catch (const StwError& fout) {
        Log(QStringLiteral("Kan map voor nieuwe stamboom niet maken in ") + map + QStringLiteral(" (") +
                fout.Message() + u')',
            1);
        return false;
    }
    const QString tijdelijk = m_bouwmap + u'/' + info.fileName();
    // Nothing in the building folder needs to be durable but the packed tree,
    // once, before it takes the target's place: a killed run leaves the target
    // as it was, and the folder is removed whole. Its tree is opened without
    // the syncs and the guard that an opening after a crash would need.
    m_syncs = std::make_unique<StwSyncGathering>(m_bouwmap, StwSyncGathering::Folder::RemovedAfterCrash);
    {
        Stamboom maker(nullptr, true);
        if (!maker.BoomNieuw(tijdelijk, QString())) return false;
    }
    m_nieuweBoom = std::make_unique<Stamboom>(nullptr, true);
    if (!m_nieuweBoom->BoomOpenen(tijdelijk, false)) return false;
    m_boom = m_nieuweBoom.get();
    return m_boom->ZetStatus(false, false);
}

bool GedcomImport::OpenBoomVoorbereiden()
{
    m_boom = m_opties.boom;
    if (!m_boom->IsOpen()) return false;
    m_wasDirect = m_boom->IsDirect();
    // Changes the user made in memory mode go to the files first, so that the
    // way back (reading the files again) keeps them.
    if (!m_wasDirect && !m_boom->ZetStatus(true, true)) return false;
    if (!m_boom->ZetStatus(false, false)) return false;
    // The relation codes in use: every person's relation entries, once.
    std::vector<RELATIE_IDX> relaties;
    const int gelezen = m_boom->Personen.ReadAll([&](const PERSOON& record, std::uint32_t, bool inUse) {
        if (!inUse) return;
        m_boom->RelatieIdx.VanPersoon(record.Nummer, relaties);
        for (const RELATIE_IDX& r : relaties)
            if (r.RelatieCode) m_gebruikteCodes.insert(r.RelatieCode);
    });
    return gelezen == objDataFile::LeesOk;
}

std::uint32_t GedcomImport::NieuweRelatiecode()
{
    // Counted up, passing over the codes of both indexes.
    while (
        m_volgendeCode == 0 || m_gebruikteCodes.count(m_volgendeCode) ||
        (m_boom && m_boom->HuwelijkIdx.Count() && m_boom->HuwelijkIdx.Contains(HUWELIJK_IDX(m_volgendeCode))))
        ++m_volgendeCode;
    return m_volgendeCode++;
}

bool GedcomImport::Bewaren()
{
    Stamboom& boom = *m_boom;
    TekstenVastleggen();
    // The persons in one write.
    const std::uint32_t eersteSlot = boom.Personen.Count();
    for (std::size_t i = 0; i < m_personen.size(); ++i)
        m_personen[i].Slot = std::int32_t(eersteSlot + i);
    if (!m_personen.empty() &&
        !boom.Personen.AppendAll(m_personen.data(), std::uint32_t(m_personen.size()), true)) {
        Log(QStringLiteral("Kan personen niet opslaan"), 1);
        return false;
    }
    std::vector<PERSOON>().swap(m_personen);
    // Births and deaths in one write per data file, each index ordered once.
    if (!boom.GeboortesToevoegen(m_geboortes) || !boom.OverlijdensToevoegen(m_overlijdens)) {
        Log(QStringLiteral("Kan geboortes en overlijdens niet opslaan"), 1);
        return false;
    }
    std::vector<GEBOORTE>().swap(m_geboortes);
    std::vector<OVERLIJDEN>().swap(m_overlijdens);
    // The facts in one write, their links with one AddAll, the list sorted
    // once (a new tree is closed after the write: its list is not needed).
    if (!boom.FeitenToevoegen(m_feiten, m_feitEigenaars, !m_nieuweBoom)) {
        Log(QStringLiteral("Kan feiten niet opslaan"), 1);
        return false;
    }
    std::vector<FEIT>().swap(m_feiten);
    std::vector<std::uint32_t>().swap(m_feitEigenaars);
    if (!VerbandenBewaren()) return false;
    // The one flush; the open tree's files are copied aside first.
    if (!m_nieuweBoom && !KopieMaken()) {
        Log(QStringLiteral("Kan geen kopie van de stamboom maken"), 1);
        return false;
    }
    if (onVoorFlush) onVoorFlush(boom);
    {
        // The flush's files are synced in one pass at its end, each file and
        // folder once, not one store after the other: until that pass has
        // succeeded the marker (or, for a new tree, its building folder)
        // guards them, and it goes only after it.
        // A new tree's pass waits until it is packed and closed: then only the
        // packed tree still has a name.
        if (!m_syncs) m_syncs = std::make_unique<StwSyncGathering>(QFileInfo(boom.Werkmap()).absoluteFilePath());
        const bool bewaard = boom.ZetStatus(true, true);
        const bool vastgelegd = m_nieuweBoom || m_syncs->SyncAll();
        if (!m_nieuweBoom) m_syncs.reset();
        if (!bewaard || !vastgelegd) {
            Log(QStringLiteral("Kan stamboom niet opslaan"), 1);
            return false;
        }
    }
    if (!m_kopiemap.isEmpty()) {
        // The flush is on disk: the marker goes first, so that no opening puts
        // the copies back over it, then the copies.
        if (!ImportMarkering::Verwijder(boom.Werkmap())) {
            Log(QStringLiteral("Kan de markering van de import niet verwijderen in ") + boom.Werkmap(), 1);
            return false;
        }
        VerwijderBouwmap(m_kopiemap);
        m_kopiemap.clear();
        m_gekopieerd.clear();
    }
    if (m_nieuweBoom) {
        const QString tijdelijk = boom.Paden().Container();
        // A new tree has no reference person of its own; saving writes its settings.
        nsStamboomSettings::Settings().Reference = std::int32_t(m_referentie);
        if (!boom.BoomBewaren()) return false;
        m_nieuweBoom.reset();
        m_boom = nullptr;
        // The packed tree on the disk before it takes the target's place.
        const bool vastgelegd = m_syncs->SyncAll();
        m_syncs.reset();
        if (!vastgelegd) {
            Log(QStringLiteral("Kan stamboom niet opslaan"), 1);
            return false;
        }
        if (!ReplaceByRename(tijdelijk, m_opties.boomPad)) {
            Log(QStringLiteral("Kan ") + m_opties.boomPad + QStringLiteral(" niet vervangen"), 1);
            return false;
        }
        VerwijderBouwmap(m_bouwmap);
        m_bouwmap.clear();
        return true;
    }
    // The open tree: its persons listed and ordered once, and its own mode again.
    if (!boom.VulPersonenlijst()) Log(QStringLiteral("Fout in vullen personenlijst"), 1);
    // The reference person only now: the tree settings are no part of the way back.
    if (m_referentie && nsStamboomSettings::Settings().Reference == 0) {
        nsStamboomSettings::Settings().Reference = std::int32_t(m_referentie);
        if (!nsStamboomSettings::Save(boom.InstellingenBestand()))
            Log(QStringLiteral("Kan de referentiepersoon niet bewaren"), 1);
    }
    if (!m_wasDirect && !boom.ZetStatus(false, false))
        Log(QStringLiteral("De stamboom kan niet terug naar het geheugen"), 1);
    return true;
}

void GedcomImport::Terugdraaien()
{
    m_syncs.reset();
    if (m_nieuweBoom) {
        m_nieuweBoom->WijzigingenVerworpen();
        m_nieuweBoom.reset();
    }
    if (!m_bouwmap.isEmpty()) {
        VerwijderBouwmap(m_bouwmap);
        m_bouwmap.clear();
    }
    if (m_opties.boom && m_boom) {
        if (!m_kopiemap.isEmpty() && !KopieTerugzetten())
            Log(QStringLiteral("De kopie van de stamboom kan niet teruggezet worden; zij staat in ") +
                    m_kopiemap,
                1);
        if (!m_boom->VerwerpGeheugen())
            Log(QStringLiteral("De stamboom kan niet opnieuw gelezen worden; sluit en open hem opnieuw"), 1);
        else if (!m_wasDirect && !m_boom->ZetStatus(false, false))
            Log(QStringLiteral("De stamboom kan niet terug naar het geheugen"), 1);
    }
    m_boom = nullptr;
}

bool GedcomImport::KopieMaken()
{
    // The copies in a folder of their own in the working folder, and then the
    // marker naming them: a run killed during the flush leaves a tree that its
    // next opening puts back as it was (tree/ImportMarkering.h).
    const QString werkmap = QFileInfo(m_boom->Werkmap()).absoluteFilePath();
    try {
        const GehoudenMap map(werkmap);
        m_kopiemap = map.MaakTijdelijk(ImportMarkering::KopiePrefix()).Pad();
        QStringList namen;
        StwSyncGathering syncs(werkmap);
        for (abcFile* bestand : m_boom->Bestanden()) {
            const QString pad = bestand->GetFileName();
            if (pad.isEmpty() || !QFileInfo(pad).isFile()) continue;
            const QFileInfo info(pad);
            if (info.absolutePath() != werkmap) {
                Log(QStringLiteral("Bestand buiten de werkmap: ") + pad, 1);
                return false;
            }
            if (!CopyOneFile(pad, m_kopiemap + u'/' + info.fileName(), true)) return false;
            m_gekopieerd.push_back(pad);
            namen << info.fileName();
        }
        // The copies durable, in one pass, before the marker that names them;
        // the marker's own syncs are made at once (the gathering has ended).
        const bool vastgelegd = syncs.SyncAll();
        syncs.End();
        if (!vastgelegd) {
            Log(QStringLiteral("Kan de kopie van de stamboom niet vastleggen in ") + m_kopiemap, 1);
            return false;
        }
        ImportMarkering::Schrijf(werkmap, QFileInfo(m_kopiemap).fileName(), namen);
    } catch (const StwError& fout) {
        Log(fout.Message(), 1);
        return false;
    }
    return true;
}

bool GedcomImport::KopieTerugzetten()
{
    bool ok = true;
    for (const QString& pad : m_gekopieerd) {
        const QString kopie = m_kopiemap + u'/' + QFileInfo(pad).fileName();
        // Whatever the failed flush left at the place goes first.
        if (QFileInfo(pad).isDir()) QDir().rmdir(pad);
        ok = ReplaceByRename(kopie, pad) && ok;
    }
    // The marker stays while a copy is not back: the next opening puts it back.
    if (ok && m_boom) ok = ImportMarkering::Verwijder(m_boom->Werkmap());
    if (ok) {
        VerwijderBouwmap(m_kopiemap);
        m_kopiemap.clear();
        m_gekopieerd.clear();
    }
    return ok;
}

// ---------------------------------------------------------------- for the handlers

namespace {
// Room for count entries at once, advised to use large pages: the lists of a
// large file are filled without copies of a growing list and with few page faults.
template <typename T>
void ReserveLarge(std::vector<T>& lijst, std::size_t count)
{
    lijst.reserve(count);
    AdviseLargePages(lijst.data(), lijst.capacity() * sizeof(T));
}
} // namespace

void GedcomImport::PersoonToevoegen(const PERSOON& persoon)
{
    if (m_personen.empty()) ReserveLarge(m_personen, std::size_t(std::max<std::int64_t>(m_reader.personCount, 16)));
    m_personen.push_back(persoon);
}

void GedcomImport::GeboorteToevoegen(const GEBOORTE& geboorte)
{
    if (m_geboortes.empty())
        ReserveLarge(m_geboortes, std::size_t(std::max<std::int64_t>(m_reader.personCount, 16)));
    m_geboortes.push_back(geboorte);
}

void GedcomImport::OverlijdenToevoegen(const OVERLIJDEN& overlijden)
{
    if (m_overlijdens.empty())
        ReserveLarge(m_overlijdens, std::size_t(std::max<std::int64_t>(m_reader.personCount, 16)));
    m_overlijdens.push_back(overlijden);
}

void GedcomImport::FeitToevoegen(std::uint32_t persoon, const FEIT& feit)
{
    if (persoon == 0) return;
    // Room for a few facts per person at once: few copies of a growing list.
    if (m_feiten.empty()) {
        const std::size_t ruimte = std::size_t(std::max<std::int64_t>(m_reader.personCount, 4)) * 4;
        ReserveLarge(m_feiten, ruimte);
        ReserveLarge(m_feitEigenaars, ruimte);
    }
    m_feiten.push_back(feit);
    m_feitEigenaars.push_back(persoon);
}

void GedcomImport::ReferentieVoorstellen(std::uint32_t persoon)
{
    if (m_referentie == 0) m_referentie = persoon;
}

bool GedcomImport::RelatieToevoegen(const RELATIE_IDX& entry)
{
    if (entry.Persoon == 0 || entry.AnderePersoon == 0) return false;
    if (m_fase >= Fase::Personen) {
        // The index is ordered after the families: later entries wait for one change.
        m_latereRelaties.push_back(entry);
        return true;
    }
    if (!m_boom->RelatieIdx.Append(entry)) throw std::bad_alloc();
    if (!m_boom->RelatieIdx.Append(entry.Spiegel())) throw std::bad_alloc();
    return true;
}

namespace {

std::uint64_t Hash64(const void* data, std::size_t bytes)
{
    // FNV-1a over the bytes.
    std::uint64_t h = 14695981039346656037ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

void GedcomImport::WachtendLegen()
{
    for (Wachtend& w : m_wachtend)
        w = Wachtend();
}

std::uint32_t GedcomImport::Tekst(stwf store, QStringView tekst)
{
    if (tekst.isEmpty()) return 0;
    const auto nummer = std::int32_t(store);
    if (nummer < 0 || nummer >= std::int32_t(m_wachtend.size())) return 0;
    TxtFile<char16_t>* bestand = m_boom->Tekstbestand(store);
    if (!bestand) return 0;
    Wachtend& wachtend = m_wachtend[std::size_t(nummer)];
    const std::uint64_t exact = Hash64(tekst.utf16(), std::size_t(tekst.size()) * 2);
    constexpr std::size_t kRecent = 1024;
    const std::size_t plek = std::size_t(exact ^ (exact >> 29) ^ (exact >> 47)) & (kRecent - 1);
    if (!wachtend.recent.empty()) {
        const Wachtend::Recent& r = wachtend.recent[plek];
        if (r.id && r.hash == exact && r.tekst == tekst) return r.id;
    }
    // A text met before: kept for its next time.
    const auto onthoud = [&](std::uint32_t id) {
        if (wachtend.recent.empty()) wachtend.recent.resize(kRecent);
        Wachtend::Recent& r = wachtend.recent[plek];
        r.hash = exact;
        r.id = id;
        r.tekst = tekst.toString();
        return id;
    };
    if (const std::uint32_t id = wachtend.exact.Zoek(exact); id && bestand->Tekst(id) == tekst)
        return onthoud(id);
    if (!wachtend.begonnen) {
        wachtend.begonnen = true;
        wachtend.hadTeksten = bestand->Count() > 0;
    }
    // Given before in this run, as the store compares texts.
    const int flags = bestand->IsCaseSensitive() ? 0 : nsStringTool::CompareIgnoreCase;
    const QByteArray orde = nsStringTool::CompareSortKey(tekst, flags);
    const std::uint64_t sleutel = Hash64(orde.constData(), std::size_t(orde.size()));
    if (const std::uint32_t id = wachtend.perSleutel.Zoek(sleutel);
        id && nsStringTool::CompareText(tekst, bestand->Tekst(id), flags) == 0) {
        wachtend.exact.Zet(exact, id);
        return onthoud(id);
    }
    // In the store from before the run (a store that was empty holds only this
    // run's texts); its search sees only those, the run's texts wait unordered.
    if (wachtend.hadTeksten) {
        if (const std::uint32_t id = bestand->FindText(tekst)) {
            wachtend.exact.Zet(exact, id);
            wachtend.perSleutel.Zet(sleutel, id);
            return onthoud(id);
        }
    }
    // New: its id and record at once, its place in the order at the end of the run.
    const std::uint32_t id = bestand->AppendUnordered(tekst, true);
    if (id == 0) throw StwError(QStringLiteral("Kan tekst niet opslaan in ") + bestand->GetAlias());
    ++wachtend.nieuw;
    wachtend.perSleutel.Zet(sleutel, id);
    wachtend.exact.Zet(exact, id);
    return id;
}

QString GedcomImport::TekstVan(stwf store, std::uint32_t id)
{
    if (id == 0 || !m_boom) return {};
    TxtFile<char16_t>* bestand = m_boom->Tekstbestand(store);
    return bestand ? bestand->Tekst(id) : QString();
}

void GedcomImport::TekstenVastleggen()
{
    if (!m_boom) return;
    const std::int64_t start = NuMs();
    for (std::size_t store = 0; store < m_wachtend.size(); ++store) {
        Wachtend& wachtend = m_wachtend[store];
        if (wachtend.nieuw == 0) continue;
        TxtFile<char16_t>* bestand = m_boom->Tekstbestand(stwf(store));
        if (!bestand) continue;
        // A store that cannot keep its new texts takes them back and refuses
        // changes: their ids are in the records, so the run stops.
        bestand->OrderTexts();
        if (!bestand->AcceptsChanges())
            throw StwError(QStringLiteral("Kan tekst niet opslaan in ") + bestand->GetAlias());
        wachtend.nieuw = 0;
    }
    m_ordenMs += double(NuMs() - start);
}
