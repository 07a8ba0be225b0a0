/*
 * Passes each report straight on to the registered observer, or drops it without one; the pointer
 * is not owned, so remove an observer before destroying it.
 */
#include "ui/WindowRegistry.h"

namespace {

WindowObserver* g_observer = nullptr;

} // namespace

namespace WindowRegistry {

void ZetObserver(WindowObserver* observer)
{
    g_observer = observer;
}

WindowObserver* Observer()
{
    return g_observer;
}

void Shown(QWidget* form, int type)
{
    if (g_observer) g_observer->WindowShown(form, type);
}

void Hidden(QWidget* form)
{
    if (g_observer) g_observer->WindowHidden(form);
}

void Activated(QWidget* form)
{
    if (g_observer) g_observer->WindowActivated(form);
}

} // namespace WindowRegistry
