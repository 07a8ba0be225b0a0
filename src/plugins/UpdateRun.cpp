#include "plugins/UpdateRun.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "plugins/PakketInstallatie.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString OudPad(const QString& uitvoerbaar)
{
    return uitvoerbaar + QStringLiteral(".exeold");
}

// The file an executable path names, by its device and inode (not following a link).
struct Identiteit
{
    bool bestaat = false;
    dev_t apparaat = 0;
    ino_t inode = 0;
};

Identiteit IdentiteitVan(const QString& pad)
{
    struct stat st{};
    Identiteit id;
    if (::lstat(QFile::encodeName(pad).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        id.bestaat = true;
        id.apparaat = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

// Keeps the executable's present file as ".exeold" while the executable itself
// stays where it is: a second name of the same file (a hard link), or a whole
// copy where the file system has no hard links. The install puts the new
// executable in place by one rename over the old name, so a whole executable
// is there at every moment, however the run ends.
bool BewaarOud(const QString& exe)
{
    const QString oud = OudPad(exe);
    const QFileInfo info(oud);
    // A leftover ".exeold" goes first (a link is removed, not followed).
    if ((info.exists() || info.isSymLink()) && !QFile::remove(oud)) return false;
    if (!IdentiteitVan(exe).bestaat) return false;
    if (::link(QFile::encodeName(exe).constData(), QFile::encodeName(oud).constData()) == 0) return true;
    if (QFile::copy(exe, oud)) return true;
    QFile::remove(oud);
    return false;
}

QString KanNietMelding(UpdateDialoog dialoog, const QString& site)
{
    if (dialoog == UpdateDialoog::AutomatischBijwerken)
        return Vertaal(QStringLiteral("De nieuwe versie van Stirwen kan niet automatisch geïnstalleerd worden.")) +
               QLatin1Char(' ') + Vertaal(QStringLiteral("Download Stirwen van")) + QLatin1Char(' ') + site +
               QLatin1Char(' ') + Vertaal(QStringLiteral("om het handmatig te kunnen installeren."));
    return Vertaal(QStringLiteral("De nieuwe versie van Stirwen kan niet automatisch geïnstalleerd worden. "
                                        "Download Stirwen van")) +
           QLatin1Char(' ') + site + QLatin1Char(' ') + Vertaal(QStringLiteral("om het handmatig te kunnen installeren."));
}

} // namespace

UpdateRunUitkomst VoerUpdateUit(PluginLijst& lijst, UpdateDialoog dialoog, const UpdateRunHaken& haken,
                                PluginCallback* download, PluginCallback* uitpakken, PluginCallback* totaal,
                                thrPlugin::Omgeving omgeving)
{
    UpdateRunUitkomst uitkomst;
    const auto toonFout = [&](const QString& tekst) {
        if (haken.toonFout) haken.toonFout(tekst);
    };
    const QString exe = omgeving.uitvoerbaar;
    const QString site = omgeving.web.site;
    bool bewaard = false;
    Identiteit oud;
    for (qsizetype i = 0; i < lijst.size(); ++i) {
        if (lijst[i].Name() != QLatin1String("Stirwen")) continue;
        const bool schrijfbaar = !exe.isEmpty() && omgeving.Schrijfbaar(QFileInfo(exe).path());
        if (schrijfbaar) {
            oud = IdentiteitVan(exe);
            bewaard = oud.bestaat && BewaarOud(exe);
        }
        if (!bewaard) {
            toonFout(schrijfbaar ? KanNietMelding(dialoog, site)
                                 : Vertaal(QStringLiteral("Stirwen is met het pakketbeheer van het systeem "
                                                                "geïnstalleerd. Werk Stirwen bij met dat pakketbeheer.")));
            if (dialoog == UpdateDialoog::Versiebeheer) return uitkomst;
            lijst.removeAt(i);
        }
        break;
    }
    if (lijst.isEmpty()) return uitkomst;

    ThreadPlugin controller;
    controller.Start(lijst, thrPlugin::Installeer, {}, download, uitpakken, totaal, omgeving);
    controller.WaitAndStop();
    uitkomst.geinstalleerd = true;

    // The new executable arrived when another file than the old one carries
    // its name; otherwise the old one is still in place and its ".exeold" goes.
    const Identiteit nu = IdentiteitVan(exe);
    if (bewaard && (!nu.bestaat || (nu.apparaat == oud.apparaat && nu.inode == oud.inode))) {
        if (!nu.bestaat) RenameNoReplace(OudPad(exe), exe);
        QFile::remove(OudPad(exe));
        toonFout(KanNietMelding(dialoog, site));
        return uitkomst;
    }
    if (bewaard) {
        const QString versie = lijst.first().HuidigeVersie().ShortText();
        const QString vraag =
            dialoog == UpdateDialoog::AutomatischBijwerken
                ? Vertaal(QStringLiteral("De nieuwe versie van Stirwen")) + QStringLiteral(" (") + versie +
                      QStringLiteral(") ") + Vertaal(QStringLiteral("is geïnstalleerd.")) + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("Stirwen opnieuw opstarten?")) + QStringLiteral("\r\n\r\n") +
                      Vertaal(QStringLiteral("N.B. Afhankelijk van de Windowsversie moet Stirwen mogelijk "
                                                   "handmatig opnieuw opgestart worden"))
                : Vertaal(QStringLiteral("De nieuwe versie van Stirwen")) + QStringLiteral(" (") + versie +
                      QStringLiteral(") ") +
                      Vertaal(QStringLiteral("is geïnstalleerd. Stirwen opnieuw opstarten?")) +
                      QStringLiteral("\r\n\r\n") +
                      Vertaal(QStringLiteral("N.B. Als dit niet automatisch gebeurt, moet Stirwen handmatig "
                                                   "opnieuw opgestart worden"));
        if (haken.vraag && haken.vraag(vraag)) {
            if (haken.bewaar) haken.bewaar();
            QStringList argumenten;
            if (dialoog == UpdateDialoog::Versiebeheer && omgeving.testMode) argumenten << QStringLiteral("TUNE");
            const bool gestart = haken.start ? haken.start(exe, argumenten) : QProcess::startDetached(exe, argumenten);
            uitkomst.herstart = gestart;
            if (gestart && haken.einde) haken.einde();
        }
        return uitkomst;
    }
    for (const Plugin& p : lijst)
        if (p.Failed() && p.Name() != QLatin1String("Stirwen")) uitkomst.mislukt << p.Name();
    if (!uitkomst.mislukt.isEmpty()) {
        if (dialoog == UpdateDialoog::AutomatischBijwerken) {
            QString tekst = Vertaal(QStringLiteral("De volgende invoegtoepassingen zijn niet geïnstalleerd, omdat "
                                                         "één of meer bestanden/mappen van de invoegtoepassing in "
                                                         "gebruik zijn:")) +
                            QStringLiteral("\r\n");
            for (const QString& naam : uitkomst.mislukt)
                tekst += naam + QStringLiteral("\r\n");
            toonFout(tekst);
        } else {
            toonFout(Vertaal(QStringLiteral("De invoegtoepassing is niet geïnstalleerd, omdat één of meer "
                                                  "bestanden/mappen van de invoegtoepassing in gebruik zijn.")));
        }
    }
    return uitkomst;
}

void RuimOudUitvoerbaarOp(const QString& uitvoerbaar)
{
    if (uitvoerbaar.isEmpty()) return;
    const QString oud = OudPad(uitvoerbaar);
    const QFileInfo info(oud);
    // Only the leftover of an update beside a present executable; never a link's target.
    if (QFileInfo(uitvoerbaar).isFile() && (info.isFile() || info.isSymLink())) QFile::remove(oud);
}

void RondPakketInstallatieAf(const QString& uitvoerbaar)
{
    const QString programma = QDir::cleanPath(nsStirwen::ProgramFolder());
    if (!programma.isEmpty()) PakketInstallatie::HerstelOnderbroken(programma);
    if (uitvoerbaar.isEmpty()) return;
    const QString map = QDir::cleanPath(QFileInfo(uitvoerbaar).path());
    if (map != programma && QFileInfo(map).isWritable()) PakketInstallatie::HerstelOnderbroken(map);
}
