#include "calendar/KalenderLijst.h"

#include "dates/Calendar.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"
#include "person/objPersonenLijst.h"

#include <QDate>

#include <algorithm>
#include <utility>

namespace {

// Month and day as the order reads them: the month field above the day field.
std::uint32_t MaandDag(std::uint32_t datum)
{
    const objDate d(datum);
    return (d.MonthField() << 6) | d.DayField();
}

// The order key: month (bits 54-57), day (48-53), year field (33-47), kind
// (32), person number (0-31).
std::uint64_t Sleutel(std::uint32_t nummer, std::uint32_t datum, std::int32_t soort)
{
    const objDate d(datum);
    return (std::uint64_t(MaandDag(datum)) << 48) | (std::uint64_t(d.YearField()) << 33) |
           (std::uint64_t(soort & 1) << 32) | nummer;
}

bool Compleet(std::uint32_t datum)
{
    const objDate d(datum);
    return datum != 0 && d.YearField() != 0 && d.MonthField() != 0 && d.DayField() != 0;
}

bool Uitgesloten(std::uint32_t datum, std::uint32_t grens)
{
    return grens != 0 && CompareDateValues(datum, grens) < 0;
}

} // namespace

void KalenderLijst::Wis()
{
    m_regels.clear();
    m_regels.shrink_to_fit();
}

void KalenderLijst::Voeg(std::uint32_t nummer, std::uint32_t datum, std::int32_t soort)
{
    if (Compleet(datum)) m_regels.push_back({Sleutel(nummer, datum, soort), datum});
}

void KalenderLijst::Vul(objPersonenLijst& lijst, std::uint32_t vandaag, Grenzen grenzen)
{
    // Every person's number and dates, read in place under one lock of the
    // list: a copy of each record would cost more than the whole rest.
    std::vector<Persoon> alle;
    alle.reserve(lijst.Count());
    lijst.WijzigAlle([&alle](const PERSOON_REC& r) {
        alle.push_back({r.Persoon.Nummer, r.Persoon.GeboorteDatum, r.Persoon.OverlijdensDatum});
    });
    // The display order holds some or all of those persons, each once.
    const std::uint32_t getoond = lijst.SortedCount();
    if (getoond != alle.size()) {
        std::sort(alle.begin(), alle.end(),
                  [](const Persoon& a, const Persoon& b) { return a.nummer < b.nummer; });
        std::vector<Persoon> inVolgorde;
        inVolgorde.reserve(getoond);
        for (std::uint32_t i = 0; i < getoond && i < lijst.SortedCount(); ++i) {
            const std::uint32_t nummer = lijst.SortedAt(i);
            const auto it = std::lower_bound(alle.begin(), alle.end(), nummer,
                                             [](const Persoon& p, std::uint32_t n) { return p.nummer < n; });
            if (it != alle.end() && it->nummer == nummer) inVolgorde.push_back(*it);
        }
        alle.swap(inVolgorde);
    }
    Vul(alle, vandaag, grenzen);
}

void KalenderLijst::Vul(const std::vector<Persoon>& personen, std::uint32_t vandaag, Grenzen grenzen)
{
    m_vandaag = vandaag;
    m_regels.clear();
    m_regels.reserve(personen.size() * 2);
    for (const Persoon& p : personen) {
        if (Uitgesloten(p.geboorte, grenzen.geborenNa) || Uitgesloten(p.overlijden, grenzen.overledenNa))
            continue;
        Voeg(p.nummer, p.geboorte, KalenderGeboorte);
        Voeg(p.nummer, p.overlijden, KalenderOverlijden);
    }
    Orden();
}

void KalenderLijst::Orden()
{
    // Least significant digit first, 11 bits at a time over the 58 bits of the
    // key; each pass is stable, a digit all keys share is passed by.
    constexpr int kBits = 11;
    constexpr std::size_t kVakken = std::size_t(1) << kBits;
    std::vector<Item> hulp(m_regels.size());
    std::vector<std::size_t> plek(kVakken);
    for (int schuif = 0; schuif < 58; schuif += kBits) {
        std::fill(plek.begin(), plek.end(), 0);
        for (const Item& item : m_regels)
            ++plek[(item.sleutel >> schuif) & (kVakken - 1)];
        if (std::find(plek.begin(), plek.end(), m_regels.size()) != plek.end()) continue;
        std::size_t som = 0;
        for (std::size_t& p : plek)
            som += std::exchange(p, som);
        for (const Item& item : m_regels)
            hulp[plek[(item.sleutel >> schuif) & (kVakken - 1)]++] = item;
        m_regels.swap(hulp);
    }
}

KalenderRegel KalenderLijst::Regel(std::size_t positie) const
{
    const Item& item = m_regels[positie];
    KalenderRegel regel;
    regel.Datum = item.datum;
    regel.Persoon = static_cast<std::uint32_t>(item.sleutel & 0xFFFFFFFFu);
    regel.Soort = static_cast<std::int32_t>((item.sleutel >> 32) & 1u);
    regel.Vandaag = MaandDag(item.datum) == MaandDag(m_vandaag);
    return regel;
}

int KalenderLijst::EersteRijVanaf(std::uint32_t vandaag) const
{
    const std::uint64_t vanaf = std::uint64_t(MaandDag(vandaag)) << 48;
    const auto it = std::lower_bound(m_regels.begin(), m_regels.end(), vanaf,
                                     [](const Item& item, std::uint64_t v) { return item.sleutel < v; });
    if (it == m_regels.end()) return 1;
    return static_cast<int>(it - m_regels.begin()) + 1;
}

namespace Feestdagen {

namespace {

QString Weekdag(int jaar, int maand, int dag)
{
    return WeekdayName(objDate(static_cast<std::uint8_t>(dag), static_cast<std::uint8_t>(maand),
                               static_cast<std::uint16_t>(jaar))
                           .DayOfWeek());
}

// Easter Sunday plus a number of days, as day number, blank and month name.
QString VanafPasen(int jaar, int dagen)
{
    std::int32_t maand = 0;
    std::int32_t dag = 0;
    EasterDate(jaar, maand, dag);
    const QDate datum = QDate(jaar, maand, dag).addDays(dagen);
    if (!datum.isValid()) return {};
    return QString::number(datum.day()) + u' ' + MonthName(datum.month());
}

} // namespace

QString Cel(int jaar, int kolom)
{
    switch (kolom) {
    case 0:
        return QString::number(jaar);
    case 1:
        return Weekdag(jaar, 1, 1);
    case 2:
        return VanafPasen(jaar, -2);
    case 3:
        return VanafPasen(jaar, 0);
    case 4:
        return VanafPasen(jaar, 39);
    case 5:
        return VanafPasen(jaar, 49);
    case 6:
        return Weekdag(jaar, 12, 25);
    case 7:
        return Weekdag(jaar, 12, 31);
    }
    return {};
}

} // namespace Feestdagen
