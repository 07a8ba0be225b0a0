/*
 * Turns a person's dates into an age text in three layers. LeeftijdTekstPersoon chooses the end
 * date, LeeftijdOpDatum the starting date and the "~", and LeeftijdTekst words the difference. An
 * empty text from a lower layer is passed on as it is.
 */
#include "person/Leeftijd.h"

#include "base/Translate.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"

namespace {

QString V(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

std::uint32_t Vandaag(std::uint32_t vandaag)
{
    return vandaag != 0 ? vandaag : objDate::Today();
}

} // namespace

QString LeeftijdTekst(std::uint32_t van, std::uint32_t tot, std::uint32_t vandaag)
{
    const objDate begin(van);
    if (objDate::IsLater(begin, objDate(tot)) || objDate::IsLater(begin, objDate(Vandaag(vandaag)))) return QString();
    // The difference comes back packed like a date, its fields holding years, months and days.
    const objDate d(DateDifference(van, tot));
    const std::uint32_t y = d.YearField();
    if (y > objDate::MaxYear) return QString();
    QString prefix;
    switch (d.Qualifier()) {
    case objDate::Before: prefix = QStringLiteral("<"); break;
    case objDate::About: prefix = QStringLiteral("±"); break;
    case objDate::After: prefix = QStringLiteral(">"); break;
    default: break;
    }
    const std::uint32_t m = d.MonthField();
    const std::uint32_t t = d.DayField();
    // Under a year the largest known unit is named alone: 12 days gives "12 dagen", 3 months and 5
    // days gives "3 maanden". A month field above 12 leaves "0".
    if (y == 0) {
        if (m == 0 && t <= 31)
            return prefix + QString::number(t) + QLatin1Char(' ') + (t == 1 ? V("dag") : V("dagen"));
        if (m <= 12) return prefix + QString::number(m) + QLatin1Char(' ') + (m == 1 ? V("maand") : V("maanden"));
        return prefix + QStringLiteral("0");
    }
    // A usable month, or a usable day when there are no months, makes the year count definite.
    if ((m <= 12 && m != 0) || (m == 0 && t <= 31)) return prefix + QString::number(y);
    // The month (or, without months, the day) is not known: one of two ages.
    if (!prefix.isEmpty()) return prefix + QString::number(y);
    // Here y is at least 1, so the subtraction cannot wrap; 40 gives "39 of 40".
    return QString::number(y - 1) + QLatin1Char(' ') + V("of") + QLatin1Char(' ') + QString::number(y);
}

std::uint32_t GeboorteOfDoopDatum(const PERSOON& persoon)
{
    return persoon.GeboorteDatum != 0 ? persoon.GeboorteDatum : persoon.DoopDatum;
}

QString LeeftijdOpDatum(const PERSOON& persoon, std::uint32_t datum, bool benaderd, std::uint32_t vandaag)
{
    const std::uint32_t begin = GeboorteOfDoopDatum(persoon);
    if (persoon.Vlag(PersoonVlag::Levenloos) || begin == 0) return QString();
    const QString tekst = LeeftijdTekst(begin, datum, vandaag);
    // The empty test prevents a "~" with no age behind it.
    if (!tekst.isEmpty() && (persoon.GeboorteDatum == 0 || benaderd)) return QStringLiteral("~") + tekst;
    return tekst;
}

QString LeeftijdTekstPersoon(const PERSOON& persoon, std::uint32_t vandaag)
{
    const bool overleden = persoon.Vlag(PersoonVlag::Overleden);
    if (!overleden) return LeeftijdOpDatum(persoon, Vandaag(vandaag), false, vandaag);
    if (persoon.OverlijdensDatum == 0 && persoon.BegraafDatum == 0) return QString();
    const std::uint32_t einde = persoon.OverlijdensDatum != 0 ? persoon.OverlijdensDatum : persoon.BegraafDatum;
    // The burial date stands in only when there is no death date, and then marks the age as
    // approximate.
    return LeeftijdOpDatum(persoon, einde, persoon.OverlijdensDatum == 0, vandaag);
}
