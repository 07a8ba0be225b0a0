/*
 * Works out a separator by scanning a locale's short date format, and keeps the one in use in a
 * cache shared by the process. The reading and the setting function take the same lock, so the
 * locale is read once however many threads ask first.
 */
#include "base/DateSeparator.h"

#include <QLocale>

#include <mutex>

namespace {

constexpr qsizetype MaxSeparatorLength = 5;

struct SeparatorCache
{
    std::mutex lock;
    QString value;
    bool read = false;
};

SeparatorCache& Separator()
{
    static SeparatorCache cache;
    return cache;
}

} // namespace

// "dd-MM-yyyy" gives "-", "M/d/yy" "/", "dd.MM.yy" ".". Quoted literal text
// is no separator.
QString DateSeparatorOf(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString separator;
    bool seenField = false;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            // In "d 'de' MMMM" both quotes drop the blank before them, so the blank ahead of the
            // month is the separator found.
            if (seenField) separator.clear(); // literal text is not a separator
            continue;
        }
        if (!quoted && c.isLetter()) {
            if (seenField && !separator.isEmpty()) break;
            seenField = true;
            continue;
        }
        if (seenField && !quoted) separator.append(c);
    }
    if (separator.isEmpty() || separator.size() > MaxSeparatorLength) return QStringLiteral("-");
    return separator;
}

QString CurrentDateSeparator()
{
    SeparatorCache& cache = Separator();
    std::lock_guard guard(cache.lock);
    if (!cache.read) {
        cache.value = DateSeparatorOf(QLocale::system());
        cache.read = true;
    }
    return cache.value;
}

void ZetCurrentDateSeparator(const QString& separator)
{
    SeparatorCache& cache = Separator();
    std::lock_guard guard(cache.lock);
    cache.value = separator;
    // An empty text leaves the cache unread, so the next request asks the system locale.
    cache.read = !separator.isEmpty();
}
