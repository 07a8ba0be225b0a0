#include "ui/reports/PageProbe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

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

    bool started = false;
    QList<PageProbe::Navigation> navigations;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!started && isMainFrame) {
            started = true;
            return true;
        }
        navigations.push_back({url, type == NavigationTypeLinkClicked});
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        navigations.push_back({QUrl(QStringLiteral("about:new-window")), false});
        return nullptr;
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

// Runs the event loop until the flag is set or the time is up.
bool Wait(const bool& flag, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return flag;
}

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

struct PageProbe::Impl
{
    QWebEngineProfile profile; // off the record: nothing is kept on disk
    std::unique_ptr<ProbePage> page;
};

PageProbe::PageProbe() : d(std::make_unique<Impl>())
{
    d->profile.setUrlRequestInterceptor(new OnlyLocalFiles(&d->profile));
    d->profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QWebEngineSettings* s = d->profile.settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
}

PageProbe::~PageProbe()
{
    d->page.reset(); // before its profile
}

PageProbe::Result PageProbe::Load(const QString& path, int settleMs, int timeoutMs)
{
    d->page = std::make_unique<ProbePage>(&d->profile);
    ProbePage& page = *d->page;
    // Shared with the callbacks, which may come after a wait that timed out.
    struct State
    {
        bool finished = false, clicked = false, read = false;
        Result result;
    };
    const auto state = std::make_shared<State>();
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [state](bool ok) {
        if (state->finished) return;
        state->finished = true;
        state->result.loaded = ok;
    });
    page.load(QUrl::fromLocalFile(path));
    if (!Wait(state->finished, timeoutMs)) return state->result;

    page.runJavaScript(QStringLiteral("for (const a of document.querySelectorAll('a')) a.click(); true;"),
                       [state](const QVariant&) { state->clicked = true; });
    Wait(state->clicked, timeoutMs);
    Settle(settleMs);
    page.runJavaScript(QStringLiteral("document.documentElement.getAttribute('data-marker') || ''"),
                       [state](const QVariant& v) {
                           state->result.marker = v.toString();
                           state->read = true;
                       });
    Wait(state->read, timeoutMs);
    state->result.navigations = page.navigations;
    return state->result;
}
