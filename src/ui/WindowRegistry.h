#pragma once
// Where the windows of the run report themselves: shown, hidden or activated.
// The base form tells the registry; the window list ("Vensters") observes it.
// The base form therefore needs nothing of the window list, and a run without
// a window list simply has no observer.

class QWidget;

class WindowObserver
{
public:
    virtual ~WindowObserver() = default;
    virtual void WindowShown(QWidget* form, int type) = 0;
    virtual void WindowHidden(QWidget* form) = 0;
    virtual void WindowActivated(QWidget* form) = 0;
};

namespace WindowRegistry {

// The one observer of the run; nullptr removes it. Main thread only.
void ZetObserver(WindowObserver* observer);
WindowObserver* Observer();

void Shown(QWidget* form, int type);
void Hidden(QWidget* form);
void Activated(QWidget* form);

} // namespace WindowRegistry
