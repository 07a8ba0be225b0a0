/*
 * Holds one program-wide callback in a function-local static: installing replaces it, and a
 * hand-over either moves the rows into it or, while it is empty, logs their number and drops them.
 */
#include "checks/Controlelijst.h"

#include "base/Log.h"

namespace {

ControlelijstTonen& Tonen()
{
    static ControlelijstTonen tonen;
    return tonen;
}

} // namespace

void InstalleerControlelijst(ControlelijstTonen tonen)
{
    Tonen() = std::move(tonen);
}

bool ControlelijstBeschikbaar()
{
    return static_cast<bool>(Tonen());
}

void ZetControlelijst(Stamboom& boom, std::vector<CONTROLE_REGEL> rijen)
{
    if (const ControlelijstTonen& tonen = Tonen()) {
        tonen(boom, std::move(rijen));
        return;
    }
    StwLog::Log(QStringLiteral("Controlelijst niet beschikbaar: ") + QString::number(rijen.size()) +
                QStringLiteral(" bevindingen alleen in het logboek"));
}
