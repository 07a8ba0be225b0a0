/*
 * Builds and runs a tabbed settings window from a table: Controls() says which widget stands on
 * which page and how its setting is read and written. The constructor makes the frame, then the
 * few hand-made controls, then lays the table out with PageLayouter. LeesInstellingen fills the
 * widgets from UserSettings, and colours go to a file-wide array of working values. OK and
 * "Opslaan als" close the window after CheckFields approves the fields. ShowPreferences runs this
 * sequence and, once accepted, has BewaarInstellingen convert the widgets into a copy of the
 * settings before they are saved.
 */
#include "ui/TVoorkeuren.h"

#include "base/DeveloperLogFile.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/objDate.h"
#include "platform/IniFile.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "settings/CurrentProfile.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/OnlineService.h"
#include "settings/UserSettingsTable.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenHelp.h"
#include "ui/TDlgVraag.h"
#include "ui/TVoorkeurenControls.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <deque>
#include <limits>

using namespace Voorkeuren;
using nsStirwenSettings::UserSettings;

namespace {

// One colour per chooser, kept for the whole run: a colour chosen and then
// cancelled is offered again until the next fill reloads the settings.
int32_t g_workingColours[ColourCount] = {};

// Item data role under which a tree entry carries its page number. The entries are made in
// TreeOrder(), so their place in the tree does not give the page and lookups compare this value.
constexpr int PageRole = Qt::UserRole;

// Picks the number fields whose typing is guarded by NumberEnter, NumberChange and NumberExit. A
// StrictNoFilter field is left out, so a text such as "-5" can stand in it and StrictNumber still
// converts it.
bool IsNumberField(const Control& c)
{
    return c.kind == ControlKind::Number && c.rule != NumberRule::StrictNoFilter;
}

// Throws, so a caller may count on a converted value in the code after the call.
[[noreturn]] void ConversionFailed(const QString& text)
{
    throw StwError(QStringLiteral("'%1' is geen geldig geheel getal").arg(text));
}

// The whole text must be one decimal number that fits 32 bits: "12" gives 12, while "", "12a" and
// "3000000000" throw an StwError.
int32_t StrictNumber(const QString& text)
{
    bool ok = false;
    const int32_t value = text.toInt(&ok, 10);
    if (!ok) ConversionFailed(text);
    return value;
}

// Takes any text and does not fail: "12a" gives 12, while "" and "-5" give 0, because reading
// stops at the first character that is no digit.
int32_t LeadingDigitsNumber(const QString& text)
{
    int64_t value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) break;
        // The cap is applied at each digit, so the value is at most 2147483647 before it is
        // multiplied by ten and the 64-bit sum cannot overflow. "99999999999" ends as 2147483647.
        value = std::min<int64_t>(value * 10 + (ch.unicode() - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(value);
}

// Turns the text of a number field into the value to store, by the rule of its table entry.
// Generations, for example, gives 1 for an empty field and 99 for "250", and AtLeastTwo turns "0"
// into 2. The strict rules throw on text that is no number, which BewaarInstellingen relies on to
// stop before any setting changes.
int32_t StoredNumber(NumberRule rule, const QString& text)
{
    switch (rule) {
    case NumberRule::Generations:
        return std::clamp(LeadingDigitsNumber(text), 1, 99);
    case NumberRule::LeadingDigits:
        return LeadingDigitsNumber(text);
    case NumberRule::AtLeastTwo:
        return std::max(StrictNumber(text), 2);
    // Zero and negative numbers both become 10. LeesInstellingen shows a stored 0 as 10 under the
    // same rule, so the two must be changed together.
    case NumberRule::ZeroIsTen: {
        const int32_t value = StrictNumber(text);
        return value <= 0 ? 10 : value;
    }
    // Replaces exactly 0; any other number is stored as it was typed.
    case NumberRule::ZeroIsOne: {
        const int32_t value = StrictNumber(text);
        return value == 0 ? 1 : value;
    }
    // Both convert in the same way. They differ in IsNumberField, which leaves StrictNoFilter
    // without the digit guard.
    case NumberRule::Strict:
    case NumberRule::StrictNoFilter:
        break;
    }
    return StrictNumber(text);
}

// Whether the conversion of a number field can fail: only the leading-digits
// rules take any text.
bool ConversionCanFail(NumberRule rule)
{
    // Written as an exclusion, so a rule added later counts as able to fail, and is tested by
    // CheckFields, until it is named here.
    return rule != NumberRule::Generations && rule != NumberRule::LeadingDigits;
}

// The same test as StrictNumber without the throw. The two must agree: CheckFields uses this one
// to hold back text that BewaarInstellingen could not convert.
bool IsStrictNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

// The report font size typed or chosen; 0 when the text is no size the list allows.
int32_t ReportFontSize(const QString& text)
{
    bool ok = false;
    const int32_t size = text.trimmed().toInt(&ok, 10);
    // A return of 0 means refusal to both CheckFields and BewaarInstellingen, so the lower limit
    // must stay above 0.
    if (!ok || size < nsStirwenSettings::MinimumReportFontSize ||
        size > nsStirwenSettings::MaximumReportFontSize)
        return 0;
    return size;
}

// Converts to the code page and back, one byte to one character. BewaarInstellingen applies it to
// text settings marked ansi, so the setting in memory has already lost what the code page cannot
// hold.
QString AnsiRoundTrip(const QString& text)
{
    // The stored text holds only what the 8-bit code page can: the rest becomes '?'.
    const QByteArray bytes = ToAnsiString(text);
    QString result;
    result.reserve(bytes.size());
    for (char c : bytes)
        result += CharToString(c);
    return result;
}

} // namespace

// Gives the choice as it stands in the window, which may differ from the stored setting until
// BewaarInstellingen has run. The index must lie from 0 up to but not including ColourCount.
int32_t TVoorkeuren::WorkingColour(int index)
{
    return g_workingColours[index];
}

// Gives null both for an unknown name and for a control of another class. Callers here use the
// result without a test, so a name passed in must belong to a control that was really made, and T
// must fit its class.
template <class T> T* TVoorkeuren::Find(const char* name) const
{
    return qobject_cast<T*>(m_controls.value(QString::fromLatin1(name)));
}

TVoorkeuren::TVoorkeuren(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("Voorkeuren"));
    setWindowTitle(QStringLiteral("Instellingen"));
    BorderStyle = bsDialog;
    ZetHelpContext(this, 11610000);
    // These three calls depend on their order: the special controls need the pages of BuildFrame
    // as parents, and BuildPages looks the special controls up by name to place them.
    BuildFrame();
    BuildSpecialControls();
    BuildPages();
    // Connected after BuildPages, because Find knows this check box only once it has been made
    // from the table.
    connect(Find<QCheckBox>("ChkSimuleerProductieversie"), &QCheckBox::clicked, this,
            [this] { RefreshDependentStates(); });
    ZetClientSize(684, 533);
    // FormCreate: page 0 first.
    ShowPage(0);
    StyleForm();
}

TVoorkeuren::~TVoorkeuren() = default;

