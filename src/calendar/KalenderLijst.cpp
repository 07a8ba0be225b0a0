#include "calendar/KalenderLijst.h"

#include "dates/Calendar.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"
#include "person/objPersonenLijst.h"

#include <QDate>

#include <algorithm>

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

void KalenderLijst::Vul(const objPersonenLijst& lijst, std::uint32_t vandaag, Grenzen grenzen)
{
    std::vector<Persoon> personen;
    const std::uint32_t aantal = lijst.SortedCount();
    personen.reserve(aantal);
    for (std::uint32_t i = 0; i < aantal && i < lijst.SortedCount(); ++i) {
        const std::optional<PERSOON_REC> record = lijst.Find(lijst.SortedAt(i));
        if (record)
            personen.push_back(
                {record->Persoon.Nummer, record->Persoon.GeboorteDatum, record->Persoon.OverlijdensDatum});
    }
    Vul(personen, vandaag, grenzen);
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
    std::sort(m_regels.begin(), m_regels.end(),
              [](const Item& a, const Item& b) { return a.sleutel < b.sleutel; });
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
