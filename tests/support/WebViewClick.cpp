/*
 * Sends a synthetic move, press and release straight to the middle of the view's focus proxy.
 */
#include "support/WebViewClick.h"

#include "support/EventWait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

bool ClickWebView(QWidget* view)
{
    QWidget* target = view ? view->focusProxy() : nullptr;
    if (!target) return false;
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Lets the event loop deal with the move before the press arrives.
    RunEventLoopFor(50);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // On a release the button itself no longer counts as held, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}
