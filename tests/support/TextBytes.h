#pragma once
// Byte forms of texts for file fixtures.

#include <QByteArray>
#include <QString>

// The UTF-16 little-endian bytes of a text, without a byte-order mark.
QByteArray Utf16Le(const QString& text);
// The UTF-16 big-endian bytes of a text, without a byte-order mark.
QByteArray Utf16Be(const QString& text);

// The UTF-16 byte-order marks: FF FE (little-endian) and FE FF (big-endian).
inline const QByteArray kUtf16LeBom("\xFF\xFE", 2);
inline const QByteArray kUtf16BeBom("\xFE\xFF", 2);
