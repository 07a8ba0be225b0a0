/*
 * Orders facts and sources and turns their codes, dates and text numbers into display text. Texts
 * are not held in the records: a fact carries a number per store, which is looked up through
 * PersonenLijstBron, with 0 meaning no text. FeitLess defines the fact order, and SorteerFeiten
 * produces that order in bulk by first turning dates into sort numbers and texts into ranks. The
 * two must therefore change together: the same keys, in the same sequence, with the same treatment
 * of missing values. The display functions look texts up directly and escape them for HTML as
 * their last step.
 */
#include "person/FeitBron.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The position in the table is the type code, so code 7 is "Overlijden". The bounds 0 to 12 in
// BronTypeNaam and BronTypeCode follow its length and must change with it.
constexpr const char* BronTypen[] = {"Geboorte",          "Geboorteaangifte", "Doop",    "Ondertrouw", "Relatie",
                                     "Kerkelijk huwelijk", "Scheiding",        "Overlijden", "Overlijdenaangifte",
                                     "Begrafenis",        "Feit",             "Overig",  "Alle"};

QString V(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

QString TekstVan(const PersonenLijstBron* bron, TekstBestand bestand, std::uint32_t nummer)
{
    if (!bron || nummer == 0) return {};
    return bron->Tekst(bestand, nummer);
}

// Gives -1, 0 or 1 or the sign of CompareText. A missing text is a null string and sorts before a
// text that is present, even an empty one; two missing texts are equal. Equal numbers return early
// without a lookup. Without a source everything compares equal, so callers fall through to their
// next key.
int VergelijkSorteerTekst(const PersonenLijstBron* bron, TekstBestand bestand, std::uint32_t a, std::uint32_t b)
{
    if (a == b || !bron) return 0;
    const QString ta = a == 0 ? QString() : bron->SorteerTekst(bestand, a);
    const QString tb = b == 0 ? QString() : bron->SorteerTekst(bestand, b);
    if (ta.isNull() || tb.isNull()) return ta.isNull() == tb.isNull() ? 0 : (ta.isNull() ? -1 : 1);
    return nsStringTool::CompareText(ta, tb, nsStringTool::CompareIgnoreCase);
}

// The store of the main text (offset 40) of a fact kind; none for the kinds
// that keep their text elsewhere.
std::optional<TekstBestand> HoofdtekstBestand(std::int32_t soort)
{
    switch (soort) {
    case 0: return TekstBestand::Straat;
    case 3: return TekstBestand::Categorie;
    case 4: return TekstBestand::Functie;
    case 5: return TekstBestand::Heerlijkheid;
    case 6: return TekstBestand::Onderscheiding;
    case 7: return TekstBestand::Opleiding;
    case 8: return TekstBestand::Predikaat;
    case 9: return TekstBestand::Titel;
    case 10: return TekstBestand::Vermelding;
    default: return std::nullopt;
    }
}

} // namespace

QString BronTypeNaam(std::int32_t code)
{
    if (code < 0 || code > 12) return V("Onbekend");
    return V(BronTypen[code]);
}

// Compares against the translated names, case included, so the result depends on the language in
// use. Code 12, "Alle", can be found here although BronTypeWoord does not yield it.
std::int32_t BronTypeCode(const QString& tekst)
{
    for (std::int32_t code = 0; code <= 12; ++code)
        if (V(BronTypen[code]) == tekst) return code;
    return -1;
}

// Both texts are lowered before their lengths are compared, since lowering can change a length. An
// empty prefix matches any text.
bool BegintMet(const QString& tekst, const QString& begin)
{
    const QString t = tekst.toLower();
    const QString b = begin.toLower();
    if (t.size() < b.size()) return false;
    return QStringView(t).left(b.size()) == b;
}

