// The web module: the program's views on the web engine and the page probe,
// built apart from the program and loaded on first use (ui/rapporten/WebMotor.h).
// Only this folder includes the engine's headers.

#include "ui/rapporten/WebMotor.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

namespace {

// Lets a page load what its window's filter allows.
class BronFilterOpVerzoeken : public QWebEngineUrlRequestInterceptor
{
public:
    BronFilterOpVerzoeken(QObject* parent, std::function<bool(const QUrl&)> filter)
        : QWebEngineUrlRequestInterceptor(parent), m_filter(std::move(filter))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // A missing filter blocks every request, so a window that forgets the hook gets an empty
        // page instead of an open one.
        if (!(m_filter && m_filter(info.requestUrl()))) info.block(true);
    }

private:
    std::function<bool(const QUrl&)> m_filter;
};

// Hands every navigation to the window; a new window (a link with a target)
// navigates in this page, so the same rules apply.
class VeiligePagina : public QWebEnginePage
{
public:
    VeiligePagina(QWebEngineProfile* profile, std::function<bool(const QUrl&, bool)> navigatie)
        : QWebEnginePage(profile, nullptr), m_navigatie(std::move(navigatie))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        // Without a hook every navigation is refused. Anything but a clicked link, such as a typed
        // load, a redirect or a step back, reaches the hook with false.
        return m_navigatie && m_navigatie(url, type == NavigationTypeLinkClicked);
    }
    // Handing back this page makes the engine open the new window's address here, so it passes
    // acceptNavigationRequest() like any other.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    std::function<bool(const QUrl&, bool)> m_navigatie;
};

// Joins a profile, a page and a view into one Weergave. The request filter and the page hold their
// own copies of the hooks they need. The signal handlers reach m_haken through this object, so the
// view, which is their context, has to go before m_haken does.
class EngineWeergave final : public WebMotor::Weergave
{
public:
    EngineWeergave(QWidget* parent, WebMotor::Haken haken) : m_haken(std::move(haken))
    {
        // A profile of its own, in memory only: no script, no plug-ins, no reach
        // from the local page to the network, and no downloads.
        m_profile = new QWebEngineProfile();
        // The filter is a child of the profile and is deleted with it.
        m_profile->setUrlRequestInterceptor(new BronFilterOpVerzoeken(m_profile, m_haken.bronnen));
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // Settings made on the profile are the defaults of each page in it, so the page made below
        // needs none of its own.
        QWebEngineSettings* settings = m_profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });

        m_view = new QWebEngineView(parent);
        m_view->setObjectName(QStringLiteral("Browser"));
        // The page gets no parent, so the view does not own it and the destructor deletes it by
        // hand.
        m_page = new VeiligePagina(m_profile, m_haken.navigatie);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);

        // The view's signals end with the view (their context), before the
        // window that gave the hooks.
        if (m_haken.geladen)
            QObject::connect(m_view, &QWebEngineView::loadFinished, m_view,
                             [this](bool gelukt) { m_haken.geladen(gelukt); });
        if (m_haken.afgedrukt)
            QObject::connect(m_view, &QWebEngineView::printFinished, m_view,
                             [this](bool gelukt) { m_haken.afgedrukt(gelukt); });
        if (m_haken.linkAangewezen)
            QObject::connect(m_page, &QWebEnginePage::linkHovered, m_view,
                             [this](const QString& adres) { m_haken.linkAangewezen(adres); });
        if (m_haken.geschiedenis) {
            // An action signals any change of itself, so the hook may be called twice with the
            // same values. Both states are read afresh each time instead of being taken from the
            // signal.
            for (const auto stap : {QWebEnginePage::Back, QWebEnginePage::Forward})
                QObject::connect(m_page->action(stap), &QAction::changed, m_view,
                                 [this] { m_haken.geschiedenis(KanTerug(), KanVooruit()); });
        }
    }

    // A page must not outlive its profile, which is why the profile goes last. Deleting the view
    // also takes it out of its parent widget, so the parent will not delete it a second time.
    ~EngineWeergave() override
    {
        // The view, then its page, then the profile.
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWidget* View() const override { return m_view; }
    void Laad(const QUrl& url) override { m_view->load(url); }
    QString Titel() const override { return m_page->title(); }
    QUrl Adres() const override { return m_page->url(); }
    void Stop() override { m_view->stop(); }
    void Terug() override { m_view->back(); }
    void Vooruit() override { m_view->forward(); }
    // The action's enabled state is the same source that triggers the geschiedenis hook, so asking
    // and being told agree.
    bool KanTerug() const override { return m_page->action(QWebEnginePage::Back)->isEnabled(); }
    bool KanVooruit() const override { return m_page->action(QWebEnginePage::Forward)->isEnabled(); }
    void Afdrukken(QPrinter* printer) override { m_view->print(printer); }

private:
    WebMotor::Haken m_haken;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
};


// Decides by scheme alone: file and data addresses pass, and the rest, such as http and https, is
// blocked. The probe can therefore read a report and its pictures from disk without touching the
// network.
class OnlyLocalFiles : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != u"file" && scheme != u"data") info.block(true);
    }
};

