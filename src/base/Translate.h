#pragma once
// Translation of the program's Dutch texts through the loaded language tables.
//
// A table file holds pairs of quoted texts, the Dutch source text and its
// translation, one pair a line ending with CR LF, optionally after a header
// "_LANG(n)" that names the table's language. The program table of a language and
// the user's own table are joined into one table.
//
// The loaded table is immutable and published as a whole: a reload or Clear
// replaces it with another, while a lookup running on another thread keeps the
// one it started with alive until it is done, so no text it reads is ever freed
// under it. Every result is a string of its own, independent of the table.

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// The translation of a Dutch text, or the text itself when no table is loaded or the
// text has no entry. Safe to call from any thread.
QString Vertaal(const QString& text);

// The two-letter code of the interface language of the program's table ("EN",
// "NL", "FR", "DE", "DA", "NO", "ES", "PT", "IT"); "NL" when the table names no
// language it knows.
QString LanguageCode();

enum class TranslateDirection
{
    Forward,  // source text to translation
    Backward, // translation back to its source text
};

class Translate
{
public:
    Translate();
    ~Translate();
    Translate(const Translate&) = delete;
    Translate& operator=(const Translate&) = delete;

    // The table the whole program translates with.
    static Translate& Instance();

    // Loads the program table and the user's table (either path may be empty or
    // name a missing file). False, with an empty and inactive table, when neither
    // file gave text or the joined text holds no pair or a malformed one; in test
    // mode a malformed table also leaves a message in LoadError for the caller to
    // show. A table file in UTF-32 throws StwError before anything changes, so the
    // previous table stays in use.
    // A table file above kMaxTableBytes throws StwError ("Bestand <path> is te
    // groot om in te kunnen lezen.") in the same way.
    static constexpr qint64 kMaxTableBytes = 8 * 1024 * 1024;
    bool LoadTable(const QString& programTablePath, const QString& userTablePath);

    // Empties the table and makes it inactive; the language number stays.
    void Clear();

    // The translation of text in the given direction, or text itself when the table
    // is inactive or has no such entry. A null text gives null, an empty one itself.
    QString Lookup(const QString& text, TranslateDirection direction = TranslateDirection::Forward) const;
    QString Backward(const QString& text) const { return Lookup(text, TranslateDirection::Backward); }

    bool Active() const;
    int PairCount() const;

    // The language number of the last table header read: 2 English, 3 Dutch,
    // 4 French, 5 German, 6 Danish, 7 Norwegian, 8 Spanish, 9 Portuguese,
    // 10 Italian; 0 when the last loaded table had no header.
    int Language() const { return m_language.load(); }

    // The message of the last failed load in test mode ("Fout in vertaaltabel ...");
    // empty otherwise.
    QString LoadError() const;

    // The two-letter code of a language number.
    static QString LanguageCodeOf(int language);

private:
    struct Table;

    std::shared_ptr<const Table> Current() const;
    void Publish(std::shared_ptr<const Table> table);

    std::atomic<std::shared_ptr<const Table>> m_table;
    std::atomic<int> m_language{0};
    mutable std::mutex m_loadMutex; // one load at a time; also guards m_loadError
    QString m_loadError;
};
