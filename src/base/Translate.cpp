#include "base/Translate.h"

#include "base/TextFile.h"
#include "base/nsStirwen.h"
#include "platform/Collation.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

struct Translate::Table
{
    // One side of the table: the pairs sorted by the text they are looked up by.
    struct Entry
    {
        QByteArray key;  // collation key of the looked-up text
        QStringView out; // the text given back, inside the buffer
    };

    QString buffer;       // the joined text of the table files; every view points into it
    bool natural = false; // digit runs compared by value, as when the table was sorted
    std::vector<Entry> bySource;
    std::vector<Entry> byTranslation;
};

namespace {

// Texts are matched by the program's text comparison with case counting. Matching
// on collation keys gives the same equality as comparing the texts, at the cost of
// one key per lookup instead of a collator call per step. The table keeps the
// digit mode it was sorted with, so that switching the program's mode later does
// not make its entries unfindable.
QByteArray KeyOf(QStringView text, bool natural)
{
    return CollateSortKey(text, CollationStrength::Tertiary, natural);
}

// A table file read whole in whichever encoding it has; nothing for a file that is
// missing or in use. A UTF-32 file throws, and so do a UTF-16 file cut inside a
// character and one above kMaxTableBytes ("te groot"): a translation table is a
// few hundred kilobytes at most.
std::optional<QString> ReadTableFile(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    int encoding = 0;
    return ReadTextFileInBuffer(path, encoding, Translate::kMaxTableBytes);
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Reads an optional "_LANG(n)" header at the start of text: sets language and
// returns the position of the first character after the header and the white
// space that follows it; 0 when there is no header.
qsizetype ReadHeader(QStringView text, int* language)
{
    static constexpr QStringView tag = u"_LANG(";
    if (!text.startsWith(tag, Qt::CaseInsensitive)) return 0;
    qsizetype pos = tag.size();
    const qsizetype end = text.size();
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    int number = 0;
    while (pos < end && text[pos] >= u'0' && text[pos] <= u'9') {
        if (number < 100000000)
            number = number * 10 + (text[pos].unicode() - u'0'); // no overflow on a digit run
        ++pos;
    }
    *language = number;
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    if (pos < end) ++pos; // the closing character, normally ")"
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// Counts every publication of a table (and every table object made or
// gone): a thread's kept table is taken again when it changed.
std::atomic<std::uint64_t> g_publicaties{0};

} // namespace

Translate::Translate()
{
    g_publicaties.fetch_add(1, std::memory_order_acq_rel);
}

Translate::~Translate()
{
    g_publicaties.fetch_add(1, std::memory_order_acq_rel);
}

Translate& Translate::Instance()
{
    static Translate table;
    return table;
}

std::shared_ptr<const Translate::Table> Translate::Current() const
{
    return m_table.load(std::memory_order_acquire);
}

void Translate::Publish(std::shared_ptr<const Table> table)
{
    m_table.store(std::move(table), std::memory_order_release);
    g_publicaties.fetch_add(1, std::memory_order_acq_rel);
}

bool Translate::Active() const
{
    return Current() != nullptr;
}

int Translate::PairCount() const
{
    const auto table = Current();
    return table ? static_cast<int>(table->bySource.size()) : 0;
}

QString Translate::LoadError() const
{
    std::lock_guard lock(m_loadMutex);
    return m_loadError;
}

void Translate::Clear()
{
    Publish(nullptr);
}

bool Translate::LoadTable(const QString& programTablePath, const QString& userTablePath)
{
    const bool testMode = nsStirwen::TestMode.load();
    std::lock_guard lock(m_loadMutex);
    m_loadError.clear();

    // Both files are read before anything changes: a file that cannot be read at
    // all (UTF-32) leaves the table in use as it was.
    const std::optional<QString> programText = ReadTableFile(programTablePath);
    const std::optional<QString> userText = ReadTableFile(userTablePath);
    Clear();
    if (!programText && !userText) return false;

    auto table = std::make_shared<Table>();
    table->natural = nsStirwen::NaturalTextCompare.load();
    // Nothing is put between the two texts: a program table whose last line lacks
    // its CR LF runs into the first line of the user's table.
    table->buffer = programText.value_or(QString()) + userText.value_or(QString());
    const QStringView text(table->buffer);

    int language = 0;
    const qsizetype start = ReadHeader(text, &language);
    m_language.store(language);

    const QStringView crlf = u"\r\n";
    const qsizetype capacity = text.sliced(start).count(crlf);
    if (capacity == 0) return false;

    const auto fail = [&](qsizetype pairNumber) {
        if (testMode)
            m_loadError = QStringLiteral("Fout in vertaaltabel ") + QFileInfo(programTablePath).fileName() +
                          QStringLiteral(" (regel %1)").arg(pairNumber + 1);
        return false;
    };

    struct Pair
    {
        QStringView source, translation;
    };
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<size_t>(capacity));
    qsizetype pos = start;
    while (static_cast<qsizetype>(pairs.size()) < capacity) {
        const qsizetype q1 = text.indexOf(u'"', pos);
        if (q1 < 0) break;
        const qsizetype pairNumber = static_cast<qsizetype>(pairs.size()) + 1;
        if (testMode) {
            // In test mode a pair must stand on one line with exactly four quotes, so
            // that a forgotten quote is found where it was made.
            const qsizetype lineEnd = text.indexOf(crlf, q1);
            const qsizetype quotes = lineEnd < 0 ? 0 : text.sliced(q1, lineEnd - q1).count(u'"');
            if (quotes != 4) return fail(pairNumber);
        }
        const qsizetype q2 = text.indexOf(u'"', q1 + 1);
        const qsizetype q3 = q2 < 0 ? -1 : text.indexOf(u'"', q2 + 1);
        const qsizetype q4 = q3 < 0 ? -1 : text.indexOf(u'"', q3 + 1);
        if (q4 < 0) return fail(pairNumber);
        pairs.push_back({text.sliced(q1 + 1, q2 - q1 - 1), text.sliced(q3 + 1, q4 - q3 - 1)});
        pos = text.indexOf(crlf, q4 + 1);
        if (pos < 0) break;
    }
    if (pairs.empty()) return false;

    table->bySource.reserve(pairs.size());
    table->byTranslation.reserve(pairs.size());
    for (const Pair& pair : pairs) {
        table->bySource.push_back({KeyOf(pair.source, table->natural), pair.translation});
        table->byTranslation.push_back({KeyOf(pair.translation, table->natural), pair.source});
    }
    // Stable, so that of several pairs with one key the one written last (the user's
    // table comes after the program's) is the one found.
    const auto byKey = [](const Table::Entry& a, const Table::Entry& b) { return a.key < b.key; };
    std::stable_sort(table->bySource.begin(), table->bySource.end(), byKey);
    std::stable_sort(table->byTranslation.begin(), table->byTranslation.end(), byKey);

    Publish(std::move(table));
    return true;
}

QString Translate::Lookup(const QString& text, TranslateDirection direction) const
{
    if (text.isEmpty()) return text;
    // Each thread keeps the table it took last, with the publication count it
    // saw then: while no table is published, a lookup takes no lock and
    // touches no count that other threads write (many threads translate the
    // pieces of labels at once).
    thread_local const Translate* eigenaar = nullptr;
    thread_local std::uint64_t gezien = 0;
    thread_local std::shared_ptr<const Table> bewaard;
    const std::uint64_t publicaties = g_publicaties.load(std::memory_order_acquire);
    if (eigenaar != this || gezien != publicaties) {
        bewaard = Current();
        eigenaar = this;
        gezien = publicaties;
    }
    const Table* table = bewaard.get();
    if (!table) return text;
    const std::vector<Table::Entry>& entries =
        direction == TranslateDirection::Forward ? table->bySource : table->byTranslation;
    const QByteArray key = KeyOf(text, table->natural);
    const auto after = std::upper_bound(entries.begin(), entries.end(), key,
                                        [](const QByteArray& k, const Table::Entry& e) { return k < e.key; });
    if (after == entries.begin() || (after - 1)->key != key) return text;
    return (after - 1)->out.toString();
}

QString Translate::LanguageCodeOf(int language)
{
    static constexpr const char16_t* codes[] = {u"EN", u"NL", u"FR", u"DE", u"DA",
                                                u"NO", u"ES", u"PT", u"IT"};
    if (language < 2 || language > 10) return QStringLiteral("NL");
    return QString::fromUtf16(codes[language - 2]);
}

QString Vertaal(const QString& text)
{
    return Translate::Instance().Lookup(text);
}

QString LanguageCode()
{
    return Translate::LanguageCodeOf(Translate::Instance().Language());
}
