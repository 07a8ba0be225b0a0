#include "tree/TekstenOnthouden.h"

#include "store/MemberFile.h"

#include <unordered_map>

struct TekstenOnthouden::Gelezen
{
    // The tree of the first read; another tree's texts are read each time.
    const Stamboom* boom = nullptr;
    // The change count the kept texts were read at.
    std::uint64_t wijzigingen = 0;
    // By store and number.
    std::unordered_map<std::uint64_t, QString> teksten;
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
        gelezen->teksten.clear();
        gelezen->wijzigingen = wijzigingen;
    }
    return &gelezen->teksten[(std::uint64_t(bestand) << 32) | nummer];
}
