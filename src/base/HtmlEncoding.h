#pragma once
// Escaping of texts for HTML and XML output.

#include <QString>
#include <QStringView>

// Data values written into HTML: & < > " ' become entities, nothing else changes.
QString HtmlEscape(QStringView text);
QString EscapeAngleBrackets(QStringView text);
// A data value as HTML text: line feeds become "<br />", carriage returns go,
// & < > " ' become entities and the sign © "&copy;".
QString HtmlEncodeText(QStringView text);
// A whole report written as XML: numeric character references for the
// characters that XML and the report's readers need escaped.
QString HtmlEncodeNumeric(QStringView text);
// The HTML form of one character as the report output writes it; any character
// without a form of its own as a one-character text. The result stays valid on
// the calling thread until its next call.
const char16_t* HtmlEntityOfChar(char16_t c);

// A font name from the settings as a style sheet may hold it: letters, digits,
// blanks and "-" only. Any other character (a quote, ";", "}", "<" …) could end
// the declaration or the style block, so such a name gives an empty text and a
// log line naming the setting; an empty name gives an empty text silently.
QString StyleSheetFontName(const QString& name, QStringView setting);