// Lets the first load through and records (and refuses) every later navigation.
class ProbePage : public QWebEnginePage
{
public:
    ProbePage(QWebEngineProfile* profile) : QWebEnginePage(profile, nullptr) {}

    // Set by the first navigation of the main frame and not reset, so a page object serves for one
    // load.
    bool started = false;
    QList<WebMotor::ProefNavigatie> navigations;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the main frame can use up the free pass. A frame inside the page is recorded and
        // refused, even when it asks first.
        if (!started && isMainFrame) {
            started = true;
            return true;
        }
        navigations.push_back({url, type == NavigationTypeLinkClicked});
        return false;
    }
    // The target is not known at this point, so a fixed address marks the attempt. Returning null
    // refuses the window.
    QWebEnginePage* createWindow(WebWindowType) override
    {
        navigations.push_back({QUrl(QStringLiteral("about:new-window")), false});
        return nullptr;
    }
    // Script dialogs are answered at once; the standard ones would wait for a user and hold up the
    // probe.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

// Runs the event loop until the flag is set or the time is up.
bool Wait(const bool& flag, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The flag is a reference because engine callbacks set it while the inner loop runs. It is
    // looked at about every 10 ms, so a limit of 250 allows some 25 rounds and may be overrun by
    // about one. A limit of 0 returns the flag as it stands.
    while (!flag && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return flag;
}

// Waits the full time, as no flag can end it early, but keeps handling events so that late
// navigations still arrive.
void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}


// Loads a page with script on and reports what it did by itself (PageProbe).
class EngineProef final : public WebMotor::Proef
{
public:
    EngineProef()
    {
        m_profile.setUrlRequestInterceptor(new OnlyLocalFiles(&m_profile));
        m_profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        QWebEngineSettings* s = m_profile.settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        // Scripts may open windows here so that the attempt reaches createWindow() and is
        // recorded.
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    }
    ~EngineProef() override { m_page.reset(); } // before its profile

    WebMotor::ProefUitkomst Laad(const QString& path, int settleMs, int timeoutMs) override;

private:
    QWebEngineProfile m_profile; // off the record: nothing is kept on disk
    std::unique_ptr<ProbePage> m_page;
};
// Loads the file, clicks its links, lets things settle, then reads the marker and the recorded
// navigations. Each of the three waits has the whole timeoutMs, so with 5000 and a settle time of
// 500 the call can take about 15.5 seconds.
WebMotor::ProefUitkomst EngineProef::Laad(const QString& path, int settleMs, int timeoutMs)
{
    // A fresh page for each call starts with an empty record and an unused first navigation.
    m_page = std::make_unique<ProbePage>(&m_profile);
    ProbePage& page = *m_page;
    // Shared with the callbacks, which may come after a wait that timed out.
    struct State
    {
        bool finished = false, clicked = false, read = false;
        WebMotor::ProefUitkomst result;
    };
    const auto state = std::make_shared<State>();
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [state](bool ok) {
        // The first report decides; a later one, for instance after a refused navigation, must not
        // overwrite loaded.
        if (state->finished) return;
        state->finished = true;
        state->result.loaded = ok;
    });
    page.load(QUrl::fromLocalFile(path));
    // On a timeout the result keeps its defaults: loaded false, no marker, and no navigations even
    // if some were recorded.
    if (!Wait(state->finished, timeoutMs)) return state->result;

    // The page refuses the navigations these clicks cause, so the document stays and the loop can
    // go on to the next link.
    page.runJavaScript(QStringLiteral("for (const a of document.querySelectorAll('a')) a.click(); true;"),
                       [state](const QVariant&) { state->clicked = true; });
    Wait(state->clicked, timeoutMs);
    // Requests and timers started by the clicks may come after the script has returned, so they
    // get time to reach the page's list.
    Settle(settleMs);
    // A missing attribute and an empty one both give an empty marker.
    page.runJavaScript(QStringLiteral("document.documentElement.getAttribute('data-marker') || ''"),
                       [state](const QVariant& v) {
                           state->result.marker = v.toString();
                           state->read = true;
                       });
    Wait(state->read, timeoutMs);
    // Copied last, to include what arrived during the waits above.
    state->result.navigations = page.navigations;
    return state->result;
}

WebMotor::Weergave* MaakWeergave(QWidget* parent, WebMotor::Haken haken)
{
    return new EngineWeergave(parent, std::move(haken));
}

WebMotor::Proef* MaakProef()
{
    return new EngineProef();
}

// The values follow the field order of Module. The version is the one this module was compiled
// with, which the loader compares with its own.
const WebMotor::Module kModule{WebMotor::kVersie, &MaakWeergave, &MaakProef};

} // namespace

// C linkage keeps the name plain, and it must stay equal to the text of STIRWEN_WEB_ENTRY, by
// which the loader finds it.
extern "C" Q_DECL_EXPORT const WebMotor::Module* stirwen_web_module()
{
    return &kModule;
}
