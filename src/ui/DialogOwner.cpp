#include "ui/DialogOwner.h"

#include "ui/StirwenForm.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

// A window the dialog may stand on: enabled, shown, and not the dialog or one
// of its own windows.
bool Usable(const QWidget* candidate, const QWidget* dialog)
{
    if (!candidate || !candidate->isVisible() || !candidate->isEnabled()) return false;
    return !dialog || (candidate != dialog && !dialog->isAncestorOf(candidate));
}

} // namespace

QWidget* DialogOwner(const QWidget* dialog)
{
    if (QWidget* modal = QApplication::activeModalWidget(); Usable(modal, dialog)) return modal;
    if (QWidget* main = MainForm(); Usable(main, dialog)) return main;
    return nullptr;
}

void TakeDialogOwner(QWidget* dialog)
{
    if (!dialog || dialog->isVisible()) return;
    QWidget* owner = DialogOwner(dialog);
    const bool disabledItself = dialog->testAttribute(Qt::WA_ForceDisabled);
    if (dialog->parentWidget() != owner) dialog->setParent(owner, dialog->windowFlags());
    // A dialog made as a child of a window that was disabled later kept that
    // state when it left the window; it follows its new owner now, unless it
    // was disabled itself.
    if (!disabledItself) dialog->setEnabled(true);
    if (owner) return;
    QWidget* main = MainForm();
    if (!main || main == dialog || !main->isVisible()) return;
    QWindow* stand = main->window()->windowHandle();
    if (!stand) return;
    dialog->winId(); // makes its window, so that it can stand above the main window
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(stand);
}
