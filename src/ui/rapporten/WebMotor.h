#pragma once
// The seam between the window layer and the web engine. The engine is large:
// linked into the program it costs every start tens of milliseconds and tens of
// megabytes before any page is shown. So it lives in a module of its own
// (module/, built as stirwen_web beside the executable) that WebModule loads
// the first time a window needs a page. Nothing here names an engine type, so
// the window layer compiles and links without the engine; the module implements
// these classes and hands them out through one entry function.
//
// Both sides are built from this header in one build with one compiler, so the
// standard and Qt types cross the seam as they are. kVersie changes with every
// change of this header; the loader refuses a module of another version.

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QPrinter;
class QWidget;

namespace WebMotor {

constexpr int kVersie = 1;

// What a view asks of its window. Every call comes on the main thread.
struct Haken
{
    // Whether the navigation may go on; geklikt: the user clicked a link.
    std::function<bool(const QUrl& url, bool geklikt)> navigatie;
    // Whether the page may load a resource (the page itself, a picture, a frame).
    std::function<bool(const QUrl& url)> bronnen;
    std::function<void(bool gelukt)> geladen;
    std::function<void(const QString& adres)> linkAangewezen; // empty: off the link
    std::function<void(bool gelukt)> afgedrukt;
    std::function<void(bool terug, bool vooruit)> geschiedenis; // what the steps can do now
};

// One view with its own page and off-the-record profile: no script, no
// plug-ins, no downloads, no reach from a local page to the network.
class Weergave
{
public:
    virtual ~Weergave() = default;
    virtual QWidget* View() const = 0;
    virtual void Laad(const QUrl& url) = 0;
    virtual QString Titel() const = 0;
    virtual QUrl Adres() const = 0;
    virtual void Stop() = 0;
    virtual void Terug() = 0;
    virtual void Vooruit() = 0;
    virtual bool KanTerug() const = 0;
    virtual bool KanVooruit() const = 0;
    virtual void Afdrukken(QPrinter* printer) = 0;
};

// A page loaded with script on, for checks of what reports write (PageProbe).
struct ProefNavigatie
{
    QUrl url;
    bool linkClicked = false;
};
struct ProefUitkomst
{
    bool loaded = false;
    QString marker;
    QList<ProefNavigatie> navigations;
};
class Proef
{
public:
    virtual ~Proef() = default;
    virtual ProefUitkomst Laad(const QString& pad, int settleMs, int timeoutMs) = 0;
};

// What the module's entry function answers. The caller owns what it makes.
struct Module
{
    int versie = 0;
    Weergave* (*maakWeergave)(QWidget* parent, Haken haken) = nullptr;
    Proef* (*maakProef)() = nullptr;
};

} // namespace WebMotor

// The module's one exported symbol.
#define STIRWEN_WEB_ENTRY "stirwen_web_module"
using StirwenWebEntry = const WebMotor::Module* (*)();
