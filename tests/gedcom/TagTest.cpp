// The tag map.

#include "gedcom/Gedcom.h"

#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The counts fit together: 207 rows give 206 map entries, so one text stands in the table twice,
// and the 200 different numbers mean that several texts share a number.
TEST(GedcomTags, TableAndMapHoldEveryTagOnce)
{
    const auto table = TagTable();
    EXPECT_EQ(table.size(), 207u);
    Gedcom::InitTagMap();
    // Filling the map is repeatable: the size checked below is taken after the second call.
    Gedcom::InitTagMap(); // later calls change nothing
    EXPECT_EQ(Gedcom::TagMapSize(), 206);

    QSet<int> numbers;
    for (const TagPair& pair : table) {
        const QString text = QString::fromUtf16(pair.text);
        EXPECT_EQ(text, text.toUpper());
        EXPECT_EQ(Gedcom::LookupTag(text), pair.tag) << text.toStdString();
        numbers.insert(pair.tag);
    }
    // The numbers run from 1 to 201 with 129 left out, which makes 200. Together with the size
    // check this also excludes a number outside that range.
    for (int n = 1; n <= 201; ++n)
        EXPECT_EQ(numbers.contains(n), n != 129) << n;
    EXPECT_EQ(numbers.size(), 200);
}

TEST(GedcomTags, NumbersAndVariants)
{
    // An underscore is part of the tag and is not simply skipped: DATE gives 44 and _DATE 45,
    // while DIV and _DIV both give 50. The match is exact in case and length, so "note", "NOT" and
    // "NOTES" are unknown.
    const struct
    {
        const char16_t* text;
        TagType tag;
    } cases[] = {
        {u"ABBR", TagType(1)},    {u"_ALIA", TagType(10)},  {u"ALIA", TagType(10)},  {u"DATE", TagType(44)},
        {u"_DATE", TagType(45)},  {u"DIV", TagType(50)},    {u"_DIV", TagType(50)},  {u"EMAI", TagType(54)},
        {u"_EMAI", TagType(178)}, {u"FAX", TagType(63)},    {u"_FAX", TagType(179)}, {u"WWW", TagType(140)},
        {u"_WWW", TagType(180)},  {u"NOTE", TagType(91)},   {u"_COMM", TagType(91)}, {u"TITL", TagType(133)},
        {u"_TITL2", TagType(133)}, {u"_TITL3", TagType(133)}, {u"WITN", TagType(139)}, {u"_WITN", TagType(139)},
        {u"RFN", TagType(115)},   {u"TEMP", TagType(130)},  {u"TRLR", TagType(134)}, {u"_STIRWEN_TIME", TagType(141)},
        {u"_ORDER", TagType(201)}, {u"_PATR", TagType(99)}, {u"note", TagUnknown},   {u"NOTES", TagUnknown},
        {u"NOT", TagUnknown},     {u"", TagUnknown},        {u"_XYZ", TagUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gedcom::LookupTag(QStringView(c.text)), c.tag) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(TagNOTE, 91);
    EXPECT_EQ(Tag_DATE, 45);
    EXPECT_EQ(TagRecordRepo, -8);
}

TEST(GedcomTags, LookupReadsStraightFromTheBuffer)
{
    // A tag inside a line, looked up without a string of its own.
    const QString line = QStringLiteral("2 _DATE ABT 1850");
    // Index 2 is the underscore and index 3 the "D". The buffer goes on after the tag, so the
    // lookup must stop at the length of the view and not look for a terminator.
    EXPECT_EQ(Gedcom::LookupTag(QStringView(line).mid(2, 5)), Tag_DATE);
    EXPECT_EQ(Gedcom::LookupTag(QStringView(line).mid(3, 4)), TagDATE);
}

} // namespace
