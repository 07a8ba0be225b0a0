#pragma once
// Menu captions made from data (names, bookmark descriptions): every "&" is
// doubled, so that it shows as written and marks no mnemonic.

#include <QString>

inline QString MenuOpschrift(QString tekst)
{
    return tekst.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
