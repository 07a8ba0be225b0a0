/*
 * Delivers press and release directly through sendEvent, so the target needs no focus and its
 * handlers have run on return.
 */
#include "support/KeyPress.h"

#include <QApplication>
#include <QKeyEvent>

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}
