/*
 * Makes the labels of a set of persons once, so that looking up and ordering them needs no further
 * reads of the tree. Vul sorts the numbers and fills two arrays that run parallel to them: the
 * labels and the marks for persons that exist. Van finds a person's place in these arrays, and
 * Ordenen gives each label a rank by its text. Vul comes first; it clears the ranks, so Ordenen
 * has to follow every new Vul that needs them. Long lists are divided over threads that write to
 * separate places.
 */
#include "ui/checks/LabelVoorraad.h"

#include "base/nsStirwen.h"
#include "tree/PersoonLabelBron.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

// Returns true when all blocks are done and false when verder stopped the work; labels not made by
// then count as missing in Van. An exception from any thread is thrown again here, after all
// threads have ended.
bool LabelVoorraad::Vul(const Stamboom& boom, std::vector<std::uint32_t> nummers, bool achternaamEerst,
                        const std::function<bool()>& verder)
{
    // Van's binary search needs the numbers sorted, and without duplicates each person has one
    // place: 7, 3, 7 becomes 3, 7.
    std::sort(nummers.begin(), nummers.end());
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    m_nummers = std::move(nummers);
    const std::size_t n = m_nummers.size();
    m_labels.assign(n, QString());
    m_bestaat.assign(n, 0);
    m_rang.clear();
    m_plek.clear();
    // A long list also gets a direct table from person number to place, unless the numbers lie too
    // far apart: 100,000 persons allow a highest number of 465,536. Places are stored plus 1, so
    // that 0 can mean not in the list.
    if (n >= kParallelVanaf && m_nummers.back() <= 4 * n + 65536) {
        m_plek.assign(std::size_t(m_nummers.back()) + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            m_plek[m_nummers[i]] = std::uint32_t(i + 1);
    }

    constexpr std::size_t kBlok = 1024;
    // Rounded up, so the last block may be short: 2500 numbers make 3 blocks, the last from 2048
    // up to 2500.
    const std::size_t blokken = (n + kBlok - 1) / kBlok;
    std::atomic<std::size_t> volgende{0};
    std::atomic<bool> stop{false};
    // Asked on the calling thread, because the answer belongs to a thread and a helper would get
    // its own.
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    // A long list: what its labels read is gathered once, the persons are
    // read a block at a time.
    std::unique_ptr<PersoonLabelBron> bron;
    if (n >= kParallelVanaf) bron = std::make_unique<PersoonLabelBron>(boom, m_nummers);
    const auto blok = [&](std::size_t b) {
        const std::size_t van = b * kBlok, eind = std::min(n, (b + 1) * kBlok);
        if (bron) {
            bron->MakeBlock(van, eind, achternaamEerst, m_labels.data() + van, m_bestaat.data() + van);
            return;
        }
        for (std::size_t i = van; i < eind; ++i) {
            const PERSOON_REC p = boom.GeefPersoon(m_nummers[i]);
            // Number 0 means there is no such person; the label stays empty and the mark 0.
            if (p.Persoon.Nummer == 0) continue;
            m_labels[i] = boom.PersoonLabel(p, achternaamEerst);
            m_bestaat[i] = 1;
        }
    };

    // The first block here, so that a list of more than one block asks verder
    // at least once, however fast the other threads take the rest.
    if (blokken == 0) return true;
    blok(volgende.fetch_add(1));
    // No helper runs yet, so returning at once is allowed here. Once they have started, a refusal
    // has to go through stop and the joins.
    if (blokken > 1 && verder && !verder()) return false;

    const unsigned kernen = std::max(1u, std::thread::hardware_concurrency());
    // Counts the calling thread too: 3 blocks on 16 cores give 3 threads, 2 of them helpers.
    const std::size_t draden = n >= kParallelVanaf ? std::min<std::size_t>({blokken, kernen, 8}) : 1;
    std::vector<std::exception_ptr> fouten(draden);
    std::vector<std::thread> helpers;
    helpers.reserve(draden - 1);
    for (std::size_t t = 1; t < draden; ++t)
        helpers.emplace_back([&, t] {
            // The asking thread's privacy answer holds here too.
            const nsStirwen::PrivacyScope privacy(filter);
            try {
                // The shared counter hands out each block once. stop only keeps threads from
                // taking another block; one already begun is finished.
                for (std::size_t b; !stop.load(std::memory_order_relaxed) && (b = volgende.fetch_add(1)) < blokken;)
                    blok(b);
            } catch (...) {
                // An exception that left the thread function would end the program, so it is kept.
                // Each thread has its own slot and needs no lock.
                fouten[t] = std::current_exception();
                stop.store(true);
            }
        });
    bool door = true;
    try {
        for (std::size_t b; !stop.load(std::memory_order_relaxed) && (b = volgende.fetch_add(1)) < blokken;) {
            blok(b);
            // verder is called on the calling thread only, and not after the last block, when
            // nothing is left to stop.
            if (b + 1 < blokken && verder && !verder()) {
                door = false;
                stop.store(true);
            }
        }
    } catch (...) {
        fouten[0] = std::current_exception();
        stop.store(true);
    }
    // Joined before anything is thrown: the helpers use this method's locals, and destroying a
    // thread that is not joined ends the program.
    for (std::thread& h : helpers)
        h.join();
    for (const std::exception_ptr& fout : fouten)
        if (fout) std::rethrow_exception(fout);
    return door && !stop.load();
}

// The pointer leads into the stored labels and holds until the next Vul. Null means the person was
// not in the list or does not exist.
const QString* LabelVoorraad::Van(std::uint32_t persoon) const
{
    if (!m_plek.empty()) {
        if (persoon >= m_plek.size() || m_plek[persoon] == 0) return nullptr;
        const std::size_t i = m_plek[persoon] - 1;
        return m_bestaat[i] ? &m_labels[i] : nullptr;
    }
    const auto at = std::lower_bound(m_nummers.begin(), m_nummers.end(), persoon);
    if (at == m_nummers.end() || *at != persoon) return nullptr;
    const auto i = static_cast<std::size_t>(at - m_nummers.begin());
    return m_bestaat[i] ? &m_labels[i] : nullptr;
}

void LabelVoorraad::Ordenen()
{
    std::vector<std::uint32_t> volgorde;
    volgorde.reserve(m_labels.size());
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        if (m_bestaat[i]) volgorde.push_back(std::uint32_t(i));
    // Compares by character code and not by the rules of a language.
    const auto kleiner = [this](std::uint32_t a, std::uint32_t b) { return m_labels[a] < m_labels[b]; };
    // Parts sorted on threads of their own, then merged in pairs.
    const unsigned kernen = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t delen =
        volgorde.size() >= kParallelVanaf ? std::min<std::size_t>(std::min(kernen, 8u), volgorde.size()) : 1;
    // The limits divide the list as evenly as whole numbers allow: 10 labels in 4 parts give 0, 2,
    // 5, 7, 10.
    std::vector<std::size_t> grens(delen + 1);
    for (std::size_t k = 0; k <= delen; ++k)
        grens[k] = volgorde.size() * k / delen;
    // Part 0 runs on the calling thread. All parts are finished on return, so the next merge round
    // finds its input sorted.
    const auto overDraden = [](std::size_t aantal, const auto& werk) {
        std::vector<std::thread> draden;
        draden.reserve(aantal > 0 ? aantal - 1 : 0);
        for (std::size_t k = 1; k < aantal; ++k)
            draden.emplace_back([&werk, k] { werk(k); });
        if (aantal > 0) werk(0);
        for (std::thread& d : draden)
            d.join();
    };
    const auto begin = volgorde.begin();
    overDraden(delen, [&](std::size_t k) {
        std::sort(begin + std::ptrdiff_t(grens[k]), begin + std::ptrdiff_t(grens[k + 1]), kleiner);
    });
    // The sorted runs double in length each round. With 5 parts the rounds have 3, 2 and 1 pairs;
    // a last run without a partner gets equal limits m and z, so its merge changes nothing.
    for (std::size_t breedte = 1; breedte < delen; breedte *= 2) {
        const std::size_t paren = (delen + 2 * breedte - 1) / (2 * breedte);
        overDraden(paren, [&](std::size_t k) {
            const std::size_t a = 2 * breedte * k;
            const std::size_t m = std::min(a + breedte, delen), z = std::min(a + 2 * breedte, delen);
            std::inplace_merge(begin + std::ptrdiff_t(grens[a]), begin + std::ptrdiff_t(grens[m]),
                               begin + std::ptrdiff_t(grens[z]), kleiner);
        });
    }
    // Equal labels share a rank and ranks have no gaps: A, B, B, C get 0, 1, 1, 2. Missing persons
    // keep 0, the rank of the first label too, so a rank alone does not show that a person exists.
    m_rang.assign(m_labels.size(), 0);
    std::uint32_t rang = 0;
    for (std::size_t j = 0; j < volgorde.size(); ++j) {
        if (j > 0 && m_labels[volgorde[j - 1]] != m_labels[volgorde[j]]) ++rang;
        m_rang[volgorde[j]] = rang;
    }
}
