// Completing what the user types into edit lines and combo boxes from a text store.

#include "ui/TxtFileAutoComplete.h"

#include <QComboBox>
#include <QLineEdit>

void AutoComplete(TxtFile<char16_t>& store, QWidget* control)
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

    bool caseSensitive = false;
    const QString completion = store.Completion(typed, caseSensitive);
    if (completion.isNull()) return;

    // A case-sensitive store keeps what the user typed; otherwise the store's
    // spelling replaces it.
    const QString text = caseSensitive ? typed.left(start) + completion.mid(start) : completion;
    edit->setText(text);
    edit->setSelection(static_cast<int>(start), static_cast<int>(text.size() - start));
}
