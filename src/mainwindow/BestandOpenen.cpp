#include "mainwindow/BestandOpenen.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "filemaint/RestoreBackup.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <new>

namespace BestandOpenen {

namespace {

using Nsprogrammasettings::ProgramSettings;

void SchrijfInstellingen()
{
    try {
        Nsprogrammasettings::WriteProgramSettings();
    } catch (const StwError& fout) {
        ShowError(fout.Message());
    }
}

// Writes the settings file once the window has drawn what the opening shows.
// A call from the event loop alone is not late enough: posted calls go before
// the window's update request, which waits at low priority. So this watches
// the window for its next update or paint and only then queues the write; a
// window that draws nothing within a second (minimised) writes then, and a
// window that is not on the screen writes from the event loop at once.
class InstellingenNaTekenen : public QObject
{
public:
    explicit InstellingenNaTekenen(QWidget& venster) : QObject(&venster)
    {
        venster.installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Schrijf(); });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) Schrijf();
        return QObject::eventFilter(object, event);
    }

private:
    void Schrijf()
    {
        if (m_gedaan) return;
        m_gedaan = true;
        parent()->removeEventFilter(this);
        // Queued behind the drawing that is under way.
        QTimer::singleShot(0, parent(), &SchrijfInstellingen);
        deleteLater();
    }

    bool m_gedaan = false;
};

// What every tree of the window reports its opening to: the window of the
// opening in progress, nothing between openings (a tree that reloads its text
// stores later moves no bar).
class Doorgeven : public BoomVoortgang
{
public:
    BoomVoortgang* doel = nullptr;
    void ZetMaximum(int maximum) override
    {
        if (doel) doel->ZetMaximum(maximum);
    }
    void Stap() override
    {
        if (doel) doel->Stap();
    }
    void Fase(OpenFase fase) override
    {
        if (doel) doel->Fase(fase);
    }
};
Doorgeven g_doorgeven;

QString StandaardKiezer(QWidget* eigenaar, const QString& titel, const QString& map, const QString& filter)
{
    return QFileDialog::getOpenFileName(eigenaar, titel, map, filter);
}

// The tree object of an opening; none after the out-of-memory message, when
// the program is asked to end.
std::unique_ptr<Stamboom> MaakBoom(const char* plaats)
{
    try {
        return std::make_unique<Stamboom>(&g_doorgeven, true);
    } catch (const std::exception& fout) {
        StwLog::Log(QString::fromLatin1(plaats) + QStringLiteral(": ") + QString::fromLocal8Bit(fout.what()));
        ShowError(QStringLiteral("Te weinig geheugen om stamboom te openen."));
        QCoreApplication::quit();
        return nullptr;
    }
}

// Opens the tree; a failure is told by the tree itself. The progress window,
// captioned "Open " + the file name, stands from the start of the opening to
// its end and is gone on every way out: refused, failed or thrown.
// A tree another run holds (alleenLezen) is opened for reading from a private
// copy in the trees folder (tree/AlleenLezenKopie.h).
bool Openen(const TFrmPersoon& hoofdvenster, Stamboom& boom, const QString& pad, bool vragen,
            bool alleenLezen = false)
{
    const VoortgangMaker& maker = hoofdvenster.Diensten().MaakVoortgang;
    std::unique_ptr<BoomVoortgang> venster =
        maker ? maker(Vertaal(QStringLiteral("Open ")) + QFileInfo(pad).fileName()) : nullptr;
    g_doorgeven.doel = venster.get();
    const auto weg = qScopeGuard([&venster] {
        g_doorgeven.doel = nullptr;
        venster.reset();
    });
    return alleenLezen ? AlleenLezenKopie::Open(boom, pad, nsStirwenFolder::TreesFolder(), vragen)
                       : boom.BoomOpenen(pad, vragen);
}

bool BoomOpen(const TFrmPersoon& venster)
{
    return venster.Boom() && venster.Boom()->IsOpen();
}

// Whether a tree that another run holds is to be opened read-only: melding
// (why it is not opened as usual) followed by the offer.
bool AlleenLezenGewenst(const QString& melding)
{
    return AskQuestion(melding + QStringLiteral("\r\n\r\n") +
                       Vertaal(QStringLiteral("Wilt u de stamboom alleen-lezen openen?"))) == 6;
}

// Closes the current tree and opens the tree another run holds for reading
// only. The result as OpenStamboom's; only a tree that opened enters the
// recent list.
QString OpenStamboomAlleenLezen(TFrmPersoon& venster, const QString& pad)
{
    if (!venster.WijzigingenOpslaan(true)) return kNiets;
    std::unique_ptr<Stamboom> boom = MaakBoom("TFrmPersoon::OpenStamboom");
    if (!boom) return kNiets;
    venster.setEnabled(false);
    if (Openen(venster, *boom, pad, true, true)) {
        RecentBestandToevoegen(ProgramSettings.Path.FileHistory, pad);
        venster.ZetStamboom(std::move(boom));
    } else {
        venster.ZetStamboom(nullptr);
    }
    return pad;
}

} // namespace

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