QString BronTypeWoord(const QString& tekst)
{
    // Longer words stand before the words they begin with. With "Geboorte" first, the text
    // "Geboorteaangifte 12" would match it and get code 0 instead of 1. A new word that extends
    // another must go above it.
    static constexpr const char* woorden[] = {"Geboorteaangifte", "Geboorte",   "Doop",
                                              "Ondertrouw",       "Relatie",    "Kerkelijk huwelijk",
                                              "Scheiding",        "Overlijdenaangifte", "Overlijden",
                                              "Begrafenis",       "Feit",       "Overig"};
    for (const char* woord : woorden) {
        const QString vertaald = V(woord);
        if (BegintMet(tekst, vertaald)) return vertaald;
    }
    return V("Onbekend");
}

std::int32_t BronTypeUitTekst(const QString& tekst)
{
    return BronTypeCode(BronTypeWoord(tekst));
}

// Walks the keys until one decides. Keys {2, 4, 0, 0, 0} order by translated type name, then deed
// number, then Nummer. Types compare by name and not by code, so the order follows the language.
bool BronLess(const PersonenLijstBron* bron, const BronSorteerSleutels& sleutels, const BRON& a, const BRON& b)
{
    for (std::int32_t sleutel : sleutels) {
        if (sleutel == 0) break;
        int c = 0;
        switch (sleutel) {
        // Returns at once, so keys listed after a 1 have no effect.
        case 1: return a.Nummer < b.Nummer;
        case 2: c = nsStringTool::CompareText(BronTypeNaam(a.Type), BronTypeNaam(b.Type), nsStringTool::CompareIgnoreCase); break;
        case 3:
            c = nsStringTool::CompareText(TekstVan(bron, TekstBestand::Notitie, a.Archief),
                                          TekstVan(bron, TekstBestand::Notitie, b.Archief),
                                          nsStringTool::CompareIgnoreCase);
            break;
        case 4: c = a.Akte < b.Akte ? -1 : (a.Akte > b.Akte ? 1 : 0); break;
        case 5:
            c = nsStringTool::CompareText(TekstVan(bron, TekstBestand::Notitie, a.Notitie),
                                          TekstVan(bron, TekstBestand::Notitie, b.Notitie),
                                          nsStringTool::CompareIgnoreCase);
            break;
        default: break;
        }
        if (c != 0) return c < 0;
    }
    // The record number breaks ties, which keeps the order fixed when the chosen keys are equal.
    return a.Nummer < b.Nummer;
}

bool FeitLess(const FeitContext& context, const FEIT& a, const FEIT& b)
{
    if (a.Soort != b.Soort) return a.Soort < b.Soort;
    const PersonenLijstBron* bron = context.Bron;
    // For kind 3 the category outranks the dates, so facts of one category stay together. When the
    // main text is compared again further down, it is already known to be equal for this kind.
    if (a.Soort == 3)
        if (const int c = VergelijkSorteerTekst(bron, TekstBestand::Categorie, a.Tekst, b.Tekst)) return c < 0;
    // A fact with only an end date is placed by that end date instead of sorting as undated.
    const auto eerste = [](const FEIT& f) { return f.BeginDatum != 0 ? f.BeginDatum : f.EindDatum; };
    if (const int c = CompareDateValues(eerste(a), eerste(b))) return c < 0;
    const std::uint32_t vandaag = context.Vandaag != 0 ? context.Vandaag : objDate::Today();
    // A missing end counts as today, so of two facts with the same start, the one that ended
    // earlier comes before the one still open.
    const auto tweede = [vandaag](const FEIT& f) { return f.EindDatum != 0 ? f.EindDatum : vandaag; };
    if (const int c = CompareDateValues(tweede(a), tweede(b))) return c < 0;

    if (const int c = VergelijkSorteerTekst(bron, TekstBestand::Bron, a.Bron, b.Bron)) return c < 0;
    // The main text in the store of the fact's kind (both facts are of one kind).
    if (const auto bestand = HoofdtekstBestand(a.Soort))
        if (const int c = VergelijkSorteerTekst(bron, *bestand, a.Tekst, b.Tekst)) return c < 0;
    // The sequence of this table is part of the order and must match kRest and kRestVelden in
    // SorteerFeiten.
    const std::pair<TekstBestand, std::uint32_t FEIT::*> rest[] = {
        {TekstBestand::Plaats, &FEIT::Plaats},   {TekstBestand::Land, &FEIT::Land},
        {TekstBestand::Beroep, &FEIT::Beroep},   {TekstBestand::Religie, &FEIT::Religie},
        {TekstBestand::Notitie, &FEIT::Notitie}};
    for (const auto& [bestand, veld] : rest)
        if (const int c = VergelijkSorteerTekst(bron, bestand, a.*veld, b.*veld)) return c < 0;
    // Without SlotBeslist two fully equal facts are neither less than the other, and a sort may
    // leave them in either order.
    return context.SlotBeslist && a.Slot < b.Slot;
}

