/*
 * Checks the bytes of the JSON that match requests are built from. The JsonTekst writers append to
 * a QByteArray that the caller passes in, so the calls must come in document order; WriteDateJson
 * instead returns the text of one packed date. Most results are compared with literals byte by
 * byte. One case hands the output to QJsonDocument, so that a reader independent of the writers
 * judges the escapes as well.
 */
#include "online/JsonTekst.h"
#include "online/MatchingRequestJson.h"

#include "dates/objDate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// JsonEscape appends to its buffer, so starting from an empty one gives the escaped text alone,
// without quotes around it.
QByteArray Escaped(const QString& tekst)
{
    QByteArray uit;
    JsonEscape(uit, tekst);
    return uit;
}

} // namespace

TEST(JsonTekst, WritersKeepTheFixedLayout)
{
    QByteArray uit;
    JsonObjectOpen(uit);
    // The last argument asks for a comma after the value. The caller has to know whether another
    // member follows: "b" gets one because "c" comes next, "d" gets none because it ends its
    // object.
    JsonStringPair(uit, "a", QStringLiteral("x"), true);
    JsonIntPair(uit, "b", -12, true);
    JsonArrayOpen(uit, "c");
    JsonObjectOpen(uit);
    JsonStringPair(uit, "d", QByteArray("1"), false);
    // Closing with true writes the comma between the two array elements; the second object closes
    // with false because the array ends after it.
    JsonObjectClose(uit, true);
    JsonObjectOpen(uit);
    JsonObjectClose(uit, false);
    JsonArrayClose(uit, false);
    JsonObjectClose(uit, false);
    EXPECT_EQ(uit, QByteArray(R"({"a" : "x","b" : -12,"c" : [{"d" : "1"},{}]})"));
}

TEST(JsonTekst, EscapeTable)
{
    // Input is UTF-16 and the expected bytes are UTF-8. U+1F600 takes two code units and becomes
    // the four bytes F0 9F 98 80; a surrogate without its partner becomes EF BF BD, the
    // replacement character, and the x beside it survives.
    const struct
    {
        QString tekst;
        QByteArray verwacht;
    } gevallen[] = {
        {QStringLiteral("plain"), "plain"},
        {QStringLiteral("a\"b"), R"(a\"b)"},
        {QStringLiteral("a\\b"), R"(a\\b)"},
        {QStringLiteral("a\tb"), R"(a\tb)"},
        {QStringLiteral("a\r\nb"), "a\r\nb"}, // the document loses them as a whole
        {QString(QChar(1)) + QChar(0x1F) + QChar(0), QByteArray(R"(\u0001\u001f\u0000)")},
        {QStringLiteral("<b>&amp;</b>"), R"(\u003cb\u003e\u0026amp;\u003c/b\u003e)"},
        {QStringLiteral("Ærø Öztürk"), "\xC3\x86r\xC3\xB8 \xC3\x96zt\xC3\xBCrk"},
        {QStringLiteral("Ζωή 张伟"), QStringLiteral("Ζωή 张伟").toUtf8()},
        {QString::fromUcs4(U"\U0001F600", 1), "\xF0\x9F\x98\x80"},
        {QString(QChar(0xD800)) + QLatin1Char('x'), "\xEF\xBF\xBDx"},
        {QLatin1Char('x') + QString(QChar(0xDC00)), "x\xEF\xBF\xBD"},
    };
    for (const auto& c : gevallen)
        EXPECT_EQ(Escaped(c.tekst), c.verwacht) << c.tekst.toStdString();
}

// Long plain runs with escapes and other characters between them, at every
// offset around the lengths in which plain text is gathered: each character
// comes out as the table above has it, in order, appended to what was there.
TEST(JsonTekst, LongPlainRunsAroundEscapes)
{
    for (const int lengte : {1, 127, 128, 129, 255, 256, 257, 600}) {
        const std::pair<QString, QByteArray> tussenGevallen[] = {
            {QStringLiteral("\""), R"(\")"},
            {QStringLiteral("<"), R"(\u003c)"},
            {QStringLiteral("é"), "\xC3\xA9"},
            {QString(QChar(1)), R"(\u0001)"},
            {QString::fromUcs4(U"\U0001F600", 1), "\xF0\x9F\x98\x80"},
        };
        for (const auto& [tussen, escape] : tussenGevallen) {
            QString tekst;
            QByteArray verwacht = "voor:";
            for (int i = 0; i < lengte; ++i) {
                tekst += QChar(u'a' + i % 26);
                verwacht += char('a' + i % 26);
            }
            // The right side is built before the append, so the text becomes run, separator, run.
            tekst += tussen + tekst;
            // mid(5) skips the five bytes of "voor:", so the prefix is not doubled. With length 1
            // and a quote the result is voor:a\"a.
            verwacht += escape + verwacht.mid(5);
            QByteArray uit = "voor:";
            JsonEscape(uit, tekst);
            EXPECT_EQ(uit, verwacht) << lengte << " " << tussen.toStdString();
        }
    }
}

