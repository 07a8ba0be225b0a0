/*
 * Passes a page check on to the probe made by the web module and copies the outcome into the
 * class's own result types, so that callers need nothing of the module.
 */
#include "ui/rapporten/PageProbe.h"

#include "ui/rapporten/WebModule.h"

struct PageProbe::Impl
{
    // Stays null when there is no web module; Load tests for that.
    std::unique_ptr<WebMotor::Proef> proef;
};

PageProbe::PageProbe() : d(std::make_unique<Impl>())
{
    if (const WebMotor::Module* module = WebLader::Motor()) d->proef.reset(module->maakProef());
}

PageProbe::~PageProbe() = default;

PageProbe::Result PageProbe::Load(const QString& path, int settleMs, int timeoutMs)
{
    Result result;
    // Without the web module nothing loads: the result says so.
    if (!d->proef) return result;
    const WebMotor::ProefUitkomst uitkomst = d->proef->Laad(path, settleMs, timeoutMs);
    result.loaded = uitkomst.loaded;
    result.marker = uitkomst.marker;
    for (const WebMotor::ProefNavigatie& n : uitkomst.navigations) result.navigations.push_back({n.url, n.linkClicked});
    return result;
}
