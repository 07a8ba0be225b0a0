#pragma once
// The hover popups of a list window's tests: each call a hover pass makes is
// written down as a short line ("toon 2", "nieuw 2", "hint", "verberg").

#include "ui/Zweven.h"

#include <QString>

#include <cstdint>
#include <vector>

struct Popups : ZweefVensters
{
    std::vector<QString>* stappen;
    explicit Popups(std::vector<QString>* s) : stappen(s) {}
    bool SamenvattingAlsVenster() const override { return false; }
    void ToonSamenvatting(QPoint, std::uint32_t persoon) override
    {
        stappen->push_back(QStringLiteral("toon %1").arg(persoon));
    }
    void NieuweSamenvatting(QPoint, std::uint32_t persoon) override
    {
        stappen->push_back(QStringLiteral("nieuw %1").arg(persoon));
    }
    void ToonHint(QPoint, const QString&) override { stappen->push_back(QStringLiteral("hint")); }
    void Verberg() override { stappen->push_back(QStringLiteral("verberg")); }
};
