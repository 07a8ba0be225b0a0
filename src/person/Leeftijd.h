#pragma once
// Ages and periods of a person as text: the period between two dates ("2
// maanden", "±40", "39 of 40"), the age of a person at a date or at death, and
// the birth-or-baptism date they start from. They need no tree.

#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>

// The period from one packed date to another; empty when van is later than tot
// or than today, or when no year can be given. vandaag 0: today's date.
QString LeeftijdTekst(std::uint32_t van, std::uint32_t tot, std::uint32_t vandaag = 0);
// The birth date, else the baptism date, else 0.
std::uint32_t GeboorteOfDoopDatum(const PERSOON& persoon);
// The person's age at the date; "~" before it when it rests on the baptism date
// or benaderd is set; empty for a stillborn person and without birth and
// baptism date.
QString LeeftijdOpDatum(const PERSOON& persoon, std::uint32_t datum, bool benaderd, std::uint32_t vandaag = 0);
// The age at death (the burial date, approximate, when there is no death date),
// or today for a living person; empty for a deceased person without either date.
QString LeeftijdTekstPersoon(const PERSOON& persoon, std::uint32_t vandaag = 0);
