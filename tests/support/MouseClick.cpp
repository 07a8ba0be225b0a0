/*
 * Has QTest press and release the left button at the widget's centre.
 */
#include "support/MouseClick.h"

#include <QTest>
#include <QWidget>

void MouseClick(QWidget* target)
{
    QTest::mouseClick(target, Qt::LeftButton);
}
