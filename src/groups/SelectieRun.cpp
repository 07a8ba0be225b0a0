// One selection run over many persons.

#include "groups/SelectieRun.h"
#include "groups/SelectieDetail.h"

#include "base/nsStirwen.h"
#include "tree/BoomVoortgang.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"

#include <algorithm>

std::uint8_t& TekstGeheugen::Plek(std::uint8_t store, bool vast, std::uint32_t nummer)
{
    if (nummer >= kTabelGrens)
        return m_ver[(std::uint64_t{store} << 33) | (std::uint64_t{vast ? 1u : 0u} << 32) | nummer];
    std::vector<std::uint8_t>& tabel = m_tabellen[(std::size_t{store} % 64) * 2 + (vast ? 1 : 0)];
    if (nummer >= tabel.size()) {
        // Grown by halves at least, so a run over ascending numbers resizes seldom.
        const std::size_t nieuw = std::max<std::size_t>(nummer + std::size_t{1}, tabel.size() + tabel.size() / 2);
        tabel.resize(std::min<std::size_t>(nieuw, kTabelGrens), 0);
    }
    return tabel[nummer];
}

std::size_t TekstGeheugen::Aantal() const
{
    std::size_t n = m_ver.size();
    for (const std::vector<std::uint8_t>& tabel : m_tabellen)
        n += static_cast<std::size_t>(std::count_if(tabel.begin(), tabel.end(), [](std::uint8_t u) { return u != 0; }));
    return n;
}

std::uint8_t& DatumGeheugen::Plek(std::uint32_t datum)
{
    // A packed date: era and year in bits 0-15, month, day and qualifier in 16-27.
    if ((datum >> 28) != 0) return m_ver[datum];
    if (m_jaren.empty()) m_jaren.resize(std::size_t{1} << 16);
    std::unique_ptr<Jaar>& jaar = m_jaren[datum & 0xFFFFu];
    if (!jaar) {
        jaar = std::make_unique<Jaar>();
        jaar->fill(0);
    }
    return (*jaar)[(datum >> 16) & 0xFFFu];
}

std::size_t DatumGeheugen::Aantal() const
{
    std::size_t n = m_ver.size();
    for (const std::unique_ptr<Jaar>& jaar : m_jaren)
        if (jaar) n += static_cast<std::size_t>(std::count_if(jaar->begin(), jaar->end(), [](std::uint8_t u) { return u != 0; }));
    return n;
}

SelectieRun::SelectieRun(const Selectie& selectie)
    : m_selectie(selectie), m_memo(selectie.Condities().size()), m_datums(selectie.Condities().size())
{
}

SelectieRun::~SelectieRun() = default;

bool SelectieRun::Matches(const PERSOON_REC& persoon)
{
    return SelectieDetail::Evalueer(m_selectie.Boom(), *m_selectie.m_regels, persoon, this);
}

std::vector<std::uint32_t> SelectieRun::Alle(BoomVoortgang* voortgang)
{
    Stamboom& boom = m_selectie.Boom();
    std::vector<std::uint32_t> nummers;
    boom.Personenlijst().WijzigAlle([&](const PERSOON_REC& r) { nummers.push_back(r.Persoon.Nummer); });
    std::sort(nummers.begin(), nummers.end());
    // Without the filter on this thread the list's own records are what
    // GeefPersoon would copy, without asking for a decision per person.
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    std::vector<std::uint32_t> uit;
    // The records are copied in blocks, each under one lock of the list.
    constexpr std::size_t kBlok = 1024;
    std::vector<PERSOON_REC> blok;
    for (std::size_t i = 0; i < nummers.size(); i += kBlok) {
        boom.Personenlijst().Blok(nummers.data() + i, std::min(kBlok, nummers.size() - i), blok, filter);
        for (const PERSOON_REC& persoon : blok) {
            if (persoon.Persoon.Nummer != 0 && Matches(persoon)) uit.push_back(persoon.Persoon.Nummer);
            if (voortgang) voortgang->Stap();
        }
    }
    return uit;
}

TekstGeheugen& SelectieRun::TekstMemo(std::size_t conditie)
{
    if (conditie >= m_memo.size()) m_memo.resize(conditie + 1);
    return m_memo[conditie];
}

DatumGeheugen& SelectieRun::DatumMemo(std::size_t conditie)
{
    if (conditie >= m_datums.size()) m_datums.resize(conditie + 1);
    return m_datums[conditie];
}

LangstePad& SelectieRun::Pad(bool omhoog)
{
    std::optional<LangstePad>& pad = omhoog ? m_omhoog : m_omlaag;
    if (!pad) pad.emplace(m_selectie.Boom(), omhoog ? RelatieOuder : RelatieKind);
    return *pad;
}

int SelectieRun::Publiceren(std::uint32_t persoon)
{
    // The decisions are taken, and asked, with the filter on for this thread;
    // the thread's own entry comes back when the scope ends, also on an error.
    nsStirwen::PrivacyScope aan(true);
    if (!m_besluiten) m_besluiten.emplace(m_selectie.Boom());
    return m_besluiten->DetailsTonen(persoon) ? 1 : 0;
}

GebeurtenisLezer& SelectieRun::Gebeurtenissen()
{
    if (!m_gebeurtenissen) m_gebeurtenissen.emplace(m_selectie.Boom());
    return *m_gebeurtenissen;
}

FeitenLoop& SelectieRun::Feiten()
{
    if (!m_feiten) m_feiten = std::make_unique<FeitenLoop>();
    return *m_feiten;
}
