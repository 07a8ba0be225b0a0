/*
 * Turns text into HTML, XML or style-sheet-ready form, one UTF-16 unit at a time. The two escapers
 * for HTML text share one table of markup characters, so they agree on those entities; the numeric
 * form and the single-character lookup keep tables of their own. No state is shared, apart from a
 * small buffer per thread behind the single-character lookup. The font name check alters nothing:
 * it passes a name whole or refuses it with a log line.
 */
#include "base/HtmlEncoding.h"

#include "base/Log.h"

namespace {

// Data values: every character that could start or end markup or an attribute.
bool AppendDataEntity(QString& out, char16_t c)
{
    switch (c) {
    case u'&':
        out += QLatin1String("&amp;");
        return true;
    case u'<':
        out += QLatin1String("&lt;");
        return true;
    case u'>':
        out += QLatin1String("&gt;");
        return true;
    case u'"':
        out += QLatin1String("&quot;");
        return true;
    case u'\'':
        out += QLatin1String("&#39;");
        return true;
    default:
        return false;
    }
}

} // namespace

QString HtmlEscape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Each source character is looked at once, so the "&" of an entity just written is not
        // escaped again. Text that is already escaped does change: "&amp;" becomes "&amp;amp;".
        if (!AppendDataEntity(out, c.unicode())) out += c;
    }
    return out;
}

QString EscapeAngleBrackets(QStringView text)
{
    return HtmlEscape(text);
}

QString HtmlEncodeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("<br />");
            break;
        // Dropped so that CR LF gives one break: "a\r\nb" becomes "a<br />b". A lone CR leaves
        // nothing behind.
        case u'\r':
            break;
        case u'\u00A9':
            out += QLatin1String("&copy;");
            break;
        default:
            if (!AppendDataEntity(out, c.unicode())) out += c;
        }
    }
    return out;
}

QString HtmlEncodeNumeric(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            // The break is itself escaped, so an XML parser hands it on as the text "<br/>" and
            // not as an element.
            out += QLatin1String("&#60;br/&#62;");
            break;
        case u'\r':
            break;
        case u'"':
        case u'&':
        case u'<':
        case u'>':
        case u'\u00A9':
        case u'\u00B1':
        case u'\u2020':
        case u'\u20AC':
            // The code is written in decimal: U+20AC gives "&#8364;".
            out += QLatin1String("&#") + QString::number(c.unicode()) + QLatin1Char(';');
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char16_t* HtmlEntityOfChar(char16_t c)
{
    switch (c) {
    case u'\n':
        return u"<br />";
    case u'\r':
        return u"";
    case u'"':
        return u"&quot;";
    case u'\'':
        return u"&rsquo;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'~':
        return u"&#126;";
    case u'\u00B1':
        return u"&plusmn;";
    case u'\u00A9':
        return u"&copy;";
    case u'\u00AE':
        return u"&reg;";
    default:
        break;
    }
    // One buffer per thread: the report worker and the user-interface thread
    // may both convert at once.
    thread_local char16_t single[2];
    // The next character without a form of its own overwrites this text, so copy it before calling
    // again.
    single[0] = c;
    single[1] = 0;
    return single;
}

QString StyleSheetFontName(const QString& name, QStringView setting)
{
    for (const QChar c : name) {
        // Letters of any script pass, but a character outside the 16-bit range arrives as two
        // surrogates, which are not letters, and is refused.
        if (c.isLetterOrNumber() || c == u' ' || c == u'-') continue;
        StwLog::Log(QStringLiteral("Lettertype '") + name + QStringLiteral("' van ") + setting.toString() +
                    QStringLiteral(" bevat tekens die niet in een opmaakblad passen; het wordt niet gebruikt"));
        return QString();
    }
    return name;
}
