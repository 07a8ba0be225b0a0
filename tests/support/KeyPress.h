#pragma once
// Keys sent to a widget as the keyboard delivers them.

#include <QString>
#include <Qt>

class QWidget;

// A key press and release.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString());