void TVoorkeuren::BuildFrame()
{
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);

    TreeViewMenu = new QTreeWidget(this);
    TreeViewMenu->setObjectName(QStringLiteral("TreeViewMenu"));
    TreeViewMenu->setHeaderHidden(true);
    TreeViewMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewMenu->setFixedWidth(160);
    QHash<int, QTreeWidgetItem*> items;
    // TreeOrder() must give a parent page before its children. For a parent not met yet, items[]
    // would yield a null pointer and the child would end up in no tree.
    for (int page : TreeOrder()) {
        const Page& p = Pages()[page];
        auto* item =
            p.parentPage < 0 ? new QTreeWidgetItem(TreeViewMenu) : new QTreeWidgetItem(items[p.parentPage]);
        item->setText(0, QString::fromUtf8(p.entry));
        item->setData(0, PageRole, page);
        items[page] = item;
    }
    // Selection, not the current item: the tree makes its first entry current when it
    // gets the focus, which must not choose a page.
    connect(TreeViewMenu, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = TreeViewMenu->selectedItems();
        if (!selected.isEmpty()) TreeViewMenuChange(selected.constFirst());
    });
    body->addWidget(TreeViewMenu);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("AdvPanel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    // A page taller than the screen scrolls; only the shown page counts for the
    // size, so a short page has nothing to scroll.
    auto* rol = new VerticalScrollArea(panel);
    rol->setObjectName(QStringLiteral("PageMainRol"));
    PageMain = new QStackedWidget;
    PageMain->setObjectName(QStringLiteral("PageMain"));
    rol->setWidget(PageMain);
    panelLayout->addWidget(rol);
    body->addWidget(panel, 1);
    // A stacked widget takes the largest size hint among its pages, but a page with an Ignored
    // policy counts as zero. Giving just the current page a Preferred policy makes the scroll area
    // follow that page alone.
    const auto alleenHuidige = [this, rol] {
        for (int i = 0; i < PageMain->count(); ++i) {
            const auto soort = i == PageMain->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            PageMain->widget(i)->setSizePolicy(soort, soort);
        }
        PageMain->updateGeometry();
        rol->updateGeometry();
    };
    connect(PageMain, &QStackedWidget::currentChanged, this, alleenHuidige);

    for (const Page& p : Pages()) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(p.name));
        ZetVclClassName(page, QStringLiteral("TTabSheet"));
        ZetHelpContext(page, p.helpContext);
        // PageLayouter later fetches this layout from the page and casts it to QVBoxLayout, so a
        // page must have one of exactly this kind.
        new QVBoxLayout(page);
        PageMain->addWidget(page);
    }
    // An empty page behind the real ones, at index PageCount. ShowPage turns to it when the page
    // asked for may not be shown, and ActivePage reports it as -1.
    m_noPage = new QWidget;
    PageMain->addWidget(m_noPage);
    // Called once by hand: the first page became current while the stack held nothing else, so the
    // pages added after it have not had their policy set yet.
    alleenHuidige();
    // Connected after the pages are in, since adding the first one already changes the current
    // index. The flag breaks the circle in which a chosen tree entry shows a page and the shown
    // page selects a tree entry.
    connect(PageMain, &QStackedWidget::currentChanged, this, [this](int index) {
        if (!m_pageChangeDetached && index < PageCount) SelecteerMenuItem(index);
    });

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    butBewaarProfiel = new QPushButton(QStringLiteral("Opslaan als..."), this);
    butBewaarProfiel->setObjectName(QStringLiteral("butBewaarProfiel"));
    // Push buttons in a dialog are auto-default and would take over the Enter key on getting the
    // focus. It is switched off here and on the other buttons this window makes, so that Enter
    // stays with ButOK.
    butBewaarProfiel->setAutoDefault(false);
    connect(butBewaarProfiel, &QPushButton::clicked, this, &TVoorkeuren::butBewaarProfielClick);
    buttons->addWidget(butBewaarProfiel);
    buttons->addStretch();
    ButOK = new QPushButton(QStringLiteral("Opslaan"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setDefault(true);
    connect(ButOK, &QPushButton::clicked, this, [this] {
        // A refused field keeps the window open. Nothing is stored at this point: ShowPreferences
        // does that after the window has closed with mrOk.
        if (CheckFields()) done(mrOk);
    });
    buttons->addWidget(ButOK);
    ButCancel = new QPushButton(QStringLiteral("Annuleer"), this);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));
    ButCancel->setAutoDefault(false);
    connect(ButCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    buttons->addWidget(ButCancel);

    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    // Custom colours are static in Qt, so these two slots are shared by the colour dialogs of the
    // whole program.
    QColorDialog::setCustomColor(0, TColorToQColor(0xCCFFFF));
    QColorDialog::setCustomColor(1, TColorToQColor(0xFFCCFF));
}

namespace {

// A spin box whose edit field is as high as its font needs: the style places the
// field inside the frame and, at some sizes, leaves it lower than its text.
class LettergrootteVeld : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    QSize sizeHint() const override { return Hoog(QSpinBox::sizeHint()); }
    QSize minimumSizeHint() const override { return Hoog(QSpinBox::minimumSizeHint()); }

private:
    // Asks the style how high the edit field would be in a box of size maat and adds what is
    // short. With a field of 15 pixels and a line edit that needs 18, the box grows by 3; a field
    // that is high enough leaves the size as it was.
    QSize Hoog(QSize maat) const
    {
        QStyleOptionSpinBox optie;
        initStyleOption(&optie);
        // The style must measure the proposed size. initStyleOption fills in the present geometry,
        // which need not match the hint that is being worked out.
        optie.rect = QRect(QPoint(0, 0), maat);
        const int veld =
            style()->subControlRect(QStyle::CC_SpinBox, &optie, QStyle::SC_SpinBoxEditField, this).height();
        const int nodig = lineEdit()->minimumSizeHint().height();
        if (veld < nodig) maat.rheight() += nodig - veld;
        return maat;
    }
};

} // namespace

namespace {

// Lays the controls of the table out on their pages: each page holds an optional
// band across its width and columns below it; each column a stack of boxes; each
// box a grid of rows. Rows are collected first and put into their grids at the
// end, so that a control placed beside the one before it finds its row.
class PageLayouter
{
public:
    explicit PageLayouter(QStackedWidget* pages) : m_pages(pages) {}

    // Starts a row in the box of `group` on `page` with the given cells (null: an empty cell).
    void StartRow(int page, const char* group, std::initializer_list<QWidget*> cells)
    {
        // Null cells are dropped and leave no gap: from {picture, label, cell, after} without a
        // picture the label lands in column 0. BuildPages can therefore pass its optional parts
        // without testing them.
        Box& box = BoxOf(page, group);
        box.rows.emplace_back();
        for (QWidget* cell : cells)
            if (cell) box.rows.back().push_back(cell);
    }
    // Adds cells to the end of the last row of the box.
    void Extend(int page, const char* group, std::initializer_list<QWidget*> cells)
    {
        Box& box = BoxOf(page, group);
        if (box.rows.empty()) box.rows.emplace_back();
        for (QWidget* cell : cells)
            if (cell) box.rows.back().push_back(cell);
    }

    // To be called once, after the last row has been collected. Here the collected widgets enter
    // their grids and so become children of the box's frame.
    void Finish()
    {
        for (Box& box : m_boxes) {
            int widest = 0;
            for (int r = 0; r < static_cast<int>(box.rows.size()); ++r) {
                const std::vector<QWidget*>& cells = box.rows[r];
                for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                    // Null cells occur in the header row of a matrix, above the row labels and the
                    // pictures. Their column number still counts, so the labels after them stay in
                    // the right column.
                    if (!cells[c]) continue;
                    const bool last = c + 1 == static_cast<int>(cells.size());
                    // In a grid of boxes each box stands centred under its column label; a
                    // control narrower than its cell keeps to the left of it.
                    Qt::Alignment alignment;
                    if (box.matrix && c > 0)
                        alignment = Qt::AlignHCenter;
                    else if (cells[c]->maximumWidth() < QWIDGETSIZE_MAX ||
                             cells[c]->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
                        alignment = Qt::AlignLeft;
                    // A span of -1 reaches the right edge of the grid, so the last cell of a short
                    // row uses the room of longer ones: where the widest row has 4 cells, the
                    // second cell of a row of 2 spans columns 1 to 3. In a matrix each cell keeps
                    // to its own column, under its label.
                    box.grid->addWidget(cells[c], r, c, 1, last && !box.matrix ? -1 : 1, alignment);
                }
                widest = std::max(widest, static_cast<int>(cells.size()));
            }
            // The last column takes the room left, so that a text after a field stays beside it.
            if (!box.matrix && widest > 1) box.grid->setColumnStretch(widest - 1, 1);
            // The stretch goes to an extra, empty column behind the last one, which keeps the
            // columns of the matrix close together at the left.
            if (box.matrix) {
                box.grid->setColumnStretch(widest, 1);
                NameGridBoxes(box);
            }
        }
        for (PageBoxes& page : m_pageBoxes) {
            // A page on which no box was placed has no layout recorded here and needs no stretch.
            if (!page.layout) continue;
            for (QVBoxLayout* column : page.columns)
                column->addStretch(1);
            page.layout->addStretch(1);
        }
    }

private:
    // Declared ahead because NameGridBoxes has Box in its signature, before the definition below.
    struct Box;
    // A box in a grid has no text: it is named after its row and column.
    static void NameGridBoxes(const Box& box)
    {
        // Row 0 holds the column labels and cell 0 of a row its row label, so both loops start at
        // 1. A cell below "B" in the row "A" is named "A, B". A picture stands under a null header
        // cell and gets no name.
        const std::vector<QWidget*>& header = box.rows.front();
        for (size_t r = 1; r < box.rows.size(); ++r) {
            const std::vector<QWidget*>& cells = box.rows[r];
            auto* rowLabel = qobject_cast<QLabel*>(cells.front());
            for (size_t c = 1; c < cells.size() && c < header.size(); ++c) {
                auto* columnLabel = qobject_cast<QLabel*>(header[c]);
                if (rowLabel && columnLabel)
                    cells[c]->setAccessibleName(rowLabel->text() + QStringLiteral(", ") +
                                                columnLabel->text());
            }
        }
    }

