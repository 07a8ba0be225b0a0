#pragma once
// The rules of the page preview that need no web engine: the save dialog's
// filter, what a navigation of the shown page may do, and the folders the
// preview may copy from or remove. The window (ui/rapporten/TFrmPreview.h) acts on
// them; the tests check them without a page.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace PreviewRegels {

// The save dialog's filter for a page of this extension (a leading dot ignored),
// in the designer's "name|patterns|name|patterns" form.
QString OpslaanFilter(const QString& extensie);

// A "name|patterns|..." filter as Qt's file dialogs take it ("name (a b);;...").
QString QtFilter(const QString& filter);

// The person of a link: the text after the first "[JUMP]" read as a decimal
// number (leading blanks skipped, an optional sign, the digits up to the first
// other character); 0 without digits and for a number that names no person
// (below 0 or above the largest person number).
std::uint32_t SpringPersoon(const QString& tekst);

// What a navigation of the shown page does.
enum class Stap
{
    Laden,    // a local file: it opens inside the preview
    Springen, // a "[JUMP]" link: the main window shows the person
    Browser,  // a web link: the user's browser opens adres
    Weigeren, // nothing happens
};
struct Besluit
{
    Stap stap = Stap::Weigeren;
    std::uint32_t persoon = 0; // Springen
    QString adres;             // Browser
};

// url: the address asked for; geklikt: the user clicked a link (redirects,
// refreshes, form posts and scripts are not clicks); paginaMap: the folder of
// the page shown, against which a relative "www." link was resolved.
//  - "[JUMP]" in the decoded address: a click shows the person, anything else
//    is refused;
//  - a local file: opens, except a relative link that begins with "www.",
//    which a click opens in the browser as "http://" + the link;
//  - http and https (the online service's addresses among them): a click
//    opens the browser, anything else is refused;
//  - every other scheme (javascript:, data:, ftp:, ws: ...) is refused.
Besluit BeslisNavigatie(const QUrl& url, bool geklikt, const QString& paginaMap);

// Whether a request of the page for a resource (picture, style sheet, frame,
// script) may go out: local files only.
bool MagBronLaden(const QUrl& url);

// Whether closing may remove the folder: a real folder (not a symbolic link)
// directly in the report output folder whose name is a number, compared on
// canonical paths.
bool IsRunMap(const QString& map, const QString& uitvoerMap);

// Removes the regular files directly in the folder (links, subfolders and what
// is in them stay), then the folder when it is empty. Only for folders that
// IsRunMap accepts; others are left alone and false is answered.
bool RuimRunMapOp(const QString& map, const QString& uitvoerMap);

// Whether two folders are the same one (canonical paths; a missing folder is
// never the same).
bool ZelfdeMap(const QString& a, const QString& b);

// Copies the regular files directly in bron into doel, each through a temporary
// file renamed into place, the page file only with paginaMee. When files of the
// same names exist in doel, vervangen is asked once (with their names): on false
// they stay and only the others are copied. Nothing is copied when bron and doel
// are the same folder. Answers the names that could not be copied.
QStringList KopieerPaginaMap(const QString& bron, const QString& doel, const QString& paginaBestand,
                             bool paginaMee, const std::function<bool(const QStringList&)>& vervangen);

} // namespace PreviewRegels
