#pragma once
// A left click with the mouse in the middle of a widget, delivered as Qt Test
// delivers it: a widget that is disabled, or inside a disabled window, does not
// take it, as it would not take the user's.

class QWidget;

void MouseClick(QWidget* target);
