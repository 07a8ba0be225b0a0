/*
 * Gives dialogs one look by walking the widget tree and treating each control by its kind name,
 * taken from a property or its Qt class. A form is laid out for font size 10; on its first Polish
 * event, or earlier when asked, StyleForm sets fonts, scales the geometry and applies the
 * read-only and tooltip settings, once. Showing then places, registers and translates the form,
 * and hiding takes it out of the registry. Scaling works on the current bounds, so LayoutFontSize
 * records the size at which they stand.
 */
#include "ui/StirwenForm.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/StirwenHelp.h"
#include "ui/WindowRegistry.h"
#include "ui/TranslateWindow.h"
#include "settings/nsStirwenSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace {

// Names of dynamic properties on the controls. They are looked up by text, so a form that sets one
// directly must spell it exactly so.
const char* const kVclClassProperty = "vclClass";
const char* const kTagProperty = "Tag";
const char* const kHelpContextProperty = "HelpContext";
const char* const kShowHintProperty = "ShowHint";

// One row of the table VclClassName searches. The Qt name must match exactly, so a subclass with
// its own meta-object gets no kind from its base class and needs ZetVclClassName.
struct ClassPair
{
    const char* qtClass;
    const char* vclClass;
};

// The designer's kind of the Qt classes the program builds its windows from.
constexpr std::array kQtToVcl{
    ClassPair{"QLineEdit", "TEdit"},
    ClassPair{"QPlainTextEdit", "TMemo"},
    ClassPair{"QTextEdit", "TMemo"},
    ClassPair{"QLabel", "TLabel"},
    ClassPair{"QCheckBox", "TCheckBox"},
    ClassPair{"QRadioButton", "TRadioButton"},
    ClassPair{"QPushButton", "TButton"},
    ClassPair{"QToolButton", "TSpeedButton"},
    ClassPair{"QComboBox", "TComboBox"},
    ClassPair{"QGroupBox", "TGroupBox"},
    ClassPair{"QFrame", "TPanel"},
    ClassPair{"QTabWidget", "TPageControl"},
    ClassPair{"QTreeWidget", "TTreeView"},
    ClassPair{"QTableWidget", "TListView"},
    ClassPair{"QProgressBar", "TAdvProgressBar"},
    ClassPair{"QSlider", "TTrackBar"},
    ClassPair{"QStatusBar", "TStatusBar"},
    ClassPair{"QDateEdit", "TDateTimePicker"},
    ClassPair{"QDateTimeEdit", "TDateTimePicker"},
    ClassPair{"QCalendarWidget", "TMonthCalendar"},
    ClassPair{"QSpinBox", "TAdvSpinEdit"},
    ClassPair{"QToolBar", "TToolbar"},
};

// Kinds whose children are controls of the window in their own right.
const QStringList& ContainerKinds()
{
    // A kind absent here closes its children to the walks: the line edit inside an editable
    // TComboBox is thus not styled or scaled as a control of its own.
    static const QStringList kinds{QStringLiteral("TPanel"),       QStringLiteral("TGroupBox"),
                                   QStringLiteral("TPageControl"), QStringLiteral("TTabSheet"),
                                   QStringLiteral("TForm"),        QStringLiteral("TFrame"),
                                   QStringLiteral("TAdvPanel"),    QStringLiteral("TSpTBXDockablePanel"),
                                   QStringLiteral("TToolbar")};
    return kinds;
}

// Qt's own plain containers; every other Qt class keeps its inner parts to itself.
const QStringList& PlainQtContainers()
{
    static const QStringList classes{QStringLiteral("QWidget"),     QStringLiteral("QStackedWidget"),
                                     QStringLiteral("QSplitter"),   QStringLiteral("QScrollArea"),
                                     QStringLiteral("QMainWindow"), QStringLiteral("QDockWidget"),
                                     QStringLiteral("QDialog")};
    return classes;
}

