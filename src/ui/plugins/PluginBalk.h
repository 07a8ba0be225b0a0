#pragma once
// A progress bar as a progress sink of the plug-in worker (called on the main
// thread).

#include "plugins/thrPlugin.h"

#include <QPointer>
#include <QProgressBar>

#include <algorithm>

class PluginBalk : public PluginCallback
{
public:
    explicit PluginBalk(QProgressBar* balk) : m_balk(balk) {}
    void OnProgress(std::int64_t positie, std::int64_t maximum) override
    {
        if (!m_balk) return;
        // Bars count in int: large downloads are shown in KiB.
        const std::int64_t deler = maximum > (1 << 30) ? 1024 : 1;
        const int max = static_cast<int>(std::max<std::int64_t>(maximum / deler, 0));
        m_balk->setRange(0, max);
        m_balk->setValue(static_cast<int>(std::clamp<std::int64_t>(positie / deler, 0, max)));
    }

private:
    QPointer<QProgressBar> m_balk;
};