    // One box with its rows as collected so far. Page and heading together are its key, with an
    // empty heading for the frameless box; matrix means that row 0 holds column labels.
    struct Box
    {
        int page;
        QString heading;
        QGridLayout* grid;
        bool matrix;
        std::vector<std::vector<QWidget*>> rows;
    };
    // The layouts of one page, the band above the row of columns. The pointers stay null until
    // PageOf is first asked for the page, which is what Finish tests.
    struct PageBoxes
    {
        QVBoxLayout* layout = nullptr;
        QVBoxLayout* band = nullptr;
        QHBoxLayout* columnRow = nullptr;
        std::vector<QVBoxLayout*> columns;
    };

    // Finds the table entry for a box; a null heading matches a group that has none. When there is
    // no entry, BoxOf makes a plain box in column 0.
    static const Group* GroupOf(int page, const char* heading)
    {
        for (const Group& g : Groups()) {
            const bool same = heading ? g.heading && qstrcmp(g.heading, heading) == 0 : !g.heading;
            if (g.page == page && same) return &g;
        }
        return nullptr;
    }

    PageBoxes& PageOf(int page)
    {
        // Sized in one go to the number of pages, so a reference returned by PageOf is not made
        // invalid by a later call.
        if (m_pageBoxes.size() < static_cast<size_t>(PageCount)) m_pageBoxes.resize(PageCount);
        PageBoxes& p = m_pageBoxes[page];
        if (!p.layout) {
            p.layout = static_cast<QVBoxLayout*>(m_pages->widget(page)->layout());
            p.band = new QVBoxLayout;
            p.layout->addLayout(p.band);
            p.columnRow = new QHBoxLayout;
            p.layout->addLayout(p.columnRow);
        }
        return p;
    }

    QVBoxLayout* ColumnOf(int page, int column)
    {
        PageBoxes& p = PageOf(page);
        if (column < 0) return p.band;
        // Makes the columns up to the one asked for, so they stand from left to right whatever the
        // order of use: asking for column 2 first creates 0, 1 and 2. Equal stretch shares the
        // width between them.
        while (static_cast<int>(p.columns.size()) <= column) {
            auto* layout = new QVBoxLayout;
            p.columns.push_back(layout);
            p.columnRow->addLayout(layout, 1);
        }
        return p.columns[column];
    }

    // Gives the box for this page and heading and creates it on first use. The order in which the
    // control table first mentions the boxes is therefore their order from top to bottom within a
    // column.
    Box& BoxOf(int page, const char* heading)
    {
        const QString key = QString::fromUtf8(heading ? heading : "");
        for (Box& box : m_boxes)
            if (box.page == page && box.heading == key) return box;

        const Group* group = GroupOf(page, heading);
        QWidget* frame = nullptr;
        if (heading) {
            auto* groupBox = new QGroupBox(key);
            groupBox->setObjectName(QStringLiteral("Box") + QString::number(page) + QLatin1Char('_') + key);
            frame = groupBox;
        } else {
            frame = new QWidget;
        }
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);
        if (!heading) grid->setContentsMargins(0, 0, 0, 0);
        const bool matrix = group && !group->columnLabels.empty();
        std::vector<std::vector<QWidget*>> rows;
        // The header starts with a null cell above the row labels and a second one above the
        // pictures, if there are any. With pictures and two labels it reads null, null, A, B,
        // which lines up with rows of label, picture, cell.
        if (matrix) {
            std::vector<QWidget*> header{nullptr};
            if (group->pictureColumn) header.push_back(nullptr);
            for (const char* text : group->columnLabels) {
                auto* label = new QLabel(QString::fromUtf8(text), frame);
                label->setAlignment(Qt::AlignCenter);
                header.push_back(label);
            }
            rows.push_back(header);
        }
        // A nested box becomes a row of its parent, and StartRow creates the parent first if it is
        // not there yet. The new box is stored only after this, so a chain of parents must end at
        // a group without one; a circle would recurse without end.
        if (group && group->parent) {
            // Placed now, as the next row of its parent box.
            StartRow(page, group->parent, {frame});
        } else {
            ColumnOf(page, group ? group->column : 0)->addWidget(frame);
        }
        m_boxes.push_back(Box{page, key, grid, matrix, std::move(rows)});
        return m_boxes.back();
    }

    QStackedWidget* m_pages;
    // A deque leaves references to its elements valid when it grows at the end, so a Box handed
    // out by BoxOf survives the creation of further boxes. A vector would not give that.
    std::deque<Box> m_boxes;
    std::vector<PageBoxes> m_pageBoxes;
};

} // namespace

