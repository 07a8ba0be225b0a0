#pragma once
// The owner a shared dialog takes when it is shown. Long commands disable the main
// window while they run, and a disabled window disables every window that is its
// child, so a message of such a command shown as the main window's child could not
// be answered. The owner is therefore chosen at each show:
//  - the active modal window, when it is enabled;
//  - else the main window, when it is enabled;
//  - else none: the main window is then only the window the dialog stands above
//    (its transient parent), which does not pass on its disabled state.

class QWidget;

// The owner for dialog, shown now (never dialog itself or one of its own windows).
QWidget* DialogOwner(const QWidget* dialog = nullptr);

// Gives a dialog that is not visible the owner DialogOwner chooses, keeping its
// window flags; with no owner, the main window becomes its transient parent.
void TakeDialogOwner(QWidget* dialog);
