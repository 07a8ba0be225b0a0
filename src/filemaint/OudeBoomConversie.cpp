#include "filemaint/OudeBoomConversie.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "filemaint/OudeLijsten.h"
#include "filemaint/OudeRecords.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "store/DataFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

namespace OudeBoom {

// clang-format off
const std::array<OudTekstbestand, 26> kOudeTekstbestanden = {{
    {"aa", "aantekeningen"}, {"an", "achternamen"},  {"bp", "beroepen"},     {"br", "bronnen"},
    {"cd", "codes"},         {"ct", "categorie\u00ebn"}, {"fu", "functies"}, {"gt", "groepen"},
    {"hh", "heerlijkheden"}, {"ld", "landen"},       {"mt", "vermeldingen"}, {"mu", "prefixes"},
    {"nt", "notities"},      {"ol", "opleidingen"},  {"op", "opmerkingen"},  {"os", "onderscheidingen"},
    {"oz", "oorzaken"},      {"pk", "predikaten"},   {"pl", "plaatsen"},     {"rd", "redenen"},
    {"rl", "religies"},      {"st", "straten"},      {"ti", "titels"},       {"uz", "uitzoeken"},
    {"vn", "voornamen"},     {"vv", "voorvoegsels"},
}};
// clang-format on

namespace {

// No place yet, in a table of places by key.
constexpr std::uint32_t kGeenPlaats = std::numeric_limits<std::uint32_t>::max();

// The largest group-list and bookmarks files read: far beyond any tree's
// (64 MiB are 16 million memberships), refused before anything is read.
constexpr qint64 kMaxLijstBestand = 256 * 1024 * 1024;

// The whole of an outside file, at most kMaxLijstBestand bytes; none, with the
// reason naming the file in fout, when it cannot be read.
std::optional<QByteArray> LeesLijstBestand(const QString& pad, QString& fout)
{
    try {
        StwFileStream stream(pad, StwOpenMode::Read);
        if (stream.Size() > kMaxLijstBestand) {
            fout = QStringLiteral("Bestand ") + pad + QStringLiteral(" is te groot om in te kunnen lezen.");
            return std::nullopt;
        }
        return stream.ReadAll();
    } catch (const StwError& e) {
        fout = e.Message();
        if (!fout.contains(pad)) fout += QStringLiteral(" (") + pad + QStringLiteral(")");
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        fout = QStringLiteral("Te weinig geheugen voor bestand ") + pad;
        return std::nullopt;
    }
}

QString Tekst(const char* latin)
{
    return QString::fromUtf8(latin);
}

} // namespace

OudeBoomConversie::OudeBoomConversie(QString oudeBasis, Stamboom& nieuw, ConversieVoortgang* voortgang)
    : m_oudeBasis(std::move(oudeBasis)), m_nieuw(nieuw), m_melder(voortgang)
{
}

QString OudeBoomConversie::OudBestand(const char* code) const
{
    return m_oudeBasis + QLatin1Char('_') + QLatin1String(code) + QStringLiteral(".qdt");
}

bool OudeBoomConversie::Mislukt(const QString& fout)
{
    m_fout = fout;
    DeveloperLogError(fout);
    m_melder.Log(QStringLiteral("[FOUT] ") + fout, true);
    return false;
}

// Reads every slot of an old data file in blocks and hands each record in use
// to neem; deleted slots and a cut-off last slot are passed over. voor is told
// the number of slots first (what the file's length holds), so that the
// records can be given their room at once.
template <class T, class Voor, class Neem>
bool OudeBoomConversie::LeesOudBestand(const char* code, const char* alias, Voor&& voor, Neem&& neem)
{
    const QString pad = OudBestand(code);
    if (!QFileInfo::exists(pad))
        return Mislukt(QStringLiteral("Bestand ") + pad + QStringLiteral(" is niet aanwezig"));
    DataFile<T> oud(true);
    if (!oud.Init(pad, QString::fromLatin1(alias)))
        return Mislukt(QStringLiteral("Kan bestand ") + pad + QStringLiteral(" niet lezen"));
    const std::uint32_t aantal = oud.Count();
    m_melder.Bestand(Tekst(alias), aantal);
    voor(aantal);
    const int r = oud.ReadAll([&](const T& record, std::uint32_t n, bool inUse) {
        if (inUse) neem(record);
        m_melder.Positie(std::uint64_t{n} + 1);
    });
    oud.Close();
    if (r != objDataFile::LeesOk)
        return Mislukt(QStringLiteral("Kan bestand ") + pad + QStringLiteral(" niet lezen"));
    return true;
}

// ---- text stores

bool OudeBoomConversie::ConverteerTekstbestanden()
{
    for (const OudTekstbestand& store : kOudeTekstbestanden)
        if (!ConverteerTekstbestand(store)) return false;
    return true;
}

bool OudeBoomConversie::ConverteerTekstbestand(const OudTekstbestand& store, bool* bestaat)
{
    const QString label = Tekst(store.label);
    m_melder.Bestand(label, 0);
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("Converteer ") + label, true);
    const QString pad = OudBestand(store.code);
    if (bestaat) *bestaat = QFileInfo::exists(pad);
    if (!QFileInfo::exists(pad)) return true;

