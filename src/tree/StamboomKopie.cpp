// The partial copy of the open tree: gathered from the open tree under the
// privacy filter, then written into a tree of its own in memory mode, flushed
// once and put in the target's place.

#include "tree/StamboomKopie.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objTime.h"
#include "person/Privacy.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/TijdelijkeNamen.h"
#include "store/StoreFileSupport.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace StamboomKopie {

std::optional<QString> MateriaalPadBinnen(const QString& map, const QString& relatief)
{
    if (map.isEmpty()) return std::nullopt;
    QString pad = relatief;
    pad.replace(u'\\', u'/');
    if (pad.isEmpty() || pad.startsWith(u'/') || pad.endsWith(u'/') || pad.contains(u':')) return std::nullopt;
    for (const QStringView deel : QStringView(pad).split(u'/'))
        if (deel.isEmpty() || deel == u"." || deel == u"..") return std::nullopt;
    QString basis = map;
    basis.replace(u'\\', u'/');
    if (!basis.endsWith(u'/')) basis += u'/';
    return basis + pad;
}

namespace {

// The per-tree settings of the open tree, put back however the copy ends: the
// copy's opening loads its own into the program-wide set.
class InstellingenTerug
{
public:
    InstellingenTerug() : m_waarden(nsStamboomSettings::Settings()), m_bladwijzers(nsStamboomSettings::BladwijzersGewijzigd) {}
    ~InstellingenTerug()
    {
        nsStamboomSettings::Settings() = m_waarden;
        nsStamboomSettings::BladwijzersGewijzigd = m_bladwijzers;
    }
    InstellingenTerug(const InstellingenTerug&) = delete;
    InstellingenTerug& operator=(const InstellingenTerug&) = delete;

private:
    nsStamboomSettings::TStamboomSettings m_waarden;
    bool m_bladwijzers;
};

// The folder beside the target in which the copy is built; removed with all it
// holds when it goes.
class Bouwmap
{
public:
    explicit Bouwmap(const QString& map)
    {
        QByteArray sjabloon = QFile::encodeName(map + u'/' + QLatin1String(TijdelijkeNamen::kKopie) + QStringLiteral("XXXXXX"));
        if (::mkdtemp(sjabloon.data()) == nullptr) {
            StwLog::Log(QStringLiteral("Kan map voor de kopie niet maken in ") + map + QStringLiteral(" (") +
                        QString::fromLocal8Bit(std::strerror(errno)) + u')');
            return;
        }
        m_pad = QFile::decodeName(sjabloon);
    }
    ~Bouwmap()
    {
        if (m_pad.isEmpty() || !QFileInfo(m_pad).isDir()) return;
        SetAttributesRecursive(m_pad, FILE_ATTRIBUTE_NORMAL);
        DeleteFilesInFolder(m_pad, nullptr, false);
    }
    Bouwmap(const Bouwmap&) = delete;
    Bouwmap& operator=(const Bouwmap&) = delete;
    const QString& Pad() const { return m_pad; }

private:
    QString m_pad;
};

constexpr std::size_t Plek(stwf store)
{
    return std::size_t(std::int32_t(store) - kEersteTekstSleutel);
}

// The texts of the open tree carried into the copy's stores, each source text
// once: first asked for (Vraag), then written in one batch per store
// (SchrijfGevraagde); Nieuw answers the copy's number afterwards. Neem carries
// one text at once, for the records added one by one.
class Teksten
{
public:
    Teksten(Stamboom& bron, Stamboom& kopie, QString vervanging)
        : m_bron(bron), m_kopie(kopie), m_vervanging(std::move(vervanging))
    {
    }

    void Vraag(stwf store, std::uint32_t id)
    {
        if (id == 0) return;
        if (m_nummers[Plek(store)].try_emplace(id, 0).second) m_gevraagd[Plek(store)].push_back(id);
    }
    // A surname withheld by the privacy filter (-1) reads as the replacement text.
    void VraagAchternaam(std::int32_t id)
    {
        if (id == -1)
            m_vervangingGevraagd = true;
        else
            Vraag(stwf::Achternaam, std::uint32_t(id));
    }

