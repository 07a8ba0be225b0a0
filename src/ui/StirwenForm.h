#pragma once
// The base form of every window and dialog of the program, and the styling that
// fits the designed layouts (drawn for font size 10) to the user's font size.
//
// The styling walks work by control kind, named as the designer names it ("TEdit",
// "TLabel", "TPanel"). A control's kind comes from its dynamic property "vclClass"
// when set, else from its exact Qt class (QLineEdit is "TEdit", QPlainTextEdit
// "TMemo" ...). A class derived from one of those under a name of its own matches
// nothing and is walked into instead, as the program's own windows and frames are.

#include <QDialog>
#include <QString>

class QObject;
class QWidget;

// The designer's kind of a control, or an empty text when it has none.
QString VclClassName(const QObject* control);
// Gives a control an explicit designer kind ("TBevel" for a line, "TTabSheet" ...).
void ZetVclClassName(QObject* control, const QString& className);

// The designer's Tag of a control (0 when none was set). A memo with a Tag other
// than 0 keeps its text when its window is translated.
int Tag(const QObject* control);
void ZetTag(QObject* control, int tag);

// The help context number of a control; 0 for none.
int HelpContext(const QObject* control);
void ZetHelpContext(QObject* control, int context);

// The program's main window: dialogs are centred on it and shared windows are
// owned by it. None until the main window registers itself.
QWidget* MainForm();
void ZetMainForm(QWidget* mainForm);

namespace objStyle {

// The configured font size (PreferencesMain/FontSize); the designed size 10 while
// the settings hold none, so that an unread setting never shrinks a window to nothing.
int FontSize();
int FontHeight();
double FontScale();
int ReferenceSize();
void SetBounds(QWidget* control, int left, int top, int height, int width);
// Sets the fonts of the controls under root to the configured size; a font change
// never moves or resizes a control.
void ApplyFont(QObject* root);
// Scales positions and sizes of the controls under root from fromSize to the
// configured size, each value rounded up.
void ScaleControls(QObject* root, int fromSize);
// The size of the screen's shared fonts (hints, menus, messages): 9/10 of FontSize.
void ApplyScreenFonts();
// Keeps a window on the screen it opens on: never larger than the screen's
// available area (its frame included) and moved inside it. Every form does it
// when it is shown, after its own showing placed it (stored positions too).
void KeepOnScreen(QWidget* window);

} // namespace objStyle

class StirwenForm : public QDialog
{
    Q_OBJECT

public:
    enum TBorderStyle
    {
        bsNone,
        bsSingle,
        bsSizeable,
        bsDialog,
        bsToolWindow,
        bsSizeToolWin,
    };

    explicit StirwenForm(QWidget* owner = nullptr);
    ~StirwenForm() override;

    // The font size the layout currently corresponds to: 10 while the form is
    // being styled, then the configured size.
    int LayoutFontSize = 0;

    // Set by the derived constructor before it calls StyleForm.
    TBorderStyle BorderStyle = bsSizeable;
    // The window type under which the form registers in the window list when it is
    // shown (0: the form does not register).
    int WindowType = 0;

    // The styling steps of construction. The derived constructor calls it once its
    // controls exist, so that its overrides run on its own controls; a form that
    // forgets is styled when it is first polished.
    void StyleForm();
    bool Styled() const { return m_styled; }

    // The designed client size, as the layout's pixel values give it.
    void ZetClientSize(int width, int height);

    virtual void ApplyStyle();
    virtual void ScaleClientSize();
    // Edits and memos read-only, labels, check boxes and radio buttons disabled,
    // in read-only mode; other controls are walked into.
    virtual void ApplyReadOnly(QObject* root);
    virtual void ApplyShowHint(QObject* root);
    // Windows whose own buttons follow the read-only mode (tool and speed buttons,
    // an embedded frame) do it here. Runs after ApplyShowHint at construction and
    // after ApplyReadOnly whenever the read-only mode is switched.
    virtual void ApplyEnabled();
    // Shows the data again after it changed elsewhere (the window list calls it on
    // the windows of the types concerned).
    virtual void RefreshData() {}

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Moves the form to the centre of the main window (of the screen without one).
    void CenterOnMainForm();

private:
    bool m_styled = false;
};