TEST(JsonTekst, EveryEscapedNameReadsBackWithAnyJsonReader)
{
    QString alles;
    // CR and LF are left out because JsonEscape passes them through unescaped, and a raw control
    // character inside a JSON string would make the parser refuse the document.
    for (char16_t c = 0; c < 0x80; ++c)
        if (c != u'\r' && c != u'\n') alles += QChar(c);
    alles += QStringLiteral("éß张😀");
    QByteArray doc = "{";
    JsonStringPair(doc, "n", alles, false);
    doc += "}";
    QJsonParseError fout;
    const QJsonDocument gelezen = QJsonDocument::fromJson(doc, &fout);
    ASSERT_EQ(fout.error, QJsonParseError::NoError) << fout.errorString().toStdString();
    EXPECT_EQ(gelezen.object().value(QStringLiteral("n")).toString(), alles);
    for (char c : QByteArray("<>&"))
        EXPECT_FALSE(doc.contains(c)) << c;
}

TEST(JsonTekst, StripLineBreaksRemovesOnlyCrAndLf)
{
    // Both orders of the pair, CR LF and LF CR, are in the input, next to a tab and a two-byte
    // character that must stay.
    QByteArray t("a\r\nb\n\rc\td\xC3\xA9");
    StripLineBreaks(t);
    EXPECT_EQ(t, QByteArray("ab"
                            "c\td\xC3\xA9"));
}

TEST(MatchingRequestDatum, DateTable)
{
    // Packs impossible values too, such as month 15 or day 40, so the rows reach the checks made
    // while writing.
    const auto d = [](std::uint32_t jaar, std::uint32_t maand, std::uint32_t dag, std::uint32_t bepaling = 0,
                      bool bc = false) { return objDate::Pack(jaar, maand, dag, bepaling, bc); };
    const struct
    {
        // A part that can't be used takes the smaller parts with it: a bad day leaves month and
        // year, a bad month leaves the year, and without a year nothing is written. For leap days
        // before Christ, 1 BC counts as year 0, which 4 divides, and 2 BC as year -1, which it
        // doesn't.
        std::uint32_t datum;
        const char* verwacht;
    } gevallen[] = {
        {0, ""},
        {d(1850, 3, 5, objDate::About), "ABT 5 MAR 1850"},
        {d(1850, 1, 1, objDate::Before), "BEF 1 JAN 1850"},
        {d(1850, 12, 31, objDate::After), "AFT 31 DEC 1850"},
        {d(1850, 0, 0), "1850"},
        {d(1850, 0, 5), "1850"},             // a day without a month
        {d(1850, 2, 31), "FEB 1850"},        // no such day
        {d(0, 3, 5), ""},                    // no year
        {d(objDate::YearUnknown, 3, 5), ""}, // never sent as a number
        {d(objDate::YearAbsent, 3, 5), ""},
        {d(1850, objDate::MonthUnknown, 5), "1850"},
        {d(1850, objDate::MonthAbsent, 5), "1850"},
        {d(1850, 15, 5), "1850"},
        {d(1850, 3, objDate::DayUnknown), "MAR 1850"},
        {d(1850, 3, objDate::DayAbsent), "MAR 1850"},
        {d(1850, 3, 40), "MAR 1850"},
        {d(44, 3, 15, 0, true), "15 MAR 44 BC"},
        {d(44, 0, 0, objDate::About, true), "ABT 44 BC"},
        {d(1, 2, 29, 0, true), "29 FEB 1 BC"}, // 1 BC is a leap year
        {d(2, 2, 29, 0, true), "FEB 2 BC"},
        {d(1500, 2, 29), "29 FEB 1500"}, // Julian leap year
        {d(1900, 2, 29), "FEB 1900"},    // Gregorian: no leap year
        {d(2000, 2, 29), "29 FEB 2000"},
        {d(1582, 10, 4), "4 OCT 1582"},
        {d(1582, 10, 10), "OCT 1582"}, // skipped at the change of calendar
        {d(1582, 10, 15), "15 OCT 1582"},
        {d(1582, 10, 31), "31 OCT 1582"},
        {d(1582, 10, 10, 0, true), "10 OCT 1582 BC"},
        {d(1850, 3, 5) | (3u << 28), "5 MAR 1850"}, // the mark bits play no part
    };
    for (const auto& c : gevallen)
        EXPECT_EQ(WriteDateJson(c.datum), QByteArray(c.verwacht)) << c.verwacht;
}
