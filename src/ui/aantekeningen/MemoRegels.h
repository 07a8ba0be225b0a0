#pragma once
// Memo texts are stored with CR LF line ends, as they were always written; a
// memo control works with line feeds.

#include <QString>

namespace MemoRegels {

// The memo's text as it is stored.
inline QString NaarOpslag(const QString& memo)
{
    QString uit = memo;
    uit.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return uit;
}

// A stored text as the memo shows it (a lone CR is a line end too).
inline QString NaarMemo(const QString& opgeslagen)
{
    QString uit = opgeslagen;
    uit.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    uit.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return uit;
}

} // namespace MemoRegels
