/*
 * Turns the texts of a store into small numbers that compare as the texts do. GebruikteNummers
 * gathers the text numbers in use and gives them back ascending and without duplicates;
 * RangTabel::Vul makes a sort key for each, sorts the keys and hands out ranks, which Rang then
 * looks up. Rank 0 stands for a missing text and so comes first.
 */
#include "person/TekstRangen.h"

#include "base/nsStirwen.h"
#include "platform/Collation.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The strength of the program's comparison with flags 33.
CollationStrength Sterkte(bool natuurlijk)
{
    return natuurlijk ? CollationStrength::Primary : CollationStrength::Secondary;
}

// The sort keys of the texts, in the order of the numbers. A key is most of
// the work of a rank table: many texts share it among a few threads (each
// thread has its own collator, the store answers under its own lock), the
// calling thread among them, which alone tells verder how many are done.
bool MaakSleutels(const PersonenLijstBron& bron, TekstBestand bestand, const std::vector<std::uint32_t>& nummers,
                  bool natuurlijk, const std::function<bool(std::size_t, std::size_t)>& verder,
                  std::vector<std::optional<QByteArray>>& sleutels)
{
    const std::size_t n = nummers.size();
    // Sized before the threads start: each element is then written by one thread only, without a
    // lock.
    sleutels.assign(n, std::nullopt);
    constexpr std::size_t kDeel = 1024;
    constexpr std::size_t kAlleenTot = 16 * kDeel;
    // Below 16,384 texts the calling thread works alone. Otherwise one thread per processor
    // counts, the caller included, with at most three helpers; an unknown processor count (0)
    // gives none.
    const unsigned helpers =
        n < kAlleenTot ? 0u : std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
    std::atomic<std::size_t> volgende{0}, klaar{0};
    std::atomic<bool> stop{false};
    std::mutex foutSlot;
    std::exception_ptr fout;
    // An exception may not leave a thread function, as that ends the program; the first one is
    // kept for the caller and stops the others.
    const auto werk = [&] {
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                // Each call claims a block of its own: 2,500 texts go out as 0 to 1023, 1024 to
                // 2047 and 2048 to 2499, and the next claim, 3072, ends the loop.
                const std::size_t van = volgende.fetch_add(kDeel);
                if (van >= n) return;
                const std::size_t tot = std::min(n, van + kDeel);
                for (std::size_t i = van; i < tot; ++i)
                    sleutels[i] = TekstSorteerSleutel(bron, bestand, nummers[i], natuurlijk);
                klaar.fetch_add(tot - van);
            }
        } catch (...) {
            std::lock_guard lock(foutSlot);
            if (!fout) fout = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> draden;
    draden.reserve(helpers);
    for (unsigned h = 0; h < helpers; ++h)
        draden.emplace_back(werk);
    bool door = true;
    try {
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t van = volgende.fetch_add(kDeel);
            if (van >= n) break;
            const std::size_t tot = std::min(n, van + kDeel);
            for (std::size_t i = van; i < tot; ++i)
                sleutels[i] = TekstSorteerSleutel(bron, bestand, nummers[i], natuurlijk);
            // fetch_add returns the count before the addition, so the own block is added again.
            const std::size_t gedaan = klaar.fetch_add(tot - van) + (tot - van);
            // A shorter last block is not reported. After false the helpers still finish the block
            // they are on.
            if (verder && tot - van == kDeel && !verder(gedaan, n)) {
                door = false;
                stop = true;
            }
        }
    } catch (...) {
        std::lock_guard lock(foutSlot);
        if (!fout) fout = std::current_exception();
        stop = true;
    }
    // Joined on every path before the rethrow: the helpers use this function's locals.
    for (std::thread& t : draden)
        t.join();
    if (fout) std::rethrow_exception(fout);
    return door;
}

} // namespace

bool NatuurlijkVergelijken()
{
    return nsStirwen::NaturalTextCompare.load(std::memory_order_relaxed);
}

std::optional<QByteArray> TekstSorteerSleutel(const PersonenLijstBron& bron, TekstBestand bestand,
                                              std::uint32_t nummer, bool natuurlijk)
{
    if (nummer == 0) return std::nullopt;
    const QString tekst = bron.SorteerTekst(bestand, nummer);
    // A null text is missing and gets no key; an empty one that is not null does get a key, and so
    // ranks after it.
    if (tekst.isNull()) return std::nullopt;
    return CollateSortKey(tekst, Sterkte(natuurlijk), natuurlijk);
}

