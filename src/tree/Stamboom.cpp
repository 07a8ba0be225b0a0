#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "store/TekstVooraf.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/BoomLezers.h"
#include "tree/BoomVoortgang.h"
#include "tree/GenummerdePersonen.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomResten.h"
#include "tree/StamboomVolgordes.h"
#include "tree/TekstenVooruit.h"
#include "tree/nsStamboomSettings.h"

#include <QScopeGuard>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

// clang-format off
const std::array<StamboomLid, 23> kStamboomBestanden = {{
    {stwf::Persoon,            "_sp",   "Persoon"},
    {stwf::Geboorte,           "_sr",   "Geboorte"},
    {stwf::Huwelijk,           "_sh",   "Huwelijk"},
    {stwf::Overlijden,         "_so",   "Overlijden"},
    {stwf::Bronnen,            "_bn",   "Bronnen"},
    {stwf::Feit,               "_sf",   "Feit"},
    {stwf::Materiaal,          "_ma",   "Materiaal"},
    {stwf::Groep,              "_gr",   "Groep"},
    {stwf::Conditie,           "_ci",   "Conditie"},
    {stwf::Match,              "_mm",   "MyHeritage Match"},
    {stwf::MatchValue,         "_mv",   "MyHeritage Value Add"},
    {stwf::MateriaalKoppeling, "_makp", "Materiaalkoppelingen"},
    {stwf::FeitKoppeling,      "_sfkp", "Feitenkoppelingen"},
    {stwf::BronKoppeling,      "_bnkp", "Bronnenkoppelingen"},
    {stwf::GroepKoppeling,     "_grkp", "Groepkoppelingen"},
    {stwf::RelatieIdx,         "_kp",   "Koppelingen"},
    {stwf::GeboorteIdx,        "_xpi",  "Geboorte"},
    {stwf::HuwelijkIdx,        "_xhi",  "Huwelijk"},
    {stwf::OverlijdenIdx,      "_xoi",  "Overlijden"},
    {stwf::GroepIdx,           "_gri",  "Groep"},
    {stwf::ConditieIdx,        "_cii",  "Conditie"},
    {stwf::MatchIdx,           "_mmi",  "MyHeritage Match"},
    {stwf::MatchValueIdx,      "_mvi",  "MyHeritage Value Add"},
}};

const std::array<StamboomTekstbestand, 26> kStamboomTekstbestanden = {{
    {"_cd", 0,  stwf::Code},
    {"_an", 1,  stwf::Achternaam},
    {"_vn", 3,  stwf::Voornaam},
    {"_vv", 2,  stwf::Tussenvoegsel},
    {"_st", 4,  stwf::Straat},
    {"_pl", 5,  stwf::Plaats},
    {"_ld", 6,  stwf::Land},
    {"_bp", 7,  stwf::Beroep},
    {"_rl", 8,  stwf::Religie},
    {"_br", 13, stwf::Bron},
    {"_rd", 9,  stwf::RedenScheiding},
    {"_oz", 10, stwf::OorzaakOverlijden},
    {"_op", 14, stwf::MateriaalTekst},
    {"_uz", 11, stwf::Uitzoeken},
    {"_nt", 12, stwf::Notitie},
    {"_fu", 15, stwf::Functie},
    {"_hh", 16, stwf::Heerlijkheid},
    {"_os", 17, stwf::Onderscheiding},
    {"_ol", 18, stwf::Opleiding},
    {"_pk", 19, stwf::Predikaat},
    {"_ti", 20, stwf::Titel},
    {"_aa", 22, stwf::Aantekening},
    {"_ct", 21, stwf::Categorie},
    {"_gt", 23, stwf::GroepTekst},
    {"_mt", 24, stwf::Vermeld},
    {"_mu", 25, stwf::MatchUrlPrefix},
}};
// clang-format on