namespace {

// A text number named by a fact, with the fact's place in the list.
struct NummerVanFeit
{
    std::uint32_t nummer;
    std::uint32_t feit;
};

// Orders the pairs by number; the pairs of one number keep their order. Two
// counting passes over 16 bits each: linear in the count, whatever the numbers.
void SorteerOpNummer(std::vector<NummerVanFeit>& paren, std::vector<NummerVanFeit>& hulp)
{
    const auto nummerVoor = [](const NummerVanFeit& a, const NummerVanFeit& b) { return a.nummer < b.nummer; };
    // An empty list also ends here, so the front() below has an element to read.
    if (std::is_sorted(paren.begin(), paren.end(), nummerVoor)) return;
    // For a short list, clearing and summing 65536 counters would cost more than sorting it.
    if (paren.size() < 256) {
        std::stable_sort(paren.begin(), paren.end(), nummerVoor);
        return;
    }
    hulp.resize(paren.size());
    std::vector<std::uint32_t> telling(std::size_t{1} << 16);
    // Low half first, then high half. The second pass keeps the order of the first among equal
    // high halves, and that is what makes the whole number sorted.
    for (const int shift : {0, 16}) {
        std::fill(telling.begin(), telling.end(), 0u);
        for (const NummerVanFeit& p : paren)
            ++telling[(p.nummer >> shift) & 0xFFFFu];
        // One bucket holds them all: this pass would change nothing.
        if (telling[(paren.front().nummer >> shift) & 0xFFFFu] == paren.size()) continue;
        std::uint32_t plaats = 0;
        // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2, so the third bucket
        // starts at place 2.
        for (std::uint32_t& t : telling)
            plaats += std::exchange(t, plaats);
        for (const NummerVanFeit& p : paren)
            hulp[telling[(p.nummer >> shift) & 0xFFFFu]++] = p;
        // The result is back in paren after a pass, so a skipped pass needs no copying.
        paren.swap(hulp);
    }
}

// The ranks of the text numbers of one store, written into the facts' keys:
// 0 for none (number 0 or no text), then 1, 2, ... in the order of
// VergelijkSorteerTekst, texts that compare equal sharing a rank. Each
// distinct number is looked up once; no table by number is kept, the pairs
// ordered by number give every fact its rank in one sweep.
class TekstRangen
{
public:
    // Called once per fact and field before Bepaal; the fact's index is what Bepaal later hands to
    // zet.
    void Noem(std::uint32_t nummer, std::size_t feit)
    {
        if (nummer != 0) m_paren.push_back({nummer, static_cast<std::uint32_t>(feit)});
    }
    // Calls zet(feit, rang) for every fact named, with a rank above 0.
    template <class Zet>
    void Bepaal(const PersonenLijstBron* bron, TekstBestand bestand, Zet&& zet, const std::atomic<bool>* stop = nullptr)
    {
        if (m_paren.empty()) return;
        SorteerOpNummer(m_paren, m_hulp);
        // The distinct numbers with a text; the rank of each goes in m_rang at
        // the number's run (0 when it has no text).
        std::vector<std::pair<QString, std::uint32_t>> teksten;
        m_rang.clear();
        for (std::size_t i = 0; i < m_paren.size(); ++i) {
            // Stands before the duplicate check, so a long run of one number cannot delay the
            // stop.
            if (stop && (i & 0xFF) == 0 && stop->load(std::memory_order_relaxed)) throw FeitenSorterenGestopt{};
            if (i > 0 && m_paren[i].nummer == m_paren[i - 1].nummer) continue;
            QString t = bron->SorteerTekst(bestand, m_paren[i].nummer);
            // The size of m_rang before the push below is the index of this run, which ties the
            // text to its rank slot after sorting.
            if (!t.isNull()) teksten.emplace_back(std::move(t), static_cast<std::uint32_t>(m_rang.size()));
            m_rang.push_back(0);
        }
        std::uint32_t vergeleken = 0;
        std::sort(teksten.begin(), teksten.end(), [stop, &vergeleken](const auto& a, const auto& b) {
            if (stop && (++vergeleken & 0xFFF) == 0 && stop->load(std::memory_order_relaxed))
                throw FeitenSorterenGestopt{};
            return nsStringTool::CompareText(a.first, b.first, nsStringTool::CompareIgnoreCase) < 0;
        });
        std::uint32_t rang = 0;
        for (std::size_t i = 0; i < teksten.size(); ++i) {
            // The same comparison as the sort, so "breda" and "Breda" share rank 1 and "Delft"
            // gets 2. Different numbers with equal texts thus tie, and the next key decides.
            if (i == 0 ||
                nsStringTool::CompareText(teksten[i - 1].first, teksten[i].first, nsStringTool::CompareIgnoreCase) != 0)
                ++rang;
            m_rang[teksten[i].second] = rang;
        }
        // Repeats the grouping of the first loop over the same sorted pairs, so run points at the
        // slot that loop pushed for this number.
        std::size_t run = 0;
        for (std::size_t i = 0; i < m_paren.size(); ++i) {
            if (i > 0 && m_paren[i].nummer != m_paren[i - 1].nummer) ++run;
            if (m_rang[run] != 0) zet(m_paren[i].feit, m_rang[run]);
        }
        // Empties the pairs so the object can serve the next store; the buffers keep their
        // capacity.
        m_paren.clear();
    }

private:
    std::vector<NummerVanFeit> m_paren;
    std::vector<NummerVanFeit> m_hulp;
    std::vector<std::uint32_t> m_rang;
};

} // namespace

