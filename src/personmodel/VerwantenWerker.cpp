#include "personmodel/VerwantenWerker.h"

#include "personmodel/Aanverwanten.h"
#include "personmodel/Levensloopbouw.h"
#include "tree/Stamboom.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

// The life course takes relatives in one synchronised call until this much
// time has passed.
constexpr auto kSnede = std::chrono::milliseconds(8);

// A list of hundreds of thousands of relatives takes a while to free: it is
// freed on a thread of its own, so that neither a stop (which waits for the
// worker) nor the main thread waits for it.
void Afvoeren(objVerwantenLijst& lijst)
{
    if (lijst.Count() < 10000) {
        lijst.Wissen();
        return;
    }
    std::thread([weg = std::move(lijst)]() mutable { weg.Wissen(); }).detach();
    lijst = objVerwantenLijst();
}

} // namespace

VerwantenWerker::VerwantenWerker(const Stamboom& boom, const PERSOON_REC& persoon, int generaties,
                                 Voortgang voortgang, Klaar klaar, objVerwantenLijst weg)
    : Reference(boom, persoon, eigenLijst, GeneratiesHoofdscherm(generaties), voortgang), m_boom(boom),
      m_persoon(persoon), m_generaties(GeneratiesHoofdscherm(generaties)), m_voortgang(std::move(voortgang)),
      m_klaar(std::move(klaar)), m_weg(std::move(weg))
{
    eigenLijst.ZetStamboom(&boom);
}

VerwantenWerker* VerwantenWerker::Voltooien(const Stamboom& boom, const PERSOON_REC& persoon, int generaties,
                                            objVerwantenLijst lijst, Voortgang voortgang, Klaar klaar)
{
    auto* werker = new VerwantenWerker(boom, persoon, generaties, std::move(voortgang), std::move(klaar));
    werker->eigenLijst = std::move(lijst);
    werker->eigenLijst.ZetStamboom(&boom);
    werker->m_verzamelen = false;
    return werker;
}

std::int64_t VerwantenWerker::LangsteHoofddraad() const
{
    return std::max(m_langste, LangsteAanroep());
}

std::int64_t VerwantenWerker::TotaalHoofddraad() const
{
    return m_totaal + TotaleAanroepen();
}

void VerwantenWerker::Hoofddraad(const std::function<void()>& call)
{
    Synchronize([&] {
        const auto begin = std::chrono::steady_clock::now();
        call();
        const auto duur =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
        m_langste = std::max<std::int64_t>(m_langste, duur);
        m_totaal += duur;
    });
}

void VerwantenWerker::Execute()
{
    Afvoeren(m_weg);
    if (m_verzamelen) Reference::Execute();
    objVerwantenLijst& lijst = eigenLijst;
    const auto opruimen = [&] { Afvoeren(lijst); };
    if (Terminated()) return opruimen();

    std::optional<LevensloopOpbouw> opbouw;
    int aantal = 0;
    // A stop asked meanwhile is not kept waiting for this call: the main
    // thread, waiting for the worker to end, would run it for nothing.
    Hoofddraad([&] {
        if (Terminated()) return;
        AanverwantenToevoegen(m_boom, m_persoon, lijst, m_generaties);
        opbouw.emplace(m_boom, m_persoon.Persoon.Nummer);
        aantal = lijst.Count();
    });
    if (!opbouw) return opruimen();
    if (opbouw->HeeftVenster()) {
        for (int i = 0; i < aantal && !Terminated();) {
            Hoofddraad([&] {
                const auto begin = std::chrono::steady_clock::now();
                do
                    opbouw->Voeg(lijst.Persoon(i++));
                while (i < aantal && std::chrono::steady_clock::now() - begin < kSnede);
                if (m_voortgang) m_voortgang(aantal, i);
            });
        }
    }
    if (Terminated()) return opruimen();
    Uitkomst uitkomst;
    uitkomst.persoon = m_persoon.Persoon.Nummer;
    uitkomst.levensloop = opbouw->Afronden();
    if (!lijst.Sorteer([this] { return Terminated(); })) return opruimen();
    // What remains are the relatives the collection placed; the others served
    // the life course only.
    lijst.Verwijder([](const PERSOON_REC& p) { return p.CodeA().A == 0; });
    uitkomst.lijst = std::move(lijst);
    Hoofddraad([&] {
        if (!Terminated() && m_klaar) m_klaar(uitkomst);
    });
    // Whatever the receiver left is freed here, off the main thread.
    Afvoeren(uitkomst.lijst);
}
