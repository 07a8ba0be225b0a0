#pragma once
// The publication privacy decision for one person copy: whether its data may be
// shown, with the reason written into the copy, and, when asked, the copy reduced
// to what may be shown. Whether it applies at all is decided per thread
// (nsStirwen::PrivacyPerThread). Every copy the person list hands out passes it.

#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstdint>

// 1 when the person may be shown (possibly reduced), 0 when not. With the filter
// off the reason says so and the result is 1; otherwise PrivacyRegels decides.
// The reason is always set; with verbergen a hidden person is reduced, which
// also empties the reason. huidigJaar 0 takes the year of today's date.
int MagPubliceren(const PersonenLijstBron& bron, PERSOON_REC& persoon, bool verbergen, std::int32_t huidigJaar = 0);
// The rules themselves, for a caller that decided the thread's entry itself.
int PrivacyRegels(const PersonenLijstBron& bron, const PrivacyInstellingen& instellingen, PERSOON_REC& persoon,
                  bool verbergen, std::int32_t huidigJaar = 0);
// Reduces the record by the first hiding setting that is on; the result is the
// decision returned for a hidden person. With none on the record is emptied as
// by PublishNothing (its reason kept): the filter never falls back to publishing.
int PrivacyAfschermen(const PrivacyInstellingen& instellingen, PERSOON_REC& persoon);
