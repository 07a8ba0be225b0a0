/*
 * Answers a command that has no installed part: the log gets the command name as passed, the user
 * a translated message built from it.
 */
#include "mainwindow/HoofdvensterDelen.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "ui/TdlgQuestion.h"


namespace HoofdvensterDelen {

void NietBeschikbaar(const QString& opdracht)
{
    StwLog::Log(opdracht + QStringLiteral(" niet uitgevoerd (niet beschikbaar)"));
    ShowInformation(Vertaal(opdracht) + QStringLiteral(": ") +
                    Vertaal(QStringLiteral("deze functie is niet beschikbaar")) + QLatin1Char('.'));
}

} // namespace HoofdvensterDelen
