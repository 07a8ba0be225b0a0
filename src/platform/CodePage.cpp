#include "platform/CodePage.h"

#include "platform/StwError.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Single-byte pages are small enough to hold as tables: ICU is asked once per page
// for the character of each byte, and the reverse table is derived from that, so
// both directions agree and no converter object (which is not thread-safe) is
// shared between threads.
struct PageTable
{
    std::array<char16_t, 256> toUnicode{};
    std::vector<uint8_t> fromUnicode = std::vector<uint8_t>(0x10000, 0);
    std::vector<bool> mapped = std::vector<bool>(0x10000, false);
};

struct ConverterCloser
{
    void operator()(UConverter* c) const { ucnv_close(c); }
};

PageTable BuildTable(const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(icuName, &status));
    if (U_FAILURE(status))
        throw StwError(QStringLiteral("Tekenset %1 is niet beschikbaar.").arg(QLatin1String(icuName)));
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

    PageTable table;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        UChar out[4];
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(conv.get(), out, 4, &byte, 1, &status);
        // ICU follows IBM in swapping the controls 0x1A, 0x1C and 0x7F of the PC
        // pages; Windows and every file we meet keep the low half as ASCII.
        if (b < 0x80)
            table.toUnicode[static_cast<size_t>(b)] = static_cast<char16_t>(b);
        else if (U_SUCCESS(status) && n == 1)
            table.toUnicode[static_cast<size_t>(b)] = static_cast<char16_t>(out[0]);
        else
            table.toUnicode[static_cast<size_t>(b)] = u'\uFFFD';
    }
    // Downwards, so that should two bytes share a character the lower one is written.
    for (int b = 255; b >= 0; --b) {
        const char16_t c = table.toUnicode[static_cast<size_t>(b)];
        if (c == u'\uFFFD') continue;
        table.fromUnicode[c] = static_cast<uint8_t>(b);
        table.mapped[c] = true;
    }
    return table;
}

const PageTable& TableFor(CodePage page)
{
    switch (page) {
    case CodePage::Ibm850: {
        static const PageTable table = BuildTable("ibm-850_P100-1995");
        return table;
    }
    case CodePage::Ibm437: {
        static const PageTable table = BuildTable("ibm-437_P100-1995");
        return table;
    }
    case CodePage::MacRoman: {
        static const PageTable table = BuildTable("macos-0_2-10.2");
        return table;
    }
    case CodePage::Windows1252:
        break;
    }
    static const PageTable table = BuildTable("windows-1252");
    return table;
}

} // namespace

QString CodePageToUnicode(QByteArrayView bytes, CodePage page)
{
    const PageTable& table = TableFor(page);
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table.toUnicode[static_cast<uint8_t>(bytes[i])];
    return result;
}

QByteArray UnicodeToCodePage(QStringView text, CodePage page, bool* lossless)
{
    const PageTable& table = TableFor(page);
    QByteArray result;
    result.reserve(text.size());
    bool all = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i; // no page here holds a character outside the BMP
        else if (table.mapped[c]) {
            result.append(static_cast<char>(table.fromUnicode[c]));
            continue;
        }
        result.append(CodePageSubstitute);
        all = false;
    }
    if (lossless) *lossless = all;
    return result;
}

bool CodePageCanHold(QStringView text, CodePage page)
{
    const PageTable& table = TableFor(page);
    for (const QChar ch : text)
        if (!table.mapped[ch.unicode()]) return false;
    return true;
}
