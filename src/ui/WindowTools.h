#pragma once
// Helpers the windows share: keeping a window on the screen, the screen's size,
// the mouse inside a window, the larger edit font of high-resolution screens and
// the folder chooser.

#include <QScrollArea>
#include <QString>

class QObject;
class QPoint;
class QWidget;

// A window above or left of the screen moves to 0; a client area smaller than
// 150 x 150 grows to it. Then the window is kept on the available area of its
// screen: larger than that area it shrinks to it, never below its minimum size
// (or its layout's); past the right or bottom edge it moves back, its top-left
// corner staying on the screen when it is still too large.
void KeepFormOnScreen(QWidget* form);

// Labels, check boxes and radio buttons that the form places by hand grow to
// the width of their text (word-wrapped labels to the height of it); their
// left and top edges stay.
void FitTextToGeometry(QWidget* form);

// The primary screen's size in pixels; 0 x 0 without a screen.
void ScreenSize(int& width, int& height);

// True, with the position relative to the inside of the window's frame (the caption
// bar not subtracted), when the mouse is over the window, edges included.
bool CursorPosInWindow(const QWidget* window, QPoint& point);

// With big set, the edits and memos of the component (not those of forms and
// frames inside it) get a font of 14 pixels, edits a height of 16.
void ApplyBigEditFont(QObject* component, bool big);

// The folder chooser "Selecteer map", starting at folder. True, with the chosen
// folder in folder, when the user confirmed; false and folder unchanged otherwise,
// also when SHIFT opened the folder in the file manager instead
// (OpenFolderWhenShift).
bool SelectFolderDialog(QWidget* owner, QString& folder);

// A scroll area whose least size follows its contents' as they change (a page
// shown, a font size, a least size that a hand layout sets on them): it asks its
// window's layout again whenever its contents ask theirs, whenever their least
// size is set and whenever it is shown, so that its window makes room. It
// scrolls as needed in both directions.
class FollowingScrollArea : public QScrollArea
{
public:
    explicit FollowingScrollArea(QWidget* parent = nullptr);

protected:
    // The least size of the contents: their layout's or the one set on them,
    // whichever is more; 0 x 0 without contents.
    QSize ContentsMinimum() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// A scroll area that scrolls up and down only: as wide as its contents need, as
// low as its window allows. Its least width follows the contents' as they
// change (a page shown, a font size), so that its window makes room.
class VerticalScrollArea : public FollowingScrollArea
{
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
};
