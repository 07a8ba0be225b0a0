#pragma once
// A table from 32-bit numbers (person numbers; 0 and 2^32-1 included) to a small
// value, held in one array with open addressing, so that a million entries cost
// a few allocations instead of one node each. Used inside the person library.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class W> class NummerTabel
{
public:
    std::size_t size() const { return m_aantal; }
    bool empty() const { return m_aantal == 0; }

    void clear()
    {
        m_vakken.clear();
        m_vakken.shrink_to_fit();
        m_aantal = 0;
    }

    // Room for at least aantal entries without growing.
    void reserve(std::size_t aantal)
    {
        if (aantal * 2 > m_vakken.size()) Herbouw(aantal);
    }

    // The value of the number, or nullptr.
    const W* Zoek(std::uint32_t nummer) const
    {
        if (m_vakken.empty()) return nullptr;
        for (std::size_t i = Start(nummer);; i = (i + 1) & m_masker) {
            const Vak& v = m_vakken[i];
            if (!v.Bezet) return nullptr;
            if (v.Nummer == nummer) return &v.Waarde;
        }
    }
    W* Zoek(std::uint32_t nummer) { return const_cast<W*>(static_cast<const NummerTabel&>(*this).Zoek(nummer)); }

    // Puts the number in with the value, unless it is there already; the entry
    // and true when it was put in.
    std::pair<W*, bool> Zet(std::uint32_t nummer, const W& waarde)
    {
        if ((m_aantal + 1) * 2 > m_vakken.size()) Herbouw(m_aantal + 1);
        for (std::size_t i = Start(nummer);; i = (i + 1) & m_masker) {
            Vak& v = m_vakken[i];
            if (!v.Bezet) {
                v = Vak{nummer, true, waarde};
                ++m_aantal;
                return {&v.Waarde, true};
            }
            if (v.Nummer == nummer) return {&v.Waarde, false};
        }
    }

    // Takes the number out; false when it was not there.
    bool Wis(std::uint32_t nummer)
    {
        if (m_vakken.empty()) return false;
        std::size_t i = Start(nummer);
        for (;; i = (i + 1) & m_masker) {
            if (!m_vakken[i].Bezet) return false;
            if (m_vakken[i].Nummer == nummer) break;
        }
        // Moves later entries of the run back, so that no search stops early.
        for (std::size_t j = (i + 1) & m_masker;; j = (j + 1) & m_masker) {
            if (!m_vakken[j].Bezet) break;
            const std::size_t thuis = Start(m_vakken[j].Nummer);
            // The entry at j may fill the hole at i when its home does not lie
            // in the cyclic range (i, j].
            if (((j - thuis) & m_masker) >= ((j - i) & m_masker)) {
                m_vakken[i] = m_vakken[j];
                i = j;
            }
        }
        m_vakken[i].Bezet = false;
        --m_aantal;
        return true;
    }

    // Calls f(nummer, waarde) for every entry, in no particular order.
    template <class F> void VoorAlle(F&& f) const
    {
        for (const Vak& v : m_vakken)
            if (v.Bezet) f(v.Nummer, v.Waarde);
    }

private:
    struct Vak
    {
        std::uint32_t Nummer = 0;
        bool Bezet = false;
        W Waarde{};
    };

    std::size_t Start(std::uint32_t nummer) const
    {
        // Fibonacci hashing: the high bits of the product.
        return static_cast<std::size_t>((std::uint64_t(nummer) * 0x9E3779B97F4A7C15ull) >> m_schuif);
    }

    void Herbouw(std::size_t aantal)
    {
        const std::size_t grootte = std::max<std::size_t>(16, std::bit_ceil(aantal * 2));
        std::vector<Vak> oud;
        oud.swap(m_vakken);
        m_vakken.assign(grootte, Vak{});
        m_masker = grootte - 1;
        m_schuif = 64 - std::countr_zero(grootte);
        for (const Vak& v : oud)
            if (v.Bezet)
                for (std::size_t i = Start(v.Nummer);; i = (i + 1) & m_masker)
                    if (!m_vakken[i].Bezet) {
                        m_vakken[i] = v;
                        break;
                    }
    }

    std::vector<Vak> m_vakken;
    std::size_t m_masker = 0;
    int m_schuif = 64;
    std::size_t m_aantal = 0;
};

