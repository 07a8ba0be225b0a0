#include "ui/reports/VeiligeWeergave.h"

#include "platform/ShellOpen.h"
#include "ui/reports/PreviewRegels.h"

#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

VeiligeWeergave::ShowPerson g_showPerson;

// Lets a page load what the filter allows; without one, local files only.
class BronFilterOpVerzoeken : public QWebEngineUrlRequestInterceptor
{
public:
    BronFilterOpVerzoeken(QObject* parent, VeiligeWeergave::BronFilter filter)
        : QWebEngineUrlRequestInterceptor(parent), m_filter(std::move(filter))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (!(m_filter ? m_filter(url) : PreviewRegels::MagBronLaden(url))) info.block(true);
    }

private:
    VeiligeWeergave::BronFilter m_filter;
};

// Hands every navigation to the window; a new window (a link with a target)
// navigates in this page, so the same rules apply.
class VeiligePagina : public QWebEnginePage
{
public:
    VeiligePagina(QWebEngineProfile* profile, VeiligeWeergave::Navigatie navigatie)
        : QWebEnginePage(profile, nullptr), m_navigatie(std::move(navigatie))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        return m_navigatie && m_navigatie(url, type == NavigationTypeLinkClicked);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    VeiligeWeergave::Navigatie m_navigatie;
};

} // namespace

VeiligeWeergave::VeiligeWeergave(QWidget* parent, Navigatie navigatie, BronFilter bronnen)
{
    // A profile of its own, in memory only: no script, no plug-ins, no reach from
    // the local page to the network, and no downloads.
    m_profile = new QWebEngineProfile();
    m_profile->setUrlRequestInterceptor(new BronFilterOpVerzoeken(m_profile, std::move(bronnen)));
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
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
    m_page = new VeiligePagina(m_profile, std::move(navigatie));
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
}

VeiligeWeergave::~VeiligeWeergave()
{
    // The page goes before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

void VeiligeWeergave::SetShowPerson(ShowPerson show)
{
    g_showPerson = std::move(show);
}

bool VeiligeWeergave::VolgPaginaRegels(QObject* context, const QUrl& url, bool geklikt,
                                       const QString& paginaMap)
{
    const PreviewRegels::Besluit besluit = PreviewRegels::BeslisNavigatie(url, geklikt, paginaMap);
    switch (besluit.stap) {
    case PreviewRegels::Stap::Laden:
        return true;
    case PreviewRegels::Stap::Springen: {
        // After the web engine's call has returned: the main window may ask
        // the user something on its way to the person.
        const std::uint32_t person = besluit.persoon;
        QMetaObject::invokeMethod(
            context,
            [person] {
                if (g_showPerson) g_showPerson(person);
            },
            Qt::QueuedConnection);
        return false;
    }
    case PreviewRegels::Stap::Browser: {
        const QString address = besluit.adres;
        QMetaObject::invokeMethod(
            context, [address] { ShellOpen(address); }, Qt::QueuedConnection);
        return false;
    }
    case PreviewRegels::Stap::Weigeren:
        return false;
    }
    return false;
}