// Walks the control table once, in order. For an entry it makes the widget, registers it by name,
// adds its labels and picture and hands the parts to the layouter, so the order of the table is
// the order of the rows.
void TVoorkeuren::BuildPages()
{
    PageLayouter layouter(PageMain);
    const auto& controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        const QString name = QString::fromLatin1(c.name);
        const QString text = QString::fromUtf8(c.text ? c.text : "");
        QWidget* parent = PageMain->widget(c.page);
        QWidget* control = nullptr; // what the settings are read from and stored into
        QWidget* cell = nullptr;    // what is placed: the control or a row holding it
        bool ownsText = false;      // the control shows its text itself
        switch (c.kind) {
        case ControlKind::Check: {
            // The clicked signal comes from the user and not from setChecked, so filling the
            // window does not run HandleClick.
            auto* box = new QCheckBox(text, parent);
            connect(box, &QCheckBox::clicked, this,
                    [this, box] { HandleClick(box, CurrentShiftState() & ssShift); });
            control = box;
            ownsText = true;
            break;
        }
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(text, parent);
            // Each button has a setting of its own, so none of a group may be
            // selected: the exclusion is ours, not Qt's.
            radio->setAutoExclusive(false);
            // The toggled signal is also sent by setChecked, so the exclusion holds while the
            // settings are loaded. If two buttons of a group are stored as on, the later one in
            // the table stays on.
            connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) { RadioToggled(radio, on); });
            connect(radio, &QRadioButton::clicked, this,
                    [this, radio] { HandleClick(radio, CurrentShiftState() & ssShift); });
            control = radio;
            ownsText = true;
            break;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(parent);
            for (const char* item : c.items)
                combo->addItem(QString::fromUtf8(item));
            control = combo;
            break;
        }
        case ControlKind::Colour: {
            // With a label of its own the button reads "kleur"; else its text names the colour.
            auto* button = new QPushButton(c.labelName ? QStringLiteral("kleur") : text, parent);
            button->setAutoDefault(false);
            // The handler keeps a reference to the table entry itself, so the table must outlive
            // the window.
            connect(button, &QPushButton::clicked, this, [this, &c] { ChooseColour(c); });
            control = button;
            ownsText = !c.labelName;
            break;
        }
        case ControlKind::Fixed:
            // BuildSpecialControls has already made and registered this control. A table name
            // without such a control throws while the window is being built. A text in the table
            // becomes a label next to the control.
            control = m_controls.value(name);
            if (!control) throw StwError(QStringLiteral("Voorkeuren: geen control ") + name);
            ownsText = text.isEmpty();
            break;
        case ControlKind::Note:
            control = new QLabel(text, parent);
            ownsText = true;
            break;
        default: {
            auto* edit = new QLineEdit(parent);
            if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
            if (c.kind == ControlKind::Number || c.kind == ControlKind::Date) {
                // A number needs no more room than its digits.
                const int digits = c.kind == ControlKind::Date ? 12 : std::clamp(c.maxLength, 4, 8);
                // The width is that of the counted zeros plus 16 pixels. A maxLength of 3 gives
                // room for 4 digits and one of 10 for 8, because of the clamp; a date gets 12.
                edit->setMaximumWidth(
                    edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
            }
            if (IsNumberField(c)) {
                // The event filter reports entering and leaving the field, and textChanged each
                // change. Because setText also sends textChanged, the digit test applies to loaded
                // values too.
                edit->installEventFilter(this);
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { NumberChange(edit); });
            }
            control = edit;
            if (c.kind == ControlKind::Folder || c.kind == ControlKind::Template) {
                auto* row = new QWidget(parent);
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 0, 0);
                edit->setParent(row);
                rowLayout->addWidget(edit);
                auto* chooser = new QPushButton(QStringLiteral("..."), row);
                // The first three characters of the field's name are replaced, so a field EdtAbc
                // gets the button ButAbc.
                chooser->setObjectName(QStringLiteral("But") + name.mid(3));
                chooser->setAutoDefault(false);
                chooser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                const bool folder = c.kind == ControlKind::Folder;
                connect(chooser, &QPushButton::clicked, this,
                        [this, edit, folder] { folder ? ChooseFolder(edit) : ChooseTemplate(edit); });
                rowLayout->addWidget(chooser);
                cell = row;
            }
            break;
        }
        }
        if (!cell) cell = control;
        control->setObjectName(name);
        // The control itself is registered, not the row around it: loading and storing fetch it
        // from this map and cast it to the class that belongs to its kind.
        m_controls.insert(name, control);

        // Labels go into the same map as the controls, which lets RefreshDependentStates grey out
        // lblOvlTot and the like by name. Label names must therefore differ from control names.
        const auto makeLabel = [&](const QString& labelText, const char* labelName, const QString& fallback) {
            auto* label = new QLabel(labelText, parent);
            label->setObjectName(labelName ? QString::fromLatin1(labelName) : fallback);
            label->setBuddy(control);
            m_controls.insert(label->objectName(), label);
            return label;
        };
        QLabel* label = nullptr;
        // A row label goes before the ordinary text and is made even when the control shows its
        // own text, as a check box in a matrix does.
        if (c.rowLabel)
            label = makeLabel(QString::fromUtf8(c.rowLabel), nullptr, name + QStringLiteral("RowLabel"));
        else if (!ownsText && !text.isEmpty())
            label = makeLabel(text, c.labelName, name + QStringLiteral("Label"));
        // A QLabel has no click signal. The filter lets a click on the label open the colour
        // chooser, just as the button does.
        if (label && c.kind == ControlKind::Colour) label->installEventFilter(this);
        QLabel* afterLabel =
            c.after ? makeLabel(QString::fromUtf8(c.after), c.afterName, name + QStringLiteral("After"))
                    : nullptr;
        QLabel* picture = nullptr;
        if (c.picture) {
            picture = new QLabel(parent);
            picture->setObjectName(name + QStringLiteral("Picture"));
            picture->setPixmap(c.picture());
            picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            m_controls.insert(picture->objectName(), picture);
        }
        const char* group = c.group;
        // Such a control joins the last row of its own box, so the entry it belongs beside must
        // come earlier in the table with the same page and group.
        if (c.sameRow) {
            layouter.Extend(c.page, group, {label, cell, afterLabel});
        } else if (label && c.labelPlace == LabelPlace::Above) {
            layouter.StartRow(c.page, group, {label});
            layouter.StartRow(c.page, group, {cell, afterLabel});
        } else if (label && c.labelPlace == LabelPlace::After) {
            layouter.StartRow(c.page, group, {cell, label, afterLabel});
        } else if (label && c.rowLabel) {
            // In a labelled row the picture follows the label, to match the header that BoxOf
            // makes for a matrix with pictures. Elsewhere the picture comes first.
            layouter.StartRow(c.page, group, {label, picture, cell, afterLabel});
        } else if (label) {
            layouter.StartRow(c.page, group, {picture, label, cell, afterLabel});
        } else {
            layouter.StartRow(c.page, group, {cell, afterLabel});
        }
    }
    layouter.Finish();
}

