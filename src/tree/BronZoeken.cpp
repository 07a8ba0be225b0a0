#include "tree/BronZoeken.h"

#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Achtergrondlijst.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int kSleutels = std::tuple_size_v<BronSorteerSleutels>;

// Byte i of a key, 0 past its end and the byte + 1 otherwise: a key that ends
// first sorts first, the bytes unsigned.
inline int Byte(const QByteArray& key, std::size_t i)
{
    return i < std::size_t(key.size()) ? int(std::uint8_t(key[qsizetype(i)])) + 1 : 0;
}

// Sorts the indexes from lo to hi by their keys from byte `diepte` on (the bytes
// before it are equal): a bucket per byte, then each bucket on its own. Keys
// that share long beginnings, as the notes of many sources do, are read once
// per byte instead of once per comparison.
void SorteerOpSleutel(std::vector<std::uint32_t>& index, std::size_t lo, std::size_t hi, std::size_t diepte,
                      const std::vector<QByteArray>& sleutels, std::vector<std::uint32_t>& hulp)
{
    if (hi - lo < 2) return;
    if (hi - lo < 32) {
        std::sort(index.begin() + std::ptrdiff_t(lo), index.begin() + std::ptrdiff_t(hi),
                  [&](std::uint32_t a, std::uint32_t b) {
                      const QByteArray& ka = sleutels[a];
                      const QByteArray& kb = sleutels[b];
                      for (std::size_t i = diepte;; ++i) {
                          const int ba = Byte(ka, i);
                          const int bb = Byte(kb, i);
                          if (ba != bb) return ba < bb;
                          if (ba == 0) return false;
                      }
                  });
        return;
    }
    std::array<std::size_t, 258> begin{};
    for (std::size_t i = lo; i < hi; ++i)
        ++begin[std::size_t(Byte(sleutels[index[i]], diepte)) + 1];
    for (std::size_t b = 1; b < begin.size(); ++b)
        begin[b] += begin[b - 1];
    std::array<std::size_t, 258> plek = begin;
    for (std::size_t i = lo; i < hi; ++i)
        hulp[lo + plek[std::size_t(Byte(sleutels[index[i]], diepte))]++] = index[i];
    std::copy(hulp.begin() + std::ptrdiff_t(lo), hulp.begin() + std::ptrdiff_t(hi),
              index.begin() + std::ptrdiff_t(lo));
    // Bucket 0 holds keys that ended here: equal, nothing to sort.
    for (std::size_t b = 1; b < 257; ++b)
        SorteerOpSleutel(index, lo + begin[b], lo + begin[b + 1], diepte + 1, sleutels, hulp);
}

// Ranks of values under the text comparison of the source order (capitals
// ignored): equal texts share a rank. The comparison keys are made once per
// value and ordered bytewise, which orders as the text comparison does.
std::vector<std::uint32_t> Rangen(const std::vector<QString>& teksten)
{
    std::vector<QByteArray> sleutels;
    sleutels.reserve(teksten.size());
    for (const QString& tekst : teksten)
        sleutels.push_back(nsStringTool::CompareSortKey(tekst, nsStringTool::CompareIgnoreCase));
    std::vector<std::uint32_t> index(teksten.size());
    for (std::uint32_t i = 0; i < index.size(); ++i)
        index[i] = i;
    std::vector<std::uint32_t> hulp(index.size());
    SorteerOpSleutel(index, 0, index.size(), 0, sleutels, hulp);
    std::vector<std::uint32_t> rang(teksten.size(), 0);
    std::uint32_t huidig = 0;
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (i > 0 && sleutels[index[i]] != sleutels[index[i - 1]]) ++huidig;
        rang[index[i]] = huidig;
    }
    return rang;
}

} // namespace

BronSorteerSleutels HuidigeBronSleutels()
{
    BronSorteerSleutels sleutels{};
    const auto& kolommen = Nsprogrammasettings::ProgramSettings.SourceList.Columns.ColumnSort;
    std::copy(std::begin(kolommen), std::end(kolommen), sleutels.begin());
    return sleutels;
}