bool IsKind(const QString& kind, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Whether a walk over the controls goes on into the children of this one.
bool WalkInto(const QObject* control, const QString& kind)
{
    if (!control->isWidgetType()) return false;
    // A known kind decides alone; the class name counts only for a control without one.
    if (!kind.isEmpty()) return ContainerKinds().contains(kind, Qt::CaseInsensitive);
    const QString qtClass = QString::fromLatin1(control->metaObject()->className());
    // The program's own widget classes are entered, as are the listed Qt containers. A QTreeView,
    // which has no kind and is not listed, stays closed.
    return !qtClass.startsWith(QLatin1Char('Q')) || PlainQtContainers().contains(qtClass);
}

// Calls apply on every control under root whose kind is one of names, in creation
// order, and walks into the others where WalkInto allows.
template <typename Apply>
void Walk(QObject* root, std::initializer_list<const char*> names, const Apply& apply)
{
    if (!root) return;
    // The list is read in place, so apply must not add, delete or reparent children of root. Root
    // itself is never passed to apply.
    for (QObject* child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        const QString kind = VclClassName(widget);
        if (!kind.isEmpty() && IsKind(kind, names)) apply(widget, kind);
        // Entered whether or not the control matched, so a label inside a panel is found even when
        // only labels are asked for.
        if (WalkInto(widget, kind)) Walk(widget, names, apply);
    }
}

// value * num / den rounded up, exactly (den > 0).
int ScaleUp(int value, int num, int den)
{
    // The wide product cannot overflow. 33 from size 10 to 12 gives 396 / 10, so 39 and a
    // remainder, hence 40. A negative product needs no correction, because division already
    // truncates it upwards: -33 gives -39.
    const long long product = static_cast<long long>(value) * num;
    long long quotient = product / den;
    if (product % den != 0 && product > 0) ++quotient;
    return static_cast<int>(quotient);
}

// Plain Qt containers placed by hand (not by a layout of their parent, not a
// part Qt makes inside its own widgets): ScaleControls scales them as it scales
// panels, so that the controls scaled inside them stay in view.
bool IsHandPlacedPlainContainer(const QWidget* widget, const QString& kind)
{
    if (!kind.isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) return false;
    const QWidget* parent = widget->parentWidget();
    // A layout would set the geometry again and undo the scaling.
    if (!parent || parent->layout()) return false;
    static const QStringList classes{QStringLiteral("QWidget"), QStringLiteral("QStackedWidget"),
                                     QStringLiteral("QSplitter"), QStringLiteral("QScrollArea")};
    return classes.contains(QString::fromLatin1(widget->metaObject()->className()));
}

// Walks as Walk does but selects by placement instead of kind, since these containers have no kind
// and Walk would pass over them.
template <typename Apply> void WalkPlainContainers(QObject* root, const Apply& apply)
{
    if (!root) return;
    for (QObject* child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        const QString kind = VclClassName(widget);
        if (IsHandPlacedPlainContainer(widget, kind)) apply(widget);
        if (WalkInto(widget, kind)) WalkPlainContainers(widget, apply);
    }
}

// Edit boxes and combo boxes placed by hand under root take at least the height
// their font needs (the designed height cuts the letters' feet at some sizes).
void FitEditHeights(QObject* root)
{
    if (!root) return;
    for (QObject* child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        const QString kind = VclClassName(w);
        const QWidget* parent = w->parentWidget();
        const bool handPlaced =
            parent && !parent->layout() && !w->objectName().startsWith(QLatin1String("qt_"));
        if (handPlaced && IsKind(kind, {"TEdit", "TComboBox"})) {
            // The hint follows the current font, so fonts must be set first. Boxes only grow: 21
            // pixels with 24 needed becomes 24, while 30 stays 30.
            const int needed = w->minimumSizeHint().height();
            if (w->height() < needed) w->resize(w->width(), needed);
        }
        if (WalkInto(w, kind)) FitEditHeights(w);
    }
}

// Swallows the tooltips of controls whose ShowHint is off.
class ShowHintFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees the events of all its objects. Returning true ends
    // the delivery; a control without the property keeps its tooltip.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const QVariant show = watched->property(kShowHintProperty);
            if (show.isValid() && !show.toBool()) return true;
        }
        return false;
    }
};

