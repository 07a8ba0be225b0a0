/*
 * Builds a JSON text by appending fragments to a buffer the caller owns. The pair writers and the
 * array opener share one key writer, and a QStringView value passes through the escaper before its
 * closing quote is added. Nothing tracks nesting: the caller opens and closes in order and sets
 * komma when another element follows.
 */
#include "online/JsonTekst.h"

#include <algorithm>
#include <cstring>

namespace {

// The key is not escaped: a quote or backslash in naam would break the document. The 4 counts the
// closing quote, blank, colon and blank.
void Sleutel(QByteArray& uit, const char* naam)
{
    uit.append('"');
    uit.append(naam);
    uit.append("\" : ", 4);
}

// The ranges pick the shortest UTF-8 form: U+00E9 falls below 0x800 and gives C3 A9. Surrogate
// values are not refused here, so JsonEscape resolves them first.
void Utf8(QByteArray& uit, char32_t c)
{
    if (c < 0x80) {
        uit.append(char(c));
    } else if (c < 0x800) {
        uit.append(char(0xC0 | (c >> 6)));
        uit.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        uit.append(char(0xE0 | (c >> 12)));
        uit.append(char(0x80 | ((c >> 6) & 0x3F)));
        uit.append(char(0x80 | (c & 0x3F)));
    } else {
        uit.append(char(0xF0 | (c >> 18)));
        uit.append(char(0x80 | ((c >> 12) & 0x3F)));
        uit.append(char(0x80 | ((c >> 6) & 0x3F)));
        uit.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

void JsonObjectOpen(QByteArray& uit)
{
    uit.append('{');
}

void JsonObjectClose(QByteArray& uit, bool komma)
{
    uit.append(komma ? "}," : "}");
}

void JsonArrayOpen(QByteArray& uit, const char* naam)
{
    Sleutel(uit, naam);
    uit.append('[');
}

void JsonArrayClose(QByteArray& uit, bool komma)
{
    uit.append(komma ? "]," : "]");
}

void JsonStringPair(QByteArray& uit, const char* naam, QStringView waarde, bool komma)
{
    Sleutel(uit, naam);
    uit.append('"');
    JsonEscape(uit, waarde);
    uit.append(komma ? "\"," : "\"");
}

void JsonStringPair(QByteArray& uit, const char* naam, const QByteArray& waarde, bool komma)
{
    Sleutel(uit, naam);
    uit.append('"');
    // Goes in byte for byte, so a quote inside waarde would end the string early.
    uit.append(waarde);
    uit.append(komma ? "\"," : "\"");
}

void JsonIntPair(QByteArray& uit, const char* naam, std::int64_t getal, bool komma)
{
    Sleutel(uit, naam);
    uit.append(QByteArray::number(qlonglong(getal)));
    if (komma) uit.append(',');
}

void JsonEscape(QByteArray& uit, QStringView tekst)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const qsizetype n = tekst.size();
    // Runs of plain ASCII (nearly every name and place) go in whole.
    char run[128];
    std::size_t inRun = 0;
    const auto leeg = [&] {
        if (inRun) uit.append(run, qsizetype(inRun));
        inRun = 0;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = tekst[i].unicode();
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' && c != u'<' && c != u'>' && c != u'&') {
            run[inRun++] = char(c);
            if (inRun == sizeof run) leeg();
            continue;
        }
        // The pending run goes out first, or the character handled below would land ahead of the
        // text before it.
        leeg();
        switch (c) {
        case u'"':
            uit.append("\\\"", 2);
            continue;
        case u'\\':
            uit.append("\\\\", 2);
            continue;
        case u'\t':
            uit.append("\\t", 2);
            continue;
        case u'\r':
        case u'\n':
            uit.append(char(c));
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == u'<' || c == u'>' || c == u'&') {
            // For "<", 0x3C, the two nibbles give the digits 3 and c. Two fixed zeros suffice,
            // since c is below 0x80 here.
            const char code[6] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
            uit.append(code, 6);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && tekst[i + 1].unicode() >= 0xDC00 &&
                   tekst[i + 1].unicode() <= 0xDFFF) {
            // The ++i consumes the low half as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            const char32_t laag = tekst[++i].unicode();
            Utf8(uit, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (laag - 0xDC00));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            Utf8(uit, 0xFFFD);
        } else {
            Utf8(uit, c);
        }
    }
    leeg();
}

void StripLineBreaks(QByteArray& tekst)
{
    // Most documents have none: looked for before anything is moved.
    if (!std::memchr(tekst.constData(), '\n', std::size_t(tekst.size())) &&
        !std::memchr(tekst.constData(), '\r', std::size_t(tekst.size())))
        return;
    // The kept bytes shift forward in their order; what stands from eind on is leftover and is cut
    // off.
    const auto eind =
        std::remove_if(tekst.begin(), tekst.end(), [](char c) { return c == '\r' || c == '\n'; });
    tekst.truncate(eind - tekst.begin());
}
