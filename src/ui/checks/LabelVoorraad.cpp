#include "ui/checks/LabelVoorraad.h"

#include "base/nsStirwen.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

bool LabelVoorraad::Vul(const Stamboom& boom, std::vector<std::uint32_t> nummers, bool achternaamEerst,
                        const std::function<bool()>& verder)
{
    std::sort(nummers.begin(), nummers.end());
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    m_nummers = std::move(nummers);
    const std::size_t n = m_nummers.size();
    m_labels.assign(n, QString());
    m_bestaat.assign(n, 0);

    constexpr std::size_t kBlok = 1024;
    const std::size_t blokken = (n + kBlok - 1) / kBlok;
    std::atomic<std::size_t> volgende{0};
    std::atomic<bool> stop{false};
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    const auto blok = [&](std::size_t b) {
        for (std::size_t i = b * kBlok, eind = std::min(n, (b + 1) * kBlok); i < eind; ++i) {
            const PERSOON_REC p = boom.GeefPersoon(m_nummers[i]);
            if (p.Persoon.Nummer == 0) continue;
            m_labels[i] = boom.PersoonLabel(p, achternaamEerst);
            m_bestaat[i] = 1;
        }
    };

    // The first block here, so that a list of more than one block asks verder
    // at least once, however fast the other threads take the rest.
    if (blokken == 0) return true;
    blok(volgende.fetch_add(1));
    if (blokken > 1 && verder && !verder()) return false;

    const unsigned kernen = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t draden = n >= kParallelVanaf ? std::min<std::size_t>({blokken, kernen, 8}) : 1;
    std::vector<std::exception_ptr> fouten(draden);
    std::vector<std::thread> helpers;
    helpers.reserve(draden - 1);
    for (std::size_t t = 1; t < draden; ++t)
        helpers.emplace_back([&, t] {
            // The asking thread's privacy answer holds here too.
            const nsStirwen::PrivacyScope privacy(filter);
            try {
                for (std::size_t b; !stop.load(std::memory_order_relaxed) && (b = volgende.fetch_add(1)) < blokken;)
                    blok(b);
            } catch (...) {
                fouten[t] = std::current_exception();
                stop.store(true);
            }
        });
    bool door = true;
    try {
        for (std::size_t b; !stop.load(std::memory_order_relaxed) && (b = volgende.fetch_add(1)) < blokken;) {
            blok(b);
            if (b + 1 < blokken && verder && !verder()) {
                door = false;
                stop.store(true);
            }
        }
    } catch (...) {
        fouten[0] = std::current_exception();
        stop.store(true);
    }
    for (std::thread& h : helpers)
        h.join();
    for (const std::exception_ptr& fout : fouten)
        if (fout) std::rethrow_exception(fout);
    return door && !stop.load();
}

const QString* LabelVoorraad::Van(std::uint32_t persoon) const
{
    const auto at = std::lower_bound(m_nummers.begin(), m_nummers.end(), persoon);
    if (at == m_nummers.end() || *at != persoon) return nullptr;
    const auto i = static_cast<std::size_t>(at - m_nummers.begin());
    return m_bestaat[i] ? &m_labels[i] : nullptr;
}