void InstalleerShowHintFilter()
{
    // One filter serves all forms. It belongs to the application and the guarded pointer clears
    // when that goes, so a later application object gets a new filter.
    static QPointer<ShowHintFilter> filter;
    if (!filter && qApp) {
        filter = new ShowHintFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

QPointer<QWidget>& MainFormRef()
{
    // The guarded pointer makes MainForm() return null after the main window is deleted, instead
    // of a dangling address.
    static QPointer<QWidget> mainForm;
    return mainForm;
}

} // namespace

QString VclClassName(const QObject* control)
{
    if (!control) return QString();
    const QVariant explicitKind = control->property(kVclClassProperty);
    // A property that is set wins even when its text is empty, which is a way to take a control
    // out of the kinds altogether.
    if (explicitKind.isValid()) return explicitKind.toString();
    const char* qtClass = control->metaObject()->className();
    for (const ClassPair& pair : kQtToVcl)
        if (qstrcmp(pair.qtClass, qtClass) == 0) return QString::fromLatin1(pair.vclClass);
    return QString();
}

// The control must not be null here, nor in ZetTag and ZetHelpContext; the matching readers do
// accept null.
void ZetVclClassName(QObject* control, const QString& className)
{
    control->setProperty(kVclClassProperty, className);
}

int Tag(const QObject* control)
{
    // A control whose tag was never set also gives 0, because an invalid variant converts to 0.
    return control ? control->property(kTagProperty).toInt() : 0;
}

void ZetTag(QObject* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

int HelpContext(const QObject* control)
{
    return control ? control->property(kHelpContextProperty).toInt() : 0;
}

void ZetHelpContext(QObject* control, int context)
{
    control->setProperty(kHelpContextProperty, context);
}

QWidget* MainForm()
{
    return MainFormRef().data();
}

void ZetMainForm(QWidget* mainForm)
{
    MainFormRef() = mainForm;
}

namespace objStyle {

int FontSize()
{
    const int size = nsStirwenSettings::PreferencesMain.FontSize;
    // A size of zero or less falls back to 10. The result is also used as a divisor through
    // LayoutFontSize, so it must stay positive.
    return size > 0 ? size : 10;
}

int FontHeight()
{
    return -FontSize();
}

double FontScale()
{
    return FontSize() * 0.1;
}

int ReferenceSize()
{
    return 14;
}

// Height comes before width here, unlike in setGeometry; swapped arguments would compile without
// complaint.
void SetBounds(QWidget* control, int left, int top, int height, int width)
{
    if (control) control->setGeometry(left, top, width, height);
}

void ApplyFont(QObject* root)
{
    const int fontSize = FontSize();
    // Points to whole pixels at the widget's own resolution: size 10 at 96 dpi gives 960 / 72,
    // truncated to 13.
    const auto pixelHeight = [fontSize](const QWidget* w) { return fontSize * w->logicalDpiY() / 72; };
    const auto setKeepingGeometry = [](QWidget* w, int pixels) {
        // A font change can make a widget or its layout alter the size. Putting the bounds back
        // leaves ScaleControls the designed geometry to start from.
        const QRect geometry = w->geometry();
        QFont font = w->font();
        font.setPixelSize(std::max(1, pixels));
        w->setFont(font);
        w->setGeometry(geometry);
    };
    Walk(root,
         {"TAdvEdit",
          "TAdvSpinEdit",
          "TButton",
          "TCheckBox",
          "TAdvOfficeCheckBox",
          "TComboBox",
          "TDateTimePicker",
          "TEdit",
          "TForm",
          "TFrame",
          "TGroupBox",
          "THTMLStatusBar",
          "TImage",
          "TLabel",
          "TListView",
          "TMemo",
          "TMonthCalendar",
          "TPageControl",
          "TPanel",
          "TRadioButton",
          "TRichEdit",
          "TShape",
          "TSpeedButton",
          "TStatusBar",
          "TStaticText",
          "TStringGrid",
          "TTabSheet",
          "TTrackBar",
          "TTreeView",
          "TUpDown",
          "TAdvStringGrid",
          "TAdvPanel",
          "TSpTBXDockablePanel"},
         [&](QWidget* w, const QString& kind) {
             // This list differs from the one in ScaleControls: TStatusBar, TStaticText and
             // TSpTBXDockablePanel get a font but are not scaled there, while TAdvProgressBar,
             // TBevel and TToolbar are scaled but get no font here.
             setKeepingGeometry(w, pixelHeight(w));
             if (IsKind(kind, {"TAdvStringGrid"})) {
                 if (auto* grid = qobject_cast<QTableView*>(w)) {
                     // Never lower than a line of the grid's font and its grid line, so
                     // that no letter loses its foot ("Jan" reading "Ian").
                     const int rowHeight = std::max(fontSize * 15 / 10 + 2, grid->fontMetrics().height() + 2);
                     // At size 10 the first rule gives 17; a font line of 18 pixels raises the
                     // rows and the header to 20.
                     grid->verticalHeader()->setDefaultSectionSize(rowHeight);
                     grid->horizontalHeader()->setFixedHeight(rowHeight);
                 }
             } else if (IsKind(kind, {"TSpTBXDockablePanel"})) {
                 w->setProperty("TitleBarMaxSize", fontSize + 11);
             }
         });
}

void ScaleControls(QObject* root, int fromSize)
{
    const int to = FontSize();
    // Size 0 means unknown and leaves the bounds as they are. The scaling is cumulative: calling
    // twice with the same fromSize enlarges twice, so the caller must record the new size
    // afterwards.
    const int from = fromSize == 0 ? to : fromSize;
    Walk(root, {"TAdvEdit",       "TAdvPanel",       "TAdvProgressBar",
                "TAdvSpinEdit",   "TAdvStringGrid",  "TBevel",
                "TButton",        "TCheckBox",       "TAdvOfficeCheckBox",
                "TComboBox",      "TDateTimePicker", "TEdit",
                "TForm",          "TFrame",          "TGroupBox",
                "THTMLStatusBar", "TImage",          "TLabel",
                "TListView",      "TMemo",           "TMonthCalendar",
                "TPageControl",   "TPanel",          "TRadioButton",
                "TRichEdit",      "TShape",          "TSpeedButton",
                "TStringGrid",    "TTabSheet",       "TToolbar",
                "TTrackBar",      "TTreeView",       "TUpDown"},
         [&](QWidget* w, const QString&) {
             const QRect g = w->geometry();
             SetBounds(w, ScaleUp(g.left(), to, from), ScaleUp(g.top(), to, from),
                       ScaleUp(g.height(), to, from), ScaleUp(g.width(), to, from));
         });
    // A second pass for containers without a kind. The first pass touches only controls that have
    // one, so no control is scaled twice.
    WalkPlainContainers(root, [&](QWidget* w) {
        const QRect g = w->geometry();
        SetBounds(w, ScaleUp(g.left(), to, from), ScaleUp(g.top(), to, from), ScaleUp(g.height(), to, from),
                  ScaleUp(g.width(), to, from));
    });
}

void ApplyScreenFonts()
{
    if (!qApp) return;
    QFont font = QApplication::font();
    // Menus and tooltips are set at nine tenths of the size: 10 gives 9 points, 12 gives 10.
    font.setPointSize(std::max(1, FontSize() * 9 / 10));
    // Every form is styled with them, and each font set passes a change to
    // every widget of the program: the fonts in place are not set again.
    static const QCoreApplication* gezetVoor = nullptr;
    static QFont gezet;
    // The masks are compared separately because font equality ignores which attributes were set
    // explicitly. The application pointer is part of the test so that a new application object
    // gets its fonts.
    if (gezetVoor == qApp && gezet == font && gezet.resolveMask() == font.resolveMask()) return;
    QToolTip::setFont(font);
    QApplication::setFont(font, "QMenu");
    QApplication::setFont(font, "QMenuBar");
    QApplication::setFont(font, "QMessageBox");
    gezetVoor = qApp;
    gezet = font;
}

void KeepOnScreen(QWidget* window)
{
    if (!window || !window->isWindow()) return;
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // resize() counts without the window frame and the screen area has to hold it, so the frame's
    // share is subtracted: 1920 pixels with 16 of frame leave 1904.
    const int frameWidth = frame.width() - window->width();
    const int frameHeight = frame.height() - window->height();
    // Only ever shrunk, and never below the window's own minimum (a window that
    // cannot shrink keeps its top-left corner on the screen).
    QSize smallest = window->minimumSize();
    if (window->layout()) smallest = smallest.expandedTo(window->minimumSizeHint());
    const int width = std::min(window->width(), std::max(smallest.width(), area.width() - frameWidth));
    const int height = std::min(window->height(), std::max(smallest.height(), area.height() - frameHeight));
    if (width != window->width() || height != window->height()) window->resize(width, height);
    // Read again, since the resize may have changed it.
    const QRect placed = window->frameGeometry();
    // right() is the last pixel inside, hence the + 1: on an area of 0 to 1919 a frame 500 wide
    // starts at 1420 at most. The inner max keeps the upper bound from dropping below the lower
    // one, which std::clamp requires, when the window is wider than the area.
    const int left = std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width()));
    const int top = std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height()));
    if (left != placed.left() || top != placed.top()) window->move(left, top);
}

} // namespace objStyle