void TVoorkeuren::BuildSpecialControls()
{
    // Made here, placed on their pages by the control table (ControlKind::Fixed).
    const auto keep = [this](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        m_controls.insert(w->objectName(), w);
    };
    const auto addButton = [this, &keep](int page, const char* name, const char* text) {
        auto* button = new QPushButton(QString::fromUtf8(text), PageMain->widget(page));
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        keep(button, name);
        return button;
    };

    // Page 0.
    UpDownLettergrootte = new LettergrootteVeld(PageMain->widget(0));
    keep(UpDownLettergrootte, "UpDownLettergrootte");
    // The spin box limits values to this range, so a stored size of 20 is shown as 15, and stored
    // as 15 when the window is accepted.
    UpDownLettergrootte->setRange(8, 15);
    // Has to follow setRange, because the size hint of a spin box depends on its longest possible
    // value.
    UpDownLettergrootte->setMaximumWidth(UpDownLettergrootte->sizeHint().width() + 16);
    UpDownLettergrootte->findChild<QLineEdit*>()->setObjectName(QStringLiteral("editLettergrootte"));
    butToonDialogen = addButton(0, "butToonDialogen", "Toon alle dialogen");
    connect(butToonDialogen, &QPushButton::clicked, this, &TVoorkeuren::butToonDialogenClick);

    // Page 1: the report font and its size.
    CmbFont = new QComboBox(PageMain->widget(1));
    keep(CmbFont, "CmbFont");
    const QStringList families = QFontDatabase::families();
    CmbFont->addItems(families);
    int times = -1;
    for (int i = 0; i < families.size() && times < 0; ++i)
        if (families[i].compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) times = i;
    // Without Times New Roman the second family is chosen, and with fewer than two families none.
    // LeesInstellingen falls back the same way when the stored font is not in the list.
    CmbFont->setCurrentIndex(times >= 0 ? times : (CmbFont->count() > 1 ? 1 : -1));
    CmbFontSize = new QComboBox(PageMain->widget(1));
    keep(CmbFontSize, "CmbFontSize");
    // Sizes outside the list can be typed, so the text has to pass ReportFontSize before it is
    // stored.
    CmbFontSize->setEditable(true);
    for (int size : {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        CmbFontSize->addItem(QString::number(size));

    // Page 5.
    ButStandaard = addButton(5, "ButStandaard", "Standaardkleuren");
    connect(ButStandaard, &QPushButton::clicked, this, &TVoorkeuren::ButStandaardClick);

    // Page 8.
    ButPFStandaard = addButton(8, "ButPFStandaard", "Standaardinstelling");
    connect(ButPFStandaard, &QPushButton::clicked, this, &TVoorkeuren::ButPFStandaardClick);

    // Page 13.
    CmbMatchtype = new QComboBox(PageMain->widget(13));
    keep(CmbMatchtype, "CmbMatchtype");
    TBMinimalmatchconfidence = new QSlider(Qt::Horizontal, PageMain->widget(13));
    keep(TBMinimalmatchconfidence, "TBMinimalmatchconfidence");
    TBMinimalmatchconfidence->setRange(0, 100);
    TBMinimalmatchconfidence->setTickInterval(5);
    TBMinimalmatchconfidence->setTickPosition(QSlider::TicksBelow);
    TBMinimalmatchconfidence->setMinimumWidth(200);
    LblMinimaleBetrouwbaarheid = new QLabel(PageMain->widget(13));
    keep(LblMinimaleBetrouwbaarheid, "LblMinimaleBetrouwbaarheid");
    // Reserves the width of the longest text, so the layout does not shift while the slider moves.
    LblMinimaleBetrouwbaarheid->setMinimumWidth(
        LblMinimaleBetrouwbaarheid->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    connect(TBMinimalmatchconfidence, &QSlider::valueChanged, this, [this](int value) {
        LblMinimaleBetrouwbaarheid->setText(QString::number(value) + QLatin1Char('%'));
    });
    ButQuarnDefault = addButton(13, "ButQuarnDefault", "Standaardinstelling");
    connect(ButQuarnDefault, &QPushButton::clicked, this, &TVoorkeuren::ButQuarnDefaultClick);
    LblLearnAboutMH =
        new QLabel(QStringLiteral("Informatie over MyHeritage Matches en privacy"), PageMain->widget(13));
    keep(LblLearnAboutMH, "LblLearnAboutMH");
    QFont underlined = LblLearnAboutMH->font();
    underlined.setUnderline(true);
    LblLearnAboutMH->setFont(underlined);
    // The label looks like a link but sends no click signal, so eventFilter catches the mouse for
    // it.
    LblLearnAboutMH->installEventFilter(this);
    RebuildMatchTypes();

    // Page 15.
    ChkCodeSite = new QCheckBox(QStringLiteral("CodeSite"), PageMain->widget(15));
    keep(ChkCodeSite, "ChkCodeSite");
    ChkBestandOCR = new QCheckBox(
        QStringLiteral("Bestand opschonen en Bestandscontrole en -reparatie bij corrupt bestand"),
        PageMain->widget(15));
    keep(ChkBestandOCR, "ChkBestandOCR");
}

int TVoorkeuren::ActivePage() const
{
    const int index = PageMain->currentIndex();
    return index < PageCount ? index : -1;
}

// A page number out of range, or the test page outside a test build, leads to the empty page at
// index PageCount. A remembered page that is no longer available thus gives an empty panel.
void TVoorkeuren::ShowPage(int page)
{
    const bool hiddenTestPage = page == TestPage && !nsStirwen::IsTestBuild;
    PageMain->setCurrentIndex(page >= 0 && page < PageCount && !hiddenTestPage ? page : PageCount);
}

// Making an entry current also selects it, and a changed selection runs TreeViewMenuChange, which
// shows the page. A page without an entry changes nothing, which RefuseField allows for.
void TVoorkeuren::SelecteerMenuItem(int page)
{
    for (QTreeWidgetItemIterator it(TreeViewMenu); *it; ++it) {
        if ((*it)->data(0, PageRole).toInt() == page) {
            TreeViewMenu->setCurrentItem(*it);
            return;
        }
    }
}

// Shows the page of the chosen entry. The flag is up meanwhile, so that the page change does not
// select an entry in its turn.
void TVoorkeuren::TreeViewMenuChange(QTreeWidgetItem* item)
{
    if (!item) return;
    m_pageChangeDetached = true;
    const int page = item->data(0, PageRole).toInt();
    // Written at once and not by BewaarInstellingen, so the last page visited is kept even when
    // the window is cancelled.
    nsStirwenSettings::PreferencesMain.Tab = page;
    ShowPage(page);
    ZetHelpContext(TreeViewMenu, Pages()[page].helpContext);
    m_pageChangeDetached = false;
}

bool TVoorkeuren::LeesInstellingen()
{
    nsStirwen::Busy = true;
    // Removes the test page from the tree. The loop must stop right after the delete, because the
    // iterator still points at the deleted entry. On a second call the entry is gone and the loop
    // finds nothing.
    if (!nsStirwen::IsTestBuild) {
        for (QTreeWidgetItemIterator it(TreeViewMenu); *it; ++it) {
            if ((*it)->data(0, PageRole).toInt() == TestPage) {
                delete *it;
                break;
            }
        }
    }

    for (const Control& c : Controls()) {
        QWidget* w = m_controls.value(QString::fromLatin1(c.name));
        switch (c.kind) {
        case ControlKind::Check:
        case ControlKind::Radio:
            // The cast is not checked: it relies on BuildPages having made the class that belongs
            // to this kind. The same holds for the other casts in this loop.
            static_cast<QAbstractButton*>(w)->setChecked(c.flag(UserSettings));
            break;
        case ControlKind::Text:
        case ControlKind::Template:
            static_cast<QLineEdit*>(w)->setText(c.value(UserSettings));
            break;
        case ControlKind::Folder:
            static_cast<QLineEdit*>(w)->setText(c.folder());
            break;
        case ControlKind::Number: {
            const int32_t value = c.number(UserSettings);
            // The stored 0 is shown as the 10 that StoredNumber would make of it, so what the user
            // sees is what is stored on OK.
            const bool showTen = c.rule == NumberRule::ZeroIsTen && value == 0;
            static_cast<QLineEdit*>(w)->setText(QString::number(showTen ? 10 : value));
            break;
        }
        case ControlKind::Combo:
            static_cast<QComboBox*>(w)->setCurrentIndex(c.number(UserSettings));
            break;
        case ControlKind::Date: {
            const int32_t value = c.number(UserSettings);
            static_cast<QLineEdit*>(w)->setText(
                value == 0 ? QString()
                           : objDate(static_cast<uint32_t>(value)).Text(DateTextType::Numeric, false));
            break;
        }
        case ControlKind::Colour:
            g_workingColours[c.colourIndex] = c.number(UserSettings);
            PaintColourButton(c);
            break;
        // Fixed controls have no value accessor in this loop; they are filled by hand below it.
        case ControlKind::Fixed:
        case ControlKind::Note:
            break;
        }
    }

    UpDownLettergrootte->setValue(nsStirwenSettings::PreferencesMain.FontSize);
    auto& report = nsStirwenSettings::PreferencesReport;
    // With no stored font the choice made in BuildSpecialControls stays.
    if (!report.Font.isEmpty()) {
        const int index = CmbFont->findText(report.Font, Qt::MatchExactly | Qt::MatchCaseSensitive);
        CmbFont->setCurrentIndex(index >= 0 ? index : (CmbFont->count() > 1 ? 1 : -1));
    }
    // The default goes into the settings themselves and not just into the window.
    if (report.FontSize == 0) report.FontSize = 12;
    CmbFontSize->setCurrentText(QString::number(report.FontSize));
    auto& match = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    CmbMatchtype->setCurrentIndex(match.Type);
    TBMinimalmatchconfidence->setValue(match.MinimalConfidence);
    // Set by hand as well, because the slider sends no valueChanged when the loaded value equals
    // the one it already has, such as 0 on first use.
    LblMinimaleBetrouwbaarheid->setText(QString::number(TBMinimalmatchconfidence->value()) +
                                        QLatin1Char('%'));
    // Without the log file the box is shown unticked whatever is stored, and accepting the window
    // then stores it as off.
    ChkCodeSite->setChecked(DeveloperLogFile::Available() && nsStirwenSettings::PreferencesTest.CodeSite);
    ChkBestandOCR->setChecked(nsStirwen::RepairCorruptFile);

    // Comes after the loading, because it reads the check boxes to decide which controls are
    // enabled.
    RefreshDependentStates();
    RefreshHintCursors();
    nsStirwen::Busy = false;
    return true;
}

bool TVoorkeuren::BewaarInstellingen()
{
    // Everything is converted into a copy first, so that a field that cannot be
    // stored leaves the settings as they were instead of half changed.
    nsStirwenSettings::TUserSettings next = UserSettings;

    for (const Control& c : Controls()) {
        if (c.kind != ControlKind::Template) continue;
        auto* edit = Find<QLineEdit>(c.name);
        // An empty template field gets its default before the main loop reads it, so the default
        // is what gets stored. Folder and file name are joined as they are, so folder() has to end
        // in a separator.
        if (edit->text().isEmpty()) edit->setText(c.folder() + QString::fromUtf8(c.templateName));
    }

    for (const Control& c : Controls()) {
        QWidget* w = m_controls.value(QString::fromLatin1(c.name));
        switch (c.kind) {
        case ControlKind::Check:
        case ControlKind::Radio:
            c.flag(next) = static_cast<QAbstractButton*>(w)->isChecked();
            break;
        case ControlKind::Text:
        case ControlKind::Folder:
        case ControlKind::Template: {
            const QString text = static_cast<QLineEdit*>(w)->text();
            c.value(next) = c.ansi ? AnsiRoundTrip(text) : text;
            break;
        }
        case ControlKind::Number:
            // May throw for the strict rules. That leaves the method with just the local copy
            // changed.
            c.number(next) = StoredNumber(c.rule, static_cast<QLineEdit*>(w)->text());
            break;
        case ControlKind::Combo:
            c.number(next) = static_cast<QComboBox*>(w)->currentIndex();
            break;
        case ControlKind::Date:
            c.number(next) = static_cast<int32_t>(objDate::Parse(static_cast<QLineEdit*>(w)->text()));
            break;
        case ControlKind::Colour:
            c.number(next) = g_workingColours[c.colourIndex];
            break;
        case ControlKind::Fixed:
        case ControlKind::Note:
            break;
        }
    }

    next.PreferencesMain.FontSize = UpDownLettergrootte->value();
    next.PreferencesReport.Font = CmbFont->currentText();
    const int32_t fontSize = ReportFontSize(CmbFontSize->currentText());
    // CheckFields tests this too, but this method can be called without it and must not store a
    // refused size.
    if (fontSize == 0) throw StwError(FontSizeMessage());
    next.PreferencesReport.FontSize = fontSize;
    next.PreferencesOnlineServicesMyHeritage.Type = CmbMatchtype->currentIndex();
    next.PreferencesOnlineServicesMyHeritage.MinimalConfidence = TBMinimalmatchconfidence->value();
    next.PreferencesTest.CodeSite = ChkCodeSite->isChecked();

    // The folder functions below take no argument and work from the settings in force, so the new
    // settings must be in place before the paths are asked for. The previous ones are kept to go
    // back to.
    const nsStirwenSettings::TUserSettings previous = UserSettings;
    UserSettings = next;
    try {
        for (QString (*folder)() : {&nsStirwenFolder::ReportOutputFolder, &nsStirwenFolder::PluginFolder,
                                    &nsStirwenFolder::BackupFolder}) {
            const QString path = folder();
            // An empty path means there is nothing to create. For a folder that exists already,
            // mkpath simply reports success.
            if (path.isEmpty()) continue;
            if (!QDir().mkpath(path))
                throw StwError(Vertaal(QStringLiteral("Kan de volgende map niet maken: ")) + path);
        }
    } catch (...) {
        // Puts the old settings back and passes the error on to ShowPreferences, which shows it.
        // Folders made before the failure stay on disk.
        UserSettings = previous;
        throw;
    }
    // This flag is not part of the settings copy, so it is set last, when nothing in this method
    // can fail any more.
    nsStirwen::RepairCorruptFile = ChkBestandOCR->isChecked();
    return true;
}

QString TVoorkeuren::FontSizeMessage()
{
    // The sentence is translated with %1 and %2 still in it, so the text to look up stays the same
    // whatever the limits are.
    return Vertaal(QStringLiteral("Lettergrootte")) + QStringLiteral(": ") +
           Vertaal(QStringLiteral("geef een getal van %1 tot en met %2"))
               .arg(nsStirwenSettings::MinimumReportFontSize)
               .arg(nsStirwenSettings::MaximumReportFontSize);
}

// Reports a refused field and takes the user to it. The page has to be shown before the focus is
// set, because a field on a hidden page cannot take it.
void TVoorkeuren::RefuseField(QWidget* field, int page, const QString& message)
{
    ShowError(message);
    // Goes through the tree, so that the entry, the page and the help context change together.
    if (page != ActivePage()) SelecteerMenuItem(page);
    if (page != ActivePage()) ShowPage(page); // a page without a tree entry
    field->setFocus(Qt::OtherFocusReason);
}

// Stops at the first field that cannot be stored, so the user gets one message at a time. Folders
// come last because testing them creates them, which should not happen while a number is still
// wrong.
bool TVoorkeuren::CheckFields()
{
    for (const Control& c : Controls()) {
        if (c.kind != ControlKind::Number || !ConversionCanFail(c.rule)) continue;
        auto* field = Find<QLineEdit>(c.name);
        if (IsStrictNumber(field->text())) continue;
        // A control without a text in the table is named by its own name in the message.
        const QString label = QString::fromUtf8(c.text && *c.text ? c.text : c.name);
        RefuseField(field, c.page,
                    Vertaal(label) + QStringLiteral(": '") + field->text() +
                        Vertaal(QStringLiteral("' is geen geldig geheel getal")));
        return false;
    }
    if (ReportFontSize(CmbFontSize->currentText()) == 0) {
        RefuseField(CmbFontSize, 1, FontSizeMessage());
        return false;
    }
    for (const Control& c : Controls()) {
        if (c.kind != ControlKind::Folder) continue;
        auto* field = Find<QLineEdit>(c.name);
        const QString path = field->text();
        // An empty path is accepted. A missing folder is created right here, before any setting is
        // stored.
        if (path.isEmpty() || QDir().mkpath(path)) continue;
        RefuseField(field, c.page, Vertaal(QStringLiteral("Kan de volgende map niet maken: ")) + path);
        return false;
    }
    return true;
}

void TVoorkeuren::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    setWindowTitle(Vertaal(QStringLiteral("Instellingen")) + QStringLiteral(" [") +
                   Nsprogrammasettings::ProfileName() + QStringLiteral("]"));
    TreeViewMenu->expandAll();
    // Builds the list again at each showing and sets the choice back to the stored type, since
    // clearing the list loses it.
    RebuildMatchTypes();
    RefreshPrivacyLink();
    // These controls are hidden and not left out, because RefreshOnlineStates still looks some of
    // them up by name and uses the result untested.
    for (const char* name :
         {"ChkOffline", "MHErrorcode", "MHErrorcodeLabel", "ChkCallMMAPIFromStirwen", "LblNietZichtbaar"}) {
        if (QWidget* w = m_controls.value(QString::fromLatin1(name))) w->hide();
    }
    if (QWidget* label = findChild<QWidget*>(QStringLiteral("MHErrorcodeLabel"))) label->hide();

    // With the flag up, ShowPage changes the page without selecting a tree entry; the next call
    // does that. The page is set directly first, because a page without an entry, or one whose
    // entry is selected already, would not be shown through the tree.
    m_pageChangeDetached = true;
    ShowPage(nsStirwenSettings::PreferencesMain.Tab);
    SelecteerMenuItem(nsStirwenSettings::PreferencesMain.Tab);
    m_pageChangeDetached = false;
    TreeViewMenu->setFocus();
    // butToonDialogenClick switches the button off after use; it can be used again the next time
    // the window is shown.
    butToonDialogen->setEnabled(true);
}

void TVoorkeuren::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // Asks for help on the control with the focus, or on the window itself when nothing has
        // it.
        StirwenHelp::Instance().ShowForControl(focusWidget() ? focusWidget() : this);
        return;
    }
    StirwenForm::keyPressEvent(event);
}

