#pragma once
// What the tree's record operations share: their error messages, through the
// shared message dialog of the window layer (StamboomDiensten::Fout) or the
// store's error sink while none is installed, and the privacy question of a
// person's details.

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "person/Privacy.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "store/StoreFileSupport.h"

#include <QString>

inline void ToonRecordFout(const QString& tekst)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    if (d.Fout)
        d.Fout(tekst);
    else
        StoreSupport::ShowError(tekst);
}

// The translated text of a message of the record operations.
inline QString RecordTekst(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

// Whether the details of the person may be shown on the calling thread. The
// decision is taken on the list's own record: a copy the filter already hid
// (an excluded person is emptied) would pass a second decision.
inline bool MagDetailsTonen(const Stamboom& boom, std::uint32_t persoon)
{
    // The decision's first two steps, which publish every record: the filter
    // is off, or the calling thread does not apply it. Bulk reads (a selection
    // over every person) then copy no record and build no reason.
    if (!boom.Privacy().Active || !nsStirwen::PrivacyForCurrentThread()) return true;
    PERSOON_REC kopie = boom.Personenlijst().Find(persoon).value_or(PERSOON_REC(0));
    return boom.MagTonen(kopie, false);
}
