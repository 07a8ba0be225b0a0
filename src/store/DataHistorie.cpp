/*
 * Keeps entries of a number, field code, field name and value in a list sorted by
 * DataHistorieOrder. Insert maintains that order and GetEntries depends on it for its binary
 * search. Text builds an entry's display line, with a caption from one process-wide lookup that
 * ZetTagCaptionLookup replaces under captionMutex.
 */
#include "store/DataHistorie.h"

#include "base/nsStringTool.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex captionMutex;
// Callers hold captionMutex while they use the reference.
DataHistorie::TagCaptionLookup& CaptionLookup()
{
    static DataHistorie::TagCaptionLookup lookup;
    return lookup;
}

QString CaptionOf(const QString& tag)
{
    // The lookup is copied under the lock and called after its release, so it may itself call
    // ZetTagCaptionLookup without deadlock.
    DataHistorie::TagCaptionLookup lookup;
    {
        std::lock_guard lock(captionMutex);
        lookup = CaptionLookup();
    }
    return lookup ? lookup(tag) : QString();
}

} // namespace

DataHistorie::DataHistorie(std::uint32_t number, std::uint32_t fieldCode, const QString& fieldName,
                           std::int32_t numberValue, const QString& textValue)
    : m_number(number), m_fieldCode(fieldCode), m_fieldName(fieldName), m_numberValue(numberValue),
      m_textValue(textValue)
{
}

QString DataHistorie::ValueText() const
{
    // A number of 0 counts as no number: 0 with text "x" gives "x", and 0 without text gives an
    // empty string, not "0".
    return m_numberValue != 0 ? QString::number(m_numberValue) : m_textValue;
}

QString DataHistorie::Text() const
{
    return m_moment.Text() + QStringLiteral(": ") + CaptionOf(m_fieldName) + QStringLiteral(" -> ") +
           ValueText();
}

DataHistorie::TagCaptionLookup DataHistorie::ZetTagCaptionLookup(TagCaptionLookup lookup)
{
    std::lock_guard lock(captionMutex);
    // After the swap the parameter holds the previous lookup, which the caller can put back later.
    std::swap(CaptionLookup(), lookup);
    return lookup;
}

bool DataHistorieOrder(const DataHistorie& a, const DataHistorie& b)
{
    if (a.Number() != b.Number()) return a.Number() < b.Number();
    if (a.FieldCode() != b.FieldCode()) return a.FieldCode() < b.FieldCode();
    return nsStringTool::CompareText(a.FieldName(), b.FieldName(), nsStringTool::CompareIgnoreCase) < 0;
}

DataHistorieLijst::~DataHistorieLijst() = default;

std::int32_t DataHistorieLijst::Add(std::uint32_t, std::uint32_t, const QString&, std::int32_t)
{
    return GeenPositie;
}

std::int32_t DataHistorieLijst::Add(std::uint32_t, std::uint32_t, const QString&, const QString&)
{
    return GeenPositie;
}

void DataHistorieLijst::GetEntries(std::uint32_t number, std::uint32_t fieldCode,
                                   std::vector<DataHistorie>& entries) const
{
    // The empty name must sort before all others, so that the search lands on the first entry of
    // this number and field code.
    const DataHistorie key(number, fieldCode, QString(), 0, QString());
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const std::unique_ptr<DataHistorie>& entry, const DataHistorie& k) {
                                   return DataHistorieOrder(*entry, k);
                               });
    for (; at != m_entries.end() && (*at)->Number() == number && (*at)->FieldCode() == fieldCode; ++at)
        entries.push_back(**at);
}

void DataHistorieLijst::Insert(const DataHistorie& entry)
{
    // An entry equal in order goes behind those already there, so equal entries stay in order of
    // insertion.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                     [](const DataHistorie& e, const std::unique_ptr<DataHistorie>& other) {
                                         return DataHistorieOrder(e, *other);
                                     });
    m_entries.insert(at, std::make_unique<DataHistorie>(entry));
}