    bool SchrijfGevraagde()
    {
        for (std::int32_t sleutel = kEersteTekstSleutel; sleutel < kAantalSleutels; ++sleutel) {
            const auto store = stwf(sleutel);
            std::vector<std::uint32_t>& ids = m_gevraagd[Plek(store)];
            const bool vervanging = store == stwf::Achternaam && m_vervangingGevraagd;
            if (ids.empty() && !vervanging) continue;
            TxtFile<char16_t>* bron = m_bron.Tekstbestand(store);
            TxtFile<char16_t>* doel = m_kopie.Tekstbestand(store);
            if (!bron || !doel) return false;
            std::vector<QString> teksten;
            teksten.reserve(ids.size() + 1);
            std::vector<std::pair<std::size_t, std::size_t>> aliassen; // text place, alias place
            for (std::uint32_t id : ids) teksten.push_back(bron->Tekst(id, false));
            for (std::size_t i = 0; i < ids.size(); ++i) {
                QString alias = bron->AliasTekst(ids[i]);
                if (alias.isNull()) continue;
                aliassen.emplace_back(i, teksten.size());
                teksten.push_back(std::move(alias));
            }
            if (vervanging) teksten.push_back(m_vervanging);
            const std::vector<std::uint32_t> nieuw = doel->ZetTexts(teksten, true);
            if (nieuw.size() != teksten.size()) return false;
            auto& nummers = m_nummers[Plek(store)];
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // A text the copy could not take is a failed copy, not a lost name.
                if (nieuw[i] == 0 && !teksten[i].isEmpty()) return false;
                nummers[ids[i]] = nieuw[i];
            }
            for (const auto& [tekst, alias] : aliassen)
                if (nieuw[tekst] != 0 && nieuw[alias] != 0 && !doel->SetAlias(nieuw[tekst], nieuw[alias], true))
                    return false;
            if (vervanging) m_vervangingNummer = nieuw.back();
            std::vector<std::uint32_t>().swap(ids);
        }
        return true;
    }

    std::uint32_t Nieuw(stwf store, std::uint32_t id) const
    {
        if (id == 0) return 0;
        const auto& nummers = m_nummers[Plek(store)];
        const auto at = nummers.find(id);
        return at == nummers.end() ? 0 : at->second;
    }
    std::int32_t NieuweAchternaam(std::int32_t id) const
    {
        return id == -1 ? std::int32_t(m_vervangingNummer) : std::int32_t(Nieuw(stwf::Achternaam, std::uint32_t(id)));
    }

    std::uint32_t Neem(stwf store, std::uint32_t id)
    {
        if (id == 0) return 0;
        auto& nummers = m_nummers[Plek(store)];
        if (const auto at = nummers.find(id); at != nummers.end() && at->second != 0) return at->second;
        TxtFile<char16_t>* bron = m_bron.Tekstbestand(store);
        TxtFile<char16_t>* doel = m_kopie.Tekstbestand(store);
        if (!bron || !doel) return 0;
        const std::uint32_t nieuw = TxtFile<char16_t>::CopyTextWithAlias(id, *bron, *doel);
        nummers[id] = nieuw;
        return nieuw;
    }

private:
    Stamboom& m_bron;
    Stamboom& m_kopie;
    QString m_vervanging;
    bool m_vervangingGevraagd = false;
    std::uint32_t m_vervangingNummer = 0;
    std::array<std::unordered_map<std::uint32_t, std::uint32_t>, kAantalSleutels - kEersteTekstSleutel> m_nummers;
    std::array<std::vector<std::uint32_t>, kAantalSleutels - kEersteTekstSleutel> m_gevraagd;
};

void VraagPersoon(Teksten& t, const PERSOON& p)
{
    t.Vraag(stwf::Code, p.Code);
    t.VraagAchternaam(p.Achternaam);
    t.Vraag(stwf::Tussenvoegsel, p.Tussenvoegsel);
    t.Vraag(stwf::Voornaam, p.Voornamen);
    t.Vraag(stwf::Voornaam, p.Roepnaam);
    for (std::uint32_t plaats : {p.GeboortePlaats, p.DoopPlaats, p.OverlijdensPlaats, p.BegraafPlaats})
        t.Vraag(stwf::Plaats, plaats);
    for (std::uint32_t categorie : p.Onderzoek) t.Vraag(stwf::Uitzoeken, categorie);
    for (std::uint32_t notitie : {p.Notitie, p.GeboorteNotitie, p.OverlijdensNotitie, p.ToestemmingNotitie})
        t.Vraag(stwf::Notitie, notitie);
}

