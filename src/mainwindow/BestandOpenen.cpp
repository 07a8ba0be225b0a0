#include "mainwindow/BestandOpenen.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "filemaint/RestoreBackup.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <memory>
#include <new>

namespace BestandOpenen {

namespace {

using Nsprogrammasettings::ProgramSettings;

BestandKiezer g_kiezer;
VoortgangMaker g_voortgang;
// The bar of the last opening: the tree reports to it while it opens its files.
std::unique_ptr<BoomVoortgang> g_balk;

QString StandaardKiezer(QWidget* eigenaar, const QString& titel, const QString& map, const QString& filter)
{
    return QFileDialog::getOpenFileName(eigenaar, titel, map, filter);
}

// The tree object of an opening; none after the out-of-memory message, when
// the program is asked to end.
std::unique_ptr<Stamboom> MaakBoom(const char* plaats, const QString& titel)
{
    try {
        g_balk = g_voortgang ? g_voortgang(titel) : nullptr;
        return std::make_unique<Stamboom>(g_balk.get(), true);
    } catch (const std::exception& fout) {
        StwLog::Log(QString::fromLatin1(plaats) + QStringLiteral(": ") + QString::fromLocal8Bit(fout.what()));
        ShowError(QStringLiteral("Te weinig geheugen om stamboom te openen."));
        QCoreApplication::quit();
        return nullptr;
    }
}

bool BoomOpen(const TFrmPersoon& venster)
{
    return venster.Boom() && venster.Boom()->IsOpen();
}

// An archive entry name that stays in the target folder: a bare file name.
bool VeiligeNaam(const QString& naam)
{
    return !naam.isEmpty() && naam != QStringLiteral(".") && naam != QStringLiteral("..") &&
           !naam.contains(QLatin1Char('/')) && !naam.contains(QLatin1Char('\\'));
}

} // namespace

VoortgangMaker ZetVoortgangMaker(VoortgangMaker maker)
{
    VoortgangMaker vorige = std::move(g_voortgang);
    g_voortgang = std::move(maker);
    return vorige;
}

BestandKiezer ZetBestandKiezer(BestandKiezer kiezer)
{
    BestandKiezer vorige = std::move(g_kiezer);
    g_kiezer = std::move(kiezer);
    return vorige;
}

QString TweelingMelding(const QString& pad)
{
    const QFileInfo info(pad);
    if (info.suffix().toLower() != QStringLiteral("stw")) return {};
    const QString naam = info.fileName();
    const QString nieuweNaam = naam.left(naam.size() - info.suffix().size()) + QStringLiteral("stwf");
    if (!QFileInfo::exists(info.path() + QLatin1Char('/') + nieuweNaam)) return {};
    return QStringLiteral("Stirwen kan het bestand ") + naam + QStringLiteral(" niet hernoemen in ") + nieuweNaam +
           QStringLiteral(", omdat het laatstgenoemde bestand al aanwezig is.") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Hernoem één van de beide bestanden en probeer het dan opnieuw.");
}

void RecentBestandToevoegen(QString (&lijst)[Nsprogrammasettings::RecentCount], const QString& pad)
{
    constexpr int n = Nsprogrammasettings::RecentCount;
    int gevonden = n - 1;
    for (int i = 0; i < n; ++i)
        if (lijst[i] == pad) {
            gevonden = i;
            break;
        }
    for (int i = gevonden; i > 0; --i)
        lijst[i] = lijst[i - 1];
    lijst[0] = pad;
}

bool OpenBestand(TFrmPersoon& venster, const QString& pad, bool vragen)
{
    TFrmPersoon::Sluiten = false;
    if (!QFileInfo::exists(pad)) {
        ShowError(QStringLiteral("Bestand bestaat niet"));
        StwLog::Log(QStringLiteral("Bestand openen: [FOUT] Bestand ") + pad + QStringLiteral(" bestaat niet."));
        return BoomOpen(venster);
    }
    if (!IsTreePathShortEnough(pad)) {
        ShowError(Vertaal(QStringLiteral("Padnaam is te lang")) + QStringLiteral(": ") + pad);
        StwLog::Log(QStringLiteral("Bestand openen: [FOUT] Padnaam is te lang: ") + pad);
        return BoomOpen(venster);
    }
    const bool aan = venster.isEnabled();
    const auto herstel = [&] {
        venster.setEnabled(aan);
        TFrmPersoon::Vullen = false;
        venster.VerversScherm();
        return BoomOpen(venster);
    };
    const QString extensie = QLatin1Char('.') + QFileInfo(pad).suffix().toUpper();
    QString resultaat;
    if (extensie == QStringLiteral(".HTM") || extensie == QStringLiteral(".HTML") ||
        extensie == QStringLiteral(".SHTM") || extensie == QStringLiteral(".SHTML")) {
        if (const auto& tonen = HoofdvensterDelen::Overzichttonen())
            tonen(venster, pad);
        else
            StwLog::Log(QStringLiteral("Overzicht niet getoond (tonen is niet beschikbaar): ") + pad);
        return BoomOpen(venster);
    } else if (extensie == QStringLiteral(".STW") || extensie == QStringLiteral(".STWF")) {
        if (IsTreeLocked(pad)) return BoomOpen(venster);
        resultaat = OpenStamboom(venster, pad, vragen);
        if (resultaat == kNiets) return BoomOpen(venster);
    } else if (extensie == QStringLiteral(".QIX")) {
        resultaat = OpenVeiligheidskopie(venster, pad);
    } else {
        return herstel();
    }
    if (resultaat == kNiets || !venster.Boom()) return herstel();

    KoppelBoom(venster, resultaat);
    venster.setEnabled(aan);
    TFrmPersoon::Vullen = false;
    if (!venster.Boom()->ControleerBestandsgroottes())
        ShowInformation(Vertaal(QStringLiteral("Dit bestand is de vorige keer niet goed opgeslagen")) +
                        QStringLiteral(". ") +
                        Vertaal(QStringLiteral("U wordt dringend geadviseerd een recente veiligheidskopie terug te "
                                               "zetten")) +
                        QStringLiteral("."));
    return BoomOpen(venster);
}

QString OpenStamboom(TFrmPersoon& venster, const QString& pad, bool vragen)
{
    const QString tweeling = TweelingMelding(pad);
    if (!tweeling.isEmpty()) {
        ShowError(tweeling);
        return kNiets;
    }
    if (!venster.WijzigingenOpslaan(true)) return kNiets;
    std::unique_ptr<Stamboom> boom =
        MaakBoom("TFrmPersoon::OpenStamboom", Vertaal(QStringLiteral("Open ")) + QFileInfo(pad).fileName());
    if (!boom) return kNiets;
    QString bestand = pad;
    const QFileInfo info(pad);
    if (info.suffix().toLower() == QStringLiteral("stw")) {
        // The older format gets the new extension; a failed rename makes the
        // open below fail on the missing file.
        bestand = pad + QLatin1Char('f');
        SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
        RenameFileTo(pad, bestand);
        SetFileAttributesLogged(bestand, FILE_ATTRIBUTE_READONLY);
    }
    RecentBestandToevoegen(ProgramSettings.Path.FileHistory, bestand);
    venster.setEnabled(false);
    if (boom->BoomOpenen(bestand, vragen))
        venster.ZetStamboom(std::move(boom));
    else
        venster.ZetStamboom(nullptr);
    return bestand;
}

QString OpenVeiligheidskopie(TFrmPersoon& venster, const QString& archief)
{
    const HoofdvensterDelen::HerstelStappen& stappen = HoofdvensterDelen::Herstelstappen();
    if (!stappen.Compleet()) {
        StwLog::Log(QStringLiteral("Veiligheidskopie niet teruggezet (terugzetten is niet beschikbaar): ") + archief);
        return kNiets;
    }
    HoofdvensterDelen::HerstelVoorstel voorstel;
    voorstel.archief = archief;
    voorstel.stamboom = nsStirwenFolder::TreesFolder() + QFileInfo(archief).completeBaseName() + QStringLiteral(".stwf");
    voorstel.materiaalMap = nsStamboomSettings::Settings().Path;
    voorstel.materiaal = true;
    const std::optional<HoofdvensterDelen::HerstelKeuze> keuze = stappen.dialoog(venster, voorstel);
    if (!keuze) return kNiets;
    if (!keuze->stamboomGekozen && !keuze->materiaalGekozen) return kNiets;

    const QString doelmap = QFileInfo(keuze->stamboom).absolutePath() + QLatin1Char('/');
    // An archive without a tree entry (or with a name leading out of the
    // folder) names no file: the renames below then never touch the folder.
    const QString entry = stappen.boomNaamInArchief(archief);
    const QString uitgepakt = VeiligeNaam(entry) ? doelmap + entry : QString();
    // A tree that a run holds is never replaced, nor moved aside, under it:
    // refused before anything is written.
    if (keuze->stamboomGekozen) {
        for (const QString& pad : {keuze->stamboom, uitgepakt}) {
            const QString bezet = pad.isEmpty() ? QString() : BezetteContainerMelding(pad);
            if (!bezet.isEmpty()) {
                ShowError(bezet);
                return kNiets;
            }
        }
    }
    if (!stappen.voorbereiden(archief, *keuze)) return kNiets;

    std::unique_ptr<Stamboom> boom;
    if (keuze->stamboomGekozen) {
        // A save that failed keeps the open tree: the restore does not replace it.
        if (!venster.WijzigingenOpslaan(false)) return kNiets;
        boom = MaakBoom("TFrmPersoon::OpenVeiligheidskopie", QStringLiteral("Open ") + QFileInfo(archief).fileName());
        if (!boom) return kNiets;
    }
    venster.setEnabled(false);

    QString opzij;
    if (!uitgepakt.isEmpty() && QFileInfo::exists(uitgepakt) && uitgepakt != keuze->stamboom) {
        for (int n = 0;; ++n) {
            const QString kandidaat = uitgepakt + QString::number(n);
            if (!QFileInfo::exists(kandidaat) && kandidaat != keuze->stamboom) {
                if (RenameFileTo(uitgepakt, kandidaat)) opzij = kandidaat;
                break;
            }
        }
    }
    const auto terugleggen = [&] {
        if (!opzij.isEmpty()) RenameFileTo(opzij, uitgepakt);
    };
    const auto uitkomst = stappen.terugzetten(archief, *keuze);
    if (uitkomst == HoofdvensterDelen::HerstelStappen::Uitkomst::OudeGeneratie) {
        ShowError(QStringLiteral("Open deze veiligheidskopie in Stirwen 6 of een eerdere versie."));
        terugleggen();
        return kNiets;
    }
    if (uitkomst == HoofdvensterDelen::HerstelStappen::Uitkomst::Mislukt || !keuze->stamboomGekozen) {
        terugleggen();
        return kNiets;
    }
    if (!uitgepakt.isEmpty() && QFileInfo(uitgepakt).fileName() != QFileInfo(keuze->stamboom).fileName()) {
        // The restored tree takes the chosen file's place in one step; a tree
        // that stayed at the chosen path is never opened as the restored one.
        if (!Terugzetten::ZetBoomOpZijnPlaats(uitgepakt, keuze->stamboom)) {
            DeleteFileLogged(uitgepakt);
            terugleggen();
            ShowError(QStringLiteral("Het openen van de veiligheidskopie is niet gelukt."));
            return kNiets;
        }
        RenameFileTo(doelmap + QFileInfo(entry).completeBaseName() + QStringLiteral(".log"),
                     doelmap + QFileInfo(keuze->stamboom).completeBaseName() + QStringLiteral(".log"));
    }
    terugleggen();
    SetFileAttributesLogged(keuze->stamboom, FILE_ATTRIBUTE_READONLY);
    RecentBestandToevoegen(ProgramSettings.Path.FileHistory, keuze->stamboom);
    if (!boom->BoomOpenen(keuze->stamboom, true)) {
        ShowError(QStringLiteral("Het openen van de veiligheidskopie is niet gelukt."));
        return kNiets;
    }
    // The material folder follows the restore only when the material was chosen.
    if (keuze->materiaalGekozen && nsStamboomSettings::Settings().Path != keuze->materiaalMap)
        nsStamboomSettings::Settings().Path = keuze->materiaalMap;
    boom->SetAllFilesDirty(true);
    if (boom->HeeftWijzigingen() || boom->HeaderKlasse() != 8) {
        boom->SetAllFilesDirty(true);
        (void)boom->BoomBewaren();
    }
    venster.ZetStamboom(std::move(boom));
    return keuze->stamboom;
}

void KoppelBoom(TFrmPersoon& venster, const QString& pad)
{
    Stamboom& boom = *venster.Boom();
    boom.Eigenschappen.Versie = nsStirwen::ProgramVersionNumber;
    ProgramSettings.Main.Recent = pad;
    try {
        Nsprogrammasettings::WriteProgramSettings();
    } catch (const StwError& fout) {
        ShowError(fout.Message());
    }
    venster.ZetBoomTitel(QLatin1Char('[') + Nsprogrammasettings::ProfileName() + QStringLiteral("] ") + pad);
    venster.QuarnServer();
    if (PersonenlijstKader* kader = venster.Kader()) {
        kader->ZetStamboom(&boom);
        kader->Vernieuw(0);
    }
    venster.BladwijzersOpbouwen();
    const objPersonenLijst& lijst = boom.Personenlijst();
    if (lijst.Count() > 0) {
        std::uint32_t start = boom.Eigenschappen.HuidigePersoon;
        if (!lijst.Bevat(start)) start = lijst.SortedAt(0);
        venster.GaNaarPersoon(start, true);
    }
    venster.VerversScherm();
}

void MenuBestandOpenClick(TFrmPersoon& venster)
{
    QString map = ProgramSettings.Path.FileOpen;
    if (map.isEmpty()) map = nsStirwenFolder::TreesFolder();
    const BestandKiezer& kiezer = g_kiezer ? g_kiezer : BestandKiezer(StandaardKiezer);
    const QString pad =
        kiezer(&venster, Vertaal(QStringLiteral("Open Stirwen-bestand")), map,
               QStringLiteral("Stirwen-bestanden (*.stwf *.stw);;Veiligheidskopie (*.qix);;"
                              "Overzicht (*.htm *.html *.shtm *.shtml)"));
    if (pad.isEmpty()) return;
    if (IsTreeLocked(pad)) {
        ShowInformation(Vertaal(QStringLiteral("Het bestand")) + QLatin1Char(' ') + pad + QLatin1Char(' ') +
                        Vertaal(QStringLiteral("is al in een andere Stirwen-sessie geopend")));
        return;
    }
    ProgramSettings.Path.FileOpen = QFileInfo(pad).absolutePath() + QLatin1Char('/');
    OpenBestand(venster, pad, true);
}

void VulRecentMenu(TFrmPersoon& venster, QMenu& menu)
{
    menu.clear();
    const Stamboom* boom = venster.Boom();
    const bool open = boom && boom->IsOpen();
    if (open) StwLog::Log(QString());
    for (const QString& pad : ProgramSettings.Path.FileHistory) {
        if (pad.isEmpty()) break;
        if (open) StwLog::Log(QStringLiteral("Menu bestandenlijst: voeg toe ") + pad);
        if (!QFileInfo::exists(pad)) {
            if (open) StwLog::Log(QStringLiteral("Menu bestandenlijst: [FOUT] ") + pad + QStringLiteral(" bestaat niet."));
            continue;
        }
        const QString merk = IsTreeLockedByOtherSession(boom ? &boom->Paden() : nullptr, pad)
                                 ? Vertaal(QStringLiteral("[Geopend in andere Stirwen-sessie]")) + QLatin1Char(' ')
                                 : QString();
        QString tekst = merk + pad;
        QAction* item = menu.addAction(tekst.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(pad);
        item->setEnabled(!IsTreeLocked(pad));
        QObject::connect(item, &QAction::triggered, &venster, [&venster, pad] { OpenBestand(venster, pad, true); });
    }
    if (open) StwLog::Log(QString());
}

} // namespace BestandOpenen