    const QString suffix = QLatin1Char('_') + QLatin1String(store.code);
    TxtFile<char16_t>* nieuw = nullptr;
    for (const StamboomTekstbestand& t : kStamboomTekstbestanden)
        if (suffix == QLatin1String(t.suffix)) nieuw = m_nieuw.Tekstbestand(t.sleutel);
    if (!nieuw)
        return Mislukt(QStringLiteral("Geen tekstbestand ") + suffix +
                       QStringLiteral(" in de nieuwe stamboom"));

    // The old store through the store's own loader: its record test keeps every
    // lookup inside the file, whatever the file holds.
    TxtFile<char> oud(pad, QString(), true);
    if (!oud.Init(nieuw->InitKind(), nieuw->IsCaseSensitive())) {
        oud.CloseStore();
        return Mislukt(QStringLiteral("Kan tekstbestand ") + pad + QStringLiteral(" niet lezen"));
    }
    const std::uint32_t aantal = oud.Count();
    m_melder.Bestand(label, aantal);
    std::vector<objTxtFile::TextWithId> teksten;
    teksten.reserve(aantal);
    std::size_t verwacht = 0;
    // In id order, so that the given ids arrive as the store hands them out.
    for (std::uint32_t i = 0; i < aantal; ++i) {
        objTxtFile::TextWithId t;
        const QByteArray bytes = oud.TextAndAliasByIdPosition(i, t.id, t.aliasId);
        t.text = CodePageToUnicode(bytes, CodePage::Windows1252);
        if (!t.text.isEmpty() && t.id <= objTxtFile::MaxId) ++verwacht;
        teksten.push_back(std::move(t));
        m_melder.Positie(std::uint64_t{i} + 1);
    }
    const bool hoofdletters = oud.IsCaseSensitive();
    oud.CloseStore();
    // The old store's case rule before its texts, so they are ordered once.
    if (aantal > 0) nieuw->SetCaseSensitive(hoofdletters);
    const std::vector<std::uint32_t> ids = nieuw->AppendTexts(teksten);
    const auto opgeslagen = static_cast<std::size_t>(
        std::count_if(ids.begin(), ids.end(), [](std::uint32_t id) { return id != 0; }));
    if (opgeslagen < verwacht && !nieuw->AcceptsChanges())
        return Mislukt(QStringLiteral("Kan tekstbestand ") + nieuw->GetFileName() +
                       QStringLiteral(" niet schrijven"));
    if (opgeslagen == 0 && verwacht > 0)
        return Mislukt(QStringLiteral("Kan tekstbestand ") + nieuw->GetFileName() +
                       QStringLiteral(" niet schrijven"));
    m_melder.Totaal();
    return true;
}

// ---- notes tree and bookmarks

