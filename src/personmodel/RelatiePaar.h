#pragma once
// Two answers about the selected relation of an assembled person that the
// relation-form commands need before they change the form.

#include <cstdint>

class PersonComplete;

// What "Geen relatie" takes away: true when the selected relation has
// witnesses, a divorce kind or childless mark, or any of the thirteen event
// fields. The note stays and so does not count.
bool RelatieVerliestGegevens(const PersonComplete& persoon);

// The person the relation record of the selected relation names first when its
// form becomes a marriage: of a man and a woman the man; any other pair keeps
// its stored order, so that the witnesses kept under the first person stay in
// view; a pair without an order yet gets the shown person first, or his
// partner when the shown person is a woman. 0 without a selected relation.
std::int32_t HuwelijkEerstePersoon(const PersonComplete& persoon);
