#pragma once
// The selection table: everything a field rule of a rule group can be about.
// Categories, the fields of each category with their value types, the operators
// of each value type and the value words of the coded fields, each a row of one
// fixed table of 291 rows. Category, field, operator and value-word codes, and
// the numbers stored for value words, are written into the tree's condition
// records: they keep their values, and the rows keep their order (the editor
// offers them in it).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

// Lists of the table.
namespace SelectieLijst {
inline constexpr std::int32_t WaardeGetypt = 0; // marker: a value is typed after the operator
inline constexpr std::int32_t GeenWaarde = 1;   // marker: no value ("is leeg", "is niet leeg")
inline constexpr std::int32_t IsWaarde = 2;     // marker: the row itself is the value
inline constexpr std::int32_t Categorieen = 3;
inline constexpr std::int32_t JaNee = 4;
inline constexpr std::int32_t Geslacht = 5;
inline constexpr std::int32_t Relatievorm = 10;
inline constexpr std::int32_t Stoffelijk = 12;
inline constexpr std::int32_t TekstOperatoren = 15;
inline constexpr std::int32_t DatumOperatoren = 16;
inline constexpr std::int32_t GetalOperatoren = 17;
inline constexpr std::int32_t Zekerheid = 37;
inline constexpr std::int32_t OuderKindSoort = 38;
} // namespace SelectieLijst

// Category codes the program names.
inline constexpr std::int32_t RubriekAlleGegevens = -980;

// One row: the list it belongs to, its code, its caption (Dutch, untranslated)
// and the list that follows it: a category's field list, a field's value type
// (its operator or value-word list), an operator's or value word's value entry
// kind (0, 1 or 2); -1 for the three marker rows.
struct RegelRecord
{
    std::int32_t TypeRubriek;
    std::int32_t Code;
    QString Caption;
    std::int32_t VolgendeLijst;
};

class SelectieRegel
{
public:
    // The one table of the program, built on first use.
    static const SelectieRegel& Instance();

    // Every row in table order.
    const std::vector<RegelRecord>& Rows() const { return m_rijen; }
    // The captions of a list in table order; empty for a list that does not exist.
    QStringList Captions(std::int32_t lijst) const;
    // The number of rows of a list.
    int Aantal(std::int32_t lijst) const;
    // The row at a position of a list; StwError "Unknow token" when there is none.
    const RegelRecord& Row(std::int32_t lijst, int positie) const;

    // The caption of the first row with the code; "0" when no row has it.
    static QString FieldCaption(std::int32_t code);
    // The position of the row with the caption in the list, ignoring case; -1 when none.
    static int FieldIndex(std::int32_t lijst, const QString& caption);
    // The first row with the code; StwError "Unknow token" when none.
    static const RegelRecord& RowOfCode(std::int32_t code);
    // The row of the list with the code; StwError "Unknow token" when none.
    static const RegelRecord& RowOf(std::int32_t lijst, std::int32_t code);
    // As RowOf for operator rows; StwError "Unknow operator" when none.
    static const RegelRecord& OperatorRow(std::int32_t lijst, std::int32_t code);
    // The row of the list with the code, or none.
    const RegelRecord* Zoek(std::int32_t lijst, std::int32_t code) const;

    // The stored number of a value word; -1 for any other code.
    static std::int32_t ValueOfWord(std::int32_t code);
    // The value word of a field's stored number; 127 for a pair not in the table.
    static std::int32_t WordOfValue(std::int32_t veld, std::int32_t getal);
    // The readable word (translated) for the number of a rule on the field: a
    // value word, a date or time text, else the number in decimal.
    static QString ValueText(std::int32_t veld, std::int32_t getal);

    // Fields whose number is a packed date, a packed time, or a value-word number.
    static bool IsDatumVeld(std::int32_t veld);
    static bool IsTijdVeld(std::int32_t veld);
    static bool IsJaNeeVeld(std::int32_t veld);
    static bool IsCodeVeld(std::int32_t veld);

private:
    SelectieRegel();

    std::vector<RegelRecord> m_rijen;
    std::map<std::int32_t, QStringList> m_captions;
    std::map<std::int32_t, std::vector<const RegelRecord*>> m_lijsten;
};
