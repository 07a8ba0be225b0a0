// Completion of typed text from a text store, called from the key-release
// handlers of the input fields. Kept apart from the store itself so that its
// loader does not depend on the widgets.

#include "store/TxtFile.h"

#include <QComboBox>
#include <QLineEdit>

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

void objTxtFile::CompleteControl(QWidget* control)
{
    if (!control) return;
    // An editable combo box is completed through its own edit line; nothing
    // else than these two kinds of control is touched.
    QLineEdit* edit = nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    else
        edit = qobject_cast<QLineEdit*>(control);
    if (!edit) return;

    const QString typed = edit->text();
    const qsizetype start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const qsizetype selected = edit->hasSelectedText() ? edit->selectionLength() : 0;
    // Only while the caret (or the selection) is at the end of the text.
    if (start + selected < typed.size()) return;

    QString completion;
    bool caseSensitive = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_autoComplete) return;
        completion = WideTextAt(TextOffset(FindNearestId(typed), false));
        caseSensitive = m_caseSensitive;
    }
    if (completion.isEmpty() || completion.size() < typed.size()) return;
    if (UpperAsciiLetters(QStringView(completion).left(typed.size())) != UpperAsciiLetters(typed)) return;

    // A case-sensitive store keeps what the user typed; otherwise the store's
    // spelling replaces it.
    const QString text = caseSensitive ? typed.left(start) + completion.mid(start) : completion;
    edit->setText(text);
    edit->setSelection(static_cast<int>(start), static_cast<int>(text.size() - start));
}
