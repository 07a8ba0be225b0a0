#pragma once
// The words for a person's events, a parent link's sub-kind, the kinship of a
// related person and the names of relation forms and events. Pure functions.

#include "person/Perel.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>

// "levenloos geboren", "geboren", "gedoopt" or empty.
QString GeboorteTekst(const PERSOON& persoon);
// "levenloos geboren" (stillborn without birth date), "overleden", else BegravenTekst.
QString OverlijdenTekst(const PERSOON& persoon);
// By burial kind when a burial date is set, else empty.
QString BegravenTekst(const PERSOON& persoon);
// "[adoptie] ", "[pleeg] ", "[stief] ", "[wettig] " (translated, one space after) or empty.
QString RelatieMarker(const PEREL& relatie);
// The kinship word of the other person of the relation, generations away.
QString VerwantschapWoord(const PEREL& relatie, std::int32_t generaties, bool metMarker);
// The name of the relation form, as an event ("Samen gaan leven") or a noun ("Samenleven").
QString RelatieVormNaam(const PEREL& relatie, bool gebeurtenis, bool hoofdletter);
// The name of a marriage or partnership event by form and date source.
QString HuwelijkGebeurtenisNaam(const PEREL& relatie, bool gebeurtenis, bool hoofdletter);
// The translated generation prefix for n (3 "groot", 4 "overgroot", ... up to
// 65); empty for any other n.
QString GeneratieNaam(std::int32_t n);
