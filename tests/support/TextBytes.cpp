/*
 * Splits each UTF-16 code unit into two bytes, so '€' (U+20AC) gives AC 20 or 20 AC and a
 * surrogate pair gives four bytes.
 */
#include "support/TextBytes.h"

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 * text.size());
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray Utf16Be(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 * text.size());
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}
