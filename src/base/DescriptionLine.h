#pragma once
// The line rule of plug-in descriptions: a text of lines (CR LF, LF or CR end a
// line), each a key, "=" and a value. The key is the text before the first "=",
// without blanks and control characters at either end, in lower case; the value
// is the text after it, trimmed the same way. A line without "=" has an empty key
// and the whole (trimmed) line as its value. Both the description record and the
// version reader of ".qplg" files read lines with it.

#include <QString>
#include <QStringList>

struct DescriptionLine
{
    QString key;
    QString value;
};

DescriptionLine SplitDescriptionLine(const QString& line);

// The lines of a text; CR LF, LF and CR each end one. A final line end gives no
// empty last line.
QStringList SplitDescriptionText(const QString& text);
