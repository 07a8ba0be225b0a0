#pragma once
// Loads a page into the web engine with JavaScript on and reports what the page
// did by itself: what its scripts left in the marker attribute of its root
// element ("data-marker"), and every navigation it asked for after loading (all
// refused). Every link of the page is clicked once after loading. Requests for
// anything but local files are blocked. For checks of what reports write; the
// web engine's own types stay inside the window layer.

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class PageProbe
{
public:
    struct Navigation
    {
        QUrl url;
        bool linkClicked = false;
    };
    struct Result
    {
        bool loaded = false;
        QString marker;
        QList<Navigation> navigations;
    };

    PageProbe();
    ~PageProbe();
    PageProbe(const PageProbe&) = delete;
    PageProbe& operator=(const PageProbe&) = delete;

    // Loads the file, clicks its links, lets timers of the page run for
    // settleMs, and answers what happened. Waits at most timeoutMs for the load.
    Result Load(const QString& path, int settleMs = 300, int timeoutMs = 30000);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
