#pragma once
// The web view of the program's own pages: the preview and the information pane
// of the reports window, and the information pane of the version management.
// A page runs no script: the view has its own off-the-record profile with
// JavaScript, plug-ins and downloads off, a request filter (local files only,
// PreviewRegels::MagBronLaden, unless the window gives its own: the version
// management's pane loads https pages only), and a page class that hands every
// navigation to its window before it happens.
//
// The engine itself is in the web module (WebMotor.h), loaded when the first
// view is made. Without the module the view is a plain label that says why no
// page can be shown, and every call below does nothing.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QPrinter;
class QUrl;
class QWidget;

namespace WebMotor {
class Weergave;
}

class VeiligeWeergave
{
public:
    // Answers whether the navigation may go on; geklikt: the user clicked a link.
    using Navigatie = std::function<bool(const QUrl& url, bool geklikt)>;

    // Answers whether a page may load a resource (the page itself, a picture,
    // style sheet or frame).
    using BronFilter = std::function<bool(const QUrl& url)>;

    // What the view tells its window; each may be empty.
    struct Meldingen
    {
        std::function<void(bool gelukt)> geladen;
        std::function<void(const QString& adres)> linkAangewezen; // empty: off the link
        std::function<void(bool gelukt)> afgedrukt;
        std::function<void(bool terug, bool vooruit)> geschiedenis;
    };

    // The view is a child of parent; its profile and page belong to this object.
    // A filter decides alone what the page loads; without one it loads local
    // files only.
    VeiligeWeergave(QWidget* parent, Navigatie navigatie, BronFilter bronnen = {}, Meldingen meldingen = {});
    // The view, then its page, then the profile.
    ~VeiligeWeergave();
    VeiligeWeergave(const VeiligeWeergave&) = delete;
    VeiligeWeergave& operator=(const VeiligeWeergave&) = delete;

    // The view's widget, named "Browser".
    QWidget* View() const { return m_view; }
    // Whether the engine is there (false: the view is the label).
    bool HeeftMotor() const { return m_motor != nullptr; }

    void Laad(const QUrl& url);
    QString Titel() const;
    QUrl Adres() const;
    void Stop();
    void Terug();
    void Vooruit();
    bool KanTerug() const;
    bool KanVooruit() const;
    // Prints the page; the printer must outlive the printing, which ends later
    // (Meldingen::afgedrukt).
    void Afdrukken(QPrinter* printer);

    // The preview's rules (PreviewRegels::BeslisNavigatie) for a page shown from
    // paginaMap: local files load; a clicked "[JUMP]" link shows the person and a
    // clicked web link opens the user's browser, both after the web engine's call
    // has returned (context: the window the call is queued on); anything else is
    // refused.
    static bool VolgPaginaRegels(QObject* context, const QUrl& url, bool geklikt, const QString& paginaMap);

    // How the main window shows a person with a step in its history; installed
    // by the program. Without it a "[JUMP]" link does nothing.
    using ShowPerson = std::function<void(std::uint32_t person)>;
    static void ZetShowPerson(ShowPerson show);

private:
    std::unique_ptr<WebMotor::Weergave> m_motor;
    QWidget* m_view = nullptr;
};
