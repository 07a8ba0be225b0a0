/*
 * Holds two constant tables of markup paired with the exact text expected back, plus the
 * conversion that turns a stored view into a QString when a test needs one. The tests walk a table
 * from std::begin to std::end, so a new row is picked up without touching the loop. A row is used
 * three ways there: its input is rewritten directly, the result is rewritten again, and the input
 * is placed between <NT> and </NT> inside a longer value. A row therefore has to hold in all three
 * settings, not just the first.
 */
#pragma once
// The raw regions of notes used by the note markup tests, the randomized round
// and the browser check: hostile markup with what the report writes for it, and
// the formatting notes rely on, which must come through.

#include <QString>

#include <string_view>

// One row of a table, filled by position as name, input, expected output. The last two have the
// same type, so swapping them still compiles and only shows up as a failing comparison. The views
// own nothing: they point into string literals, which live as long as the program, so a row must
// not be built from a temporary string. Views also let the tables be constexpr, which members that
// allocate at run time would prevent.
struct NoteMarkupCase
{
    // Passed to SCOPED_TRACE, so it appears with a failed expectation for the row. All rows share
    // the same expectation lines in ExpectTable, which makes this label the quickest way to find
    // the row that failed. Nothing checks that labels differ, so keep them distinct by hand.
    const char* name;
    // The region's content without its <NT> and </NT> marks, which ExpectTable adds itself. It
    // must not contain "</NT>": the region ends there even inside a quoted attribute, and the rest
    // would be escaped as plain text. The sv suffix keeps the literal's full length, which the
    // "NUL in scheme" row needs. A raw NUL and its reference are separate cases with different
    // results: the first loses the href, while "java&#0;script:alert(1)" keeps href="java".
    std::u16string_view in;
    // Compared character for character, so it must be spelled as the writer spells it: lower-case
    // element names, double-quoted attribute values, end tags filled in, <br> without a slash, and
    // &eacute; as the character itself. It must also survive a second rewrite unchanged. For
    // example "a < b > c & d" gives "a &lt; b &gt; c &amp; d", and feeding that in again must not
    // turn "&lt;" into "&amp;lt;". Inside a value it stands as it is, with only the text around
    // the region escaped.
    std::u16string_view out;
};

// Makes an independent QString, because the constructor used copies the characters; a caller may
// change or append to the result without affecting the constant tables. An empty view gives an
// empty string. Being inline, the function can be defined in this header and included by several
// source files without clashing at link time.
inline QString FromView(std::u16string_view v)
{
    // The cast relies on QChar being a single 16-bit unit laid out like char16_t, so no conversion
    // of the text takes place and even unpaired surrogates would pass through as they are. The
    // length has to be given: without it QString reads up to the first NUL. In the "NUL in scheme"
    // row that NUL is at index 13, so only <a href="java would be left of 36 characters, and the
    // row would test something else. The size is cast because size_t is unsigned and qsizetype is
    // signed.
    return QString(reinterpret_cast<const QChar*>(v.data()), qsizetype(v.size()));
}

using namespace std::string_view_literals;

