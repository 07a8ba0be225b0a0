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
    if (dialog->parentWidget() != owner) dialog->setParent(owner, dialog->windowFlags());
    if (owner) return;
    QWidget* main = MainForm();
    if (!main || main == dialog || !main->isVisible()) return;
    QWindow* stand = main->window()->windowHandle();
    if (!stand) return;
    dialog->winId(); // makes its window, so that it can stand above the main window
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(stand);
}
