// Random and mutated template texts read by the tokenizer under the address and
// undefined-behaviour sanitizers, in copy mode (with and without the test
// context) and in peek mode: whatever the text, every answer is an entry of the
// table, the reader's line number agrees with the line feeds before its
// position, copy mode never writes more than the marked operators add, and a
// peek that finds nothing leaves the reader where it was unless it read a comment.
// And templates with joined libraries read through the report engine's template
// stream and written to a report file: the same tokens and output as the text in
// memory, lines inside the texts read.

#include "FuzzTools.h"
#include "base/TextFile.h"
#include "reports/ExtendedFile.h"
#include "tags/TagTokens.h"

#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char16_t* const kPieces[] = {
    u"_SURN", u"_BIRTDATE", u"_CODE", u"_BEGI", u"_END", u"_ELSE", u"_FUNCBEGI", u"_RELABEGI", u"_RELAEND",
    u"[&", u"&]", u"[:", u":]", u"[?", u"?]", u":.", u":", u"[", u"&", u"?", u"(", u")", u",", u".",
    u"<", u">", u"!", u"=", u"<=", u"!=", u" ", u"\t", u"\r", u"\n", u"\r\n", u"\n    ", u"\v", u"\f",
    u"\x00A0", u"\x2028", u"\x3000", u"\xD800", u"\xDBFF", u"\xDC00", u"\xDFFF", u"\x00C0", u"\x00FE",
    u"\x00FF", u"\x00D7", u"_", u"x", u"9", u"_surn", u"Aap", u"\"tekst\"",
};

QString RandomTemplate(std::mt19937& rng)
{
    QString text;
    const int pieces = int(rng() % 60);
    for (int i = 0; i < pieces; ++i) {
        const unsigned pick = rng() % 16;
        if (pick == 0)
            text += QChar(char16_t(rng() % 0x10000));
        else if (pick == 1)
            text += QChar(u'\0');
        else if (pick == 2)
            text += QString(int(90 + rng() % 40), QChar(char16_t(u'A' + rng() % 26))); // around the longest word
        else
            text += QString::fromUtf16(kPieces[rng() % std::size(kPieces)]);
    }
    // Now and then a comment or a bracket lead at the very end.
    switch (rng() % 6) {
    case 0: text += u":."; break;
    case 1: text += u":"; break;
    case 2: text += u"["; break;
    case 3: text += u"?"; break;
    default: break;
    }
    return text;
}

QString Mutate(const QString& text, std::mt19937& rng)
{
    return FuzzMutate(text, rng, kPieces, 8, 4);
}

std::int32_t LinesBefore(const QString& text, qsizetype position)
{
    return 1 + std::int32_t(QStringView(text).left(position).count(u'\n'));
}

void CheckCopy(TagTokens& tokens, const QString& text, std::int32_t context)
{
    TagText::Reader in(text);
    TagText::Writer out;
    qsizetype names = 0;
    for (int steps = 0;; ++steps) {
        ASSERT_LE(steps, text.size() + 1);
        std::int32_t index = -1;
        const std::int32_t token = tokens.Next(in, out, index, TagTokens::CopyMode, context);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, tokens.Count());
        ASSERT_EQ(token, tokens.At(index).token);
        ASSERT_LE(in.Position(), text.size());
        ASSERT_EQ(in.Line(), LinesBefore(text, in.Position()));
        if (token == 0)
            break;
        names += tokens.At(index).nameLength;
    }
    // Only the test context adds characters: four around each operator.
    const qsizetype limit = context == TagTokens::kTestContext ? 5 * text.size() : text.size();
    ASSERT_LE(out.Text().size() + names, limit);
}

void CheckPeek(TagTokens& tokens, const QString& text)
{
    TagText::Reader in(text);
    TagText::Writer out;
    for (int steps = 0; steps <= 2 * text.size() + 2; ++steps) {
        const qsizetype before = in.Position();
        std::int32_t index = -1;
        const std::int32_t token = tokens.Peek(in, out, index);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, tokens.Count());
        ASSERT_EQ(token, tokens.At(index).token);
        ASSERT_TRUE(out.Text().isEmpty());
        ASSERT_EQ(in.Line(), LinesBefore(text, in.Position()));
        if (token == 0) {
            if (!QStringView(text).mid(before).startsWith(u":.")) {
                ASSERT_EQ(in.Position(), before);
            }
            // Step over one character to look at the next place.
            if (in.GetChar() == 0 && in.Position() == before)
                return;
        }
    }
}

TEST(TagTokensFuzz, RandomTemplatesInCopyAndPeekMode)
{
    std::mt19937 rng(FuzzSeed());
    TagTokens tokens;
    ASSERT_TRUE(tokens.DefineFunction(u"Aap", TagMark{0, 1}));
    for (int round = 0; round < 4000; ++round) {
        const QString text = RandomTemplate(rng);
        CheckCopy(tokens, text, 0);
        CheckCopy(tokens, text, TagTokens::kTestContext);
        CheckPeek(tokens, text);
        if (HasFatalFailure())
            return;
    }
}