bool OudeBoomConversie::ConverteerAantekeningen()
{
    const QFileInfo teksten(OudBestand("aa"));
    if (teksten.exists() && teksten.size() > 0) {
        m_melder.Bestand(QStringLiteral("aantekeningen"), 2);
        AantekeningBoom boom;
        QString fout;
        AantekeningFile oud(m_oudeBasis, nullptr);
        if (!oud.LeesOudeBoom(boom, fout)) return Mislukt(fout);
        m_melder.Positie(1);
        if (!m_nieuw.AantekeningBestand(&boom).WriteTree())
            return Mislukt(QStringLiteral("Kan aantekeningen niet schrijven: ") +
                           AantekeningFile::BestandsNaam(m_nieuw.BasisNaam()));
        m_melder.Positie(2);
    }
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerBladwijzers()
{
    const QString pad = m_nieuw.BasisNaam() + QStringLiteral("_tb.qdt");
    if (!QFileInfo::exists(pad)) return true;
    QString fout;
    const std::optional<QByteArray> bytes = LeesLijstBestand(pad, fout);
    std::vector<std::uint32_t> personen;
    if (bytes && !LeesBladwijzers(*bytes, personen, fout)) fout = pad + QStringLiteral(": ") + fout;
    if (!fout.isEmpty()) {
        DeveloperLogError(fout);
        m_melder.Log(QStringLiteral("[FOUT] ") + fout, true);
    }
    auto& lijst = nsStamboomSettings::Settings().Bladwijzers;
    for (const std::uint32_t nummer : personen) {
        if (lijst.size() >= static_cast<std::size_t>(nsStamboomSettings::MaxBladwijzers)) break;
        // The list's own record: the privacy decision of this thread must not
        // drop a hidden person's bookmark.
        const std::optional<PERSOON_REC> persoon = m_nieuw.Personenlijst().Find(nummer);
        if (nummer == 0 || !persoon) continue;
        Bladwijzer b;
        b.Id = static_cast<std::int32_t>(nummer);
        b.Caption = m_nieuw.PersoonLabel(*persoon, false);
        b.Color = 0;
        b.Lock = false;
        b.IsNaamregel = true;
        lijst.push_back(b);
    }
    static_cast<void>(DeleteFileLogged(pad));
    const QString ini = m_nieuw.BasisNaam() + QStringLiteral(".ini");
    if (!nsStamboomSettings::Save(ini))
        return Mislukt(QStringLiteral("Instellingen van de stamboom niet opgeslagen: ") + ini);
    return true;
}

// ---- records

bool OudeBoomConversie::ConverteerPersonen()
{
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("Personen: begin conversie"), true);
    std::vector<PERSOON> personen;
    if (!LeesOudBestand<PERSOON>(
            "sp", "personen", [&](std::uint32_t n) { personen.reserve(n); },
            [&](const PERSOON& r) { personen.push_back(PersoonVanOud(r)); }))
        return false;
    // A person number is unique and not 0: a record without one, or with one
    // met before, would make the person list pick between them.
    std::vector<std::uint32_t> volgorde(personen.size());
    std::iota(volgorde.begin(), volgorde.end(), 0u);
    // Old files hold their persons in number order as a rule; the sort would
    // leave those as they are.
    const auto nummerVoor = [&](std::uint32_t a, std::uint32_t b) {
        return personen[a].Nummer < personen[b].Nummer;
    };
    if (!std::is_sorted(volgorde.begin(), volgorde.end(), nummerVoor))
        std::stable_sort(volgorde.begin(), volgorde.end(), nummerVoor);
    std::vector<bool> weg(personen.size(), false);
    std::size_t dubbel = 0;
    for (std::size_t i = 0; i < volgorde.size(); ++i) {
        const PERSOON& p = personen[volgorde[i]];
        if (p.Nummer == 0 || (i > 0 && personen[volgorde[i - 1]].Nummer == p.Nummer)) {
            weg[volgorde[i]] = true;
            ++dubbel;
        }
    }
    if (dubbel > 0) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < personen.size(); ++i)
            if (!weg[i]) personen[k++] = personen[i];
        personen.resize(k);
        m_melder.Log(QStringLiteral("Personen: %1 record(s) zonder eigen nummer overgeslagen").arg(dubbel),
                     false);
    }
    // The slot word holds the record's slot in the new file.
    const std::uint32_t eersteSlot = m_nieuw.Personen.Count();
    for (std::size_t i = 0; i < personen.size(); ++i)
        personen[i].Slot = static_cast<std::int32_t>(eersteSlot + i);
    if (!personen.empty() &&
        !m_nieuw.Personen.AppendAll(personen.data(), static_cast<std::uint32_t>(personen.size()), true))
        return Mislukt(QStringLiteral("Kan personen niet schrijven naar ") + m_nieuw.Personen.GetFileName());
    std::vector<PERSOON>().swap(personen);
    if (!m_nieuw.VulPersonenlijst())
        return Mislukt(QStringLiteral("Kan personen niet lezen uit ") + m_nieuw.Personen.GetFileName());
    m_melder.Log(QStringLiteral("Personen: einde conversie"), true);
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerCondities()
{
    std::vector<Conditie<char16_t>> condities;
    if (!LeesOudBestand<Conditie<char>>(
            "ci", "condities", [&](std::uint32_t n) { condities.reserve(n); },
            [&](const Conditie<char>& r) { condities.push_back(ConditieVanOud(r)); }))
        return false;
    // Conditions go with the groups, a handful per group: one at a time, each
    // with its index entry.
    for (Conditie<char16_t>& c : condities)
        if (!m_nieuw.ConditieToevoegen(c))
            m_melder.Log(
                QStringLiteral("FOUT (record niet weggeschreven) Conditie van groep %1").arg(c.GroepNummer()),
                false);
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerMateriaal()
{
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("Materiaal: begin conversie"), true);
    TxtFile<char16_t>* namen = m_nieuw.Tekstbestand(stwf::MateriaalTekst);
    std::vector<OudMateriaal> oud;
    if (!LeesOudBestand<ARCHIVE_UNTIL_61>(
            "ma", "materiaal", [&](std::uint32_t n) { oud.reserve(n); },
            [&](const ARCHIVE_UNTIL_61& r) { oud.push_back(MateriaalVanOud(r)); }))
        return false;

    // One material per file name: the number is that of the name's text, so old
    // records of one file share it; each person links to it once.
    std::vector<ARCHIVE> nieuw;
    std::unordered_set<std::uint32_t> bekend;
    std::vector<ARCHIVE_KOPPELING> links;
    links.reserve(oud.size());
    std::unordered_set<std::uint64_t> gekoppeld;
    const bool hadMateriaal = m_nieuw.MateriaalRecords.Count() > 0;
    // The material number of each file-name text, looked up once: many old
    // records name one file.
    std::unordered_map<std::int32_t, std::uint32_t> nummerVan;
    // Room for every record at once: tables that grow record by record rehash
    // all they hold again and again.
    bekend.reserve(oud.size());
    gekoppeld.reserve(oud.size());
    nummerVan.reserve(oud.size());
    for (const OudMateriaal& m : oud) {
        if (m.Persoon <= 0 || !namen) continue;
        auto gevonden = nummerVan.find(m.Bestandsnaam);
        if (gevonden == nummerVan.end()) {
            const QString naam = namen->Tekst(static_cast<std::uint32_t>(m.Bestandsnaam));
            gevonden = nummerVan.emplace(m.Bestandsnaam, naam.isEmpty() ? 0u : namen->FindText(naam)).first;
        }
        const std::uint32_t nummer = gevonden->second;
        if (nummer == 0) continue; // no file name
        const auto persoon = static_cast<std::uint32_t>(m.Persoon);
        if (!gekoppeld.insert((std::uint64_t{persoon} << 32) | nummer).second) continue;
        if (hadMateriaal &&
            m_nieuw.MateriaalKoppelingen.Bestaat(persoon, LinkSoortPersoon, nummer, LinkSoortMateriaal))
            continue;
        if (bekend.insert(nummer).second) {
            bool inBoom = false;
            if (hadMateriaal) {
                std::shared_lock lock(m_nieuw.MateriaalSlot);
                inBoom = m_nieuw.Materiaal.Find(nummer) != nullptr;
            }
            if (!inBoom) {
                ARCHIVE a(static_cast<std::int32_t>(nummer));
                a.Pad = static_cast<std::uint32_t>(m.Bestandsnaam);
                a.Titel = static_cast<std::uint32_t>(m.Woord8);
                a.ZetPubliceren(m.Publiceren);
                a.Mediasoort = m.Mediasoort;
                a.Slot = m.Record;
                nieuw.push_back(a);
            }
        }
        ARCHIVE_KOPPELING k;
        k.Nummer1 = persoon;
        k.Soort1 = LinkSoortPersoon;
        k.Nummer2 = nummer;
        k.Soort2 = LinkSoortMateriaal;
        k.Volgorde = m.Volgorde;
        k.Omschrijving = static_cast<std::uint32_t>(m.Woord8);
        k.Vlaggen = m.Publiceren ? 1 : 0;
        links.push_back(k);
    }
    std::vector<OudMateriaal>().swap(oud);

    // Every person's materials numbered 0, 1, 2... in the order the tree lists
    // them: by order number, equal ones by material number.
    std::sort(links.begin(), links.end(), [](const ARCHIVE_KOPPELING& a, const ARCHIVE_KOPPELING& b) {
        if (a.Nummer1 != b.Nummer1) return a.Nummer1 < b.Nummer1;
        if (a.Volgorde != b.Volgorde)
            return static_cast<std::uint32_t>(a.Volgorde) < static_cast<std::uint32_t>(b.Volgorde);
        return a.Nummer2 < b.Nummer2;
    });
    const objPersonenLijst& lijst = m_nieuw.Personenlijst();
    for (std::size_t i = 0; i < links.size();) {
        std::size_t eind = i;
        while (eind < links.size() && links[eind].Nummer1 == links[i].Nummer1)
            ++eind;
        if (lijst.Bestaat(links[i].Nummer1))
            for (std::size_t j = i; j < eind; ++j)
                links[j].Volgorde = static_cast<std::int32_t>(j - i);
        i = eind;
    }

    const std::uint32_t eersteSlot = m_nieuw.MateriaalRecords.Count();
    for (std::size_t i = 0; i < nieuw.size(); ++i)
        nieuw[i].Slot = static_cast<std::int32_t>(eersteSlot + i);
    if (!nieuw.empty() &&
        !m_nieuw.MateriaalRecords.AppendAll(nieuw.data(), static_cast<std::uint32_t>(nieuw.size()), true))
        return Mislukt(QStringLiteral("Kan materiaal niet schrijven naar ") +
                       m_nieuw.MateriaalRecords.GetFileName());
    if (!links.empty() && !m_nieuw.MateriaalKoppelingen.AddAll(links))
        return Mislukt(QStringLiteral("Kan materiaalkoppelingen niet schrijven"));
    if (!nieuw.empty()) {
        {
            std::unique_lock lock(m_nieuw.MateriaalSlot);
            m_nieuw.Materiaal.Clear(true);
        }
        if (!m_nieuw.VulMateriaallijst()) return Mislukt(QStringLiteral("Kan materiaallijst niet lezen"));
    }
    m_melder.Log(QStringLiteral("Materiaal: einde conversie"), true);
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerFeiten()
{
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("Feiten: begin conversie"), true);
    std::vector<FEIT> feiten;
    std::vector<std::uint32_t> eigenaars;
    const auto ruimte = [&](std::uint32_t n) {
        feiten.reserve(n);
        eigenaars.reserve(n);
    };
    if (!LeesOudBestand<FEIT>("sf", "feiten", ruimte, [&](const FEIT& r) {
            const std::uint32_t eigenaar = EigenaarVanOudFeit(r);
            if (eigenaar == 0) return; // the link would be refused
            feiten.push_back(FeitVanOud(r));
            eigenaars.push_back(eigenaar);
        }))
        return false;
    if (!m_nieuw.FeitenToevoegen(feiten, eigenaars, true))
        return Mislukt(QStringLiteral("Kan feiten niet schrijven naar ") + m_nieuw.Feiten.GetFileName());
    m_melder.Log(QStringLiteral("Feiten: einde conversie"), true);
    m_melder.Totaal();
    return true;
}

