// Completing what the user types into edit lines and combo boxes from a text
// store: the completed tail is selected, so the next key replaces it.

#include "store/TxtFileTestSupport.h"
#include "ui/TxtFileAutoComplete.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

struct CompleteCase
{
    const char* what;
    bool caseSensitive;
    QString typed;
    int caret;       // -1: at the end
    bool selectTail; // the caret's tail up to the end is selected
    bool on;         // auto-completion switched on
    QString text;    // the control's text afterwards
    // Without a selection selStart is the position of the caret and selLength is 0.
    int selStart, selLength;
};

// The store holds Jansen, Pieters and éenhoorn. Typing "jAN" finds Jansen in both kinds of store;
// the kind decides only whether the typed letters are replaced. The added "sen" is then selected,
// from 3 over 3 characters. "Ée" finds nothing, because case is ignored for a to z only.
std::vector<CompleteCase> CompleteCases()
{
    return {
        {"the store's spelling replaces what was typed", false, "jAN", -1, false, true, "Jansen", 3, 3},
        {"a case-sensitive store keeps the typed letters", true, "jAN", -1, false, true, "jANsen", 3, 3},
        {"a selected tail reaching the end", false, "Janse", 3, true, true, "Jansen", 3, 3},
        {"the whole text typed: nothing left to select", false, "jansen", -1, false, true, "Jansen", 6, 0},
        {"the caret inside the text", false, "Jan", 1, false, true, "Jan", 1, 0},
        {"completion off", false, "Jan", -1, false, false, "Jan", 3, 0},
        {"no held text begins so", false, "Jaq", -1, false, true, "Jaq", 3, 0},
        {"a held text shorter than the typed one", false, "Pietersz", -1, false, true, "Pietersz", 8, 0},
        {"an empty control", false, "", -1, false, true, "", 0, 0},
        {"a letter outside a-z must match exactly", false, "Ée", -1, false, true, "Ée", 2, 0},
    };
}

class TxtFileAutoComplete : public TxtFileFixture, public ::testing::WithParamInterface<CompleteCase>
{
protected:
    void Prepare()
    {
        const CompleteCase& c = GetParam();
        // The flag in the first record and the argument to Load both follow the case, so they
        // agree.
        Load(WideRec(c.caseSensitive ? kCaseSensitive : kIgnoreCase, 1, 0, "Jansen") +
                 WideRec(kNext, 2, 0, "Pieters") + WideRec(kNext, 3, 0, "éenhoorn"),
             c.caseSensitive);
        store->SetAutoComplete(c.on);
    }

    static void Type(QLineEdit& edit, const CompleteCase& c)
    {
        edit.setText(c.typed);
        const int caret = c.caret < 0 ? static_cast<int>(c.typed.size()) : c.caret;
        // setText() has put the caret at the end, so it is placed afterwards. With "Janse" and
        // caret 3 this selects "se", as an earlier completion would have left it.
        if (c.selectTail)
            edit.setSelection(caret, static_cast<int>(c.typed.size()) - caret);
        else
            edit.setCursorPosition(caret);
    }

    static void Check(QLineEdit& edit, const CompleteCase& c)
    {
        EXPECT_EQ(edit.text(), c.text) << c.what;
        // selectionStart() is -1 when nothing is selected, so the caret stands in for it.
        const int start = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
        EXPECT_EQ(start, c.selStart) << c.what;
        EXPECT_EQ(edit.selectedText().size(), c.selLength) << c.what;
    }
};

TEST_P(TxtFileAutoComplete, EditLine)
{
    Prepare();
    QLineEdit edit;
    Type(edit, GetParam());
    AutoComplete(*store, &edit);
    Check(edit, GetParam());
}

TEST_P(TxtFileAutoComplete, EditableComboBox)
{
    Prepare();
    QComboBox combo;
    combo.setEditable(true);
    Type(*combo.lineEdit(), GetParam());
    // Gets the combo box itself, so the function has to find the edit line inside it.
    AutoComplete(*store, &combo);
    Check(*combo.lineEdit(), GetParam());
}

// Test names may hold only letters, digits and underscores, so the index is used and the
// description appears in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Typing, TxtFileAutoComplete, ::testing::ValuesIn(CompleteCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TxtFileFixture, OtherControlsAreLeftAlone)
{
    Load(WideRec(kIgnoreCase, 1, 0, "Jansen"));
    store->SetAutoComplete(true);
    QComboBox fixed;
    // "Ja" is the beginning of the held "Jansen", so it would be completed if a fixed list were
    // treated like an editable one.
    fixed.addItem("Ja");
    AutoComplete(*store, &fixed);
    EXPECT_EQ(fixed.currentText(), "Ja");
    QSpinBox spin;
    AutoComplete(*store, &spin);
    // A null control must be accepted and ignored.
    AutoComplete(*store, nullptr);
    EXPECT_EQ(store->Count(), 1u);
}

} // namespace