TEST(TagTokensFuzz, MutatedTemplates)
{
    std::mt19937 rng(FuzzSeed());
    const QString base = QString::fromUtf16(u"[?_SURN = \"Jansen\"?]_BEGI\n  _SURN, _NAMEFIRS :. naam\n_ELSE\n"
                         u"[&_BIRTDATE(jjjj)&][:_DEATDATE:]\n_RELABEGI(_MARR)\t_RELASTAR _RELAEND\n_END\n");
    TagTokens tokens;
    for (int round = 0; round < 4000; ++round) {
        const QString text = Mutate(base, rng);
        CheckCopy(tokens, text, 0);
        CheckCopy(tokens, text, TagTokens::kTestContext);
        CheckPeek(tokens, text);
        if (HasFatalFailure())
            return;
    }
}

// The UTF-8 form a report file holds: lone surrogates become U+FFFD.
QByteArray ReportBytes(const QString& text)
{
    QString clean;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
        } else {
            clean += c.isSurrogate() ? QChar(0xFFFD) : c;
        }
    }
    return clean.toUtf8();
}

// The template stream ends at a NUL only where a token starts; the text in memory
// ends at any NUL. The joined texts here have none, so both must agree.
QString WithoutNul(QString text)
{
    return text.replace(QChar(0), QChar(u'0'));
}

TEST(TagTokensFuzz, JoinedTemplatesThroughTheTemplateStreamToAReportFile)
{
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    const QString base = QString::fromUtf16(u"[?_SURN = \"Jansen\"?]_BEGI\n  _SURN, _NAMEFIRS :. naam\n_ELSE\n"
                         u"[&_BIRTDATE(jjjj)&][:_DEATDATE:]\n_RELABEGI(_MARR)\t_RELASTAR _RELAEND\n_END\n");
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        auto randomText = [&] { return WithoutNul(rng() % 2 ? RandomTemplate(rng) : Mutate(base, rng)); };
        QString mainPath = dir.Write(QStringLiteral("t.qsj"), kUtf16LeBom + Utf16Le(randomText()));
        extendedFile in(mainPath, extendedFile::Overwrite);
        if (in.Open("rb") == 0) continue; // nothing after the byte-order mark
        // What the stream holds: each text as read, a line break before a text
        // joined after one that does not end with a line feed.
        int encoding = 0;
        QString joined = ReadTextFileInBuffer(mainPath, encoding).value_or(QString());
        QStringList names{QString()};
        const int libraries = int(rng() % 3);
        for (int l = 0; l < libraries; ++l) {
            const QString lib = dir.Write(QStringLiteral("l%1.qsjl").arg(l), kUtf16LeBom + Utf16Le(randomText()));
            if (in.Join(lib) != 1) continue;
            if (joined.isEmpty() || !joined.endsWith(u'\n')) joined += u"\r\n";
            joined += ReadTextFileInBuffer(lib, encoding).value_or(QString());
            names << lib;
        }
        ASSERT_EQ(in.Size(), joined.size());
        const std::int64_t lines = in.LineTable()[in.LineTable().Count() - 1].EindRegel + 1;
        const std::int32_t context = rng() % 2 ? 0 : TagTokens::kTestContext;

        TagTokens memoryTokens;
        TagText::Reader memory(joined);
        TagText::Writer memoryOut;
        std::vector<std::int32_t> expected;
        for (int steps = 0;; ++steps) {
            ASSERT_LE(steps, joined.size() + 1);
            std::int32_t index = 0;
            const std::int32_t token = memoryTokens.Next(memory, memoryOut, index, TagTokens::CopyMode, context);
            expected.push_back(index);
            if (token == 0) break;
        }

        QString reportPath = dir.FilePath(QStringLiteral("out.html"));
        extendedFile report(reportPath, extendedFile::Overwrite);
        report.Open("w");
        TagTokens tokens;
        std::vector<std::int32_t> found;
        for (int steps = 0;; ++steps) {
            ASSERT_LE(steps, joined.size() + 1);
            std::int32_t index = -1;
            const std::int32_t token = tokens.Next(in, report, index, TagTokens::CopyMode, context);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, tokens.Count());
            ASSERT_EQ(token, tokens.At(index).token);
            ASSERT_GE(in.CurrentLine(), 1);
            ASSERT_LE(in.Line(), lines);
            ASSERT_TRUE(names.contains(in.CurrentFileName()));
            found.push_back(index);
            if (token == 0) break;
        }
        report.Close();
        ASSERT_EQ(found, expected);
        ASSERT_EQ(dir.Read(QStringLiteral("out.html")), ReportBytes(memoryOut.Text()));
    }
}

} // namespace