// Events arrive with just the watched object, so the field is matched to its table entry by object
// name.
bool TVoorkeuren::IsDigitsField(const QObject* field) const
{
    for (const Control& c : Controls())
        if (IsNumberField(c) && field->objectName() == QLatin1String(c.name)) return true;
    return false;
}

bool TVoorkeuren::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && IsDigitsField(edit)) {
        if (event->type() == QEvent::FocusIn) NumberEnter(edit);
        if (event->type() == QEvent::FocusOut) {
            // Only a move to another control of this window counts as leaving it:
            // a message box or another window taking the focus does not.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason)
                NumberExit(edit);
        }
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        if (watched == LblLearnAboutMH) {
            LblLearnAboutMHClick();
            return true;
        }
        // A click on the label of a colour chooser does the same as its button. Returning true
        // ends the handling of the event.
        for (const Control& c : Controls())
            if (c.kind == ControlKind::Colour && c.labelName &&
                watched->objectName() == QLatin1String(c.labelName)) {
                ChooseColour(c);
                return true;
            }
    }
    return StirwenForm::eventFilter(watched, event);
}

// Remembers the text at the moment of entry. One variable serves for all digit fields, since one
// field has the focus at a time; NumberChange and NumberExit restore from it.
void TVoorkeuren::NumberEnter(QLineEdit* field)
{
    m_entryText = field->text();
}

