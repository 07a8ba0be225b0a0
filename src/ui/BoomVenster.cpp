/*
 * Pairs a reader entry with the window's destroyed signal, so the tree closing deletes the window
 * and the window's end withdraws the entry.
 */
#include "ui/BoomVenster.h"

#include "tree/BoomLezers.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

void SluitMetBoom(const Stamboom& boom, QWidget* venster, std::function<void()> ervoor)
{
    if (!venster) return;
    const QPointer<QWidget> bewaker(venster);
    const int lezer =
        BoomLezers::Voeg(boom, BoomLezers::Soort::Venster, [bewaker, ervoor = std::move(ervoor)] {
            // The guard is null once the window is gone.
            if (!bewaker) return;
            if (ervoor) ervoor();
            delete bewaker.data();
        });
    QObject::connect(venster, &QObject::destroyed, [lezer] { BoomLezers::Verwijder(lezer); });
}
