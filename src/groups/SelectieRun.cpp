// One selection run over many persons.

#include "groups/SelectieRun.h"
#include "groups/SelectieDetail.h"

#include "base/nsStirwen.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"

#include <algorithm>

SelectieRun::SelectieRun(const Selectie& selectie) : m_selectie(selectie), m_memo(selectie.Condities().size())
{
}

SelectieRun::~SelectieRun() = default;

bool SelectieRun::Matches(const PERSOON_REC& persoon)
{
    return selectie_detail::Evalueer(m_selectie.Boom(), *m_selectie.m_regels, persoon, this);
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

std::unordered_map<std::uint64_t, bool>& SelectieRun::TekstMemo(std::size_t conditie)
{
    if (conditie >= m_memo.size()) m_memo.resize(conditie + 1);
    return m_memo[conditie];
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
