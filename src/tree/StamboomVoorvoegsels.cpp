// Name prefixes split off surnames, and the text numbers the tree's records
// use (what the removal of unused texts must keep).

#include "tree/Stamboom.h"

#include "tree/BoomVoortgang.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace {

// Longer and multi-word prefixes first, single letters last ("by" twice).
constexpr const char* kTussenvoegsels[] = {
    "de die le", "de van der", "uijt te de", "uit te de", "uyt te de", "aan den", "aan der", "aan de",
    "aan het", "aan t", "aan 't", "auf dem", "auf den", "auf der", "auf ter", "aus 'm", "aus dem", "aus den",
    "aus der", "aus m", "am de", "an de", "bij de", "bij den", "bij het", "bij t", "bij 't", "by 't", "by de",
    "by den", "by het", "by t", "boven d", "boven de", "boven d'", "de die", "de l'", "de l", "de las", "de la",
    "de les", "de le", "de los", "de ls", "die le", "door t", "door 't", "door het", "dr ht", "dr t", "in 't",
    "in den", "in der", "in de", "in dn", "in dr", "in het", "in ht", "in t", "met de", "onder 't", "onder den",
    "onder de", "onder het", "onder t", "op 't", "op den", "op de", "op dn", "op der", "op gen", "op het",
    "op ht", "op ten", "op t", "over 't", "over de", "over den", "over het", "over t", "tussen de", "tussen t",
    "tussen 't", "tussen het", "uijt 't", "uijt den", "uijt der", "uijt de", "uijt het", "uijt ten", "uijt t",
    "uit 't", "uit den", "uit der", "uit de", "uit het", "uit ten", "uit t", "ut de", "ut dn", "ut dr", "ut ht",
    "ut t", "uyt 't", "uyt den", "uyt der", "uyt de", "uyt het", "uyt t", "uyt ten", "van van de", "van den",
    "van der", "van gen", "van het", "van de l'", "van de l", "van de", "van 't", "van la", "van le", "van s",
    "van t", "van ter", "vn de", "vn dn", "vn dr", "vn ht", "vn la", "vn s", "vn t", "von 't", "von dem",
    "von den", "von der", "von t", "voor 't", "voor den", "voor der", "voor de", "voor in t", "voor in 't",
    "vor der", "a d", "a h", "a t", "b d", "b h", "b t", "d l", "i d", "i h", "i t", "o d", "o h", "o t", "u d",
    "u h", "u t", "v d", "v h", "v s", "v t", "'s", "'t", "aan", "ad", "af", "ah", "al", "am", "at", "auf",
    "aus", "au", "bd", "bel", "ben", "be", "bh", "bij", "bin", "by", "bt", "by", "d'", "dalla", "dal'", "dal",
    "da", "das", "ddl", "dc", "dd", "dds", "dh", "deca", "dedie", "degli", "dei", "della", "del", "den", "der",
    "des", "de", "di", "dl", "dn", "do", "don", "dos", "dr", "ds", "du", "dvd", "el", "het", "ht", "id", "ih",
    "im", "in", "it", "l'", "las", "la", "les", "le", "los", "lo", "ls", "mac", "mc", "od", "of", "og", "oh",
    "onder", "on", "op", "ot", "over", "ov", "s'", "ten", "ter", "te", "thoe", "tho", "thor", "to", "tn", "toe",
    "tot", "tr", "ud", "uh", "uijt", "uit", "unter", "un", "utd", "ut", "uyt", "vanden", "vander", "vande",
    "van", "vd", "vdl", "vdm", "ver", "vg", "vh", "vit", "vl", "vn", "vom", "von", "voor", "vor", "v", "vs",
    "vt", "vvd", "zum", "zur", "zua", "b", "d", "i", "l", "o", "s", "t", "u", "z",
};
static_assert(std::size(kTussenvoegsels) == 298);