std::optional<std::int32_t> LeesAkte(const QString& tekst)
{
    const QString t = tekst.trimmed();
    if (t.isEmpty()) return 0;
    std::int64_t waarde = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        waarde = waarde * 10 + (c.unicode() - '0');
        if (waarde > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(waarde);
}

QString AkteFout(const QString& tekst)
{
    return QStringLiteral("'") + tekst + QStringLiteral("' ") +
           Vertaal(QStringLiteral("is geen geldig geheel getal."));
}

std::optional<BRON> BronZoekProbe(Stamboom& boom, const BronSorteerSleutels& sleutels,
                                  const QStringList& teksten, QString* fout)
{
    BRON probe(0);
    TxtFile<char16_t>* notities = boom.Tekstbestand(stwf::Notitie);
    const auto dichtstbij = [notities](const QString& tekst) -> std::uint32_t {
        return notities && !tekst.isEmpty() ? notities->FindNearest(tekst) : 0;
    };
    for (qsizetype i = 0; i < teksten.size() && i < qsizetype(sleutels.size()) && sleutels[size_t(i)] != 0;
         ++i) {
        const QString& tekst = teksten[i];
        switch (sleutels[size_t(i)]) {
        case 1:
        case 4: {
            const std::optional<std::int32_t> getal = LeesAkte(tekst);
            if (!getal) {
                if (fout) *fout = AkteFout(tekst);
                return std::nullopt;
            }
            (sleutels[size_t(i)] == 1 ? probe.Nummer : probe.Akte) = *getal;
            break;
        }
        case 2:
            probe.Type = BronTypeUitTekst(tekst);
            break;
        case 3:
            probe.Archief = dichtstbij(tekst);
            break;
        case 5:
            probe.Notitie = dichtstbij(tekst);
            break;
        default:
            break;
        }
    }
    return probe;
}

namespace {

// Throws LijstVullingGestopt when the stop (if any) is set.
void Gestopt(const std::atomic<bool>* stop)
{
    if (stop && stop->load(std::memory_order_relaxed)) throw LijstVullingGestopt{};
}

// The order of the sources by the keys, BronLess's, with each text and type
// compared once up front: the keys derived from bronnen, then sorteer(less)
// sorts by them.
template <class Sorteer>
void BronVolgorde(Stamboom& boom, const BronSorteerSleutels& sleutels, const std::vector<BRON*>& bronnen,
                  Sorteer&& sorteer, const std::atomic<bool>* stop)
{
    const auto aantal = std::uint32_t(bronnen.size());
    const auto volgens = [&](const BRON* a, const BRON* b) { return BronLess(&boom, sleutels, *a, *b); };
    // The precomputed keys are found by the record's slot; a list whose slots
    // are not distinct and small is sorted by the comparison itself.
    const std::uint64_t grens = 2 * std::uint64_t(std::max(aantal, boom.BronRecords.Count())) + 16;
    std::uint32_t slots = 0;
    for (std::uint32_t i = 0; i < aantal; ++i) {
        const std::int32_t slot = bronnen[i]->Slot;
        if (slot < 0 || std::uint64_t(slot) >= grens) return sorteer(volgens);
        slots = std::max(slots, std::uint32_t(slot) + 1);
    }
    std::vector<std::array<std::int64_t, kSleutels>> waarden(slots);
    std::vector<bool> gezien(slots, false);
    for (std::uint32_t i = 0; i < aantal; ++i) {
        const std::int32_t slot = bronnen[i]->Slot;
        if (gezien[std::size_t(slot)]) return sorteer(volgens);
        gezien[std::size_t(slot)] = true;
    }
    // Text keys: each text number once, found again by its number.
    const auto tekstRangen = [&](std::uint32_t BRON::*veld, int k) {
        std::uint32_t hoogste = 0;
        for (std::uint32_t i = 0; i < aantal; ++i)
            hoogste = std::max(hoogste, bronnen[i]->*veld);
        std::vector<std::uint32_t> plaats;
        std::vector<std::uint32_t> nummers;
        const bool dicht = hoogste < 4 * std::uint64_t(aantal) + 1024;
        // The store's own text order, when it holds under the source order's
        // comparison, ranks every text in one pass without copying any.
        if (TxtFile<char16_t>* notities = dicht ? boom.Tekstbestand(stwf::Notitie) : nullptr) {
            const std::vector<std::uint32_t> rang =
                notities->RanksInTextOrder(hoogste + 1, nsStringTool::CompareIgnoreCase, stop);
            Gestopt(stop);
            if (!rang.empty()) {
                for (std::uint32_t i = 0; i < aantal; ++i) {
                    const BRON& b = *bronnen[i];
                    waarden[std::size_t(b.Slot)][std::size_t(k)] = rang[b.*veld];
                }
                return;
            }
        }
        if (dicht) plaats.assign(std::size_t(hoogste) + 1, std::numeric_limits<std::uint32_t>::max());
        std::vector<QString> teksten;
        for (std::uint32_t i = 0; i < aantal; ++i) {
            if ((i & 0xFFF) == 0) Gestopt(stop);
            const std::uint32_t nummer = bronnen[i]->*veld;
            if (dicht) {
                if (plaats[nummer] != std::numeric_limits<std::uint32_t>::max()) continue;
                plaats[nummer] = std::uint32_t(teksten.size());
            }
            nummers.push_back(nummer);
            teksten.push_back(boom.Tekst(TekstBestand::Notitie, nummer));
        }
        const std::vector<std::uint32_t> rang = Rangen(teksten);
        // Numbers spread far apart: looked up in the sorted numbers instead.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> gesorteerd;
        if (!dicht) {
            for (std::uint32_t i = 0; i < nummers.size(); ++i)
                gesorteerd.emplace_back(nummers[i], rang[i]);
            std::sort(gesorteerd.begin(), gesorteerd.end());
        }
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const BRON& b = *bronnen[i];
            const std::uint32_t nummer = b.*veld;
            waarden[std::size_t(b.Slot)][std::size_t(k)] =
                dicht ? rang[plaats[nummer]]
                      : std::lower_bound(gesorteerd.begin(), gesorteerd.end(),
                                         std::pair(nummer, std::uint32_t(0)))
                            ->second;
        }
    };
    // The keys before the number key: the number decides at once, as it does
    // after the keys, so what follows it is never reached.
    int aantalSleutels = 0;
    while (aantalSleutels < kSleutels && sleutels[size_t(aantalSleutels)] != 0 &&
           sleutels[size_t(aantalSleutels)] != 1)
        ++aantalSleutels;
    for (int k = 0; k < aantalSleutels; ++k) {
        Gestopt(stop);
        switch (sleutels[size_t(k)]) {
        case 2: {
            // Every code outside 0 to 12 is named "Onbekend", as code -1 is.
            std::vector<QString> namen;
            for (std::int32_t code = -1; code <= 12; ++code)
                namen.push_back(BronTypeNaam(code));
            const std::vector<std::uint32_t> rang = Rangen(namen);
            for (std::uint32_t i = 0; i < aantal; ++i) {
                const BRON& b = *bronnen[i];
                const std::int32_t code = b.Type >= 0 && b.Type <= 12 ? b.Type : -1;
                waarden[std::size_t(b.Slot)][std::size_t(k)] = rang[std::size_t(code + 1)];
            }
            break;
        }
        case 3:
            tekstRangen(&BRON::Archief, k);
            break;
        case 4:
            for (std::uint32_t i = 0; i < aantal; ++i)
                waarden[std::size_t(bronnen[i]->Slot)][std::size_t(k)] = bronnen[i]->Akte;
            break;
        case 5:
            tekstRangen(&BRON::Notitie, k);
            break;
        default:
            break;
        }
    }
    // The key values packed into one word when they fit, the first key highest.
    std::array<std::int64_t, kSleutels> laagste{};
    std::array<int, kSleutels> breedte{};
    int bits = 0;
    for (int k = 0; k < aantalSleutels; ++k) {
        std::int64_t laag = std::numeric_limits<std::int64_t>::max();
        std::int64_t hoog = std::numeric_limits<std::int64_t>::min();
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const std::int64_t w = waarden[std::size_t(bronnen[i]->Slot)][std::size_t(k)];
            laag = std::min(laag, w);
            hoog = std::max(hoog, w);
        }
        laagste[size_t(k)] = aantal > 0 ? laag : 0;
        breedte[size_t(k)] = aantal > 0 ? int(std::bit_width(std::uint64_t(hoog - laag))) : 0;
        bits += breedte[size_t(k)];
    }
    if (bits <= 64) {
        std::vector<std::uint64_t> woord(slots, 0);
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const std::size_t slot = std::size_t(bronnen[i]->Slot);
            std::uint64_t w = 0;
            for (int k = 0; k < aantalSleutels; ++k)
                if (breedte[size_t(k)] > 0)
                    w = (w << breedte[size_t(k)]) |
                        std::uint64_t(waarden[slot][size_t(k)] - laagste[size_t(k)]);
            woord[slot] = w;
        }
        sorteer([&](const BRON* a, const BRON* b) {
            const std::uint64_t wa = woord[std::size_t(a->Slot)];
            const std::uint64_t wb = woord[std::size_t(b->Slot)];
            return wa != wb ? wa < wb : a->Nummer < b->Nummer;
        });
        return;
    }
    sorteer([&](const BRON* a, const BRON* b) {
        const auto& wa = waarden[std::size_t(a->Slot)];
        const auto& wb = waarden[std::size_t(b->Slot)];
        for (int k = 0; k < aantalSleutels; ++k)
            if (wa[size_t(k)] != wb[size_t(k)]) return wa[size_t(k)] < wb[size_t(k)];
        return a->Nummer < b->Nummer;
    });
}

} // namespace

void SorteerBronnen(Stamboom& boom, const BronSorteerSleutels& sleutels, std::vector<BRON*>& bronnen,
                    const std::atomic<bool>* stop)
{
    BronVolgorde(
        boom, sleutels, bronnen,
        [&bronnen, stop](auto less) {
            std::uint32_t vergeleken = 0;
            std::sort(bronnen.begin(), bronnen.end(), [&](const BRON* a, const BRON* b) {
                if ((++vergeleken & 0xFFFF) == 0) Gestopt(stop);
                return less(a, b);
            });
        },
        stop);
}

void SorteerBronLijst(Stamboom& boom, const BronSorteerSleutels& sleutels)
{
    std::vector<BRON*> bronnen;
    boom.Bronnen.AppendTo(bronnen);
    BronVolgorde(
        boom, sleutels, bronnen, [&boom](auto less) { boom.Bronnen.Sort(less); }, nullptr);
}

std::int32_t BronZoekPositie(Stamboom& boom, const BronSorteerSleutels& sleutels, const BRON& probe)
{
    return boom.Bronnen.pos(probe,
                            [&](const BRON* a, const BRON* b) { return BronLess(&boom, sleutels, *a, *b); });
}
