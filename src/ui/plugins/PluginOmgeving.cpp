/*
 * Gives the plug-in dialogs their surroundings through four replaceable functions and decides what
 * the information pane may open. Each function slot starts empty; the getters then fall back on
 * the program's own source, while the language menu does nothing. The slots are plain globals
 * without a lock.
 */
#include "ui/plugins/PluginOmgeving.h"

#include "base/Translate.h"
#include "dates/objDate.h"

#include <QFileDialog>

namespace PluginOmgeving {

namespace {
OmgevingBron g_omgeving;
DatumBron g_vandaag;
BestandKiezer g_kiezer;
Taalmenu g_taalmenu;
} // namespace

thrPlugin::Omgeving Huidige()
{
    return g_omgeving ? g_omgeving() : thrPlugin::Omgeving::VanProgramma();
}

OmgevingBron Zet(OmgevingBron bron)
{
    // After the swap the parameter holds the former source, so a caller can keep it and put it
    // back later; the three setters below work alike.
    std::swap(g_omgeving, bron);
    return bron;
}

std::uint32_t Vandaag()
{
    return g_vandaag ? g_vandaag() : objDate::Today();
}

DatumBron ZetVandaag(DatumBron bron)
{
    std::swap(g_vandaag, bron);
    return bron;
}

QString KiesBestand(QWidget* eigenaar)
{
    if (g_kiezer) return g_kiezer(eigenaar);
    return QFileDialog::getOpenFileName(eigenaar, Vertaal(QStringLiteral("Open plugin van schijf...")));
}

BestandKiezer ZetBestandKiezer(BestandKiezer kiezer)
{
    std::swap(g_kiezer, kiezer);
    return kiezer;
}

void VernieuwTaalmenu()
{
    if (g_taalmenu) g_taalmenu();
}

Taalmenu ZetTaalmenu(Taalmenu taalmenu)
{
    std::swap(g_taalmenu, taalmenu);
    return taalmenu;
}

QString PluginAdres(const QString& adres, bool* gevonden)
{
    QString tekst = adres;
    tekst.replace(QLatin1String("%5B"), QLatin1String("["), Qt::CaseInsensitive);
    tekst.replace(QLatin1String("%5D"), QLatin1String("]"), Qt::CaseInsensitive);
    const qsizetype p = tekst.toUpper().indexOf(QLatin1String("[PLUGIN]"));
    if (gevonden) *gevonden = p >= 0;
    if (p < 0) return {};
    // The marker is 8 characters long: "x[plugin]My%20Tool" has p = 1, and the text from position
    // 9 becomes "My Tool".
    QString rest = tekst.mid(p + 8);
    rest.replace(QLatin1String("%20"), QLatin1String(" "), Qt::CaseInsensitive);
    return rest;
}

Stap BeslisNavigatie(const QUrl& url, bool geklikt)
{
    bool marker = false;
    // Only the marker counts here, not the text. It is tested before the scheme, so an https
    // address that holds the marker never loads as a page.
    PluginAdres(url.toString(QUrl::FullyEncoded), &marker);
    if (marker) return geklikt ? Stap::Plugin : Stap::Weigeren;
    if (url.toString() == QLatin1String("about:blank")) return Stap::Laden;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty() &&
        url.userInfo().isEmpty())
        return Stap::Laden;
    return Stap::Weigeren;
}

bool MagBronLaden(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

} // namespace PluginOmgeving