void ZetPersoon(const Teksten& t, PERSOON& p)
{
    p.Code = t.Nieuw(stwf::Code, p.Code);
    p.Achternaam = t.NieuweAchternaam(p.Achternaam);
    p.Tussenvoegsel = t.Nieuw(stwf::Tussenvoegsel, p.Tussenvoegsel);
    p.Voornamen = t.Nieuw(stwf::Voornaam, p.Voornamen);
    p.Roepnaam = t.Nieuw(stwf::Voornaam, p.Roepnaam);
    for (std::uint32_t* plaats : {&p.GeboortePlaats, &p.DoopPlaats, &p.OverlijdensPlaats, &p.BegraafPlaats})
        *plaats = t.Nieuw(stwf::Plaats, *plaats);
    for (std::uint32_t& categorie : p.Onderzoek) categorie = t.Nieuw(stwf::Uitzoeken, categorie);
    for (std::uint32_t* notitie : {&p.Notitie, &p.GeboorteNotitie, &p.OverlijdensNotitie, &p.ToestemmingNotitie})
        *notitie = t.Nieuw(stwf::Notitie, *notitie);
}

// The fields of a record that hold texts, with their store: one table each,
// read when asking for the texts and when setting the copy's numbers.
template <class R> struct Veld
{
    std::uint32_t R::*veld;
    stwf store;
};

constexpr Veld<GEBOORTE> kGeboorteVelden[] = {{&GEBOORTE::DoopPlaats, stwf::Plaats},
                                              {&GEBOORTE::AangifteBron, stwf::Bron},
                                              {&GEBOORTE::GeboorteBron, stwf::Bron},
                                              {&GEBOORTE::DoopBron, stwf::Bron}};
constexpr Veld<OVERLIJDEN> kOverlijdenVelden[] = {{&OVERLIJDEN::Doodsoorzaak, stwf::OorzaakOverlijden},
                                                  {&OVERLIJDEN::OverlijdensBron, stwf::Bron},
                                                  {&OVERLIJDEN::BegraafPlaats, stwf::Plaats},
                                                  {&OVERLIJDEN::BegraafBron, stwf::Bron},
                                                  {&OVERLIJDEN::AangifteBron, stwf::Bron}};
constexpr Veld<HUWELIJK> kHuwelijkVelden[] = {
    {&HUWELIJK::OndertrouwPlaats, stwf::Plaats}, {&HUWELIJK::OndertrouwBron, stwf::Bron},
    {&HUWELIJK::RelatiePlaats, stwf::Plaats},    {&HUWELIJK::RelatieBron, stwf::Bron},
    {&HUWELIJK::KerkPlaats, stwf::Plaats},       {&HUWELIJK::KerkBron, stwf::Bron},
    {&HUWELIJK::ScheidingPlaats, stwf::Plaats},  {&HUWELIJK::ScheidingReden, stwf::RedenScheiding},
    {&HUWELIJK::ScheidingBron, stwf::Bron},      {&HUWELIJK::Notitie, stwf::Notitie}};

template <class R, std::size_t N> void VraagVelden(Teksten& t, const R& record, const Veld<R> (&velden)[N])
{
    for (const Veld<R>& v : velden) t.Vraag(v.store, record.*v.veld);
}
template <class R, std::size_t N> void ZetVelden(const Teksten& t, R& record, const Veld<R> (&velden)[N])
{
    for (const Veld<R>& v : velden) record.*v.veld = t.Nieuw(v.store, record.*v.veld);
}

// The store of a fact kind's own text (Tekst); none for the kinds whose text
// sits in a field of its own (occupation, religion).
std::optional<stwf> FeitTekstStore(std::int32_t soort)
{
    switch (soort) {
    case FeitAdres: return stwf::Straat;
    case FeitEigen: return stwf::Categorie;
    case FeitFunctie: return stwf::Functie;
    case FeitHeerlijkheid: return stwf::Heerlijkheid;
    case FeitOnderscheiding: return stwf::Onderscheiding;
    case FeitOpleiding: return stwf::Opleiding;
    case FeitPredikaat: return stwf::Predikaat;
    case FeitTitel: return stwf::Titel;
    case FeitVermelding: return stwf::Vermeld;
    default: return std::nullopt;
    }
}

