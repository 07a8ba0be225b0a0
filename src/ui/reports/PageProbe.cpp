/*
 * Passes a page load on to the probe object made by the web module and copies its outcome into
 * this class's own result type, field by field.
 */
#include "ui/reports/PageProbe.h"

#include "ui/reports/WebModule.h"

struct PageProbe::Impl
{
    std::unique_ptr<webmotor::Proef> proef;
};

PageProbe::PageProbe() : d(std::make_unique<Impl>())
{
    // Without a module proef stays null, which Load tests before using it.
    if (const webmotor::Module* module = web_module::Motor()) d->proef.reset(module->maakProef());
}

PageProbe::~PageProbe() = default;

PageProbe::Result PageProbe::Load(const QString& path, int settleMs, int timeoutMs)
{
    Result result;
    // Without the web module nothing loads: the result says so.
    if (!d->proef) return result;
    const webmotor::ProefUitkomst uitkomst = d->proef->Laad(path, settleMs, timeoutMs);
    result.loaded = uitkomst.loaded;
    result.marker = uitkomst.marker;
    for (const webmotor::ProefNavigatie& n : uitkomst.navigations) result.navigations.push_back({n.url, n.linkClicked});
    return result;
}