void TVoorkeuren::NumberChange(QLineEdit* field)
{
    // Deliberately also while the dialog fills: a negative number from a profile
    // is refused as soon as it is shown.
    const QString text = field->text();
    // Empty is allowed while typing, or a field could not be cleared to enter another number.
    // NumberExit refuses it on leaving.
    if (text.isEmpty() || IsDigitsOnly(text)) return;
    ShowError(QStringLiteral("Dit veld mag alleen cijfers bevatten."));
    // Goes back to the text at entry, not to the last good one: a field entered with "75" and
    // changed to "80x" shows "75" again. The setText comes back here through textChanged and ends
    // at the test above.
    field->setText(m_entryText);
}

// Runs when the focus moves to another control. An empty field gets its entry text back and takes
// the focus again.
void TVoorkeuren::NumberExit(QLineEdit* field)
{
    if (!field->text().isEmpty()) return;
    ShowError(QStringLiteral("Dit veld mag niet leeg zijn."));
    field->setText(m_entryText);
    field->setFocus(Qt::OtherFocusReason);
}

// Does from code what a mouse click does: a radio button goes on and stays on, a check box flips.
// HandleClick is called by hand because setChecked sends no clicked signal.
void TVoorkeuren::ClickControl(QAbstractButton* control, bool shiftHeld)
{
    if (qobject_cast<QRadioButton*>(control))
        control->setChecked(true);
    else
        control->setChecked(!control->isChecked());
    HandleClick(control, shiftHeld);
}

// The control already has its new state here. With Shift held, the first group that contains it
// passes that state on to its members, or to its own list of targets if it has one. If one of
// three members is ticked this way, the other two are ticked as well.
void TVoorkeuren::HandleClick(QAbstractButton* control, bool shiftHeld)
{
    if (nsStirwen::Busy) return;
    if (shiftHeld) {
        for (const ShiftGroup& group : ShiftGroups()) {
            const auto isMember = [&](const char* name) {
                return control->objectName() == QLatin1String(name);
            };
            if (std::none_of(group.members.begin(), group.members.end(), isMember)) continue;
            // Keeps click handling out while the group is being set, so the dependent states are
            // refreshed once, at the end.
            nsStirwen::Busy = true;
            const bool state = control->isChecked();
            for (const char* name : group.sets.empty() ? group.members : group.sets)
                Find<QAbstractButton>(name)->setChecked(state);
            if (group.alsoSets) Find<QAbstractButton>(group.alsoSets)->setChecked(state);
            nsStirwen::Busy = false;
            break;
        }
    }
    RefreshDependentStates();
}

// Keeps at most one button of a group on, in place of Qt's own exclusion. Switching the others off
// brings them back here with checked false, which skips the loop, so the calls do not go on
// without end.
void TVoorkeuren::RadioToggled(QAbstractButton* control, bool checked)
{
    if (checked) {
        int group = 0;
        for (const Control& c : Controls())
            if (control->objectName() == QLatin1String(c.name)) group = c.radioGroup;
        for (const Control& c : Controls())
            if (c.kind == ControlKind::Radio && c.radioGroup == group &&
                control->objectName() != QLatin1String(c.name))
                Find<QAbstractButton>(c.name)->setChecked(false);
    }
    // Done for on and off alike, because the field must also be greyed out when another button
    // takes over.
    Find<QWidget>("edtAanduiding")->setEnabled(Find<QAbstractButton>("chkPrivacyAanduiding")->isChecked());
}

// Enables controls according to the check boxes they depend on. It reads the widgets and not the
// settings, so it is right both after loading and after a click. A name added here must exist, as
// the result of Find is not tested.
void TVoorkeuren::RefreshDependentStates()
{
    const auto ticked = [this](const char* name) { return Find<QAbstractButton>(name)->isChecked(); };
    const auto enable = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* name : names)
            Find<QWidget>(name)->setEnabled(on);
    };
    enable({"KGeslachten"}, ticked("ChkKAantal"));
    enable({"ChkFotoSingle", "ChkPREFPHOTPART"}, ticked("ChkKFoto"));
    enable({"edtOvlLeeftijd", "edtOvlTekst", "lblOvlTot", "lblOvlJaar", "lblOvlTekst"}, ticked("chkOvl"));
    enable({"edtAanduiding"}, ticked("chkPrivacyAanduiding"));
    enable({"ChkGedcomBeveiligdeTekstZonderMarkering"}, ticked("ChkGedcomBeveiligdeTekst"));
    enable({"_PREFGEDCPHOTPRIV", "_PREFGEDCONEPHOT", "_PREFGEDCPHOTCOPY"}, ticked("ChkGedcomMateriaal"));
    enable({"EdtCopyMax"}, ticked("ChkCopyAfsluiten"));
    const bool production = ticked("ChkSimuleerProductieversie");
    enable({"ChkSimuleerXP", "ChkMyHeritageMonitor", "ChkBestandOCR"}, !production);
    // Needs both conditions, so it stands apart from the line above: simulating production alone
    // would not tell whether the log file is there.
    enable({"ChkCodeSite"}, DeveloperLogFile::Available() && !production);
    RefreshOnlineStates();
}

// Two levels: the online tab enables ChkQuarn, and ChkQuarn enables the match controls. With the
// tab off, ChkQuarn keeps its tick but is greyed out and the match controls go off with it.
void TVoorkeuren::RefreshOnlineStates()
{
    const bool online = Find<QAbstractButton>("ChkTabOnlineInformatie")->isChecked();
    const bool matching = online && Find<QAbstractButton>("ChkQuarn")->isChecked();
    Find<QWidget>("ChkQuarn")->setEnabled(online);
    for (const char* name : {"CmbMatchtype", "ChkMatchConfirmed", "ChkMatchPending", "ChkMatchRejected",
                             "TBMinimalmatchconfidence", "ChkOffline", "MHErrorcode",
                             "ChkCallMMAPIFromStirwen", "ButQuarnDefault"})
        Find<QWidget>(name)->setEnabled(matching);
}

// Reads the hint setting in force, not the box in the window, so a change to it shows after the
// settings are loaded again.
void TVoorkeuren::RefreshHintCursors()
{
    const bool hints = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    for (const Control& c : Controls()) {
        if (c.kind == ControlKind::Fixed || c.kind == ControlKind::Note) continue;
        QWidget* w = m_controls.value(QString::fromLatin1(c.name));
        const bool pointing =
            c.cursor == HintCursor::Always || (c.cursor == HintCursor::WhileHintsShown && hints);
        if (pointing)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    }
}

// The position in this list is the number that is stored, 0 for all matches, 1 for record and 2
// for smart matches. The order must therefore not change, nor an entry be put in between.
void TVoorkeuren::RebuildMatchTypes()
{
    CmbMatchtype->clear();
    CmbMatchtype->addItem(Vertaal(QStringLiteral("Alle Matches")));
    CmbMatchtype->addItem(QStringLiteral("Record Matches ") +
                          Vertaal(QStringLiteral("(historische gegevens)")));
    CmbMatchtype->addItem(QStringLiteral("Smart Matches ") + Vertaal(QStringLiteral("(stamboomgegevens)")));
    CmbMatchtype->setCurrentIndex(nsStirwenSettings::PreferencesOnlineServicesMyHeritage.Type);
}

