/*
 * Looks for the web module's library file in a short list of places, takes the first one that
 * loads, has its entry and matches the version, and keeps the outcome for the rest of the run.
 * Motor() and Fout() read that same stored outcome, so whichever is called first does the search.
 * VoorDeApplicatie() stands apart: it must run before the application object exists, while the
 * search needs that object to know the program's folder.
 */
#include "ui/rapporten/WebModule.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

struct Geladen
{
    const WebMotor::Module* motor = nullptr;
    QString fout;
};

// The places the module may come from, in order: beside the executable, then
// the library folder of an installed program.
QStringList Plaatsen()
{
    const QString map = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (map.isEmpty()) return {};
    return {map + QLatin1Char('/') + WebLader::Bestandsnaam(),
            QDir::cleanPath(map + QStringLiteral("/../lib/stirwen/")) + QLatin1Char('/') + WebLader::Bestandsnaam()};
}

Geladen Laad()
{
    Geladen uitkomst;
    QStringList redenen;
    for (const QString& pad : Plaatsen()) {
        const QFileInfo info(pad);
        if (!info.exists()) continue;
        // The library stays loaded for the rest of the run: its views and the
        // engine's threads live until the program ends.
        auto* bibliotheek = new QLibrary(info.absoluteFilePath());
        if (!bibliotheek->load()) {
            redenen << bibliotheek->errorString();
            delete bibliotheek;
            continue;
        }
        const auto ingang = reinterpret_cast<StirwenWebEntry>(bibliotheek->resolve(STIRWEN_WEB_ENTRY));
        const WebMotor::Module* motor = ingang ? ingang() : nullptr;
        if (!motor) {
            redenen << QStringLiteral("%1: geen ingang %2").arg(pad, QLatin1String(STIRWEN_WEB_ENTRY));
            continue;
        }
        // The version is compared first, so the pointers of a module with another layout are not
        // even read.
        if (motor->versie != WebMotor::kVersie || !motor->maakWeergave || !motor->maakProef) {
            redenen << QStringLiteral("%1: versie %2, verwacht %3").arg(pad).arg(motor->versie).arg(WebMotor::kVersie);
            continue;
        }
        uitkomst.motor = motor;
        return uitkomst;
    }
    // No reasons so far means that no place held the file, or that there was no application object
    // to name a folder.
    if (redenen.isEmpty()) redenen << QStringLiteral("%1 niet gevonden").arg(WebLader::Bestandsnaam());
    uitkomst.fout = redenen.join(QStringLiteral("; "));
    StwLog::Log(QStringLiteral("Webweergave niet geladen: ") + uitkomst.fout);
    return uitkomst;
}

const Geladen& Eenmaal()
{
    // A failure is kept as well: a module put in place later is found after a restart, not before.
    static const Geladen geladen = Laad();
    return geladen;
}

} // namespace

namespace WebLader {

void VoorDeApplicatie()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

const WebMotor::Module* Motor()
{
    return Eenmaal().motor;
}

QString Fout()
{
    return Eenmaal().fout;
}

QString Bestandsnaam()
{
    return QStringLiteral(STIRWEN_WEB_MODULE_FILE);
}

} // namespace WebLader
