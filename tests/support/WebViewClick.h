#pragma once
// A left click in the middle of a web engine view, as the user gives it: the
// mouse moves there first, then presses and releases, on the widget that takes
// the view's input (its focus proxy). The test waits for what the click does.

class QWidget;

// False when the view has no input widget yet (its page has not been shown).
bool ClickWebView(QWidget* view);