StirwenForm::StirwenForm(QWidget* owner) : QDialog(owner)
{
    InstalleerShowHintFilter();
}

StirwenForm::~StirwenForm()
{
    // The base destructors no longer reach this class's hideEvent, so a form destroyed while shown
    // must leave the registry here.
    if (WindowType != 0) WindowRegistry::Hidden(this);
}

void StirwenForm::StyleForm()
{
    if (m_styled) return;
    // Set before the work, so that a Polish event arriving during the styling does not start it
    // again.
    m_styled = true;
    // The owner is walked rather than the form: the form is one of the owner's
    // controls, and the owner's other controls take the same settings again.
    QObject* root = parentWidget() ? static_cast<QObject*>(parentWidget()) : static_cast<QObject*>(this);
    objStyle::ApplyScreenFonts();
    LayoutFontSize = 10;
    objStyle::ApplyFont(root);
    // Only this form is scaled from here on, not the owner: each new form would otherwise enlarge
    // the owner's controls once more. Setting fonts and flags on the owner can be repeated without
    // such growth.
    ApplyStyle();
    ScaleClientSize();
    // After the scaling, which would otherwise multiply the corrected heights too.
    FitEditHeights(this);
    ApplyReadOnly(root);
    ApplyShowHint(root);
    ApplyEnabled();
    // The bounds now stand at this size, so a later ApplyStyle scales from here and changes
    // nothing while the preference is the same.
    LayoutFontSize = objStyle::FontSize();
}

