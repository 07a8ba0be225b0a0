/*
 * Splits at the first "=" only, so "url=a=b" keeps "a=b" as its value.
 */
#include "base/DescriptionLine.h"

#include "base/nsStringTool.h"

DescriptionLine SplitDescriptionLine(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return {QString(), nsStringTool::Trim(line)};
    return {nsStringTool::Trim(line.left(equals)).toLower(), nsStringTool::Trim(line.mid(equals + 1))};
}

QStringList SplitDescriptionText(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, so "a\r\nb" gives two lines; without it an empty line
        // would stand between them.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}