// The fact as the copy gets it: dates, kind and postal code as they are, the
// note, the source and the texts of its kind carried over, nothing else.
FEIT FeitVoorKopie(Teksten& t, const FEIT& bron)
{
    FEIT f(0);
    f.Soort = bron.Soort;
    f.BeginDatum = bron.BeginDatum;
    f.EindDatum = bron.EindDatum;
    std::memcpy(f.Postcode, bron.Postcode, sizeof f.Postcode);
    f.Bron = t.Neem(stwf::Bron, bron.Bron);
    f.Notitie = t.Neem(stwf::Notitie, bron.Notitie);
    if (const auto store = FeitTekstStore(bron.Soort)) f.Tekst = t.Neem(*store, bron.Tekst);
    if (bron.Soort == FeitAdres) {
        f.Plaats = t.Neem(stwf::Plaats, bron.Plaats);
        f.Land = t.Neem(stwf::Land, bron.Land);
    }
    if (bron.Soort == FeitBeroep) f.Beroep = t.Neem(stwf::Beroep, bron.Beroep);
    if (bron.Soort == FeitReligie) f.Religie = t.Neem(stwf::Religie, bron.Religie);
    return f;
}

// The path, links resolved, is the folder or lies inside it.
bool IsBinnen(const QString& map, const QString& pad)
{
    const QString basis = QFileInfo(map).canonicalFilePath();
    const QString echt = QFileInfo(pad).canonicalFilePath();
    return !basis.isEmpty() && !echt.isEmpty() && (echt == basis || echt.startsWith(basis + u'/'));
}

// A material file that is a regular file inside the folder, reached without a
// link at its place or a folder of its path leading out.
bool IsMateriaalBestand(const QString& map, const QString& pad)
{
    const QFileInfo info(pad);
    return !info.isSymLink() && info.isFile() && IsBinnen(map, pad);
}

void Stap(BoomVoortgang* balk)
{
    if (balk) balk->Stap();
}

template <class Idx> bool VulIndex(IndexFile<Idx>& index, const std::vector<Idx>& entries)
{
    if (entries.empty()) return true;
    if (!index.Reserve(std::uint32_t(entries.size()))) return false;
    for (const Idx& e : entries)
        if (!index.Append(e)) return false;
    return index.SortAndWrite();
}

// What the copy takes of the open tree, gathered under the privacy filter.
struct Verzameld
{
    std::vector<PERSOON> personen;
    // Copied persons: true when the filter lets them through unreduced (their
    // facts and material go along), false when blanked.
    std::unordered_map<std::uint32_t, bool> volledig;
    std::vector<GEBOORTE> geboortes;
    std::vector<OVERLIJDEN> overlijdens;
    std::vector<RELATIE_IDX> relaties;
    std::vector<HUWELIJK> huwelijken;
    std::uint32_t startPersoon = 0;
};

bool Fout(const QString& tekst)
{
    StwLog::Log(QStringLiteral("Kopie stamboom: [FOUT] ") + tekst);
    return false;
}

} // namespace

namespace {

// A person's birth or death record as the open tree holds it, read without a
// second decision: the copy decided on the person once.
template <class Rec, class Idx>
void LeesEigen(DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit)
{
    const Idx entry = index.Lookup(Idx{persoon, 0});
    if (persoon == 0 || entry.Persoon != persoon) return;
    Rec gelezen;
    if (data.LeesRecordUitDataBestand(gelezen, entry.Record) == objDataFile::LeesOk) uit = gelezen;
}

} // namespace