const std::array<int, 26> kTekstbestandenOpenVolgorde = {0,  1,  2,  3,  4,  5,  6,  7,  8,  14, 9,  10, 11,
                                                         12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

namespace {

// A worker that runs a piece of the opening's work.
class TekstLader final : public StwThread
{
public:
    explicit TekstLader(std::function<void()> werk) : m_werk(std::move(werk)) {}
    ~TekstLader() override { WaitFor(); }

protected:
    void Execute() override { m_werk(); }

private:
    std::function<void()> m_werk;
};

// The index callbacks, bound to the tree, which is their context.
template <class T, std::int16_t (*Order)(const T&, const T&)> IndexKeyCompare SleutelOrde(Stamboom* boom)
{
    return {[](void*, const void* key, const void* entry) -> std::int16_t {
                return Order(*static_cast<const T*>(key), *static_cast<const T*>(entry));
            },
            boom};
}

template <class T, std::int16_t (*Order)(const T&, const T&)> IndexEntryCompare EntryOrde(Stamboom* boom)
{
    return {[](void*, std::int32_t i, std::int32_t j, void* entries) -> std::int16_t {
                const T* e = static_cast<const T*>(entries);
                return Order(e[i], e[j]);
            },
            boom};
}

// Exchanges two entries through a cleared temporary entry.
template <class T> IndexEntrySwap Wissel(Stamboom* boom)
{
    return {[](void*, std::int32_t i, std::int32_t j, void* entries) {
                T* e = static_cast<T*>(entries);
                unsigned char temp[sizeof(T)] = {};
                std::memcpy(temp, static_cast<const void*>(&e[i]), sizeof(T));
                std::memcpy(static_cast<void*>(&e[i]), static_cast<const void*>(&e[j]), sizeof(T));
                std::memcpy(static_cast<void*>(&e[j]), temp, sizeof(T));
            },
            boom};
}

#define STW_INDEX(T, KEY, ORDER, direct)                                                                      \
    SleutelOrde<T, &StamboomOrde::KEY>(boom), EntryOrde<T, &StamboomOrde::ORDER>(boom), Wissel<T>(boom), direct

// The tree that is open in this run, for the window list.
std::mutex& RegisterMutex()
{
    static std::mutex m;
    return m;
}
Stamboom*& OpenBoom()
{
    static Stamboom* boom = nullptr;
    return boom;
}

void Stap(BoomVoortgang* balk)
{
    if (balk) balk->Stap();
}

} // namespace

Stamboom::Opslag::Opslag(Stamboom* boom, bool direct)
    : Personen(direct),
      Geboortes(direct),
      Huwelijken(direct),
      Overlijdens(direct),
      BronRecords(true),
      Feiten(direct),
      MateriaalRecords(direct),
      Groepen(direct),
      Condities(true),
      Matches(direct),
      ValueAdds(direct),
      MateriaalKoppelingen(direct),
      FeitKoppelingen(direct),
      BronKoppelingen(direct),
      GroepKoppelingen(direct),
      RelatieIdx(STW_INDEX(RELATIE_IDX, RelatieSleutel, Relaties, direct)),
      GeboorteIdx(STW_INDEX(GEBOORTE_IDX, Geboorte, Geboorte, direct)),
      HuwelijkIdx(STW_INDEX(HUWELIJK_IDX, Huwelijk, Huwelijk, direct)),
      OverlijdenIdx(STW_INDEX(OVERLIJDEN_IDX, Overlijden, Overlijden, direct)),
      GroepIdx(STW_INDEX(GROEP_IDX, Groep, Groep, direct)),
      ConditieIdx(STW_INDEX(CONDITIE_IDX, Conditie, Conditie, direct)),
      MatchIdx(STW_INDEX(MyHeritageMatchIndex, Match, Match, direct)),
      ValueAddIdx(STW_INDEX(MyHeritageValueAddIndex, ValueAdd, ValueAdd, direct))
{
}

Stamboom::Stamboom(BoomVoortgang* balk, bool direct)
    : m_balk(balk),
      m_opslag(std::make_unique<Opslag>(this, direct)),
      m_direct(direct),
      Personen(m_opslag->Personen),
      Geboortes(m_opslag->Geboortes),
      Huwelijken(m_opslag->Huwelijken),
      Overlijdens(m_opslag->Overlijdens),
      BronRecords(m_opslag->BronRecords),
      Feiten(m_opslag->Feiten),
      MateriaalRecords(m_opslag->MateriaalRecords),
      Groepen(m_opslag->Groepen),
      Condities(m_opslag->Condities),
      Matches(m_opslag->Matches),
      ValueAdds(m_opslag->ValueAdds),
      MateriaalKoppelingen(m_opslag->MateriaalKoppelingen),
      FeitKoppelingen(m_opslag->FeitKoppelingen),
      BronKoppelingen(m_opslag->BronKoppelingen),
      GroepKoppelingen(m_opslag->GroepKoppelingen),
      RelatieIdx(m_opslag->RelatieIdx),
      GeboorteIdx(m_opslag->GeboorteIdx),
      HuwelijkIdx(m_opslag->HuwelijkIdx),
      OverlijdenIdx(m_opslag->OverlijdenIdx),
      GroepIdx(m_opslag->GroepIdx),
      ConditieIdx(m_opslag->ConditieIdx),
      MatchIdx(m_opslag->MatchIdx),
      ValueAddIdx(m_opslag->ValueAddIdx),
      m_tekstbestanden(m_opslag->Tekstbestanden)
{
    Eigenschappen.Clear();
    // The order in which the original entered them; the map orders by key.
    m_bestanden = {
        {stwf::Persoon, &Personen},
        {stwf::Geboorte, &Geboortes},
        {stwf::Huwelijk, &Huwelijken},
        {stwf::Overlijden, &Overlijdens},
        {stwf::Bronnen, &BronRecords},
        {stwf::Feit, &Feiten},
        {stwf::Conditie, &Condities},
        {stwf::Match, &Matches},
        {stwf::MatchValue, &ValueAdds},
        {stwf::Materiaal, &MateriaalRecords},
        {stwf::MateriaalKoppeling, &MateriaalKoppelingen},
        {stwf::Groep, &Groepen},
        {stwf::GroepKoppeling, &GroepKoppelingen},
        {stwf::FeitKoppeling, &FeitKoppelingen},
        {stwf::BronKoppeling, &BronKoppelingen},
        {stwf::RelatieIdx, &RelatieIdx},
        {stwf::GeboorteIdx, &GeboorteIdx},
        {stwf::HuwelijkIdx, &HuwelijkIdx},
        {stwf::OverlijdenIdx, &OverlijdenIdx},
        {stwf::GroepIdx, &GroepIdx},
        {stwf::ConditieIdx, &ConditieIdx},
        {stwf::MatchIdx, &MatchIdx},
        {stwf::MatchValueIdx, &ValueAddIdx},
    };
}

#undef STW_INDEX

Stamboom::~Stamboom()
{
    // Whoever still reads the tree stops and lets go before its files close.
    BoomLezers::StopAlle(*this);
    BoomSluiten();
    Registreer(false);
    GenummerdePersonen::Vergeet(*this);
    AlleenLezenKopie::Vergeet(this);
}

void Stamboom::ZetPaden(const QString& containerPath)
{
    m_paden = StamboomPaden::Van(containerPath);
    // A tree another run holds is read from a working folder of this run's own.
    if (AlleenLezenKopie::Is(*this)) {
        m_paden.Werkmap = AlleenLezenKopie::Werkmap(*this, containerPath);
        m_paden.Prefix = m_paden.Werkmap + u'/' + m_paden.Naam;
    }
}

QString Stamboom::BestandsNaam(stwf sleutel) const
{
    for (const StamboomLid& lid : kStamboomBestanden)
        if (lid.sleutel == sleutel) return m_paden.Prefix + QLatin1String(lid.suffix) + QStringLiteral(".qdt");
    for (const StamboomTekstbestand& t : kStamboomTekstbestanden)
        if (t.sleutel == sleutel) return m_paden.Prefix + QLatin1String(t.suffix) + QStringLiteral(".qdt");
    return QString();
}

AantekeningFile Stamboom::AantekeningBestand(const AantekeningBoom* boom) const
{
    return AantekeningFile(BasisNaam(), boom);
}

void Stamboom::MeldGeopend()
{
    m_open = true;
    m_onlineZoeken = true;
    Registreer(true);
}

void Stamboom::Registreer(bool open)
{
    std::lock_guard lock(RegisterMutex());
    if (open)
        OpenBoom() = this;
    else if (OpenBoom() == this)
        OpenBoom() = nullptr;
}

std::vector<abcFile*> Stamboom::OpenBestanden()
{
    std::lock_guard lock(RegisterMutex());
    return OpenBoom() ? OpenBoom()->Bestanden() : std::vector<abcFile*>();
}

std::vector<abcFile*> Stamboom::Bestanden() const
{
    std::vector<abcFile*> files;
    files.reserve(m_bestanden.size());
    for (const auto& [key, file] : m_bestanden) files.push_back(file);
    return files;
}

abcFile* Stamboom::Bestand(stwf sleutel) const
{
    const auto at = m_bestanden.find(sleutel);
    return at == m_bestanden.end() ? nullptr : at->second;
}

TxtFile<char16_t>* Stamboom::Tekstbestand(stwf sleutel) const
{
    const auto n = static_cast<std::int32_t>(sleutel) - kEersteTekstSleutel;
    if (n < 0 || n >= static_cast<std::int32_t>(m_tekstbestanden.size())) return nullptr;
    return m_tekstbestanden[static_cast<std::size_t>(n)].get();
}

bool Stamboom::IsGewijzigd()
{
    if (!m_open) return false;
    if (nsStamboomSettings::BladwijzersGewijzigd.load() || Eigenschappen.Gewijzigd != 0) return true;
    if (const AantekeningVenster* venster = HuidigAantekeningVenster(); venster && venster->Gewijzigd()) return true;
    for (const auto& [key, file] : m_bestanden)
        if (key != stwf::Aantekening && file->IsDirty()) return true;
    return false;
}

void Stamboom::SetAllFilesDirty(bool value)
{
    if (!m_open) return;
    for (const auto& [key, file] : m_bestanden) file->SetDirty(value);
    if (AantekeningVenster* venster = HuidigAantekeningVenster()) venster->ZetGewijzigd(value);
    nsStamboomSettings::BladwijzersGewijzigd = value;
    Eigenschappen.Gewijzigd = value ? 1 : 0;
}

bool Stamboom::ZetStatus(bool direct, bool flush)
{
    if (direct == m_direct) return true;
    // Workers that read the member files stop before the files change mode.
    BoomLezers::StopWerkers(*this);
    if (direct && !flush) {
        // Data files and text stores would write their images at the switch,
        // index and link files would not: records without their index entries.
        LogRegel(QStringLiteral("Geheugenmodus niet verlaten zonder wegschrijven"));
        return false;
    }
    // A text store's Flush through the member-file interface only tells whether
    // its file holds every change; its own FlushStore writes them.
    bool ok = direct ? SchrijfGeheugenWeg() : true;
    m_direct = direct;
    for (const auto& [key, file] : m_bestanden) ok = file->SetDirect(direct) && ok;
    return ok;
}

bool Stamboom::NeemLock()
{
    m_lock = NeemBoomLock(m_paden);
    if (m_lock.IsHeld() && m_zonderLock) {
        m_zonderLock = false;
        LogRegel(QStringLiteral("Lock alsnog genomen: de stamboom is niet langer alleen-lezen"));
    }
    return m_lock.IsHeld();
}

bool Stamboom::OpenTekstbestanden()
{
    // Every store is its own file with its own lock: they are loaded by a few
    // workers at once (each store's order is made on the thread that loads it),
    // then judged in the opening order, the first that failed deciding. Only
    // on the main thread (which serves a worker's message while it waits for
    // it), while the store may be changed from any thread (not read-only: a
    // load may settle companions of a pack) and while every file is there (a
    // missing one must be reported once, in the opening order); else one after the other.
    std::vector<TxtFile<char16_t>*> volgorde;
    std::vector<const TxtStoreDef*> soorten;
    for (const int positie : kTekstbestandenOpenVolgorde) {
        const StamboomTekstbestand& def = kStamboomTekstbestanden[static_cast<std::size_t>(positie)];
        const TxtStoreDef& soort = kTxtStores[static_cast<std::size_t>(def.soort)];
        auto store = std::make_unique<TxtFile<char16_t>>(BestandsNaam(def.sleutel),
                                                         Vertaal(QString::fromUtf8(soort.displayName)), m_direct);
        volgorde.push_back(store.get());
        soorten.push_back(&soort);
        m_tekstbestanden[static_cast<std::size_t>(positie)] = std::move(store);
        volgorde.back()->ZetRepairsCompanions(m_repareert);
        StamboomVolgordes::BiedAan(*this, positie, *volgorde.back());
    }
    std::vector<std::atomic<bool>> geladen(volgorde.size());
    const auto laad = [&](std::size_t i) {
        const StamboomTekstbestand& def =
            kStamboomTekstbestanden[static_cast<std::size_t>(kTekstbestandenOpenVolgorde[i])];
        geladen[i].store(volgorde[i]->Init(def.soort, soorten[i]->caseSensitive));
    };
    const bool allesAanwezig = std::all_of(volgorde.begin(), volgorde.end(), [](TxtFile<char16_t>* store) {
        return QFileInfo::exists(store->GetFileName());
    });
    if (!IsMainThread() || nsStirwen::ReadOnlyMode.load() || !allesAanwezig) {
        for (std::size_t i = 0; i < volgorde.size(); ++i) {
            laad(i);
            if (!geladen[i].load()) return false;
            Stap(m_balk);
        }
    } else {
        // The bytes read from the container while it was unpacked, for the
        // stores of this opening that may take them (tree/TekstenVooruit.h).
        for (std::size_t i = 0; i < volgorde.size(); ++i)
            TekstenAanbod::BiedAan(*this, kTekstbestandenOpenVolgorde[i], *volgorde[i]);
        std::atomic<std::size_t> volgende{0};
        const auto werk = [&] {
            for (std::size_t i; (i = volgende.fetch_add(1)) < volgorde.size();)
                laad(i);
        };
        std::vector<std::unique_ptr<TekstLader>> lader;
        for (int n = 0; n < 3; ++n) {
            lader.push_back(std::make_unique<TekstLader>(werk));
            lader.back()->Start();
        }
        werk();
        for (const auto& l : lader)
            l->WaitFor();
        // Every load took its store's offer; none outlives this opening.
        for (TxtFile<char16_t>* store : volgorde)
            TekstVooraf::Vergeet(*store);
        for (std::size_t i = 0; i < volgorde.size(); ++i) {
            if (!geladen[i].load()) return false;
            Stap(m_balk);
        }
    }
    for (std::size_t i = 0; i < m_tekstbestanden.size(); ++i)
        m_bestanden[kStamboomTekstbestanden[i].sleutel] = m_tekstbestanden[i].get();
    StamboomVolgordes::NaTeksten(*this);
    return true;
}

void Stamboom::OpenLog()
{
    // Only a tree that opened the log closes it: while another tree's log is
    // open (a copy or an import beside the open tree) this tree leaves it be.
    if (StwLog::OpenStamboomLog(m_paden.Map + m_paden.Naam + QStringLiteral(".log"))) m_eigenLog = true;
}

void Stamboom::ZetSluitVenster(SluitVensterMaker maker)
{
    m_sluitVenster = std::move(maker);
}

Stamboom::SluitVensterMaker Stamboom::SluitVenster() const
{
    if (m_sluitVenster) return m_sluitVenster;
    return HuidigeStamboomDiensten().SluitVenster;
}

bool Stamboom::BoomSluiten()
{
    // The lists' fills stop before the files they read close.
    FeitenLijst.Stop();
    Materiaal.Stop();
    Bronnen.Stop();
    // The unpack's worker has the members on the disk before the close decides
    // about the folder.
    StamboomContainer::WachtOpUitpakken();
    const QString naam = Naam();
    // A member whose sync failed refused its marks while the tree was open; its
    // folder keeps the marker, so the next opening removes it.
    const auto vergeet = qScopeGuard([] { StamboomContainer::VergeetMislukteUitpakken(); });
    LogRegel(QStringLiteral("Sluit stamboom ") + naam);
    {
        std::unique_ptr<BoomVoortgang> venster;
        if (const SluitVensterMaker maker = SluitVenster()) venster = maker(naam);
        SluitStappen(venster.get());
    }
    LogRegel(QStringLiteral("=== STAMBOOM ") + naam + QStringLiteral(" IS GESLOTEN ==="));
    LogRegel(QString());
    if (m_eigenLog) {
        StwLog::SluitStamboomLog();
        m_eigenLog = false;
    }
    return true;
}

bool Stamboom::HeeftOnbeslistWerk()
{
    if (m_werkBewaard || IsGewijzigd()) return true;
    if (m_paden.Werkmap.isEmpty()) return false;
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(m_paden.Werkmap, m_paden.Naam, leden);
    for (const StirwenbestandInformatie& lid : leden) {
        const std::uint32_t attributes = ReadFileAttributes(lid.Pad);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_ARCHIVE)) return true;
    }
    return false;
}

