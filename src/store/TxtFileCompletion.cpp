// Finding the completion of typed text in a text store. The widgets that show it
// are the window layer's (ui/TxtFileAutoComplete).

#include "store/TxtFile.h"

namespace {

// Only the letters a to z count as one in either case, as the typed text is
// matched against the store's spelling.
QString UpperAsciiLetters(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return result;
}

} // namespace

QString objTxtFile::CompletionOf(const QString& typed, bool& caseSensitive)
{
    QString completion;
    {
        std::lock_guard lock(m_mutex);
        caseSensitive = m_caseSensitive;
        if (!m_autoComplete) return QString();
        completion = WideTextAt(TextOffset(FindNearestId(typed), false));
    }
    if (completion.isEmpty() || completion.size() < typed.size()) return QString();
    if (UpperAsciiLetters(QStringView(completion).left(typed.size())) != UpperAsciiLetters(typed)) return QString();
    return completion;
}
