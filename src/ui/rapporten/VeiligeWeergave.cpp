/*
 * Puts one interface over two possible views: a page view made by the web module, or a text label
 * when that module cannot be loaded. The constructor makes the choice once, and from then on an
 * empty m_motor marks the label and turns the page calls into no-ops. Apart from any view,
 * VolgPaginaRegels carries out the preview's navigation decision, using the program-wide handler
 * that ZetShowPerson installs.
 */
#include "ui/rapporten/VeiligeWeergave.h"

#include "platform/ShellOpen.h"
#include "ui/rapporten/PreviewRegels.h"
#include "ui/rapporten/WebModule.h"

#include <QLabel>
#include <QUrl>

namespace {

// Shared by all views and read when the queued jump runs, not when the link is clicked.
VeiligeWeergave::ShowPerson g_showPerson;

// What stands in the page's place when the web module cannot be loaded.
QWidget* ZonderMotor(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Browser"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("Deze pagina kan niet worden getoond: de webweergave (%1) ontbreekt of kan niet "
                                  "worden geladen.")
                       .arg(WebLader::Bestandsnaam()));
    return label;
}

} // namespace

VeiligeWeergave::VeiligeWeergave(QWidget* parent, Navigatie navigatie, BronFilter bronnen, Meldingen meldingen)
{
    const WebMotor::Module* module = WebLader::Motor();
    // The callbacks are dropped here, so without the engine none of the Meldingen ever arrives;
    // HeeftMotor tells a window not to wait for them.
    if (!module) {
        m_view = ZonderMotor(parent);
        return;
    }
    WebMotor::Haken haken;
    haken.navigatie = std::move(navigatie);
    // Without a filter of the window's own, local files only.
    haken.bronnen = bronnen ? std::move(bronnen) : BronFilter([](const QUrl& url) { return PreviewRegels::MagBronLaden(url); });
    haken.geladen = std::move(meldingen.geladen);
    haken.linkAangewezen = std::move(meldingen.linkAangewezen);
    haken.afgedrukt = std::move(meldingen.afgedrukt);
    haken.geschiedenis = std::move(meldingen.geschiedenis);
    // m_motor owns the engine's view object; m_view only points at the widget that object hands
    // out.
    m_motor.reset(module->maakWeergave(parent, std::move(haken)));
    m_view = m_motor->View();
}

VeiligeWeergave::~VeiligeWeergave()
{
    // Only the label is deleted by hand. This object must go before its parent deletes its
    // children, or the label would be deleted twice.
    if (!m_motor) delete m_view;
}

void VeiligeWeergave::Laad(const QUrl& url)
{
    if (m_motor) m_motor->Laad(url);
}

QString VeiligeWeergave::Titel() const
{
    return m_motor ? m_motor->Titel() : QString();
}

QUrl VeiligeWeergave::Adres() const
{
    return m_motor ? m_motor->Adres() : QUrl();
}

void VeiligeWeergave::Stop()
{
    if (m_motor) m_motor->Stop();
}

void VeiligeWeergave::Terug()
{
    if (m_motor) m_motor->Terug();
}

void VeiligeWeergave::Vooruit()
{
    if (m_motor) m_motor->Vooruit();
}

bool VeiligeWeergave::KanTerug() const
{
    return m_motor && m_motor->KanTerug();
}

bool VeiligeWeergave::KanVooruit() const
{
    return m_motor && m_motor->KanVooruit();
}

void VeiligeWeergave::Afdrukken(QPrinter* printer)
{
    // Without the engine no afgedrukt follows, so a caller must not keep waiting for it.
    if (m_motor) m_motor->Afdrukken(printer);
}

void VeiligeWeergave::ZetShowPerson(ShowPerson show)
{
    // Replaces an earlier handler; an empty one turns the jumps off.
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
        // The number is copied into the call because besluit is gone when it runs. Qt drops the
        // call if context is destroyed first.
        QMetaObject::invokeMethod(
            context,
            [person] {
                if (g_showPerson) g_showPerson(person);
            },
            Qt::QueuedConnection);
        // The jump replaces the navigation, so the engine must not load the link as well.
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
    // Reached only for a value outside the cases above, which is refused too.
    return false;
}