namespace {

// OpenBestand; with alleenLezenAanvaard the user has already accepted to read
// a tree another run holds, which is then not asked again.
bool OpenBestandMet(TFrmPersoon& venster, const QString& pad, bool vragen, bool alleenLezenAanvaard)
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
        if (const auto& tonen = venster.Diensten().ToonOverzicht)
            tonen(venster, pad);
        else
            StwLog::Log(QStringLiteral("Overzicht niet getoond (tonen is niet beschikbaar): ") + pad);
        return BoomOpen(venster);
    } else if (extensie == QStringLiteral(".STW") || extensie == QStringLiteral(".STWF")) {
        if (IsTreeLocked(pad)) {
            // The tree this window shows is simply kept; another run's tree is
            // only offered for reading.
            const Stamboom* eigen = venster.Boom();
            if (!IsTreeLockedByOtherSession(eigen && eigen->IsOpen() ? &eigen->Paden() : nullptr, pad) ||
                (!alleenLezenAanvaard && !AlleenLezenGewenst(
                    Vertaal(QStringLiteral("Deze stamboom is al geopend in een ander venster van Stirwen")) +
                    QStringLiteral(": ") + pad)))
                return BoomOpen(venster);
            resultaat = OpenStamboomAlleenLezen(venster, pad);
        } else {
            resultaat = OpenStamboom(venster, pad, vragen);
        }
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

} // namespace

bool OpenBestand(TFrmPersoon& venster, const QString& pad, bool vragen)
{
    return OpenBestandMet(venster, pad, vragen, false);
}

QString OpenStamboom(TFrmPersoon& venster, const QString& pad, bool vragen)
{
    const QString tweeling = TweelingMelding(pad);
    if (!tweeling.isEmpty()) {
        ShowError(tweeling);
        return kNiets;
    }
    if (!venster.WijzigingenOpslaan(true)) return kNiets;
    std::unique_ptr<Stamboom> boom = MaakBoom("TFrmPersoon::OpenStamboom");
    if (!boom) return kNiets;
    QString bestand = pad;
    const QFileInfo info(pad);
    if (info.suffix().toLower() == QStringLiteral("stw") && !nsStirwen::ReadOnlyMode.load()) {
        // The older format gets the new extension; a failed rename makes the
        // open below fail on the missing file. A read-only run renames nothing:
        // the opening tells why an old tree is not converted then.
        bestand = pad + QLatin1Char('f');
        SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
        RenameFileTo(pad, bestand);
        SetFileAttributesLogged(bestand, FILE_ATTRIBUTE_READONLY);
    }
    venster.setEnabled(false);
    // Only a tree that opened enters the recent list: a failed file at its head
    // would be the next click's failure again.
    if (Openen(venster, *boom, bestand, vragen)) {
        RecentBestandToevoegen(ProgramSettings.Path.FileHistory, bestand);
        venster.ZetStamboom(std::move(boom));
    } else {
        venster.ZetStamboom(nullptr);
    }
    return bestand;
}