namespace {

// One record per key, as writing them one by one gives: the first one's place,
// the last one's values. Records without a key (0) are left out.
template <class Rec, class Key> void EenPerSleutel(std::vector<Rec>& records, Key&& key)
{
    // Old files hold their records in key order as a rule: keys that rise from
    // record to record are each met once, and only the records without one go.
    bool oplopend = true;
    std::uint32_t vorige = 0;
    std::uint32_t hoogste = 0;
    std::size_t metSleutel = 0;
    for (const Rec& r : records) {
        const std::uint32_t s = key(r);
        if (s == 0) continue;
        if (metSleutel > 0 && s <= vorige) oplopend = false;
        vorige = s;
        hoogste = std::max(hoogste, s);
        ++metSleutel;
    }
    if (oplopend) {
        if (metSleutel < records.size()) std::erase_if(records, [&](const Rec& r) { return key(r) == 0; });
        return;
    }
    std::size_t k = 0;
    const auto neem = [&](std::size_t i, std::uint32_t& plaats) {
        if (plaats == kGeenPlaats) {
            plaats = static_cast<std::uint32_t>(k);
            records[k++] = records[i];
        } else {
            records[plaats] = records[i];
        }
    };
    if (std::uint64_t{hoogste} <= 4 * std::uint64_t{metSleutel} + 1024 && records.size() < kGeenPlaats) {
        // Keys no more than a few times the count: a table by key.
        std::vector<std::uint32_t> plaats(std::size_t{hoogste} + 1, kGeenPlaats);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::uint32_t s = key(records[i]);
            if (s != 0) neem(i, plaats[s]);
        }
    } else {
        std::unordered_map<std::uint32_t, std::uint32_t> plaats;
        plaats.reserve(metSleutel);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::uint32_t s = key(records[i]);
            if (s != 0) neem(i, plaats.try_emplace(s, kGeenPlaats).first->second);
        }
    }
    records.resize(k);
}

} // namespace

