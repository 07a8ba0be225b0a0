/*
 * Reads the notes categories from a text file and falls back on a built-in list. Lees first
 * creates a missing file, then returns the standard names without reading it back, so a failed
 * creation still gives a usable list. Read failures are logged through Meld and end in the same
 * names.
 */
#include "ui/aantekeningen/Rubrieken.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/TextFile.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/StwError.h"

#include <QFile>
#include <QFileInfo>

namespace Rubrieken {

QString Bestand()
{
    return nsStirwen::ProgramFolder() + QStringLiteral("rubriek.dat");
}

QStringList Standaard()
{
    return {QStringLiteral("Aantekeningen"), QStringLiteral("Bronnen"), QStringLiteral("Contacten"),
            QStringLiteral("Logboek"),       QStringLiteral("Te doen"), QStringLiteral("Webpagina's")};
}

QByteArray StandaardBytes()
{
    QByteArray bytes;
    for (const QString& naam : Standaard())
        bytes += UnicodeToCodePage(naam, CodePage::Windows1252) + QByteArrayLiteral("\r\n");
    return bytes;
}

namespace {

void Meld(const QString& bestand, const QString& reden)
{
    StwLog::Log(QStringLiteral("Rubrieken: [FOUT] ") + bestand +
                QStringLiteral(" niet gelezen, standaardrubrieken: ") + reden);
}

// Creates the file only when no file (or link) of that name exists.
void MaakStandaard(const QString& bestand)
{
    QFile file(bestand);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        Meld(bestand, file.errorString());
        return;
    }
    const QByteArray bytes = StandaardBytes();
    // The flush brings out write errors still held in the buffer. A half-written file is removed,
    // or the next call would read it as the user's own list.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        Meld(bestand, file.errorString());
        file.close();
        file.remove();
    }
}

} // namespace

QStringList Lees(const QString& bestand)
{
    const QFileInfo info(bestand);
    // A link to a missing target does not count as existing, but must not be taken for a missing
    // file; it goes on to the read below.
    if (!info.exists() && !info.isSymLink()) {
        MaakStandaard(bestand);
        return Standaard();
    }
    try {
        int encoding = 0;
        const std::optional<QString> tekst = ReadTextFileInBuffer(bestand, encoding, kMaxBestand);
        if (!tekst) {
            // Nothing after the mark, or a file that cannot be opened.
            QFile file(bestand);
            // Opening the file tells the two cases apart: an empty file means no categories, not
            // the standard ones.
            if (file.open(QIODevice::ReadOnly)) return {};
            Meld(bestand, file.errorString());
            return Standaard();
        }
        QStringList namen;
        // "Bronnen", an empty line and "Logboek" give two names; lines ending in a bare LF work
        // too.
        for (QString regel : tekst->split(QLatin1Char('\n'))) {
            if (regel.endsWith(QLatin1Char('\r'))) regel.chop(1);
            if (!regel.isEmpty()) namen << regel;
        }
        return namen;
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("Rubrieken::Lees"), e);
        Meld(bestand, e.Message());
        return Standaard();
    }
}

} // namespace Rubrieken
