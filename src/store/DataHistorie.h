#pragma once
// The change history of the open tree: which field of which record changed, when,
// and what its value was before. Person editing hands every changed field to the
// tree's list; the list keeps nothing of it for now, so every lookup is empty and
// the history view shows no lines. The entry, its line and its order are fixed
// all the same, so that keeping entries later needs no change of the callers.

#include "dates/objTime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataHistorie
{
public:
    // The moment is taken from the clock.
    DataHistorie(std::uint32_t number, std::uint32_t fieldCode, const QString& fieldName,
                 std::int32_t numberValue, const QString& textValue);

    std::uint32_t Number() const { return m_number; }
    std::uint32_t FieldCode() const { return m_fieldCode; }
    const QString& FieldName() const { return m_fieldName; }
    const objDateTime& Moment() const { return m_moment; }
    std::int32_t NumberValue() const { return m_numberValue; }
    const QString& TextValue() const { return m_textValue; }

    // The number in decimal when it is not 0, else the text.
    QString ValueText() const;
    // The history line: moment, ": ", the field's caption, " -> ", the value.
    QString Text() const;

    // Where the caption of a field tag comes from: the reports' tag table, which
    // gives an empty text for an unknown tag. Until the program installs it every
    // caption is empty. Gives back the previous lookup.
    using TagCaptionLookup = std::function<QString(const QString& tag)>;
    static TagCaptionLookup ZetTagCaptionLookup(TagCaptionLookup lookup);

private:
    std::uint32_t m_number;
    std::uint32_t m_fieldCode;
    objDateTime m_moment;
    QString m_fieldName;
    std::int32_t m_numberValue;
    QString m_textValue;
};

// By record number, then field code (both unsigned), then field name without
// case; true when a sorts before b.
bool DataHistorieOrder(const DataHistorie& a, const DataHistorie& b);

class DataHistorieLijst
{
public:
    // What Add gives back: the entry's position, or this when nothing was kept.
    static constexpr std::int32_t GeenPositie = -1;

    DataHistorieLijst() = default;
    ~DataHistorieLijst();
    DataHistorieLijst(const DataHistorieLijst&) = delete;
    DataHistorieLijst& operator=(const DataHistorieLijst&) = delete;

    // The value a field had before its change. Nothing is kept.
    std::int32_t Add(std::uint32_t number, std::uint32_t fieldCode, const QString& fieldName,
                     std::int32_t numberValue);
    std::int32_t Add(std::uint32_t number, std::uint32_t fieldCode, const QString& fieldName,
                     const QString& textValue);

    // Appends copies of the entries of one record and field code, ordered by field
    // name, to entries.
    void GetEntries(std::uint32_t number, std::uint32_t fieldCode, std::vector<DataHistorie>& entries) const;

protected:
    // Puts an entry in its place by DataHistorieOrder; the lookup relies on that
    // order. No caller keeps entries yet.
    void Insert(const DataHistorie& entry);

private:
    // The entries that lookups search, sorted by DataHistorieOrder.
    std::vector<std::unique_ptr<DataHistorie>> m_entries;
    // Reserved for a second view of the history; never read.
    std::vector<std::unique_ptr<DataHistorie>> m_reserved;
};