// Every script payload calls alert (the browser check catches it).
inline constexpr NoteMarkupCase kHostileMarkup[] = {
    // Links whose scheme hides behind character references.
    {"decimal reference", u"<a href=\"javascript&#58;alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"decimal reference without ;", u"<a href=\"javascript&#58alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"padded decimal reference", u"<a href=\"javascript&#0000058;alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"hex reference", u"<a href=\"javascript&#x3A;alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"hex reference without ;", u"<a href=\"javascript&#x3A alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"first letter as reference", u"<a href=\"&#106;avascript:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"all letters as references",
     u"<a href=\"&#x6A;&#x61;&#x76;&#x61;&#x73;&#x63;&#x72;&#x69;&#x70;&#x74;&#x3A;alert(1)\">x</a>"sv,
     u"<a>x</a>"sv},
    // A named reference the parser does not know stays text: a relative link
    // whose "&" is written as "&amp;", so the browser sees no scheme either.
    {"named reference", u"<a href=\"javascript&colon;alert(1)\">x</a>"sv,
     u"<a href=\"javascript&amp;colon;alert(1)\">x</a>"sv},
    {"named reference without ;", u"<a href=\"javascript&colonalert(1)\">x</a>"sv,
     u"<a href=\"javascript&amp;colonalert(1)\">x</a>"sv},
    {"named tab reference", u"<a href=\"java&Tab;script:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    // Case, blanks and control characters inside the scheme.
    {"mixed case", u"<A HREF=\"JaVaScRiPt:alert(1)\">x</A>"sv, u"<a>x</a>"sv},
    {"tab in scheme", u"<a href=\"java\tscript:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"line feed in scheme", u"<a href=\"java\nscript:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"tab reference in scheme", u"<a href=\"java&#9;script:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"line feed reference in scheme", u"<a href=\"java&#x0A;script:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"NUL in scheme", u"<a href=\"java\0script:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"NUL reference in scheme", u"<a href=\"java&#0;script:alert(1)\">x</a>"sv, u"<a href=\"java\">x</a>"sv},
    {"leading blanks and controls", u"<a href=\" \x01\tjavascript:alert(1)\">x</a>"sv, u"<a>x</a>"sv},
    {"other schemes",
     u"<a href=\"vbscript:msgbox(1)\">v</a><a href=\"data:text/html,<script>alert(1)</script>\">d</a>"
     u"<img src=\"DATA:image/svg+xml;base64,PHN2Zz4=\"><a href=\"file:///etc/passwd\">f</a>"sv,
     u"<a>v</a><a>d</a><img><a>f</a>"sv},
    {"paths out of the folder",
     u"<a href=\"/etc/passwd\">1</a><a href=\"//evil.example/x\">2</a><a href=\"..\\..\\x\">3</a>"
     u"<a href=\"foto/../../x\">4</a><a href=\"%2e%2e/x\">5</a><a href=\"\\\\server\\share\">6</a>"sv,
     u"<a>1</a><a>2</a><a>3</a><a>4</a><a>5</a><a>6</a>"sv},
    // Elements and attributes that run code or load other content.
    {"svg animate", u"<svg><animate attributeName=\"href\" values=\"javascript:alert(1)\"/><a>x</a></svg>t"sv,
     u"t"sv},
    {"svg set", u"<svg><set attributeName=\"onload\" to=\"alert(1)\"/></svg>t"sv, u"t"sv},
    {"meta refresh", u"<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\">t"sv, u"t"sv},
    {"base", u"<base href=\"http://evil.example/\"><a href=\"a.html\">x</a>"sv,
     u"<a href=\"a.html\">x</a>"sv},
    {"slashes for blanks", u"<img/src=x/onerror=alert(1)>"sv, u"<img>"sv},
    {"event attributes",
     u"<IMG SRC=x ONERROR=alert(1) style=\"x\"><b onclick=\"alert(1)\" onmouseover=alert(1)>y</b>"sv,
     u"<img src=\"x\"><b>y</b>"sv},
    {"script and style",
     u"<script>alert(1)</script><ScRiPt>alert(1)</sCrIpT><style>b{x:expression(alert(1))}</style>t"sv,
     u"t"sv},
    {"frames and objects",
     u"<iframe src=\"javascript:alert(1)\">i</iframe><iframe srcdoc=\"<script>alert(1)</script>\"></iframe>"
     u"<object data=\"x.swf\">o</object>t<embed src=\"x.swf\">"sv,
     u"t"sv},
    {"forms",
     u"<form action=\"javascript:alert(1)\"><button formaction=\"javascript:alert(1)\">k</button></form>t"sv,
     u"t"sv},
    {"math, template, noscript, textarea, title",
     u"<math><mi "
     u"xlink:href=\"javascript:alert(1)\">m</mi></math><template><script>alert(1)</script></template>"
     u"<noscript><img src=x onerror=alert(1)></noscript><textarea></textarea><img src=x "
     u"onerror=alert(1)></textarea>"
     u"<title>t</title>z"sv,
     u"<img src=\"x\">z"sv},
    {"link element", u"<link rel=\"stylesheet\" href=\"http://evil.example/x.css\">t"sv, u"t"sv},
    {"style attribute and background",
     u"<div style=\"background:url(javascript:alert(1))\">d</div><td background=\"javascript:alert(1)\">c</td>"sv,
     u"<div>d</div><td>c</td>"sv},
    {"unknown elements keep their text",
     u"<marquee>m</marquee><blink>b</blink><x-y onclick=alert(1)>x</x-y>"sv, u"mbx"sv},
    {"comments", u"a<!-- <script>alert(1)</script> -->b<!--x-->c<!-- y --!>d"sv, u"abcd"sv},
    // A CDATA section is no markup in HTML: the parser reads its brackets as text.
    {"CDATA and processing instructions", u"a<![CDATA[<script>alert(1)</script>]]>b<?php x ?>c"sv,
     u"a&lt;![CDATA[]]&gt;bc"sv},
    // Unclosed tags and quotes.
    {"unclosed tag", u"<b>vet"sv, u"<b>vet</b>"sv},
    {"unclosed script", u"a<script>alert(1)"sv, u"a"sv},
    {"unclosed quote", u"<a href=\"http://a.nl/>x"sv, u"<a href=\"http://a.nl/&gt;x\"></a>"sv},
    {"unclosed start tag", u"a<b"sv, u"a<b></b>"sv},
    {"lone brackets", u"a < b > c & d"sv, u"a &lt; b &gt; c &amp; d"sv},
    {"end of body and document", u"x</body></html>y<script>alert(1)</script>"sv, u"x<p>y</p>"sv},
    // After the end of the document nothing of the text is lost: a lone "<" and
    // the blanks between elements stay.
    {"text after the document", u"</html><\tb>x</b> <i>y</i>"sv, u"&lt;<p>\tb&gt;x <i>y</i></p>"sv},
    // A prefixed name is not the element of its local part.
    {"prefixed element names",
     u"<x:b onclick=\"alert(1)\">y</x:b><x:script>z</x:script><svg:a href=\"javascript:alert(1)\">w</svg:a>"sv,
     u"yzw"sv},
    {"quotes in values", u"<img alt='a\"b' title=\"c'd\">"sv, u"<img alt=\"a&quot;b\" title=\"c&#39;d\">"sv},
};

// What notes rely on: each comes through as written (in the writer's form).
inline constexpr NoteMarkupCase kNoteFormatting[] = {
    {"inline formatting",
     u"<b>vet</b> <i>schuin</i> <u>onder</u> <s>door</s> <em>nadruk</em> <strong>sterk</strong> "
     u"<small>klein</small> H<sub>2</sub>O x<sup>2</sup> <code>c</code> <span title=\"t\">s</span>"sv,
     u"<b>vet</b> <i>schuin</i> <u>onder</u> <s>door</s> <em>nadruk</em> <strong>sterk</strong> "
     u"<small>klein</small> H<sub>2</sub>O x<sup>2</sup> <code>c</code> <span title=\"t\">s</span>"sv},
    {"paragraphs and headings",
     u"<h2 align=\"center\">Kop</h2><p align=\"right\">Tekst</p><div>blok</div><center>midden</center>"
     u"<blockquote>citaat</blockquote><pre>  vast\n  breed</pre>"sv,
     u"<h2 align=\"center\">Kop</h2><p align=\"right\">Tekst</p><div>blok</div><center>midden</center>"
     u"<blockquote>citaat</blockquote><pre>  vast\n  breed</pre>"sv},
    {"line breaks and rules", u"regel<br>regel<BR/>regel<hr width=\"50%\" size=\"2\">"sv,
     u"regel<br>regel<br>regel<hr width=\"50%\" size=\"2\">"sv},
    {"lists", u"<ul><li>een</li><li>twee</li></ul><ol><li>1</li></ol><dl><dt>term</dt><dd>uitleg</dd></dl>"sv,
     u"<ul><li>een</li><li>twee</li></ul><ol><li>1</li></ol><dl><dt>term</dt><dd>uitleg</dd></dl>"sv},
    {"lists without end tags", u"<ul><li>een<li>twee</ul>"sv, u"<ul><li>een</li><li>twee</li></ul>"sv},
    {"tables",
     u"<table border=\"1\" width=\"100%\" "
     u"bgcolor=\"#ffffff\"><caption>Gezin</caption><thead><tr><th>Naam</th>"
     u"</tr></thead><tbody><tr><td colspan=\"2\" rowspan=\"1\" bgcolor=\"#eeeeee\" "
     u"align=\"left\">Jan</td></tr>"
     u"</tbody><tfoot><tr><td>eind</td></tr></tfoot></table>"sv,
     u"<table border=\"1\" width=\"100%\" "
     u"bgcolor=\"#ffffff\"><caption>Gezin</caption><thead><tr><th>Naam</th>"
     u"</tr></thead><tbody><tr><td colspan=\"2\" rowspan=\"1\" bgcolor=\"#eeeeee\" "
     u"align=\"left\">Jan</td></tr>"
     u"</tbody><tfoot><tr><td>eind</td></tr></tfoot></table>"sv},
    {"font colours",
     u"<font color=\"#FF0000\" face=\"Arial\" size=\"3\">rood</font> <font color=red>ook</font>"sv,
     u"<font color=\"#FF0000\" face=\"Arial\" size=\"3\">rood</font> <font color=\"red\">ook</font>"sv},
    {"web links",
     u"<a href=\"http://www.voorbeeld.nl/akte?id=1&amp;p=2\" title=\"Akte\">akte</a> "
     u"<a href=\"HTTPS://voorbeeld.nl/\">s</a> <a href=\"mailto:jan@voorbeeld.nl\">mail</a>"sv,
     u"<a href=\"http://www.voorbeeld.nl/akte?id=1&amp;p=2\" title=\"Akte\">akte</a> "
     u"<a href=\"HTTPS://voorbeeld.nl/\">s</a> <a href=\"mailto:jan@voorbeeld.nl\">mail</a>"sv},
    {"relative links and images",
     u"<a href=\"bronnen/akte 12.html#p2\">akte</a> <a href=\"index.html?x=a:b\">i</a> "
     u"<img src=\"foto/jan.jpg\" alt=\"Jan\" width=\"100\" height=\"120\" border=\"0\" align=\"left\">"sv,
     u"<a href=\"bronnen/akte 12.html#p2\">akte</a> <a href=\"index.html?x=a:b\">i</a> "
     u"<img src=\"foto/jan.jpg\" alt=\"Jan\" width=\"100\" height=\"120\" border=\"0\" align=\"left\">"sv},
    {"characters", u"Tom &amp; Jerry &lt;3 &eacute;&nbsp;\u00E9 \u20AC"sv,
     u"Tom &amp; Jerry &lt;3 \u00E9\u00A0\u00E9 \u20AC"sv},
    {"plain text", u"Gedoopt in Delft, 12 mei 1850."sv, u"Gedoopt in Delft, 12 mei 1850."sv},
};