void StirwenForm::ZetClientSize(int width, int height)
{
    // resize() excludes the frame, so this is the client area. Called before StyleForm it gives
    // the designed size: 260 by 100 becomes 312 by 120 at font size 12.
    resize(width, height);
}

void StirwenForm::ApplyStyle()
{
    objStyle::ScaleControls(this, LayoutFontSize);
}

void StirwenForm::ScaleClientSize()
{
    // Windows the user can size keep their size, though ApplyStyle has scaled their controls.
    if (BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin) return;
    // Unlike in ScaleControls, 0 counts as the design size 10 here; it also keeps the divisor
    // above zero.
    const int divisor = LayoutFontSize == 0 ? 10 : LayoutFontSize;
    // Rounded up as the controls are, so that a panel as wide as the designed
    // client area stays inside the scaled one.
    resize(ScaleUp(width(), objStyle::FontSize(), divisor), ScaleUp(height(), objStyle::FontSize(), divisor));
}

void StirwenForm::ApplyReadOnly(QObject* root)
{
    const bool readOnly = nsStirwen::ReadOnlyMode.load();
    Walk(root, {"TEdit", "TMemo", "TLabel", "TCheckBox", "TRadioButton", "TAdvOfficeCheckBox"},
         [readOnly](QWidget* w, const QString& kind) {
             if (IsKind(kind, {"TEdit", "TMemo"})) {
                 // A kind may be given to another class by property, so the real class is tested.
                 // Read-only edits stay enabled, which keeps their text selectable.
                 if (auto* edit = qobject_cast<QLineEdit*>(w))
                     edit->setReadOnly(readOnly);
                 else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
                     memo->setReadOnly(readOnly);
                 else if (auto* rich = qobject_cast<QTextEdit*>(w))
                     rich->setReadOnly(readOnly);
             } else {
                 // This also enables: outside read-only mode it overwrites an earlier
                 // setEnabled(false) on these controls.
                 w->setEnabled(!readOnly);
             }
         });
}