const std::vector<QString>& Tussenvoegsels()
{
    static const std::vector<QString> lijst = [] {
        std::vector<QString> uit;
        for (const char* t : kTussenvoegsels) uit.push_back(QString::fromUtf8(t));
        return uit;
    }();
    return lijst;
}

const QSet<QString>& TussenvoegselSet()
{
    static const QSet<QString> set(Tussenvoegsels().begin(), Tussenvoegsels().end());
    return set;
}

// Lower case in the letters A to Z only, so positions stay those of the name.
QString KleineLetters(const QString& tekst)
{
    QString uit = tekst;
    for (QChar& c : uit)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return uit;
}

} // namespace

std::pair<QString, QString> Stamboom::VoorvoegselSplitsing(const QString& achternaam)
{
    const qsizetype woord = achternaam.indexOf(QStringLiteral("Tussenvoegsel"));
    if (woord >= 0) {
        // The prefix is as long as the text up to its first blank, from the
        // word on; the rest follows it.
        const qsizetype blank = achternaam.indexOf(QLatin1Char(' ')) + 1;
        return {achternaam.mid(woord, blank).trimmed(), achternaam.mid(woord + blank).trimmed()};
    }
    const QString l = KleineLetters(achternaam);
    if (!l.contains(QLatin1Char(' ')) && !l.contains(QLatin1Char('\''))) {
        // Only a name that is a prefix as a whole can match.
        if (TussenvoegselSet().contains(l)) return {achternaam.trimmed(), QString()};
        return {QString(), achternaam.trimmed()};
    }
    for (const QString& e : Tussenvoegsels()) {
        const qsizetype p = l.indexOf(e);
        if (p < 0) continue;
        const qsizetype n = e.size();
        if (p == 0 && (l == e || l.at(n) == QLatin1Char(' ')))
            return {achternaam.left(n).trimmed(), achternaam.mid(n + 1).trimmed()};
        if (p == 0 && (l == e || e.endsWith(QLatin1Char('\''))))
            return {achternaam.left(n).trimmed(), achternaam.mid(n).trimmed()};
        if (p > 0 && l.at(p - 1) == QLatin1Char(' ') && p + n == l.size())
            return {achternaam.right(n).trimmed(), achternaam.left(p).trimmed()};
    }
    return {QString(), achternaam.trimmed()};
}

void Stamboom::SplitsTussenvoegsel(const QString& achternaam, std::uint32_t& achternaamNummer,
                                   std::uint32_t& tussenvoegselNummer)
{
    achternaamNummer = 0;
    tussenvoegselNummer = 0;
    const auto [voorvoegsel, rest] = VoorvoegselSplitsing(achternaam);
    if (!voorvoegsel.isEmpty()) {
        if (TxtFile<char16_t>* store = Tekstbestand(stwf::Tussenvoegsel)) tussenvoegselNummer = store->SetText(voorvoegsel, true);
    }
    if (TxtFile<char16_t>* store = Tekstbestand(stwf::Achternaam)) achternaamNummer = store->SetText(rest, true);
}

