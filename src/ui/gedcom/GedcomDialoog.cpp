/*
 * Centres a window, frame included, in the part of the primary screen that taskbars and panels
 * leave free.
 */
#include "ui/gedcom/GedcomDialoog.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void CentreerOpScherm(QWidget& venster)
{
    if (QScreen* scherm = QGuiApplication::primaryScreen()) {
        QRect vak = venster.frameGeometry();
        vak.moveCenter(scherm->availableGeometry().center());
        venster.move(vak.topLeft());
    }
}