// Numbers by a table indexed with the number itself while they stay below a
// bound that grows with the count (the usual case: a tree numbers its persons
// from 1 up), others by a NummerTabel. A number below the direct table's size
// is only ever in the direct table. Leeg marks a free place and is never put in.
template <class W, W Leeg> class NummerIndex
{
public:
    std::size_t size() const { return m_aantal; }
    bool empty() const { return m_aantal == 0; }

    void clear()
    {
        m_direct.clear();
        m_direct.shrink_to_fit();
        m_rest.clear();
        m_aantal = 0;
        m_gepland = 0;
    }

    // The count expected, so that numbers up to about twice it go direct.
    void reserve(std::size_t aantal) { m_gepland = std::max(m_gepland, aantal); }

    const W* Zoek(std::uint32_t nummer) const
    {
        if (nummer < m_direct.size()) return m_direct[nummer] == Leeg ? nullptr : &m_direct[nummer];
        return m_rest.Zoek(nummer);
    }
    W* Zoek(std::uint32_t nummer) { return const_cast<W*>(static_cast<const NummerIndex&>(*this).Zoek(nummer)); }

    // As NummerTabel::Zet; waarde must not be Leeg.
    std::pair<W*, bool> Zet(std::uint32_t nummer, const W& waarde)
    {
        if (nummer >= m_direct.size() && nummer < Grens(m_aantal + 1)) Groei(nummer);
        if (nummer < m_direct.size()) {
            W& plaats = m_direct[nummer];
            if (plaats != Leeg) return {&plaats, false};
            plaats = waarde;
            ++m_aantal;
            return {&plaats, true};
        }
        const auto uit = m_rest.Zet(nummer, waarde);
        if (uit.second) ++m_aantal;
        return uit;
    }

    bool Wis(std::uint32_t nummer)
    {
        if (nummer < m_direct.size()) {
            if (m_direct[nummer] == Leeg) return false;
            m_direct[nummer] = Leeg;
        } else if (!m_rest.Wis(nummer)) {
            return false;
        }
        --m_aantal;
        return true;
    }

    template <class F> void VoorAlle(F&& f) const
    {
        for (std::size_t n = 0; n < m_direct.size(); ++n)
            if (m_direct[n] != Leeg) f(static_cast<std::uint32_t>(n), m_direct[n]);
        m_rest.VoorAlle(f);
    }

private:
    std::uint64_t Grens(std::size_t aantal) const
    {
        return 2 * std::uint64_t(std::max(aantal, m_gepland)) + 1024;
    }

    // The direct table comes to hold the number; entries of the rest it now
    // covers move into it.
    void Groei(std::uint32_t nummer)
    {
        const std::uint64_t grootte =
            std::min<std::uint64_t>(Grens(m_aantal + 1), std::max<std::uint64_t>(nummer + 1ull, 2 * m_direct.size()));
        m_direct.resize(static_cast<std::size_t>(grootte), Leeg);
        if (m_rest.empty()) return;
        std::vector<std::pair<std::uint32_t, W>> over;
        m_rest.VoorAlle([&](std::uint32_t n, const W& w) {
            if (n < m_direct.size()) over.emplace_back(n, w);
        });
        for (const auto& [n, w] : over) {
            m_rest.Wis(n);
            m_direct[n] = w;
        }
    }

    std::vector<W> m_direct;
    NummerTabel<W> m_rest;
    std::size_t m_aantal = 0;
    std::size_t m_gepland = 0;
};
