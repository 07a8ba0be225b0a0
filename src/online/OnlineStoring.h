#pragma once
// Why online matching stopped in this run, for the online tab: no connection,
// the broker refused the program's sign-in, or the token attempts ran out. It
// also holds the persons whose search was dropped because of it, so their
// result button shows the cause in place of a "0" that would read as
// "searched, nothing found".
//
// A stop for no connection or a refused sign-in may pass: the first display of
// a person after the wait (kWachttijdMs unless a test sets another) lifts it,
// and each dropped person is asked for again, forced, when it is shown next
// (its match record says it was just asked for). Running out of token
// attempts lasts for the rest of the run. Main thread only.

#include <QString>

#include <cstdint>

namespace OnlineStoring {

enum class Oorzaak
{
    Geen,
    GeenVerbinding,
    NietAangemeld,
    TeVeelPogingen,
};

inline constexpr std::int64_t kWachttijdMs = 5 * 60 * 1000;

// The cause in the tab's words ("geen verbinding", "niet aangemeld",
// "te veel pogingen"); empty for Geen.
QString Tekst(Oorzaak oorzaak);

// Records a cause from now on (a later cause replaces an earlier one; too
// many attempts is never replaced by a passing cause).
void Meld(Oorzaak oorzaak);
Oorzaak Huidig();
// The person's search could not run because of the current cause.
void NietGezocht(std::int32_t persoon);
bool IsNietGezocht(std::int32_t persoon);
// Whether the wait of a passing cause is over (false for Geen and for too
// many attempts).
bool MagOpnieuw();
// The cause has passed (the wait is over, a search went through); the dropped
// persons stay to be asked for again.
void Hervat();
// With no cause left: whether the person's search was dropped, forgetting it.
bool NeemHerhaling(std::int32_t persoon);
// Forgets the cause and the persons (the user or the settings set the state,
// another tree).
void Wis();

// Tests: the wait in place of kWachttijdMs (negative: the default).
void ZetWachttijd(std::int64_t ms);

} // namespace OnlineStoring
