#include "plugins/UpdateRun.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "plugins/PakketInstallatie.h"
#include "platform/FileStatus.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    const StwFileStatus st = FileStatusNoFollow(pad);
    Identiteit id;
    if (st.IsRegular()) {
        id.bestaat = true;
        id.apparaat = st.device;
        id.inode = st.inode;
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
    if (MakeHardLink(exe, oud)) return true;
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

struct UpdateRunToegang
{
    static void Zet(UpdateRunAfbreker* afbreker, std::function<void()> breekAf)
    {
        if (!afbreker) return;
        afbreker->m_breekAf = std::move(breekAf);
        if (afbreker->m_breekAf) afbreker->m_afgebroken = false;
    }
    static void Markeer(UpdateRunAfbreker& afbreker) { afbreker.m_afgebroken = true; }
};

void UpdateRunAfbreker::BreekAf()
{
    if (!m_breekAf) return;
    UpdateRunToegang::Markeer(*this);
    // The run's own stop routine; it may clear m_breekAf, so it runs from a copy.
    const std::function<void()> breekAf = m_breekAf;
    breekAf();
}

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

    {
        // The download and the unpacking run on the worker; the main thread goes
        // on with its event loop, so the window paints and its "Annuleer" and
        // close button stay live. The worker's reports arrive through it.
        ThreadPlugin controller;
        QEventLoop lus;
        bool klaar = false;
        const auto einde = [&] {
            klaar = true;
            lus.quit();
        };
        UpdateRunToegang::Zet(haken.afbreker, [&] {
            uitkomst.afgebroken = true;
            // Cuts a download short at once and waits for an unpack under way.
            controller.Stop(false);
            einde();
        });
        if (controller.Start(lijst, thrPlugin::Installeer, einde, download, uitpakken, totaal, omgeving) && !klaar &&
            QCoreApplication::instance())
            lus.exec();
        // Without an application (or a worker that was not started) there is no
        // loop to wait in; the wait serves the worker's reports itself.
        controller.WaitAndStop();
        UpdateRunToegang::Zet(haken.afbreker, {});
    }
    uitkomst.geinstalleerd = true;

    for (const Plugin& p : lijst) {
        if (!p.Failed() || p.Name() == QLatin1String("Stirwen")) continue;
        uitkomst.mislukt << p.Name();
        uitkomst.redenen << p.Reden();
    }
    if (!uitkomst.mislukt.isEmpty()) {
        // Each entry with its own reason: a failed download is no file in use.
        const auto regel = [&](qsizetype i) {
            return uitkomst.redenen.at(i).isEmpty() ? uitkomst.mislukt.at(i)
                                                    : uitkomst.mislukt.at(i) + QStringLiteral(": ") + uitkomst.redenen.at(i);
        };
        if (dialoog == UpdateDialoog::AutomatischBijwerken) {
            QString tekst = Vertaal(QStringLiteral("De volgende onderdelen zijn niet geïnstalleerd:")) + QStringLiteral("\r\n");
            for (qsizetype i = 0; i < uitkomst.mislukt.size(); ++i)
                tekst += regel(i) + QStringLiteral("\r\n");
            toonFout(tekst);
        } else {
            toonFout(Vertaal(QStringLiteral("De invoegtoepassing is niet geïnstalleerd:")) + QLatin1Char(' ') +
                     (uitkomst.redenen.first().isEmpty() ? uitkomst.mislukt.first() : uitkomst.redenen.first()) +
                     QLatin1Char('.'));
        }
    }

    // The new executable arrived when another file than the old one carries
    // its name; otherwise the old one is still in place and its ".exeold" goes.
    const Identiteit nu = IdentiteitVan(exe);
    if (bewaard && (!nu.bestaat || (nu.apparaat == oud.apparaat && nu.inode == oud.inode))) {
        if (!nu.bestaat) RenameNoReplace(OudPad(exe), exe);
        QFile::remove(OudPad(exe));
        // A run the user stopped leaves the old program without a complaint.
        if (!uitkomst.afgebroken) {
            QString reden;
            for (const Plugin& p : lijst)
                if (p.Name() == QLatin1String("Stirwen") && p.Failed()) reden = p.Reden();
            toonFout(KanNietMelding(dialoog, site) +
                     (reden.isEmpty() ? QString()
                                      : QStringLiteral("\r\n\r\n") + Vertaal(QStringLiteral("Reden:")) +
                                            QLatin1Char(' ') + reden));
        }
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