QString OpenVeiligheidskopie(TFrmPersoon& venster, const QString& archief)
{
    const HoofdvensterDelen::TerugzetStappen& stappen = venster.Diensten().Terugzetten;
    if (!stappen.Compleet()) {
        StwLog::Log(QStringLiteral("Veiligheidskopie niet teruggezet (terugzetten is niet beschikbaar): ") + archief);
        return kNiets;
    }
    HoofdvensterDelen::TerugzetVoorstel voorstel;
    voorstel.archief = archief;
    voorstel.stamboom = nsStirwenFolder::TreesFolder() + QFileInfo(archief).completeBaseName() + QStringLiteral(".stwf");
    voorstel.materiaalMap = nsStamboomSettings::Settings().Path;
    voorstel.materiaal = true;
    const std::optional<HoofdvensterDelen::TerugzetKeuze> keuze = stappen.dialoog(venster, voorstel);
    if (!keuze) return kNiets;
    if (!keuze->stamboomGekozen && !keuze->materiaalGekozen) return kNiets;

    // A tree that a run holds is never replaced under it: refused before
    // anything is written. The restore writes no other tree's files.
    if (keuze->stamboomGekozen) {
        const QString bezet = BezetteContainerMelding(keuze->stamboom);
        if (!bezet.isEmpty()) {
            ShowError(bezet);
            return kNiets;
        }
    }
    if (!stappen.voorbereiden(archief, *keuze)) return kNiets;

    std::unique_ptr<Stamboom> boom;
    if (keuze->stamboomGekozen) {
        // A save that failed keeps the open tree: the restore does not replace it.
        if (!venster.WijzigingenOpslaan(false)) return kNiets;
        boom = MaakBoom("TFrmPersoon::OpenVeiligheidskopie");
        if (!boom) return kNiets;
        // Unsaved work of a killed run in the chosen tree's working folder is set
        // aside first; the restored tree is then unpacked afresh, never mixed
        // with that folder.
        boom->ZetPaden(keuze->stamboom);
        if (!boom->ZetVerlatenWerkOpzij()) return kNiets;
    }
    venster.setEnabled(false);

    const bool boomInArchief = !stappen.boomNaamInArchief(archief).isEmpty();
    const auto uitkomst = stappen.terugzetten(archief, *keuze);
    if (uitkomst == HoofdvensterDelen::TerugzetStappen::Uitkomst::OudeGeneratie) {
        ShowError(QStringLiteral("Open deze veiligheidskopie in Stirwen 6 of een eerdere versie."));
        return kNiets;
    }
    if (uitkomst == HoofdvensterDelen::TerugzetStappen::Uitkomst::Mislukt || !keuze->stamboomGekozen)
        return kNiets;
    if (!boomInArchief || !QFileInfo::exists(keuze->stamboom)) {
        // No tree in the archive: what stood at the chosen path is no restored tree.
        ShowError(QStringLiteral("Het openen van de veiligheidskopie is niet gelukt."));
        return kNiets;
    }
    SetFileAttributesLogged(keuze->stamboom, FILE_ATTRIBUTE_READONLY);
    if (!Openen(venster, *boom, keuze->stamboom, true)) {
        ShowError(QStringLiteral("Het openen van de veiligheidskopie is niet gelukt."));
        return kNiets;
    }
    RecentBestandToevoegen(ProgramSettings.Path.FileHistory, keuze->stamboom);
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

std::uint32_t StartPersoon(const Stamboom& boom, bool onthouden)
{
    const objPersonenLijst& lijst = boom.Personenlijst();
    if (lijst.Count() == 0) return 0;
    if (onthouden && lijst.Bevat(boom.Eigenschappen.HuidigePersoon)) return boom.Eigenschappen.HuidigePersoon;
    // A tree without a remembered person, or just imported, opens on its
    // reference person, else on the first person with a name: the first in
    // the order can be a nameless one.
    const auto referentie = static_cast<std::uint32_t>(nsStamboomSettings::Settings().Reference);
    if (referentie != 0 && lijst.Bevat(referentie)) return referentie;
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::optional<PERSOON_REC> p = lijst.Find(lijst.SortedAt(i));
        if (p && (p->Persoon.Voornamen != 0 || p->Persoon.Achternaam > 0)) return lijst.SortedAt(i);
    }
    return lijst.SortedAt(0);
}

void KoppelBoom(TFrmPersoon& venster, const QString& pad)
{
    Stamboom& boom = *venster.Boom();
    boom.Eigenschappen.Versie = nsStirwen::ProgramVersionNumber;
    ProgramSettings.Main.Recent = pad;
    // The settings file (the last tree and the recent list) is written once the
    // first person is on the screen: its durable write waits for the disk,
    // which the unpack of the members keeps busy, and the person needs nothing
    // of it.
    if (venster.isVisible())
        new InstellingenNaTekenen(venster);
    else
        QTimer::singleShot(0, &venster, &SchrijfInstellingen);
    venster.ZetBoomTitel(QLatin1Char('[') + Nsprogrammasettings::ProfileName() + QStringLiteral("] ") + pad);
    venster.QuarnServer();
    if (PersonenlijstKader* kader = venster.Kader()) {
        kader->ZetStamboom(&boom);
        kader->Vernieuw(0);
    }
    venster.BladwijzersOpbouwen();
    venster.SchikIndeling();
    venster.ZetVeldKleuren();
    const objPersonenLijst& lijst = boom.Personenlijst();
    if (lijst.Count() > 0) {
        venster.GaNaarPersoon(StartPersoon(boom), true);
    }
    venster.VerversScherm();
}

void MenuBestandOpenClick(TFrmPersoon& venster)
{
    QString map = ProgramSettings.Path.FileOpen;
    if (map.isEmpty()) map = nsStirwenFolder::TreesFolder();
    const BestandKiezer& kiezer = venster.Diensten().KiesOpenBestand ? venster.Diensten().KiesOpenBestand
                                                                     : BestandKiezer(StandaardKiezer);
    const QString pad =
        kiezer(&venster, Vertaal(QStringLiteral("Open Stirwen-bestand")), map,
               QStringLiteral("Stirwen-bestanden (*.stwf *.stw);;Veiligheidskopie (*.qix);;"
                              "Overzicht (*.htm *.html *.shtm *.shtml)"));
    if (pad.isEmpty()) return;
    bool alleenLezen = false;
    if (IsTreeLocked(pad)) {
        const QString melding = Vertaal(QStringLiteral("Het bestand")) + QLatin1Char(' ') + pad + QLatin1Char(' ') +
                                Vertaal(QStringLiteral("is al in een andere Stirwen-sessie geopend"));
        // This window's own tree stays as it is; another run's is offered for reading.
        const Stamboom* eigen = venster.Boom();
        if (!IsTreeLockedByOtherSession(eigen && eigen->IsOpen() ? &eigen->Paden() : nullptr, pad)) {
            ShowInformation(melding);
            return;
        }
        if (!AlleenLezenGewenst(melding)) return;
        alleenLezen = true;
    }
    ProgramSettings.Path.FileOpen = QFileInfo(pad).absolutePath() + QLatin1Char('/');
    OpenBestandMet(venster, pad, true, alleenLezen);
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
