#pragma once
// The mini-HTML of grid cells, read into runs of styled text, pictures and line
// breaks. Qt Core only: the painting is in GridRenderer, so the reader is built and
// tested without widgets.
//
// What a cell may hold: <b> <i> <u>, <FONT color="" bgcolor="" size="">, <IMG
// src="idx:N"> (picture N of the grid's picture list; no other source is ever
// loaded), <a href=""> (an anchor whose click the grid reports), <br>, <nobr> and the
// entities &nbsp; &amp; &lt; &gt; &quot; &apos; &copy; and &#N; / &#xN;. Tag and
// attribute names are read without case. Any other tag, and a closing tag without
// its opening (the stray "</blink>" of the queue marker), is passed over. A "<" that
// starts no tag, and an entity the reader does not know, are text.
//
// The markup is read once: text that an entity spells ("&lt;b&gt;") is shown as text
// and never read as markup again, so a data text escaped by its caller stays text.
// Cells never wrap: lines end only at <br>, which is why <nobr> changes nothing.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace GridMarkup {

inline constexpr std::int64_t NoColour = -1;

struct Style
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // 0xRRGGBB, or NoColour for the cell's own colour.
    std::int64_t color = NoColour;
    std::int64_t bgcolor = NoColour;
    // The HTML font size 1..7 (3 is the normal size); 0 leaves the cell's size.
    int size = 0;
    bool operator==(const Style&) const = default;
};

enum class RunKind : std::uint8_t
{
    Text,
    Image,
    Break,
};

struct Run
{
    RunKind kind = RunKind::Text;
    QString text;    // Text runs
    int image = -1;  // Image runs: the picture's index
    int anchor = -1; // index into Document::anchors, -1 outside an anchor
    Style style;
};

struct Document
{
    QList<Run> runs;
    QStringList anchors; // the href of each anchor, in order of appearance
    int lineCount() const;
};

Document Parse(QStringView markup);

// The text a reader sees: runs joined, each <br> a line feed, pictures left out.
QString PlainText(const Document& document);
QString PlainText(QStringView markup);

// "#RRGGBB", "#RGB" and the sixteen HTML colour names; NoColour for anything else.
std::int64_t ParseColour(QStringView value);

} // namespace GridMarkup
