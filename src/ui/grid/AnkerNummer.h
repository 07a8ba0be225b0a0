#pragma once
// The person number an anchor of a grid cell names: digits only, 1 to
// 4294967295; 0 for anything else (signs, blanks, larger numbers, names).

#include <QString>

#include <cstdint>

inline std::uint32_t AnkerPersoonNummer(const QString& anker)
{
    if (anker.isEmpty() || anker.size() > 10) return 0;
    for (const QChar c : anker)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const qulonglong n = anker.toULongLong(&ok);
    return ok && n <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(n) : 0;
}
