#pragma once
// The small JSON text writer of the matching request. Every operation appends
// UTF-8 to one buffer, so a document is built in one reserved buffer without
// intermediate texts. The layout is fixed, because a request is recognised by
// the exact bytes of its document: " : " between a key and its value, no blank
// after a comma. Keys are the program's own literals and are written as given.

#include <QByteArray>
#include <QStringView>

#include <cstdint>

// "{".
void JsonObjectOpen(QByteArray& uit);
// "}", with "," when komma is set.
void JsonObjectClose(QByteArray& uit, bool komma);
// "\"name\" : [".
void JsonArrayOpen(QByteArray& uit, const char* naam);
// "]", with "," when komma is set.
void JsonArrayClose(QByteArray& uit, bool komma);
// "\"name\" : \"value\"" with the value escaped, and "," when komma is set.
void JsonStringPair(QByteArray& uit, const char* naam, QStringView waarde, bool komma);
// The same with a value that is already UTF-8 and needs no escaping (the
// program's own texts: dates, numbers, fixed words).
void JsonStringPair(QByteArray& uit, const char* naam, const QByteArray& waarde, bool komma);
// "\"name\" : number", the number in decimal without quotes.
void JsonIntPair(QByteArray& uit, const char* naam, std::int64_t getal, bool komma);

// Appends the text as UTF-8 for the inside of a JSON string: a backslash before
// every double quote and backslash; tab as \t; every other control character
// except CR and LF as \u00XX; "<", ">" and "&" as \u003c, \u003e and \u0026, so
// no markup reaches the message that carries the document unescaped. CR and LF
// pass (StripLineBreaks removes them from the whole document); a lone surrogate
// becomes U+FFFD. Any other character passes as it is.
void JsonEscape(QByteArray& uit, QStringView tekst);

// Removes every CR and LF byte of the text.
void StripLineBreaks(QByteArray& tekst);
