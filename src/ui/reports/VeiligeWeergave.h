#pragma once
// The web view of the program's own pages: the preview and the information pane
// of the reports window, and the information pane of the version management.
// A page runs no script: the view has its own off-the-record profile with
// JavaScript, plug-ins and downloads off, a request filter (local files only,
// PreviewRegels::MagBronLaden, unless the window gives its own: the version
// management's pane loads https pages only), and a page class that hands every
// navigation to its window before it happens. The web engine's headers stay in
// the .cpp files of the window layer.

#include <QString>

#include <cstdint>
#include <functional>

class QObject;
class QUrl;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

class VeiligeWeergave
{
public:
    // Answers whether the navigation may go on; geklikt: the user clicked a link.
    using Navigatie = std::function<bool(const QUrl& url, bool geklikt)>;

    // Answers whether a page may load a resource (the page itself, a picture,
    // style sheet or frame).
    using BronFilter = std::function<bool(const QUrl& url)>;

    // The view is a child of parent; its profile and page belong to this object.
    // A filter decides alone what the page loads; without one it loads local
    // files only.
    VeiligeWeergave(QWidget* parent, Navigatie navigatie, BronFilter bronnen = {});
    // The view, then its page, then the profile.
    ~VeiligeWeergave();
    VeiligeWeergave(const VeiligeWeergave&) = delete;
    VeiligeWeergave& operator=(const VeiligeWeergave&) = delete;

    QWebEngineView* View() const { return m_view; }
    QWebEnginePage* Page() const { return m_page; }

    // The preview's rules (PreviewRegels::BeslisNavigatie) for a page shown from
    // paginaMap: local files load; a clicked "[JUMP]" link shows the person and a
    // clicked web link opens the user's browser, both after the web engine's call
    // has returned (context: the window the call is queued on); anything else is
    // refused.
    static bool VolgPaginaRegels(QObject* context, const QUrl& url, bool geklikt, const QString& paginaMap);

    // How the main window shows a person with a step in its history; installed
    // by the program. Without it a "[JUMP]" link does nothing.
    using ShowPerson = std::function<void(std::uint32_t person)>;
    static void SetShowPerson(ShowPerson show);

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
};
