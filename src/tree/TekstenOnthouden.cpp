#include "tree/TekstenOnthouden.h"

#include "store/MemberFile.h"

#include <algorithm>
#include <vector>

struct TekstenOnthouden::Gelezen
{
    // The tree of the first read; another tree's texts are read each time.
    const Stamboom* boom = nullptr;
    // The change count the kept texts were read at.
    std::uint64_t wijzigingen = 0;
    // By store, then by number (a store's numbers are dense: an array, no search);
    // numbers from kHoogsteNummer on are read each time (the array stays small).
    static constexpr std::uint32_t kBestanden = 32;
    static constexpr std::uint32_t kHoogsteNummer = 1u << 20;
    std::vector<QString> teksten[kBestanden];
};

namespace {

thread_local TekstenOnthouden::Gelezen* t_teksten = nullptr;

} // namespace

TekstenOnthouden::TekstenOnthouden()
{
    if (t_teksten) return;
    m_gelezen = std::make_unique<Gelezen>();
    m_gelezen->wijzigingen = MemberFile::Wijzigingen();
    t_teksten = m_gelezen.get();
}

TekstenOnthouden::~TekstenOnthouden()
{
    if (m_gelezen && t_teksten == m_gelezen.get()) t_teksten = nullptr;
}

QString* TekstenOnthouden::Plek(const Stamboom& boom, std::uint32_t bestand, std::uint32_t nummer)
{
    Gelezen* gelezen = t_teksten;
    if (!gelezen) return nullptr;
    if (!gelezen->boom) gelezen->boom = &boom;
    if (gelezen->boom != &boom) return nullptr;
    // Read before the text is: a change made meanwhile moves it, and the text
    // kept now is dropped at the next read.
    const std::uint64_t wijzigingen = MemberFile::Wijzigingen();
    if (wijzigingen != gelezen->wijzigingen) {
        for (std::vector<QString>& store : gelezen->teksten)
            store.clear();
        gelezen->wijzigingen = wijzigingen;
    }
    if (bestand >= Gelezen::kBestanden || nummer >= Gelezen::kHoogsteNummer) return nullptr;
    std::vector<QString>& store = gelezen->teksten[bestand];
    if (nummer >= store.size()) store.resize(std::max<std::size_t>(nummer + 1, store.size() * 3 / 2));
    return &store[nummer];
}
