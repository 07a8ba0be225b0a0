// Random and mutated templates, in random encodings, read through the template
// stream with libraries joined, copied the way the engine copies text (white
// space, block-tag line breaks, pushed-back characters, marks) and written to a
// report file, under the address and undefined-behaviour sanitizers: whatever
// the bytes, nothing is read or written outside the stream's memory, the file
// holds exactly the UTF-8 form of what was written, and the reported lines stay
// inside the texts read.

#include "reports/ExtendedFile.h"

#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char16_t* const kPieces[] = {
    u"_SURN", u"_BLOK", u":.", u":. comment\n", u"[&", u"&]", u"[:", u":]", u"[?", u"?]", u"[", u":", u"&", u"?",
    u"\r\n", u"\n", u"\n    ", u"\t", u" ", u"\u3000", u"\u00A0", u"é", u"\U0001F600", u"\xD800", u"\xDC00",
    u"(", u")", u"|", u"=", u"<=", u"!=", u"x", u"123",
};

QString RandomText(std::mt19937& rng)
{
    QString text;
    const int pieces = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % 12) {
        case 0: text += QString(int(100 + rng() % 60), QChar(u'a' + char16_t(rng() % 26))); break; // a long word
        case 1: text += QChar(char16_t(0)); break;
        case 2: text += QChar(char16_t(rng() % 0x10000)); break;
        default: text += QString::fromUtf16(kPieces[rng() % std::size(kPieces)]); break;
        }
    }
    if (rng() % 3 == 0) text += rng() % 2 ? QStringLiteral(":") : QStringLiteral("[");
    return text;
}

QByteArray Encode(const QString& text, std::mt19937& rng)
{
    QByteArray bytes;
    switch (rng() % 5) {
    case 0: bytes = text.toUtf8(); break;
    case 1: bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8(); break;
    case 2: bytes = kUtf16LeBom + Utf16Le(text); break;
    case 3: bytes = kUtf16BeBom + Utf16Be(text); break;
    default: bytes = text.toLatin1(); break;
    }
    // Mutations: flipped, dropped and inserted bytes.
    const int hits = int(rng() % 4);
    for (int h = 0; h < hits && !bytes.isEmpty(); ++h) {
        const qsizetype at = qsizetype(rng() % std::uint32_t(bytes.size()));
        switch (rng() % 3) {
        case 0: bytes[at] = char(rng()); break;
        case 1: bytes.remove(at, 1); break;
        default: bytes.insert(at, char(rng())); break;
        }
    }
    return bytes;
}

// The UTF-8 form the report file must hold: lone surrogates become U+FFFD.
QByteArray ReferenceUtf8(const QString& text)
{
    QString clean;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
        } else if (c.isSurrogate()) {
            clean += QChar(0xFFFD);
        } else {
            clean += c;
        }
    }
    return clean.toUtf8();
}

} // namespace

TEST(ExtendedFileFuzz, RandomTemplatesCopyJoinAndWrite)
{
    std::mt19937 rng(20261214);
    TempDir dir;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        QString main = dir.Write(QStringLiteral("t.qsj"), Encode(RandomText(rng), rng));
        QString textOutput;
        QString reportPath = dir.FilePath(QStringLiteral("out.html"));
        {
            extendedFile in(main, rng() % 2 ? extendedFile::IfNewer : extendedFile::Overwrite);
            if (in.Open("rb") == 0) continue;
            const int libraries = int(rng() % 3);
            QStringList names{QString()};
            for (int l = 0; l < libraries; ++l) {
                const QString lib = dir.Write(QStringLiteral("l%1.qsjl").arg(l), Encode(RandomText(rng), rng));
                if (in.Join(lib) == 1) names << lib;
            }
            const std::int64_t lines = in.LineTable()[in.LineTable().Count() - 1].EindRegel + 1;

            extendedFile text(textOutput, extendedFile::TextMode);
            text.Open("w");
            extendedFile report(reportPath, extendedFile::Overwrite);
            report.Open("w");
            StwMark mark;
            int steps = 0;
            for (;;) {
                if (++steps > 1000000) FAIL() << "no progress";
                const char16_t c = in.CopyWhitespace(text);
                EXPECT_GE(in.CurrentLine(), 1);
                EXPECT_LE(in.Line(), lines);
                EXPECT_TRUE(names.contains(in.CurrentFileName()));
                if (c == 0) break;
                switch (rng() % 6) {
                case 0: in.SkipLineBreak(); break;
                case 1: in.SetMark(mark); break;
                case 2:
                    if (mark.Position <= in.Position()) in.GotoMark(mark);
                    mark = StwMark{};
                    in.SetMark(mark);
                    break;
                case 3: (void)in.NextNonBlank(); break;
                default: break;
                }
                in.UngetChar(c);
                const char16_t again = in.GetChar();
                text.Write(again);
            }
            // One code unit at a time, as the engine writes.
            for (const QChar u : textOutput)
                report.Write(char16_t(u.unicode()));
            report.Close();
        }
        QFile file(reportPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), ReferenceUtf8(textOutput));
    }
}