void StirwenForm::ApplyShowHint(QObject* root)
{
    const bool showHint = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    // Only stores the flag; ShowHintFilter reads it when a tooltip is due. Kinds not listed, such
    // as TButton, get no flag here.
    Walk(root,
         {"TEdit", "TMemo", "TLabel", "TCheckBox", "TRadioButton", "TAdvOfficeCheckBox", "TToolButton",
          "TSpeedButton", "TImage", "TSpTBXDockablePanel"},
         [showHint](QWidget* w, const QString&) { w->setProperty(kShowHintProperty, showHint); });
}

// Empty at this level. StyleForm calls it after ApplyReadOnly, so enabled states set at this point
// are not overwritten by that step.
void StirwenForm::ApplyEnabled() {}

bool StirwenForm::event(QEvent* event)
{
    // Polish precedes the first showing, when the controls are normally in place. A form that
    // called StyleForm itself is skipped.
    if (event->type() == QEvent::Polish && !m_styled) StyleForm();
    const bool handled = QDialog::event(event);
    // After the showing of the derived form, which places it (centred, or
    // where it was stored), so that no stored or designed size leaves it off
    // the screen. A window inside another one is placed by its owner.
    if (event->type() == QEvent::Show && isWindow()) objStyle::KeepOnScreen(this);
    return handled;
}

void StirwenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred at every show, so a bsDialog window does not keep a position it was moved to.
    if (BorderStyle == bsDialog) CenterOnMainForm();
    if (WindowType != 0) WindowRegistry::Shown(this, WindowType);
    TranslateControls(this);
}

void StirwenForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Runs at each hide, as TranslateControls runs at each show.
    RestoreForm(this);
    if (WindowType != 0) WindowRegistry::Hidden(this);
}

void StirwenForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well; isActiveWindow() lets only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && WindowType != 0)
        WindowRegistry::Activated(this);
}

void StirwenForm::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without modifiers asks for help. With no focused control the form itself is the
    // subject.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = focusWidget();
        StirwenHelp::Instance().ShowForControl(focus ? focus : this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StirwenForm::CenterOnMainForm()
{
    QWidget* main = MainForm();
    QRect area;
    // A hidden main window gives no useful position, and the main form cannot be centred on
    // itself; both use the primary screen.
    if (main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    const QRect frame = frameGeometry();
    // Uses the frame, title bar included: a centre at 499 and a frame 400 wide give left 299. The
    // result may lie partly off the screen; KeepOnScreen corrects that after the show event.
    move(area.center().x() - frame.width() / 2, area.center().y() - frame.height() / 2);
}
