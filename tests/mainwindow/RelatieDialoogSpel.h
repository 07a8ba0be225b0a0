#pragma once
// Drives the relation dialog while a command runs: each time the dialog comes
// up anew (modally) the next step acts on it (and closes it: a button or
// reject()); a dialog that comes up once more than there are steps is
// cancelled and reported, and steps left over when the command returns are
// reported.

#include "ui/relatie/TDlgRelatie.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

using RelatieDialoogStap = std::function<void(TDlgRelatie&)>;

inline void SpeelRelatieDialoog(TDlgRelatie& dlg, std::vector<RelatieDialoogStap> stappen,
                                const std::function<void()>& opdracht)
{
    // Counts the showings of the dialog.
    class Toningen : public QObject
    {
    public:
        int aantal = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show) ++aantal;
            return false;
        }
    };
    auto rest = std::make_shared<std::deque<RelatieDialoogStap>>(stappen.begin(), stappen.end());
    auto gedaan = std::make_shared<int>(0); // the showings acted on
    Toningen toningen;
    dlg.installEventFilter(&toningen);
    QTimer klok;
    klok.setInterval(10);
    QObject::connect(&klok, &QTimer::timeout, [&dlg, rest, gedaan, &toningen] {
        const bool op = dlg.isVisible() && QApplication::activeModalWidget() == &dlg;
        if (!op || *gedaan == toningen.aantal) return;
        *gedaan = toningen.aantal;
        if (rest->empty()) {
            ADD_FAILURE() << "the dialog came up once more than expected";
            dlg.done(kResultaatAnnuleer);
            return;
        }
        const RelatieDialoogStap stap = rest->front();
        rest->pop_front();
        stap(dlg);
    });
    klok.start();
    opdracht();
    klok.stop();
    dlg.removeEventFilter(&toningen);
    EXPECT_TRUE(rest->empty()) << rest->size() << " steps left";
}
