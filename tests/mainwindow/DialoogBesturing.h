#pragma once
// Drives the next location dialog that comes up modally: act fills its edits
// and presses its buttons; a dialog that is still up afterwards is closed, so a
// test never hangs on it.

#include "ui/TDlgRestore.h"

#include <QApplication>
#include <QTimer>

#include <functional>

inline void BijLocatieDialoog(std::function<void(TDlgRestore&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<TDlgRestore*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*d);
        if (d->isVisible()) d->done(99);
    });
    timer->start();
}
