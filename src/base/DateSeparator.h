#pragma once
// The one separator of numeric date texts, shared by the date texts and the log
// lines: read once from the user's locale unless the program sets its own.

#include <QString>

class QLocale;

// The separator between day and month in the short date format of a locale;
// "-" when the format has none or one longer than five characters.
QString DateSeparatorOf(const QLocale& locale);

// The separator in use: the system locale's, or the one set last.
QString CurrentDateSeparator();
// Replaces the separator read from the locale; an empty text reads the locale again.
void ZetCurrentDateSeparator(const QString& separator);