// Builds one key per fact, fills in ranks store by store, sorts the keys and writes the pointers
// back. The list itself is written only in that last loop. The pointers must not be null.
void SorteerFeiten(const FeitContext& context, std::vector<FEIT*>& feiten, const std::atomic<bool>* stop)
{
    const auto gestopt = [stop] {
        if (stop && stop->load(std::memory_order_relaxed)) throw FeitenSorterenGestopt{};
    };
    const PersonenLijstBron* bron = context.Bron;
    // Without texts there is nothing to rank, and FeitLess falls back on kind, dates and slot. The
    // stop is not polled on this path.
    if (!bron) {
        std::sort(feiten.begin(), feiten.end(), [&](const FEIT* a, const FEIT* b) { return FeitLess(context, *a, *b); });
        return;
    }
    // Read once, so open-ended facts get the same end date even if the day changes during the
    // sort.
    const std::uint32_t vandaag = context.Vandaag != 0 ? context.Vandaag : objDate::Today();
    // The dates as their sort numbers (DateSortKey: plain order is the order
    // of CompareDateValues), the texts as their ranks.
    struct Sleutel
    {
        std::int32_t soort;
        std::uint32_t rang[7]; // source, main text, place, country, occupation, religion, note
        std::uint64_t eerste;
        std::uint64_t tweede;
        std::int32_t slot;
        FEIT* feit;
    };
    // Made key by key (not cleared first), so the stop is polled while the
    // hundred megabytes of a million persons' keys are first touched.
    std::vector<Sleutel> sleutels;
    sleutels.reserve(feiten.size());
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        if ((i & 0x3FFF) == 0) gestopt();
        const FEIT* f = feiten[i];
        Sleutel& k = sleutels.emplace_back();
        // The zero ranks matter: Bepaal skips facts without a text, and 0 puts them before those
        // that have one.
        k = Sleutel{};
        k.soort = f->Soort;
        k.eerste = DateSortKey(f->BeginDatum != 0 ? f->BeginDatum : f->EindDatum);
        k.tweede = DateSortKey(f->EindDatum != 0 ? f->EindDatum : vandaag);
        k.slot = f->Slot;
        k.feit = feiten[i];
    }

    // One store at a time: the source, the main text in the store of each
    // fact's kind, then the place, country, occupation, religion and note.
    TekstRangen rangen;
    // Relies on sleutels[i] still belonging to feiten[i]; ranks must be complete before the keys
    // are sorted.
    const auto bepaal = [&](TekstBestand bestand, int veld) {
        gestopt();
        rangen.Bepaal(
            bron, bestand, [&](std::uint32_t feit, std::uint32_t rang) { sleutels[feit].rang[veld] = rang; }, stop);
    };
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        if ((i & 0x3FFF) == 0) gestopt();
        rangen.Noem(feiten[i]->Bron, i);
    }
    bepaal(TekstBestand::Bron, 0);
    // The main text in the store of each fact's kind: the kinds of one store
    // ranked together.
    std::vector<std::pair<TekstBestand, TekstRangen>> hoofd;
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        if ((i & 0x3FFF) == 0) gestopt();
        const auto bestand = HoofdtekstBestand(feiten[i]->Soort);
        // Kinds 1 and 2 have no main text store, so their rank stays 0 and their occupation or
        // religion field decides later.
        if (!bestand) continue;
        auto it = std::find_if(hoofd.begin(), hoofd.end(), [&](const auto& h) { return h.first == *bestand; });
        if (it == hoofd.end()) it = hoofd.emplace(hoofd.end(), *bestand, TekstRangen());
        it->second.Noem(feiten[i]->Tekst, i);
    }
    for (auto& [bestand, tabel] : hoofd) {
        gestopt();
        tabel.Bepaal(
            bron, bestand, [&](std::uint32_t feit, std::uint32_t rang) { sleutels[feit].rang[1] = rang; }, stop);
    }
    constexpr TekstBestand kRest[] = {TekstBestand::Plaats, TekstBestand::Land, TekstBestand::Beroep,
                                      TekstBestand::Religie, TekstBestand::Notitie};
    constexpr std::uint32_t FEIT::*kRestVelden[] = {&FEIT::Plaats, &FEIT::Land, &FEIT::Beroep, &FEIT::Religie,
                                                    &FEIT::Notitie};
    for (int r = 0; r < 5; ++r) {
        for (std::size_t i = 0; i < feiten.size(); ++i) {
            if ((i & 0x3FFF) == 0) gestopt();
            rangen.Noem(feiten[i]->*kRestVelden[r], i);
        }
        // Slots 0 and 1 hold source and main text, so place goes to 2 and note, with r at 4, to 6.
        bepaal(kRest[r], 2 + r);
    }

    const bool slotBeslist = context.SlotBeslist;
    // The stop is polled once per many comparisons; a throw leaves the keys
    // in some order, and they are dropped.
    std::uint32_t vergeleken = 0;
    std::sort(sleutels.begin(), sleutels.end(), [slotBeslist, stop, &vergeleken](const Sleutel& a, const Sleutel& b) {
        if (stop && (++vergeleken & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed))
            throw FeitenSorterenGestopt{};
        // Must come first: main text ranks of different kinds come from different stores and mean
        // nothing against each other.
        if (a.soort != b.soort) return a.soort < b.soort;
        // The category of kind 3 is its main text: the rank of the same store.
        if (a.soort == 3 && a.rang[1] != b.rang[1]) return a.rang[1] < b.rang[1];
        if (a.eerste != b.eerste) return a.eerste < b.eerste;
        if (a.tweede != b.tweede) return a.tweede < b.tweede;
        for (int i = 0; i < 7; ++i)
            if (a.rang[i] != b.rang[i]) return a.rang[i] < b.rang[i];
        return slotBeslist && a.slot < b.slot;
    });
    for (std::size_t i = 0; i < sleutels.size(); ++i)
        feiten[i] = sleutels[i].feit;
}

