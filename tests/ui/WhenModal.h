#pragma once
// Drives a modal dialog of a kind once it is up: the action runs with the
// dialog as soon as a modal widget of that kind is active. When none comes up
// in time the test fails and whatever modal widget is up is rejected, so a test
// never hangs on a dialog that should not have appeared.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

template <class Dialog> void WhenModal(std::function<void(Dialog&)> act, int timeoutMs = 5000)
{
    auto klok = std::make_shared<QElapsedTimer>();
    klok->start();
    auto stap = std::make_shared<std::function<void()>>();
    *stap = [klok, act, timeoutMs, stap] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            act(*dialog);
            *stap = nullptr;
            return;
        }
        if (klok->elapsed() > timeoutMs) {
            ADD_FAILURE() << "no dialog of the expected kind came up";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            *stap = nullptr;
            return;
        }
        const auto volgende = *stap;
        QTimer::singleShot(10, [volgende] { volgende(); });
    };
    const auto eerste = *stap;
    QTimer::singleShot(0, [eerste] { eerste(); });
}