bool Stamboom::TussenvoegselsConverteren(BoomVoortgang* balk)
{
    const auto stap = [balk] {
        if (balk) balk->Stap();
    };
    TxtFile<char16_t>* achternamen = Tekstbestand(stwf::Achternaam);
    if (achternamen == nullptr) return false;
    // One split per surname text, however many persons carry it.
    struct Splitsing
    {
        std::uint32_t achternaam = 0;
        std::uint32_t tussenvoegsel = 0;
    };
    std::unordered_map<std::uint32_t, Splitsing> gesplitst;
    const std::uint32_t aantal = m_personen.SortedCount();
    if (balk) balk->ZetMaximum(static_cast<int>(std::min<std::uint64_t>(2ull * aantal + 1, INT_MAX)));
    for (std::uint32_t i = 0; i < aantal; ++i) {
        stap();
        // The stored record, never the privacy-filtered copy: that would write a
        // hidden person's blanked fields back.
        std::optional<PERSOON_REC> persoon = m_personen.Find(m_personen.SortedAt(i));
        if (!persoon || persoon->Persoon.Tussenvoegsel != 0 || persoon->Persoon.Achternaam <= 0) continue;
        const auto nummer = static_cast<std::uint32_t>(persoon->Persoon.Achternaam);
        auto at = gesplitst.find(nummer);
        if (at == gesplitst.end()) {
            Splitsing s;
            const auto [voorvoegsel, rest] = VoorvoegselSplitsing(achternamen->Tekst(nummer));
            if (!voorvoegsel.isEmpty()) SplitsTussenvoegsel(achternamen->Tekst(nummer), s.achternaam, s.tussenvoegsel);
            at = gesplitst.emplace(nummer, s).first;
        }
        if (at->second.tussenvoegsel == 0) continue;
        PERSOON record = persoon->Persoon;
        record.Achternaam = static_cast<std::int32_t>(at->second.achternaam);
        record.Tussenvoegsel = at->second.tussenvoegsel;
        if (!Personen.Write(record, static_cast<std::uint32_t>(record.Slot), true)) return false;
    }
    const bool gelezen = VulPersonenlijst();
    // The person file is read in one go: the bar moves on by the persons read.
    for (std::uint32_t i = 0; i < m_personen.Count(); ++i)
        stap();
    return gelezen;
}