namespace {

// The records in use of a data file, in slot order; false when it cannot be read.
template <class Rec, class Bestand> bool LeesInGebruik(Bestand& bestand, std::vector<Rec>& uit)
{
    return bestand.ReadAll([&](const Rec& r, std::uint32_t, bool inUse) {
        if (inUse) uit.push_back(r);
    }) == objDataFile::LeesOk;
}

// A person's birth or death record, when it holds anything, with its texts
// asked for the copy.
template <class Rec, class Idx, std::size_t N>
void VerzamelEigen(DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon, Teksten& teksten,
                   const Veld<Rec> (&velden)[N], std::vector<Rec>& uit)
{
    Rec r{std::int32_t(persoon)};
    LeesEigen(data, index, persoon, r);
    r.Persoon = std::int32_t(persoon);
    if (r == Rec(std::int32_t(persoon))) return;
    VraagVelden(teksten, r, velden);
    uit.push_back(r);
}

// The target may take the copy: not the open tree itself (the copy is reduced
// by the filter), not a tree open elsewhere, in a folder that exists.
bool DoelToegestaan(Stamboom& bron, const QString& doel, const QFileInfo& doelInfo, const QString& doelPad)
{
    if (doelPad == QFileInfo(bron.Paden().Container()).absoluteFilePath())
        return Fout(QStringLiteral("doel is de open stamboom: ") + doelPad);
    if (IsTreeLocked(doelPad)) {
        StoreSupport::ShowError(doel + Vertaal(QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")));
        return false;
    }
    if (!QDir().mkpath(doelInfo.absolutePath())) return Fout(QStringLiteral("map niet gemaakt: ") + doelInfo.absolutePath());
    return true;
}

// The persons the filter lets through, with the birth and death details of
// those shown whole; run under the filter.
void VerzamelPersonen(Stamboom& bron, Teksten& teksten, std::uint32_t referentie, Verzameld& v, BoomVoortgang* balk)
{
    const objPersonenLijst& lijst = bron.Personenlijst();
    const std::uint32_t aantal = lijst.SortedCount();
    v.personen.reserve(aantal);
    v.volledig.reserve(aantal);
    // Persons without a creation moment get the copy's own, taken once:
    // the clock's local time costs a look at the time zone every time.
    const objDateTime nu;
    const std::int32_t jaar = nu.Date().SignedYear();
    for (std::uint32_t i = 0; i < aantal; ++i) {
        const std::optional<PERSOON_REC> eigen = lijst.Find(lijst.SortedAt(i));
        if (!eigen) continue;
        // One decision per person: with hiding on, a person shown whole
        // keeps the record as it is, a hidden one comes back reduced
        // (marked) or not at all.
        PERSOON_REC kopieRec = *eigen;
        const int besluit = MagPubliceren(bron, kopieRec, true, jaar);
        if (besluit == 0 || kopieRec.Persoon.Nummer == 0) {
            Stap(balk);
            continue;
        }
        const bool heel = !kopieRec.Verkleind();
        PERSOON p = kopieRec.Persoon;
        if (!v.volledig.try_emplace(p.Nummer, heel).second) {
            Stap(balk);
            continue;
        }
        // What the filter hid is noted on its copy for the run only; the
        // copy of the tree stores none of it.
        p.VerborgenEersteDatum = 0;
        p.VerborgenLaatsteDatum = 0;
        if (p.Nummer == referentie) v.startPersoon = p.Nummer;
        if (p.AanmaakDatum == 0 && p.Herkomst != 3) {
            p.AanmaakDatum = nu.Date().Value();
            p.AanmaakTijd = nu.Time().Value();
        }
        if (p.Herkomst == 0) p.Herkomst = 1;
        p.Slot = std::int32_t(v.personen.size());
        VraagPersoon(teksten, p);
        v.personen.push_back(p);

        // Birth and death details go with a person shown whole only, as
        // the filtered reads give them; the decision is the one above.
        if (heel) {
            VerzamelEigen(bron.Geboortes, bron.GeboorteIdx, p.Nummer, teksten, kGeboorteVelden, v.geboortes);
            VerzamelEigen(bron.Overlijdens, bron.OverlijdenIdx, p.Nummer, teksten, kOverlijdenVelden, v.overlijdens);
        }
        Stap(balk);
    }
}

// Relations between copied persons, each pair once with both halves;
// relation events of partners once per code, both partners copied.
void VerzamelRelaties(Stamboom& bron, Teksten& teksten, Verzameld& v, BoomVoortgang* balk)
{
    std::unordered_set<std::uint32_t> codes;
    const std::uint32_t relaties = bron.RelatieIdx.Count();
    v.relaties.reserve(relaties);
    for (std::uint32_t i = 0; i < relaties; ++i) {
        const RELATIE_IDX e = bron.RelatieIdx[i];
        Stap(balk);
        if (!v.volledig.count(e.Persoon) || !v.volledig.count(e.AnderePersoon)) continue;
        v.relaties.push_back(e);
        if ((e.Type != RelatiePartner && e.Type != RelatieGeen) || e.RelatieCode == 0) continue;
        if (!codes.insert(e.RelatieCode).second) continue;
        // As the filtered read gives it, on the decisions taken above: whole
        // when both partners are shown whole, else the bare relation.
        HUWELIJK h(0);
        {
            const nsStirwen::PrivacyScope besloten(false);
            bron.LeesHuwelijk(e.RelatieCode, e.Persoon, e.AnderePersoon, h, false);
        }
        if (h.RelatieCode != std::int32_t(e.RelatieCode)) continue;
        const auto p1 = v.volledig.find(std::uint32_t(h.Persoon1));
        const auto p2 = v.volledig.find(std::uint32_t(h.Persoon2));
        if (p1 == v.volledig.end() || p2 == v.volledig.end()) continue;
        if (!p1->second || !p2->second) {
            // A partner copied reduced came through because names or the
            // replacement text are published: the bare relation goes along.
            HUWELIJK kaal(0);
            kaal.Persoon1 = h.Persoon1;
            kaal.Persoon2 = h.Persoon2;
            kaal.RelatieCode = h.RelatieCode;
            kaal.Relatievorm = h.Relatievorm;
            h = kaal;
        }
        VraagVelden(teksten, h, kHuwelijkVelden);
        v.huwelijken.push_back(h);
    }
}

// Both halves of every pair, each once, whatever the open tree's index held.
std::vector<RELATIE_IDX> BeideHelften(std::vector<RELATIE_IDX>& verzameld)
{
    std::vector<RELATIE_IDX> relaties;
    relaties.reserve(verzameld.size() * 2);
    for (const RELATIE_IDX& e : verzameld) {
        relaties.push_back(e);
        relaties.push_back(e.Spiegel());
    }
    std::vector<RELATIE_IDX>().swap(verzameld);
    const auto sleutel = [](const RELATIE_IDX& e) {
        return std::tuple(e.Persoon, e.AnderePersoon, e.Type, e.Subsoort, e.RelatieCode);
    };
    std::stable_sort(relaties.begin(), relaties.end(),
                     [&](const RELATIE_IDX& a, const RELATIE_IDX& b) { return sleutel(a) < sleutel(b); });
    relaties.erase(std::unique(relaties.begin(), relaties.end(),
                               [&](const RELATIE_IDX& a, const RELATIE_IDX& b) { return sleutel(a) == sleutel(b); }),
                   relaties.end());
    return relaties;
}

// Into the copy: the texts, then the records and their indexes in blocks,
// and the copy's person list read from them.
bool SchrijfRecords(Stamboom& kopie, Teksten& teksten, Verzameld& v)
{
    if (!teksten.SchrijfGevraagde()) return Fout(QStringLiteral("teksten niet geschreven"));
    for (PERSOON& p : v.personen) ZetPersoon(teksten, p);
    if (!v.personen.empty() && !kopie.Personen.AppendAll(v.personen.data(), std::uint32_t(v.personen.size()), true))
        return Fout(QStringLiteral("personen niet geschreven"));
    std::vector<PERSOON>().swap(v.personen);

    std::vector<GEBOORTE_IDX> geboorteIdx;
    geboorteIdx.reserve(v.geboortes.size());
    for (GEBOORTE& g : v.geboortes) {
        ZetVelden(teksten, g, kGeboorteVelden);
        geboorteIdx.push_back(GEBOORTE_IDX{std::uint32_t(g.Persoon), std::uint32_t(geboorteIdx.size())});
    }
    std::vector<OVERLIJDEN_IDX> overlijdenIdx;
    overlijdenIdx.reserve(v.overlijdens.size());
    for (OVERLIJDEN& o : v.overlijdens) {
        ZetVelden(teksten, o, kOverlijdenVelden);
        overlijdenIdx.push_back(OVERLIJDEN_IDX{std::uint32_t(o.Persoon), std::uint32_t(overlijdenIdx.size())});
    }
    std::vector<HUWELIJK_IDX> huwelijkIdx;
    huwelijkIdx.reserve(v.huwelijken.size());
    for (HUWELIJK& h : v.huwelijken) {
        ZetVelden(teksten, h, kHuwelijkVelden);
        HUWELIJK_IDX entry;
        entry.Persoon1 = std::uint32_t(h.Persoon1);
        entry.Persoon2 = std::uint32_t(h.Persoon2);
        entry.Record = std::uint32_t(huwelijkIdx.size());
        entry.RelatieCode = std::uint32_t(h.RelatieCode);
        huwelijkIdx.push_back(entry);
    }
    const std::vector<RELATIE_IDX> relaties = BeideHelften(v.relaties);

    const bool records =
        kopie.Geboortes.AppendAll(v.geboortes.data(), std::uint32_t(v.geboortes.size()), true) &&
        kopie.Overlijdens.AppendAll(v.overlijdens.data(), std::uint32_t(v.overlijdens.size()), true) &&
        kopie.Huwelijken.AppendAll(v.huwelijken.data(), std::uint32_t(v.huwelijken.size()), true) &&
        VulIndex(kopie.GeboorteIdx, geboorteIdx) && VulIndex(kopie.OverlijdenIdx, overlijdenIdx) &&
        VulIndex(kopie.HuwelijkIdx, huwelijkIdx) && VulIndex<RELATIE_IDX>(kopie.RelatieIdx, relaties);
    if (!records) return Fout(QStringLiteral("records niet geschreven"));
    if (!kopie.VulPersonenlijst()) return Fout(QStringLiteral("personenlijst van de kopie niet gelezen"));
    return true;
}

// Facts: one new fact per counting link to a person copied whole, with the
// source fact's texts.
bool KopieerFeiten(Stamboom& bron, Stamboom& kopie, Teksten& teksten, const std::function<bool(std::uint32_t)>& magVolledig,
                   BoomVoortgang* balk)
{
    std::vector<FEIT> feiten;
    if (!LeesInGebruik(bron.Feiten, feiten)) return Fout(QStringLiteral("feiten niet gelezen"));
    std::vector<FEIT_KOPPELING> feitLinks;
    for (const FEIT& f : feiten) {
        if (!bron.FeitKoppelingen.ZoekAlle(std::uint32_t(f.Nummer), LinkSoortFeit, feitLinks)) continue;
        for (const FEIT_KOPPELING& link : feitLinks) {
            if (link.Soort2 != LinkSoortPersoon || !magVolledig(link.Nummer2)) continue;
            FEIT nieuw = FeitVoorKopie(teksten, f);
            if (kopie.FeitToevoegen(link.Nummer2, LinkSoortPersoon, nieuw, false) == 0)
                return Fout(QStringLiteral("feit niet geschreven"));
            Stap(balk);
        }
    }
    return true;
}

// Material of persons copied whole: only into a material folder that exists,
// files that stay inside both folders, an existing file left as it is.
bool KopieerMateriaal(Stamboom& bron, Stamboom& kopie, Teksten& teksten, const QString& bronMateriaal,
                      const QString& materiaalMap, const std::function<bool(std::uint32_t)>& magVolledig,
                      BoomVoortgang* balk)
{
    std::vector<ARCHIVE> items;
    if (!LeesInGebruik(bron.MateriaalRecords, items)) return Fout(QStringLiteral("materiaal niet gelezen"));
    TxtFile<char16_t>* padStore = bron.Tekstbestand(stwf::MateriaalTekst);
    std::vector<ARCHIVE_KOPPELING> links;
    for (const ARCHIVE& a : items) {
        const QString relatief = padStore ? padStore->Tekst(a.Pad, false) : QString();
        const std::optional<QString> van = MateriaalPadBinnen(bronMateriaal, relatief);
        const std::optional<QString> naar = MateriaalPadBinnen(materiaalMap, relatief);
        if (van && naar && IsMateriaalBestand(bronMateriaal, *van) &&
            bron.MateriaalKoppelingen.ZoekAlle(std::uint32_t(a.Nummer), LinkSoortMateriaal, links)) {
            for (const ARCHIVE_KOPPELING& link : links) {
                if (link.Soort2 != LinkSoortPersoon || !magVolledig(link.Nummer2)) continue;
                const std::uint32_t pad = teksten.Neem(stwf::MateriaalTekst, a.Pad);
                if (pad == 0) return Fout(QStringLiteral("materiaaltekst niet geschreven"));
                ARCHIVE record{std::int32_t(pad)};
                record.Pad = pad;
                record.Titel = teksten.Neem(stwf::MateriaalTekst, a.Titel);
                record.ZetPubliceren(a.Publiceren());
                record.Mediasoort = a.Mediasoort;
                ARCHIVE_KOPPELING nieuw;
                nieuw.Volgorde = link.Volgorde;
                nieuw.Omschrijving = teksten.Neem(stwf::MateriaalTekst, link.Omschrijving);
                nieuw.Vlaggen = link.Vlaggen & 1u;
                // A second link of the same item to the person is no failure.
                (void)kopie.MateriaalToevoegen(link.Nummer2, LinkSoortPersoon, record, nieuw);
                const QString naarMap = QFileInfo(*naar).absolutePath();
                if (QDir().mkpath(naarMap) && IsBinnen(materiaalMap, naarMap)) (void)CopyFileTo(*van, *naar, true);
            }
        }
        Stap(balk);
    }
    return true;
}

// The finished copy takes the target's place. A working folder left at the
// target with unsaved work is set aside first, so that the next opening does
// not take it for the copy's.
bool VervangDoel(const QString& tijdelijk, const QString& doelPad)
{
    if (FolderExists(WerkmapVan(doelPad))) {
        Stamboom oud(nullptr, true);
        oud.ZetPaden(doelPad);
        if (!oud.ZetVerlatenWerkOpzij()) return false;
    }
    if (!ReplaceByRename(tijdelijk, doelPad)) return Fout(QStringLiteral("kan ") + doelPad + QStringLiteral(" niet vervangen"));
    return true;
}

} // namespace

bool Kopieer(Stamboom& bron, const QString& doel, const QString& materiaalMap, BoomVoortgang* balk)
{
    if (!bron.IsOpen()) return Fout(QStringLiteral("geen stamboom open"));
    const QFileInfo doelInfo(doel);
    const QString doelPad = doelInfo.absoluteFilePath();
    if (!DoelToegestaan(bron, doel, doelInfo, doelPad)) return false;

    const InstellingenTerug instellingen;
    const QString bronMateriaal = nsStamboomSettings::Path();
    const std::uint32_t referentie = std::uint32_t(std::max(nsStamboomSettings::Settings().Reference, 0));

    const Bouwmap bouwmap(doelInfo.absolutePath());
    if (bouwmap.Pad().isEmpty()) return false;
    const QString tijdelijk = bouwmap.Pad() + u'/' + doelInfo.fileName();
    {
        Stamboom maker(nullptr, true);
        if (!maker.BoomNieuw(tijdelijk, materiaalMap)) return Fout(QStringLiteral("nieuwe stamboom niet gemaakt"));
    }
    auto kopie = std::make_unique<Stamboom>(nullptr, false);
    // A copy that does not end whole is given up: its working folder goes with the build folder.
    struct Opgeven
    {
        std::unique_ptr<Stamboom>& boom;
        ~Opgeven()
        {
            if (boom) boom->WijzigingenVerworpen();
        }
    } opgeven{kopie};
    if (!kopie->BoomOpenen(tijdelijk, false)) return Fout(QStringLiteral("nieuwe stamboom niet geopend"));
    if (!kopie->ZetStatus(false, false)) return Fout(QStringLiteral("geheugenmodus niet gezet"));

    bool materiaal = false;
    if (!materiaalMap.isEmpty()) materiaal = QDir().mkpath(materiaalMap);

    if (balk) {
        const std::uint64_t maximum = std::uint64_t(bron.Personenlijst().SortedCount()) + bron.FeitenLijst.Count() +
                                      bron.Materiaal.Count() + bron.RelatieIdx.Count();
        balk->ZetMaximum(int(std::min<std::uint64_t>(maximum, INT32_MAX)));
    }

    Teksten teksten(bron, *kopie, bron.Privacy().TextToPublish);
    Verzameld v;
    {
        // The filter applies to everything read from the open tree here, and
        // the thread's entry is put back however this ends.
        const nsStirwen::PrivacyScope privacy(true);
        VerzamelPersonen(bron, teksten, referentie, v, balk);
        VerzamelRelaties(bron, teksten, v, balk);
    }

    // The copy's own records are written and read back unfiltered.
    const nsStirwen::PrivacyScope ongefilterd(false);
    if (!SchrijfRecords(*kopie, teksten, v)) return false;
    const auto magVolledig = [&v](std::uint32_t persoon) {
        const auto at = v.volledig.find(persoon);
        return at != v.volledig.end() && at->second;
    };
    if (!KopieerFeiten(bron, *kopie, teksten, magVolledig, balk)) return false;
    if (materiaal && !KopieerMateriaal(bron, *kopie, teksten, bronMateriaal, materiaalMap, magVolledig, balk))
        return false;

    // The reference person of the open tree, when copied, is the copy's
    // reference and start person.
    nsStamboomSettings::Settings().Reference = std::int32_t(v.startPersoon);
    if (v.startPersoon) kopie->Eigenschappen.HuidigePersoon = v.startPersoon;

    if (!kopie->ZetStatus(true, true)) return Fout(QStringLiteral("kopie niet weggeschreven"));
    if (!kopie->BoomBewaren()) return Fout(QStringLiteral("kopie niet bewaard"));
    kopie.reset();
    return VervangDoel(tijdelijk, doelPad);
}

} // namespace StamboomKopie