void Stamboom::SluitStappen(BoomVoortgang* balk)
{
    // Decided before the marks are cleared: whether the working folder holds
    // work the user neither saved nor gave up (a failed save, or the changes of
    // a crashed run that a read-only run took over).
    const bool kopie = AlleenLezenKopie::Is(*this);
    // Only the close of an open copy ends the read-only mode it forced: a second
    // close (the destructor's) may come while another copy is open.
    const bool kopieOpen = kopie && m_open;
    const bool bewaarWerk = !kopie && !m_verworpen && HeeftOnbeslistWerk();

    SetAllFilesDirty(false);
    Stap(balk);

    LogRegel(QStringLiteral("Sluit bestanden"));
    for (const auto& [key, file] : m_bestanden) file->Close();
    Stap(balk);

    LogRegel(QStringLiteral("Verwijder bestanden uit geheugen"));
    for (std::size_t i = 0; i < m_tekstbestanden.size(); ++i) {
        m_bestanden.erase(kStamboomTekstbestanden[i].sleutel);
        if (m_tekstbestanden[i]) m_tekstbestanden[i]->CloseStore();
        m_tekstbestanden[i].reset();
    }

    LogRegel(QStringLiteral("Verwijder indexen uit geheugen"));
    if (m_open) Eigenschappen.Sortering = static_cast<std::uint32_t>(Nsprogrammasettings::ProgramSettings.PersonsList.Sort + 1);
    m_personen.Clear();
    GenummerdePersonen::Vergeet(*this);
    {
        std::unique_lock lock(MateriaalSlot);
        Materiaal.Clear(true);
    }
    {
        std::unique_lock lock(FeitenSlot);
        FeitenLijst.Clear(true);
    }
    Bronnen.Clear(true);
    m_open = false;
    m_onlineZoeken = false;
    Registreer(false);

    // A copy's lock is its own folder's: the leftovers beside the container are
    // those of the run that holds the tree.
    if (HeeftLock() && !kopie) (void)StamboomResten::RuimOp(m_paden);
    m_lock.Release();
    if (m_zonderLock) {
        // The read-only mode that this tree forced on ends with it.
        m_zonderLock = false;
        nsStirwen::ReadOnlyMode = nsStirwen::ReadOnlyChoice.load();
        LogRegel(QStringLiteral("Stamboom zonder lock gesloten: alleen-lezen weer naar eigen keuze"));
    }
    Stap(balk);

    // Only a folder that carries the marker is the tree's own working folder;
    // any other path (none at all for a tree that was never opened) is left alone.
    if (m_paden.Werkmap.contains(QString::fromUtf16(WerkmapTag))) {
        Stap(balk);
        if (!FolderExists(m_paden.Werkmap)) {
            // nothing left to remove
        } else if (FindLockedFileInFolder(m_paden.Werkmap)) {
            LogRegel(QStringLiteral("Kan tijdelijke map niet verwijderen: er zijn nog bestanden in gebruik"));
        } else if (bewaarWerk) {
            LogRegel(QStringLiteral("Tijdelijke map blijft bewaard: er zijn wijzigingen die niet zijn opgeslagen"));
            m_werkBewaard = true;
        } else {
            LogRegel(QStringLiteral("Verwijder tijdelijke datamap"));
            SetAttributesRecursive(m_paden.Werkmap, FILE_ATTRIBUTE_NORMAL);
            DeleteFilesInFolder(m_paden.Werkmap, nullptr, false);
        }
        Stap(balk);
    } else {
        Stap(balk);
        Stap(balk);
    }
    if (kopie) {
        // The private folder goes whole, and the read-only mode that this tree
        // forced on ends with it.
        AlleenLezenKopie::RuimOp(*this);
        if (kopieOpen) {
            nsStirwen::ReadOnlyMode = nsStirwen::ReadOnlyChoice.load();
            LogRegel(QStringLiteral("Alleen-lezen geopende stamboom gesloten: alleen-lezen weer naar eigen keuze"));
        }
    }
}

void Stamboom::LogRegel(const QString& text)
{
    StwLog::Log(text);
}

void Stamboom::LogRegel(const char* text)
{
    StwLog::Log(text ? CodePageToUnicode(QByteArrayView(text), CodePage::Windows1252) : QString());
}