void TVoorkeuren::PaintColourButton(const Control& c)
{
    // A swatch, filled with the colour and framed, so that white or a light colour
    // shows as well as a dark one.
    auto* button = Find<QPushButton>(c.name);
    const QColor colour = TColorToQColor(g_workingColours[c.colourIndex]);
    const int height = button->fontMetrics().height();
    QPixmap swatch(2 * height, height);
    swatch.fill(colour);
    {
        // The inner block ends the painter before the pixmap is made into an icon; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&swatch);
        painter.setPen(QColor(64, 64, 64));
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it
        // is made one smaller to keep the frame on the swatch.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

// Changes the working colour and its swatch. The setting itself follows in BewaarInstellingen, and
// cancelling the chooser leaves both as they were.
void TVoorkeuren::ChooseColour(const Control& c)
{
    ColorDialog->setCurrentColor(TColorToQColor(g_workingColours[c.colourIndex]));
    if (ColorDialog->exec() != QDialog::Accepted) return;
    g_workingColours[c.colourIndex] = QColorToTColor(ColorDialog->selectedColor());
    PaintColourButton(c);
}

// Resets the colours of page 5; choosers on other pages keep theirs. The working values change, so
// cancelling the window leaves the stored colours alone.
void TVoorkeuren::ButStandaardClick()
{
    for (const Control& c : Controls()) {
        if (c.kind != ControlKind::Colour || c.page != 5) continue;
        g_workingColours[c.colourIndex] = c.standardColour;
        PaintColourButton(c);
    }
    Find<QAbstractButton>("chkLijst")->setChecked(false);
}

// Fills in the fields without storing anything. The numbers pass NumberChange like typed text, so
// they must consist of digits.
void TVoorkeuren::ButPFStandaardClick()
{
    Find<QLineEdit>("edtPrivacyOverlijden")->setText(QStringLiteral("0"));
    Find<QLineEdit>("edtPrivacyRelatie")->setText(QStringLiteral("75"));
    Find<QLineEdit>("edtPrivacyGeboorte")->setText(QStringLiteral("100"));
    Find<QAbstractButton>("chkPrivacy")->setChecked(true);
    Find<QAbstractButton>("chkPrivacyNiets")->setChecked(true);
    Find<QLineEdit>("edtAanduiding")->setText(Vertaal(QStringLiteral("Niet publiceren")));
}

// Index 0 is the entry for all matches. Setting the slider to 10 also updates the percentage label
// through valueChanged.
void TVoorkeuren::ButQuarnDefaultClick()
{
    CmbMatchtype->setCurrentIndex(0);
    Find<QAbstractButton>("ChkMatchConfirmed")->setChecked(false);
    Find<QAbstractButton>("ChkMatchRejected")->setChecked(false);
    Find<QAbstractButton>("ChkMatchPending")->setChecked(true);
    TBMinimalmatchconfidence->setValue(10);
}

// Without a page for this service and language the click does nothing. RefreshPrivacyLink asks the
// same question to grey out the label and explain why.
void TVoorkeuren::LblLearnAboutMHClick()
{
    const QUrl page = Nsprogrammasettings::MatchingPrivacyPage(
        Nsprogrammasettings::ProgramSettings.OnlineService, LanguageCode());
    if (!page.isEmpty()) ShellOpen(page.toString(QUrl::FullyEncoded));
}

void TVoorkeuren::RefreshPrivacyLink()
{
    const bool configured = !Nsprogrammasettings::MatchingPrivacyPage(
                                 Nsprogrammasettings::ProgramSettings.OnlineService, LanguageCode())
                                 .isEmpty();
    LblLearnAboutMH->setEnabled(configured);
    LblLearnAboutMH->setToolTip(configured ? QString() : Nsprogrammasettings::MatchingNotConfiguredText());
    if (configured)
        LblLearnAboutMH->setCursor(Qt::PointingHandCursor);
    else
        LblLearnAboutMH->unsetCursor();
}

void TVoorkeuren::ChooseFolder(QLineEdit* field)
{
    // A true result means the click has been dealt with, and no chooser follows.
    if (OpenFolderWhenShift(field->text())) return;
    const QString chosen = QFileDialog::getExistingDirectory(parentWidget(), QString(), field->text());
    // The chooser gives an empty path when cancelled; the field then keeps its text.
    if (!chosen.isEmpty()) field->setText(chosen);
}

void TVoorkeuren::ChooseTemplate(QLineEdit* field)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setNameFilter(QStringLiteral("Stirwen sjabloon (*.qsj);;Alle bestanden (*.*)"));
    dialog.setDefaultSuffix(QStringLiteral("qsj"));
    // The folder is set before the file, because selecting a file by its full path moves the
    // dialog to that file's own folder.
    dialog.setDirectory(nsStirwenFolder::TemplatesFolder());
    dialog.selectFile(field->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        field->setText(dialog.selectedFiles().constFirst());
}

// Works at once on the settings file, apart from OK or Cancel. If the file cannot be written, the
// error is shown and the button stays enabled for another try.
void TVoorkeuren::butToonDialogenClick()
{
    try {
        IniFile profile(nsStirwen::UserSettingsPath());
        profile.EraseSection(QStringLiteral("DefaultAnswer"));
        profile.UpdateFile();
    } catch (const StwError& e) {
        ShowError(e.Message());
        return;
    }
    Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = 0;
    butToonDialogen->setEnabled(false);
}

void TVoorkeuren::butBewaarProfielClick()
{
    // A field that cannot be stored is put right before a name is asked for, so
    // that the new profile is written whole or not at all.
    if (!CheckFields()) return;
    TDlgVraag question(this);
    question.setWindowTitle(Vertaal(QStringLiteral("Als profiel opslaan")));
    question.Vraag->setText(Vertaal(QStringLiteral("Profielnaam")));
    question.Antwoord->clear();
    // Cancelling and an empty name both return to the window without a message.
    if (question.exec() != mrOk || question.Antwoord->text().isEmpty()) return;
    const QString answer = question.Antwoord->text();

    // The name becomes a file name in the program folder: it is checked before the
    // folder is looked at, so that no other path is ever reached through it.
    const QByteArray ansi = ToAnsiString(answer);
    // Tests the converted bytes: a character outside the code page has become '?' there, which is
    // among the refused ones, so a name with such a character is refused as well.
    for (char bad : QByteArrayLiteral("/:*?'<>|\"\\")) {
        if (bad != '\0' && ansi.contains(bad)) {
            ShowError(QStringLiteral("De opgegeven tekst bevat een ongeldig teken"));
            return;
        }
    }
    const QString fileName = answer + QStringLiteral(".ini");
    // The question is put just for an existing file. Answer 0 leaves the window open, with no
    // profile name set.
    if (QFileInfo::exists(nsStirwen::ProgramFolder() + fileName) &&
        AskQuestion(QStringLiteral("Profiel bestaat al. Overschrijven?")) == 0)
        return;
    // The profile in use changes only once the new file is written (ShowPreferences).
    m_newProfile = fileName;
    done(mrOk);
}

// Shows the window and, when accepted, stores and saves the settings. The font size and
// compatibility mode are noted beforehand, so that the outcome can tell the caller what was in
// force and whether the mode changed.
PreferencesOutcome ShowPreferences(QWidget* owner, int firstPage)
{
    PreferencesOutcome outcome;
    outcome.previousFontSize = nsStirwenSettings::PreferencesMain.FontSize;
    const int32_t compatibilityMode = nsStirwenSettings::PreferencesReport.IECompatibilityMode;
    TVoorkeuren dialog(owner);
    // Must be set before exec, because showEvent opens the page named here. A negative number
    // keeps the page of last time.
    if (firstPage >= 0) nsStirwenSettings::PreferencesMain.Tab = firstPage;
    dialog.LeesInstellingen();
    if (dialog.exec() != mrOk) return outcome;
    try {
        dialog.BewaarInstellingen();
        if (!dialog.NewProfile().isEmpty()) {
            // The new file is written before the profile is switched: if writing throws, the
            // profile in use stays the old one.
            nsStirwenSettings::SaveUserSettings(nsStirwen::ProgramFolder() + dialog.NewProfile());
            Nsprogrammasettings::ZetCurrentProfile(dialog.NewProfile());
        }
        Nsprogrammasettings::SaveAllSettings();
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("TVoorkeuren::BewaarInstellingen: ") + e.Message());
        ShowError(e.Message());
        return outcome;
    }
    // Reached when storing and saving have both succeeded; after Cancel or an error the outcome
    // goes back without this mark.
    outcome.accepted = true;
    outcome.compatibilityModeChanged =
        nsStirwenSettings::PreferencesReport.IECompatibilityMode != compatibilityMode;
    return outcome;
}
