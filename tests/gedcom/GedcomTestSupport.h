#pragma once
// Shared helpers of the GEDCOM tests: a file read as the import reads it, and
// the output of the writer gathered in memory.

#include "base/libMemory.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomWriter.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

// What the import's first steps make of a file: the reading step, then the
// character-set check with its ANSEL conversion.
struct ImportResult
{
    int encoding = -1;
    int kind = -1;
    QString text;  // the text after the check
    QString error; // the message of a refusal
    QStringList log;
};

inline ImportResult ImportBytes(const TempDir& dir, const QByteArray& bytes)
{
    ImportResult result;
    const QString path = dir.Write(QStringLiteral("bestand.ged"), bytes);
    int encoding = -1;
    std::optional<QString> text;
    try {
        text = ReadGedcomFile(path, encoding);
        result.encoding = encoding;
        Gedcom gedcom;
        if (text) {
            gedcom.text = reinterpret_cast<char16_t*>(text->data());
            gedcom.length = text->size();
        }
        gedcom.encoding = encoding;
        gedcom.onLog = [&result](const QString& line, int) { result.log.append(line); };
        gedcom.CheckCharacterSet();
        result.kind = gedcom.charsetKind;
        result.text = QString::fromUtf16(gedcom.text, static_cast<qsizetype>(gedcom.length));
    } catch (const StwError& error) {
        result.error = error.Message();
    }
    return result;
}

// Everything a writer writes, in one byte array.
struct WriterOutput
{
    QByteArray bytes;
    int blocks = 0;
    GedcomWriter::Sink Sink()
    {
        return [this](const char* data, qsizetype size) {
            bytes.append(data, size);
            ++blocks;
            return true;
        };
    }
};

// The lines of UTF-8 output without their CR LF.
inline QStringList OutputLines(const QByteArray& utf8)
{
    QStringList lines = QString::fromUtf8(utf8).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A failing round is repeated with STW_FUZZ_SEED set to the seed it reports.
inline std::uint32_t TestSeed()
{
    bool ok = false;
    const std::uint32_t given = qEnvironmentVariable("STW_FUZZ_SEED").toUInt(&ok);
    const std::uint32_t seed = ok ? given : std::random_device{}();
    std::printf("seed %u (STW_FUZZ_SEED repeats it)\n", seed);
    return seed;
}
