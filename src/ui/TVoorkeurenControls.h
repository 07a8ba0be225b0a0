#pragma once
// The controls of the preferences dialog as data: one row per control names its
// page, the box it sits in, its text or label, the setting it edits and how it is
// converted. The same rows build and lay out the pages, fill them from the
// settings and store them back.

#include "settings/nsStirwenSettings.h"

#include <QString>

#include <cstdint>
#include <vector>

class QPixmap;

namespace Voorkeuren {

using nsStirwenSettings::TUserSettings;

enum class ControlKind : uint8_t
{
    Check,
    Radio,
    Text,
    Number,   // digits only, may not be left empty
    Combo,    // the setting is the index of the selected entry
    Date,     // a packed date shown as numeric text
    Colour,   // one colour of the working set
    Folder,   // filled with the folder in effect, created when stored
    Template, // an empty field is stored as the standard template's path
    Fixed,    // a control the dialog makes itself (no setting of its own): only placed
    Note,     // a line of text
};

// Where a field's label stands.
enum class LabelPlace : uint8_t
{
    Before,
    After,
    Above,
};

enum class NumberRule : uint8_t
{
    Strict,         // the text must be a 32-bit number
    Generations,    // leading digits, then kept within 1 to 99
    AtLeastTwo,     // strict, then at least 2
    ZeroIsTen,      // strict; 0 or less is 10, and 0 is shown as 10
    LeadingDigits,  // the number its leading digits form, 0 when none
    ZeroIsOne,      // strict; 0 is stored as 1
    StrictNoFilter, // strict, without the digits-only rule while typing
};

enum class HintCursor : uint8_t
{
    None,
    WhileHintsShown,
    Always,
};

struct Control
{
    int page = 0;
    const char* name = nullptr;
    const char* text = nullptr; // a box's caption or a field's label
    ControlKind kind = ControlKind::Check;
    bool& (*flag)(TUserSettings&) = nullptr;
    int32_t& (*number)(TUserSettings&) = nullptr;
    QString& (*value)(TUserSettings&) = nullptr;
    int radioGroup = 0;
    int maxLength = 0;
    NumberRule rule = NumberRule::Strict;
    // Stored through the system's 8-bit code page, so that what it cannot hold is '?'.
    bool ansi = false;
    HintCursor cursor = HintCursor::None;
    std::vector<const char*> items;
    int colourIndex = -1;
    int32_t standardColour = 0;
    QString (*folder)() = nullptr;      // Folder: the folder in effect; Template: where the default lives
    const char* templateName = nullptr; // Template: the default file name
    // The label's object name (a colour label opens the chooser too); by default
    // the control's name followed by "Label".
    const char* labelName = nullptr;

    // Layout. A control sits in the box with the heading `group` (see Groups), or
    // on the page itself when that is null. Each control starts a row of its box,
    // unless `sameRow`: then it follows the control before it on that row.
    const char* group = nullptr;
    LabelPlace labelPlace = LabelPlace::Before;
    const char* rowLabel = nullptr;  // a box without text of its own: the label of its row
    const char* after = nullptr;     // a text after the control, such as a unit
    const char* afterName = nullptr; // that text's object name
    bool sameRow = false;
    // A picture beside the row's label (before it; after a grid row's label), as
    // a label named after the control followed by "Picture".
    QPixmap (*picture)() = nullptr;

    Control& In(const char* heading)
    {
        group = heading;
        return *this;
    }
    Control& Label(LabelPlace place, const char* name = nullptr)
    {
        labelPlace = place;
        if (name) labelName = name;
        return *this;
    }
    Control& Row(const char* label)
    {
        rowLabel = label;
        return *this;
    }
    Control& Then(const char* text, const char* name = nullptr)
    {
        after = text;
        afterName = name;
        return *this;
    }
    Control& Beside()
    {
        sameRow = true;
        return *this;
    }
    Control& Picture(QPixmap (*make)())
    {
        picture = make;
        return *this;
    }
};

// A box of controls on a page. Boxes are laid out in the order in which the
// controls first use them: column -1 across the whole page above the columns,
// else in the page column given; a box with a parent sits inside that box. A box
// with column labels is a grid: each row starts with its row label, followed by
// the row's picture when the grid has a picture column.
struct Group
{
    int page = 0;
    const char* heading = nullptr;
    int column = 0;
    const char* parent = nullptr;
    std::vector<const char*> columnLabels = {};
    bool pictureColumn = false;
};
const std::vector<Group>& Groups();

struct Page
{
    int number;
    const char* name;
    const char* entry; // the tree entry, or null
    int parentPage;    // -1 for a top-level entry
    int helpContext;
};

// The sixteen pages in page-number order.
const std::vector<Page>& Pages();
// The tree entries' pages in tree order (each entry before its sub-entries).
const std::vector<int>& TreeOrder();
const std::vector<Control>& Controls();

inline constexpr int PageCount = 16;
inline constexpr int TestPage = 15;
inline constexpr int SourceListPage = 14;
inline constexpr int ColourCount = 11;

// Check boxes that set each other on a click with SHIFT held.
struct ShiftGroup
{
    std::vector<const char*> members;
    std::vector<const char*> sets;  // empty: the members themselves
    const char* alsoSets = nullptr; // a box set besides the members
};
const std::vector<ShiftGroup>& ShiftGroups();

} // namespace Voorkeuren
