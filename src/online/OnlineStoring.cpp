/*
 * Keeps one state for the whole process: the cause, when it was reported and the persons dropped.
 * Meld sets the cause and starts the clock; once MagOpnieuw agrees, Hervat lifts it, after which
 * NeemHerhaling gives out each person once.
 */
#include "online/OnlineStoring.h"

#include <QElapsedTimer>

#include <set>

namespace OnlineStoring {

namespace {

struct Stand
{
    Oorzaak oorzaak = Oorzaak::Geen;
    QElapsedTimer sinds;
    std::set<std::int32_t> personen;
    std::int64_t wachttijd = -1;
};

Stand& Huidige()
{
    static Stand stand;
    return stand;
}

} // namespace

QString Tekst(Oorzaak oorzaak)
{
    switch (oorzaak) {
    case Oorzaak::GeenVerbinding: return QStringLiteral("geen verbinding");
    case Oorzaak::NietAangemeld: return QStringLiteral("niet aangemeld");
    case Oorzaak::TeVeelPogingen: return QStringLiteral("te veel pogingen");
    case Oorzaak::Geen: break;
    }
    return {};
}

void Meld(Oorzaak oorzaak)
{
    Stand& s = Huidige();
    // Geen is turned away here too; Hervat and Wis do clear this cause.
    if (s.oorzaak == Oorzaak::TeVeelPogingen && oorzaak != Oorzaak::TeVeelPogingen) return;
    s.oorzaak = oorzaak;
    // Reporting the same cause again restarts the wait.
    s.sinds.start();
}

Oorzaak Huidig()
{
    return Huidige().oorzaak;
}

void NietGezocht(std::int32_t persoon)
{
    if (persoon > 0) Huidige().personen.insert(persoon);
}

bool IsNietGezocht(std::int32_t persoon)
{
    const Stand& s = Huidige();
    return s.oorzaak != Oorzaak::Geen && s.personen.count(persoon) != 0;
}

bool MagOpnieuw()
{
    const Stand& s = Huidige();
    if (s.oorzaak != Oorzaak::GeenVerbinding && s.oorzaak != Oorzaak::NietAangemeld) return false;
    // Zero is a real wait that ends at once.
    const std::int64_t wacht = s.wachttijd >= 0 ? s.wachttijd : kWachttijdMs;
    return !s.sinds.isValid() || s.sinds.elapsed() >= wacht;
}

void Hervat()
{
    Stand& s = Huidige();
    s.oorzaak = Oorzaak::Geen;
    s.sinds.invalidate();
}

bool NeemHerhaling(std::int32_t persoon)
{
    Stand& s = Huidige();
    // The cause is tested first, so a person asked about too early stays in the set.
    return s.oorzaak == Oorzaak::Geen && s.personen.erase(persoon) != 0;
}

void Wis()
{
    Stand& s = Huidige();
    s.oorzaak = Oorzaak::Geen;
    s.sinds.invalidate();
    // Hervat leaves the persons; here they go as well, while wachttijd stays.
    s.personen.clear();
}

void ZetWachttijd(std::int64_t ms)
{
    Huidige().wachttijd = ms;
}

} // namespace OnlineStoring