bool FeitDatumLess(const FEIT& a, const FEIT& b)
{
    if (const int c = CompareDateValues(a.BeginDatum, b.BeginDatum)) return c < 0;
    if (const int c = CompareDateValues(a.EindDatum, b.EindDatum)) return c < 0;
    return a.Slot < b.Slot;
}

QString FeitTypeNaam(const FEIT& feit, const PersonenLijstBron* bron)
{
    static constexpr const char* namen[] = {"Adres",          "Beroep",    "Religie",   nullptr,
                                            "Functie",        "Heerlijkheid", "Onderscheiding", "Opleiding",
                                            "Predikaat",      "Titel",     "Vermelding"};
    // Handled before the table is read, because its entry for kind 3 is a null pointer.
    if (feit.Soort == 3) return TekstVan(bron, TekstBestand::Categorie, feit.Tekst);
    if (feit.Soort < 0 || feit.Soort > 10) return {};
    return V(namen[feit.Soort]);
}

QString FeitPeriodeTekst(const FEIT& feit)
{
    const objDate begin(feit.BeginDatum), eind(feit.EindDatum);
    if (feit.BeginDatum != 0 && feit.EindDatum != 0) {
        // A period within one year shows that year once: "1850", against "1850 - 1860" for two
        // years.
        if (begin.YearField() == eind.YearField()) return QString::number(begin.Year());
        return QString::number(begin.Year()) + QStringLiteral(" - ") + QString::number(eind.Year());
    }
    if (feit.BeginDatum != 0) return V("vanaf") + u' ' + QString::number(begin.Year());
    if (feit.EindDatum != 0) return V("tot") + u' ' + QString::number(eind.Year());
    return {};
}