const std::set<std::uint32_t>& Stamboom::VerzamelGebruikteTeksten(std::int32_t soort)
{
    GebruikteTeksten.clear();
    std::set<std::uint32_t>& set = GebruikteTeksten;
    // Gathered unordered first: a million persons put into the set one by one
    // would cost a tree node each time.
    std::vector<std::uint32_t> nummers;
    const auto neem = [&](auto... woorden) { (nummers.push_back(static_cast<std::uint32_t>(woorden)), ...); };

    // Persons: every person of the person file, whatever the list shows.
    const auto personen = [&](auto velden) {
        nummers.reserve(Personen.Count());
        (void)Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
            if (inUse) velden(p);
        });
    };
    const auto feiten = [&](auto velden) {
        for (std::uint32_t i = 0; i < FeitenLijst.Count(); ++i) velden(*FeitenLijst[i]);
    };
    const auto feitTekst = [&](std::int32_t feitSoort) {
        feiten([&](const FEIT& f) {
            if (f.Soort == feitSoort) neem(f.Tekst);
        });
    };
    const auto huwelijken = [&](auto velden) {
        (void)Huwelijken.ReadAll([&](const HUWELIJK& h, std::uint32_t, bool inUse) {
            if (inUse) velden(h);
        });
    };
    const auto geboortes = [&](auto velden) {
        (void)Geboortes.ReadAll([&](const GEBOORTE& g, std::uint32_t, bool inUse) {
            if (inUse) velden(g);
        });
    };
    const auto overlijdens = [&](auto velden) {
        (void)Overlijdens.ReadAll([&](const OVERLIJDEN& o, std::uint32_t, bool inUse) {
            if (inUse) velden(o);
        });
    };

    switch (soort) {
    case 0: personen([&](const PERSOON& p) { neem(p.Code); }); break;
    case 1: personen([&](const PERSOON& p) { neem(p.Achternaam); }); break;
    case 2: personen([&](const PERSOON& p) { neem(p.Tussenvoegsel); }); break;
    case 3: personen([&](const PERSOON& p) { neem(p.Voornamen, p.Roepnaam); }); break;
    case 4: feitTekst(FeitAdres); break;
    case 5:
        personen([&](const PERSOON& p) { neem(p.GeboortePlaats, p.DoopPlaats, p.OverlijdensPlaats, p.BegraafPlaats); });
        huwelijken([&](const HUWELIJK& h) { neem(h.OndertrouwPlaats, h.RelatiePlaats, h.KerkPlaats, h.ScheidingPlaats); });
        feiten([&](const FEIT& f) {
            if (f.Soort == FeitAdres) neem(f.Plaats);
        });
        break;
    case 6:
        feiten([&](const FEIT& f) {
            if (f.Soort == FeitAdres) neem(f.Land);
        });
        break;
    case 7:
        feiten([&](const FEIT& f) {
            if (f.Soort == FeitBeroep) neem(f.Beroep);
        });
        break;
    case 8:
        feiten([&](const FEIT& f) {
            if (f.Soort == FeitReligie) neem(f.Religie);
        });
        break;
    case 9: huwelijken([&](const HUWELIJK& h) { neem(h.ScheidingReden); }); break;
    case 10: overlijdens([&](const OVERLIJDEN& o) { neem(o.Doodsoorzaak); }); break;
    case 11: personen([&](const PERSOON& p) { neem(p.Onderzoek[0], p.Onderzoek[1], p.Onderzoek[2]); }); break;
    case 12:
        personen([&](const PERSOON& p) { neem(p.Notitie, p.GeboorteNotitie, p.OverlijdensNotitie, p.ToestemmingNotitie); });
        huwelijken([&](const HUWELIJK& h) { neem(h.Notitie); });
        feiten([&](const FEIT& f) { neem(f.Notitie); });
        break;
    case 13:
        geboortes([&](const GEBOORTE& g) { neem(g.AangifteBron, g.GeboorteBron, g.DoopBron); });
        huwelijken([&](const HUWELIJK& h) { neem(h.OndertrouwBron, h.RelatieBron, h.KerkBron, h.ScheidingBron); });
        overlijdens([&](const OVERLIJDEN& o) { neem(o.OverlijdensBron, o.BegraafBron, o.AangifteBron); });
        feiten([&](const FEIT& f) { neem(f.Bron); });
        break;
    case 14:
        for (std::uint32_t i = 0; i < Materiaal.Count(); ++i) neem(Materiaal[i]->Pad, Materiaal[i]->Titel);
        // The description a link shows for its material item.
        for (std::uint32_t i = 0; i < MateriaalKoppelingen.Count(); ++i) {
            const ARCHIVE_KOPPELING link = MateriaalKoppelingen[i];
            if (link.Soort2 == LinkSoortMateriaal) neem(link.Omschrijving);
        }
        break;
    case 15: feitTekst(FeitFunctie); break;
    case 16: feitTekst(FeitHeerlijkheid); break;
    case 17: feitTekst(FeitOnderscheiding); break;
    case 18: feitTekst(FeitOpleiding); break;
    case 19: feitTekst(FeitPredikaat); break;
    case 20: feitTekst(FeitTitel); break;
    case 21: feitTekst(FeitEigen); break;
    case 22: AantekeningBestand().TekstSet(set); break;
    case 23:
        // The names of the groups the group index lists, in index order.
        for (const GROEP_IDX& entry : GroepIndex()) {
            GROEP groep;
            if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) == objDataFile::LeesOk) neem(groep.Naam());
        }
        break;
    case 24: feitTekst(FeitVermelding); break;
    default: break; // 25: none
    }
    std::sort(nummers.begin(), nummers.end());
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    set.insert(nummers.begin(), nummers.end()); // sorted: each insertion at the end
    return set;
}

bool Stamboom::DubbeleTekst(TxtFile<char16_t>& store, QString& uit)
{
    if (store.IsEmpty() && !store.IsCaseSensitive()) return false;
    store.SetCaseSensitive(false);
    QString vorige;
    const std::uint32_t aantal = store.Count();
    for (std::uint32_t positie = 0; positie < aantal; ++positie) {
        std::uint32_t id = 0;
        const QString tekst = store.TextBySortedPosition(positie, id, false);
        if (positie > 0 && tekst.compare(vorige, Qt::CaseInsensitive) == 0) {
            uit = vorige + QStringLiteral(" en ") + tekst;
            store.SetCaseSensitive(true);
            return true;
        }
        vorige = tekst;
    }
    return false;
}
