/*
 * Builds the status bar's texts from a stored person record and picks the picture number of the
 * online panel. Both public functions work from their arguments and touch no window. Labels are
 * translated and the number follows the locale, while dates are written numerically.
 */
#include "mainwindow/Statusbalk.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "store/StoredRecords.h"

#include <utility>

namespace Statusbalk {

namespace {

// The date and, when set, the time as hours and minutes; empty without a date.
QString DatumTijd(std::uint32_t datum, std::uint32_t tijd)
{
    if (datum == 0) return {};
    QString tekst = objDate(datum).Text(DateTextType::Numeric);
    if (tijd != 0) tekst += QLatin1Char(' ') + objTime(tijd).Text(1);
    return tekst;
}

} // namespace

Teksten PersoonTeksten(const PERSOON& persoon, const QLocale& locale)
{
    Teksten t;
    if (persoon.Nummer == 0) return t;
    t.id = Vertaal(QStringLiteral("Intern#")) + QStringLiteral(": ") +
           locale.toString(static_cast<qulonglong>(persoon.Nummer));
    if (persoon.AanmaakDatum != 0) {
        QString tekst = DatumTijd(persoon.AanmaakDatum, persoon.AanmaakTijd);
        // The space added here and the one inside the literal together give two spaces before the
        // word.
        if (persoon.Herkomst == 2) tekst += QLatin1Char(' ') + QStringLiteral(" (GEDCOM)");
        t.nieuw = Vertaal(QStringLiteral("Toegevoegd")) + QLatin1Char(' ') + tekst;
    }
    if (persoon.WijzigDatum != 0)
        t.wijzig = Vertaal(QStringLiteral("Gewijzigd")) + QLatin1Char(' ') +
                   DatumTijd(persoon.WijzigDatum, persoon.WijzigTijd);
    return t;
}

int OnlineBeeld(bool testMode, bool boomOpen, bool wachtrijVol, int onlineState)
{
    if (!testMode || !boomOpen) return -1;
    // The queue is tested before the online state: with requests waiting and state 3 the answer is
    // still 10.
    if (wachtrijVol) return 10;
    return onlineState == 0 ? 12 : -1;
}

} // namespace Statusbalk