// Births, deaths and relation events: read, converted, one per key and
// stored in bulk (bewaren), between the begin and end lines of the log.
template <class Rec, class Omzetten, class Sleutel, class Bewaren>
bool OudeBoomConversie::ConverteerEenPerSleutel(const char* code, const char* label, const QString& begin,
                                                const QString& einde, Omzetten&& omzetten, Sleutel&& sleutel,
                                                Bewaren&& bewaren)
{
    m_melder.Log(QString(), false);
    m_melder.Log(begin, true);
    std::vector<Rec> records;
    if (!LeesOudBestand<Rec>(
            code, label, [&](std::uint32_t n) { records.reserve(n); },
            [&](const Rec& r) { records.push_back(omzetten(r)); }))
        return false;
    EenPerSleutel(records, sleutel);
    if (!bewaren(records)) return false;
    m_melder.Log(einde, true);
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerGeboorte()
{
    return ConverteerEenPerSleutel<GEBOORTE>(
        "sr", "geboorte", QStringLiteral("Geboorte: begin conversie"),
        QStringLiteral("Geboorte: einde conversie"), GeboorteVanOud,
        [](const GEBOORTE& r) { return static_cast<std::uint32_t>(r.Persoon); },
        [&](const std::vector<GEBOORTE>& records) {
            return m_nieuw.GeboortesToevoegen(records) ||
                   Mislukt(QStringLiteral("Kan geboortes niet schrijven naar ") +
                           m_nieuw.Geboortes.GetFileName());
        });
}

bool OudeBoomConversie::ConverteerOverlijden()
{
    return ConverteerEenPerSleutel<OVERLIJDEN>(
        "so", "overlijden", QStringLiteral("Overlijden: begin conversie"),
        QStringLiteral("Overlijden: einde conversie"), OverlijdenVanOud,
        [](const OVERLIJDEN& r) { return static_cast<std::uint32_t>(r.Persoon); },
        [&](const std::vector<OVERLIJDEN>& records) {
            return m_nieuw.OverlijdensToevoegen(records) ||
                   Mislukt(QStringLiteral("Kan overlijdens niet schrijven naar ") +
                           m_nieuw.Overlijdens.GetFileName());
        });
}

bool OudeBoomConversie::ConverteerRelaties()
{
    return ConverteerEenPerSleutel<HUWELIJK>(
        "sh", "relaties", QStringLiteral("Relaties: begin conversie"),
        QStringLiteral("Relatie: einde conversie"), [](const HUWELIJK& r) { return r; },
        [](const HUWELIJK& r) { return static_cast<std::uint32_t>(r.RelatieCode); },
        [&](const std::vector<HUWELIJK>& records) { return BewaarRelaties(records); });
}

bool OudeBoomConversie::BewaarRelaties(const std::vector<HUWELIJK>& records)
{
    // Codes the new tree holds already change their record; the rest are
    // appended in one write and their index ordered once.
    std::vector<HUWELIJK> nieuw;
    nieuw.reserve(records.size());
    const bool hadRecords = m_nieuw.HuwelijkIdx.Count() > 0;
    for (const HUWELIJK& h : records) {
        if (hadRecords &&
            m_nieuw.HuwelijkIdx.Contains(HUWELIJK_IDX(static_cast<std::uint32_t>(h.RelatieCode)))) {
            if (!m_nieuw.HuwelijkWijzigen(h))
                m_melder.Log(QStringLiteral("FOUT (record niet weggeschreven) Relatie %1").arg(h.RelatieCode),
                             false);
        } else {
            nieuw.push_back(h);
        }
    }
    if (nieuw.empty()) return true;
    const std::uint32_t eersteSlot = m_nieuw.Huwelijken.Count();
    std::vector<HUWELIJK_IDX> entries(nieuw.size());
    for (std::size_t i = 0; i < nieuw.size(); ++i) {
        entries[i].RelatieCode = static_cast<std::uint32_t>(nieuw[i].RelatieCode);
        entries[i].Persoon1 = static_cast<std::uint32_t>(nieuw[i].Persoon1);
        entries[i].Persoon2 = static_cast<std::uint32_t>(nieuw[i].Persoon2);
        entries[i].Record = static_cast<std::uint32_t>(eersteSlot + i);
    }
    if (!m_nieuw.Huwelijken.AppendAll(nieuw.data(), static_cast<std::uint32_t>(nieuw.size()), true) ||
        !m_nieuw.HuwelijkIdx.AddAll(entries))
        return Mislukt(QStringLiteral("Kan relaties niet schrijven naar ") +
                       m_nieuw.Huwelijken.GetFileName());
    return true;
}

bool OudeBoomConversie::ConverteerMyHeritageValueAdd()
{
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("MyHeritage Value Add: begin conversie"), true);
    if (!QFileInfo::exists(OudBestand("mv"))) {
        m_melder.Log(QStringLiteral("MyHeritage Value Add: deelbestand bestaat niet"), true);
    } else {
        std::vector<MyHeritageValueAdd> records;
        if (!LeesOudBestand<MyHeritageValueAddVersie6>(
                "mv", "MyHeritage Value Add", [&](std::uint32_t n) { records.reserve(n); },
                [&](const MyHeritageValueAddVersie6& r) { records.push_back(ValueAddVanOud(r)); }))
            return false;
        // Value-adds go with the online matches of a few persons: one at a
        // time, each with its index entry.
        for (const MyHeritageValueAdd& v : records)
            if (!m_nieuw.ValueAddToevoegen(v, false))
                m_melder.Log(
                    QStringLiteral("FOUT (record niet weggeschreven) MyHeritage Value Add persoon %1")
                        .arg(v.personNumber),
                    false);
    }
    m_melder.Log(QStringLiteral("MyHeritage Value Add: einde conversie"), true);
    m_melder.Totaal();
    return true;
}

