#pragma once
// The messages of the tree's record operations: an error through the shared
// message dialog of the window layer (StamboomDiensten::Fout), or the store's
// error sink while none is installed.

#include "base/Translate.h"
#include "tree/StamboomDiensten.h"
#include "store/StoreFileSupport.h"

#include <QString>

inline void ToonRecordFout(const QString& tekst)
{
    const StamboomDiensten d = HuidigeStamboomDiensten();
    if (d.Fout)
        d.Fout(tekst);
    else
        store_support::ShowError(tekst);
}

// The translated text of a message of the record operations.
inline QString RecordTekst(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}
