#pragma once
// What the plug-in dialogs share and what the tests replace: where the plug-in
// worker looks and what it reads with, today's date of the update offer, the
// file chooser of the version-management dialog, and the rules of its
// information pane, which need no web engine.

#include "plugins/thrPlugin.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QWidget;

namespace PluginOmgeving {

// The worker's folders and web options; thrPlugin::Omgeving::VanProgramma()
// unless a test set its own.
thrPlugin::Omgeving Huidige();
using OmgevingBron = std::function<thrPlugin::Omgeving()>;
// An empty source restores the program's; returns the one replaced.
OmgevingBron Zet(OmgevingBron bron);

// Today as a packed date (dates/objDate.h); objDate::Today() unless set.
std::uint32_t Vandaag();
using DatumBron = std::function<std::uint32_t()>;
DatumBron ZetVandaag(DatumBron bron);

// The open button's file chooser: a path, or empty when cancelled.
using BestandKiezer = std::function<QString(QWidget* eigenaar)>;
QString KiesBestand(QWidget* eigenaar);
BestandKiezer ZetBestandKiezer(BestandKiezer kiezer);

// The main window's rebuild of its language menu, whose tables live in the
// folder of the plug-in "Bonus rapporten": run after that plug-in was
// installed or removed. Nothing happens while none is set.
using Taalmenu = std::function<void()>;
void VernieuwTaalmenu();
Taalmenu ZetTaalmenu(Taalmenu taalmenu);

// A "[PLUGIN]" link: the marker is looked for in the upper-cased address (with
// the brackets as the web engine encodes them, %5B and %5D, read as brackets);
// the text after it as it was written, every "%20" (any case) a blank. Empty
// when the address holds no marker.
QString PluginAdres(const QString& adres, bool* gevonden = nullptr);

// What a navigation of the information pane does.
enum class Stap
{
    Laden,    // an https page, or the empty page: it loads in the pane
    Plugin,   // a "[PLUGIN]" link: the dialog shows that description
    Weigeren, // nothing happens
};
// Only https pages and "about:blank" load; a "[PLUGIN]" link is taken only
// when the user clicked it; everything else (http, file:, data:, javascript:,
// a redirect to any of those) is refused.
Stap BeslisNavigatie(const QUrl& url, bool geklikt);

// Whether the page may load a resource: https only.
bool MagBronLaden(const QUrl& url);

} // namespace PluginOmgeving
