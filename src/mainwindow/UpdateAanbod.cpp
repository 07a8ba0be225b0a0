/*
 * Decides whether the update dialog is due, from packed dates and parsed versions handed in by the
 * caller. Lees builds the version triples that Beoordeel walks over, and UitstelNaAnnuleren makes
 * the date that a later Beoordeel tests against today.
 */
#include "mainwindow/UpdateAanbod.h"

#include "dates/objDate.h"
#include "platform/StwError.h"

#include <QDate>

#include <tuple>

namespace UpdateAanbod {

namespace {

// A whole calendar date of a packed value; none for anything else.
std::optional<QDate> AlsDatum(std::uint32_t packed)
{
    const objDate datum(packed);
    // A zero part or a set lowest bit rules the value out before QDate sees it; isValid then
    // refuses days such as 30 February.
    if (datum.Year() == 0 || datum.Month() == 0 || datum.Day() == 0 || (packed & 1u) != 0) return std::nullopt;
    const QDate d(int(datum.Year()), int(datum.Month()), int(datum.Day()));
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool Geldig(const StwVersion& v)
{
    return v.Status() == StwVersion::Valid;
}

} // namespace

std::optional<PluginVersies> Lees(const QString& versie, const QString& huidigeVersie,
                                  const QString& programmaVersie)
{
    if (versie.trimmed().isEmpty() || huidigeVersie.trimmed().isEmpty() || programmaVersie.trimmed().isEmpty())
        return std::nullopt;
    // StwVersion reports unreadable text by throwing StwError; one bad text drops the whole
    // triple. Other exceptions pass through.
    try {
        return PluginVersies{StwVersion(versie.trimmed(), false), StwVersion(huidigeVersie.trimmed(), false),
                             StwVersion(programmaVersie.trimmed(), false)};
    } catch (const StwError&) {
        return std::nullopt;
    }
}

std::int32_t UitstelNaAnnuleren(std::uint32_t vandaag)
{
    const std::optional<QDate> d = AlsDatum(vandaag);
    if (!d) return 0;
    // The step is made on a QDate so that month and year ends carry over: 31 December becomes 1
    // January.
    const QDate morgen = d->addDays(1);
    return static_cast<std::int32_t>(objDate::Pack(std::uint32_t(morgen.year()), std::uint32_t(morgen.month()),
                                                   std::uint32_t(morgen.day()), 0, false));
}

Uitkomst Beoordeel(std::int32_t showAutoUpdate, std::uint32_t vandaag, const StwVersion& programma,
                   const std::vector<PluginVersies>& plugins)
{
    const std::optional<QDate> tot = showAutoUpdate > 0 ? AlsDatum(std::uint32_t(showAutoUpdate)) : std::nullopt;
    const std::optional<QDate> nu = AlsDatum(vandaag);
    // Strictly before: an offer postponed to 11 March is held back on the 10th and can return on
    // the 11th. If either date is unreadable, no postponement applies.
    if (tot && nu && *nu < *tot) return {false, showAutoUpdate};
    Uitkomst uit;
    for (const PluginVersies& p : plugins) {
        if (!Geldig(p.versie) || !Geldig(p.huidigeVersie) || !Geldig(p.programmaVersie) || !Geldig(programma))
            continue;
        if (p.versie.IsOlderThan(p.huidigeVersie) && !p.programmaVersie.IsNewerThan(programma)) {
            uit.aanbod = true;
            break;
        }
    }
    return uit;
}

} // namespace UpdateAanbod