QString FeitTekst(const FEIT& feit, const PersonenLijstBron* bron)
{
    if (!bron) return {};
    QString tekst;
    switch (feit.Soort) {
    case 0: {
        // Skips empty parts, so an address without a street starts with its postcode and has no
        // stray comma.
        const auto voegToe = [&tekst](const QString& deel) {
            if (deel.isEmpty()) return;
            if (!tekst.isEmpty()) tekst += QStringLiteral(", ");
            tekst += deel;
        };
        voegToe(TekstVan(bron, TekstBestand::Straat, feit.Tekst));
        // The length is capped at the field size, since a postcode that fills the field has no
        // terminating zero.
        voegToe(CodePageToUnicode(QByteArrayView(feit.Postcode, qsizetype(strnlen(feit.Postcode, sizeof feit.Postcode))),
                                  CodePage::Windows1252));
        voegToe(TekstVan(bron, TekstBestand::Plaats, feit.Plaats));
        voegToe(TekstVan(bron, TekstBestand::Land, feit.Land));
        break;
    }
    case 1: tekst = TekstVan(bron, TekstBestand::Beroep, feit.Beroep); break;
    case 2: tekst = TekstVan(bron, TekstBestand::Religie, feit.Religie); break;
    default:
        // The range check guarantees that HoofdtekstBestand has a value to dereference. Kind 3
        // stays empty here; its category is shown through FeitTypeNaam.
        if (feit.Soort >= 4 && feit.Soort <= 10) tekst = TekstVan(bron, *HoofdtekstBestand(feit.Soort), feit.Tekst);
        break;
    }
    // Escaped once, after joining; escaping the parts as well would turn an ampersand into a
    // doubly escaped one.
    return HtmlEscape(tekst);
}

QString FeitBronTekst(const FEIT& feit, const PersonenLijstBron* bron)
{
    return HtmlEscape(TekstVan(bron, TekstBestand::Bron, feit.Bron));
}

QString FeitNotitieTekst(const FEIT& feit, const PersonenLijstBron* bron)
{
    return HtmlEscape(TekstVan(bron, TekstBestand::Notitie, feit.Notitie));
}

bool IsZoekSoort(const FEIT& feit)
{
    switch (feit.Soort) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 7: return true;
    default: return false;
    }
}