bool OudeBoomConversie::ConverteerGroeplijst()
{
    m_melder.Log(QString(), false);
    m_melder.Log(QStringLiteral("Groeplijsten: begin conversie"), true);
    m_melder.Bestand(QStringLiteral("groeplijsten"), 0);
    // The group index as copied from the old tree.
    if (!m_nieuw.GroepIdx.Read())
        return Mislukt(QStringLiteral("Kan groepindex niet lezen: ") + m_nieuw.GroepIdx.GetFileName());
    const QString pad = OudBestand("gl");
    QString fout;
    std::vector<GroepLid> leden;
    const std::optional<QByteArray> bytes = LeesLijstBestand(pad, fout);
    if (bytes && !LeesGroeplijsten(*bytes, leden, fout)) fout = fout + QStringLiteral(": ") + pad;
    if (!fout.isEmpty()) {
        DeveloperLogLine(QStringLiteral("ConverteerGroeplijst"), fout);
        m_melder.Log(QStringLiteral("[FOUT] ") + fout, true);
    }
    // Memberships of persons and groups that exist, in one batch.
    std::unordered_map<std::uint32_t, bool> groepen;
    const objPersonenLijst& lijst = m_nieuw.Personenlijst();
    std::vector<GROEP_KOPPELING> links;
    links.reserve(leden.size());
    for (const GroepLid& lid : leden) {
        auto it = groepen.find(lid.groep);
        if (it == groepen.end())
            it = groepen
                     .emplace(lid.groep, lid.groep != 0 && m_nieuw.LeesGroep(lid.groep).Nummer() == lid.groep)
                     .first;
        if (!it->second || lid.persoon == 0 || !lijst.Bestaat(lid.persoon)) continue;
        GROEP_KOPPELING k;
        k.Nummer1 = lid.persoon;
        k.Soort1 = KoppelSoortPersoon;
        k.Nummer2 = lid.groep;
        k.Soort2 = KoppelSoortGroep;
        links.push_back(k);
    }
    if (!links.empty() && !m_nieuw.GroepKoppelingenToevoegen(links))
        return Mislukt(QStringLiteral("Kan groepkoppelingen niet schrijven"));
    m_melder.Log(QStringLiteral("Groeplijsten: einde conversie"), true);
    m_melder.Totaal();
    return true;
}

} // namespace OudeBoom
