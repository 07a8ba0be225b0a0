/*
 * Decides whether online matching can run and gives the entries that work on the tree's own match
 * records. Kies picks an address, tests it step by step and derives the state and column width
 * from the outcome. InstalleerMatchOpslag fills three entries of the given struct.
 */
#include "mainwindow/OnlineDelen.h"

#include "base/nsStirwen.h"
#include "online/OnlineDiensten.h"
#include "settings/OnlineService.h"
#include "tree/Stamboom.h"

namespace OnlineDelen {

Keuze Kies(const Invoer& invoer)
{
    Keuze k;
    k.adres = nsStirwen::ChooseQuarnEndpoint(invoer.testBinary, invoer.callPublic, invoer.publiekAdres);
    // The local test address is exempt from the partner id test below, but not from the address
    // test.
    const bool lokaal = !k.adres.isEmpty() && k.adres == nsStirwen::QuarnTestUrl();
    if (k.adres.isEmpty())
        k.reden = QStringLiteral("geen adres van de makelaar");
    else if (!OnlineDiensten::AdresToegestaan(QUrl(k.adres, QUrl::StrictMode)))
        k.reden = QStringLiteral("adres van de makelaar niet toegestaan: ") + k.adres;
    else if (!lokaal && invoer.partnerId.trimmed().isEmpty())
        k.reden = QStringLiteral("geen PartnerId");
    else if (invoer.callPublic && OnlineDiensten::ServiceBasis(invoer.matchingAdres).isEmpty())
        k.reden = invoer.matchingAdres.trimmed().isEmpty()
                      ? QStringLiteral("geen MatchingUrl")
                      : QStringLiteral("MatchingUrl niet toegestaan: ") + invoer.matchingAdres.trimmed();
    // The chain above stops at the first failed test, and an empty reason is the sole sign of
    // success.
    k.ingesteld = k.reden.isEmpty();
    if (!k.ingesteld) k.adres.clear();
    k.status = invoer.useOnlineServices && invoer.useMyHeritage && k.ingesteld ? 0 : 3;
    // Comes after the preference test and replaces its result: a paused test run with the
    // preferences off gives 2, and so a column of 50.
    if (invoer.testSchakelaar && invoer.gepauzeerd && k.ingesteld) k.status = 2;
    k.kolomBreedte = k.status == 3 ? 0 : 50;
    return k;
}

QString NietIngesteldMelding()
{
    return Nsprogrammasettings::MatchingNotConfiguredText();
}

void InstalleerMatchOpslag(Online& online)
{
    online.openMatch = [](Stamboom& boom, std::uint32_t persoon) {
        const MyHeritageMatch match = boom.MatchVanPersoon(std::int32_t(persoon), 1);
        // Person number 0 marks a missing record, and OpenMatch is then not called.
        return match.personNumber != 0 && boom.OpenMatch(match);
    };
    online.resultaatHint = [](Stamboom& boom, std::uint32_t persoon) {
        return boom.OnlineResultaatHint(persoon, false);
    };
    online.matchesWissen = [](Stamboom& boom) { (void)boom.MatchesWissen(); };
}

} // namespace OnlineDelen