// The numbers must be ascending: the last is taken as the largest, and Rang may search them by
// halving. When stopped, the table is left as it was.
bool RangTabel::Vul(const PersonenLijstBron& bron, TekstBestand bestand, std::vector<std::uint32_t> nummers,
                    bool natuurlijk, const std::function<bool(std::size_t, std::size_t)>& verder)
{
    struct Item
    {
        QByteArray Sleutel;
        std::uint32_t Index;
    };
    std::vector<std::optional<QByteArray>> sleutels;
    if (!MaakSleutels(bron, bestand, nummers, natuurlijk, verder, sleutels)) return false;
    std::vector<Item> items;
    items.reserve(nummers.size());
    std::vector<std::uint32_t> rang(nummers.size(), 0);
    for (std::size_t i = 0; i < nummers.size(); ++i)
        if (sleutels[i]) items.push_back({std::move(*sleutels[i]), static_cast<std::uint32_t>(i)});
    // Frees the emptied list before the sort.
    sleutels = {};
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Sleutel < b.Sleutel; });
    std::uint32_t huidig = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Equal keys share a rank: for "jan", "Anna" and "JAN" the ranks are 2, 1 and 2.
        if (i == 0 || items[i].Sleutel != items[i - 1].Sleutel) ++huidig;
        rang[items[i].Index] = huidig;
    }
    m_hoogste = huidig;
    // Dense numbers get a direct table; others a search.
    const std::uint32_t grootste = nummers.empty() ? 0 : nummers.back();
    // For 1,000 numbers the direct table is used up to a largest number of 1,052,575.
    if (grootste < 4 * nummers.size() + (1u << 20)) {
        m_direct.assign(std::size_t(grootste) + 1, 0);
        for (std::size_t i = 0; i < nummers.size(); ++i)
            m_direct[nummers[i]] = rang[i];
    } else {
        m_nummers = std::move(nummers);
        m_rang = std::move(rang);
    }
    return true;
}

std::uint32_t RangTabel::Rang(std::uint32_t nummer) const
{
    // The direct table has at least one element once chosen, so an empty one means the search
    // form. An unknown number gets 0, like a missing text.
    if (!m_direct.empty()) return nummer < m_direct.size() ? m_direct[nummer] : 0;
    const auto at = std::lower_bound(m_nummers.begin(), m_nummers.end(), nummer);
    return at != m_nummers.end() && *at == nummer ? m_rang[std::size_t(at - m_nummers.begin())] : 0;
}

std::uint8_t RangTabel::Bits() const
{
    // A highest rank of 5 needs 3 bits; with no ranks at all the width is still 1.
    return static_cast<std::uint8_t>(std::max(1, int(std::bit_width(m_hoogste))));
}

// The limit ties the bitmap's size to the number of persons; larger numbers go to a list.
GebruikteNummers::GebruikteNummers(std::size_t personen) : m_grens(std::uint64_t(personen) * 16 + (1u << 20))
{
}

void GebruikteNummers::Zet(std::uint32_t nummer)
{
    if (nummer < m_grens) {
        const std::size_t woord = nummer / 64;
        // Doubling keeps rising numbers from causing a resize each time.
        if (woord >= m_bits.size()) m_bits.resize(std::max(woord + 1, m_bits.size() * 2), 0);
        m_bits[woord] |= 1ull << (nummer % 64);
    } else {
        m_groot.push_back(nummer);
    }
}

std::vector<std::uint32_t> GebruikteNummers::Nummers()
{
    std::vector<std::uint32_t> uit;
    // Each step clears the lowest set bit, so numbers come out ascending: bits 0 and 3 of word 1
    // give 64 and 67.
    for (std::size_t w = 0; w < m_bits.size(); ++w)
        for (std::uint64_t b = m_bits[w]; b != 0; b &= b - 1)
            uit.push_back(static_cast<std::uint32_t>(w * 64 + std::size_t(std::countr_zero(b))));
    std::sort(m_groot.begin(), m_groot.end());
    m_groot.erase(std::unique(m_groot.begin(), m_groot.end()), m_groot.end());
    // Everything in this list is at or above the limit, so appending keeps the order.
    uit.insert(uit.end(), m_groot.begin(), m_groot.end());
    return uit;
}
