// The main window's commands on the open tree as a whole: the tree properties,
// the conversion of name particles, the clean-up and the file check and
// repair with their completion, the data check, and the GEDCOM import and
// export. The dialogs and workers of the last four come through
// HoofdvensterDelen; while one is not installed its command says so and does
// nothing else.

#include "mainwindow/BestandOpenen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "filemaint/Bestandherstel.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/Zijvensters.h"
#include "platform/VclTypes.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/ProgressBalk.h"
#include "ui/TDlgEigenschappen.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/filemaint/TFrmZoeker.h"
#include "ui/gedcom/GedcomExportOpdracht.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// A folder as the properties store it: with a trailing separator, empty stays empty.
QString MetScheiding(QString map)
{
    if (!map.isEmpty() && !IsPathSeparator(map.back())) map += QLatin1Char('/');
    return map;
}

// Runs the function on leaving the scope, also when an exception leaves it.
template <class F> class BijVerlaten
{
public:
    explicit BijVerlaten(F f) : m_f(std::move(f)) {}
    ~BijVerlaten() { m_f(); }
    BijVerlaten(const BijVerlaten&) = delete;
    BijVerlaten& operator=(const BijVerlaten&) = delete;

private:
    F m_f;
};

// The three stores whose case rule the properties dialog switches.
std::array<TxtFile<char16_t>*, 3> HoofdletterStores(const Stamboom& boom)
{
    return {boom.Tekstbestand(stwf::Tussenvoegsel), boom.Tekstbestand(stwf::Achternaam),
            boom.Tekstbestand(stwf::Code)};
}

std::array<bool, 3> HoofdletterRegels(const std::array<TxtFile<char16_t>*, 3>& stores)
{
    std::array<bool, 3> regels{};
    for (std::size_t i = 0; i < stores.size(); ++i)
        regels[i] = stores[i] && stores[i]->IsCaseSensitive();
    return regels;
}

// Takes the folders and the degree over from the dialog, in the order of the
// fields. False at the first field that cannot be taken over, told to the
// user; the fields before it stay taken over.
bool NeemEigenschappenOver(const TDlgEigenschappen& dialoog, Stamboom& boom, bool& graadGewijzigd)
{
    nsStamboomSettings::TStamboomSettings& s = nsStamboomSettings::Settings();
    const auto map = [&boom](const QLineEdit* edit, QString& opgeslagen) {
        const QString nieuw = MetScheiding(edit->text());
        if (nieuw == opgeslagen) return true;
        if (!nieuw.isEmpty() && !QDir().mkpath(nieuw)) {
            StwLog::Log(QStringLiteral("Eigenschappen: [FOUT] map niet gemaakt: ") + nieuw);
            ShowError(Vertaal(QStringLiteral("Kan de volgende map niet maken: ")) + nieuw);
            return false;
        }
        opgeslagen = nieuw;
        boom.Eigenschappen.Gewijzigd = 1;
        return true;
    };
    if (!map(dialoog.EdtMapMateriaal, s.Path)) return false;
    for (int i = 0; i < 4; ++i)
        if (!map(dialoog.EdtStirwen[i], s.Alias[i])) return false;

    const QString tekst = dialoog.edtVerwantschapGeneraties->text();
    bool getal = false;
    const int graad = tekst.toInt(&getal, 10);
    if (!getal) {
        ShowError(QStringLiteral("'%1' is geen geldig geheel getal").arg(tekst));
        return false;
    }
    if (graad != s.MaxMainScreen) {
        s.MaxMainScreen = std::clamp(graad, 1, 62);
        boom.Eigenschappen.Gewijzigd = 1;
        graadGewijzigd = true;
    }
    return true;
}

} // namespace

void TFrmPersoon::VerbindBoomOpdrachten()
{
    const auto verbind = [this](const char* naam, QKeySequence toets, auto functie) {
        auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)));
        if (!action) return;
        connect(action, &QAction::triggered, this, functie);
        if (!toets.isEmpty()) action->setShortcut(toets);
    };
    verbind("Eigenschappen1", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { Eigenschappen1Click(); });
    verbind("MenuSTamboomTussenvoegselsConverteren", QKeySequence(),
            [this] { MenuSTamboomTussenvoegselsConverterenClick(); });
    verbind("MenuStamboomIntegriteit", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            [this] { MenuStamboomIntegriteitClick(); });
    verbind("ActBestandscontrole", QKeySequence(), [this] { MenuStamboomIntegriteitClick(); });
    verbind("MenuStamboomReparatie", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
            [this] { MenuStamboomReparatieClick(); });
    verbind("MenuStamboomControleer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
            [this] { MenuStamboomControleerClick(); });
    verbind("ActBestandGedcomImport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [this] { Import1Click(); });
    verbind("MenuBestandExportGedcom", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
            [this] { MitExportGedcomClick(); });
    verbind("ActBestandGedcomExport", QKeySequence(), [this] { MitExportGedcomClick(); });
    verbind("ActBestandZoekStambomen", QKeySequence(), [this] { ZoekStambomen(); });
}

// ---- tree finder

// A new finder window each time, owned by the application and not modal. It opens
// found trees and learns the open tree only through these calls.
TFrmZoeker* TFrmPersoon::ZoekStambomen()
{
    auto* zoeker = new TFrmZoeker(nullptr);
    const QPointer<TFrmPersoon> venster(this);
    zoeker->ZetOpenBestand([venster](const QString& pad) {
        if (venster) venster->OpenBestand(pad, true);
    });
    zoeker->ZetOpenStamboom([venster]() -> QString {
        if (!venster || !venster->m_boom || !venster->m_boom->IsOpen()) return QString();
        return venster->m_boom->Map() + venster->m_boom->Naam() + venster->m_boom->Extensie();
    });
    // In front of the main window, as every window a command opens.
    zoeker->show();
    zoeker->raise();
    zoeker->activateWindow();
    return zoeker;
}

// ---- tree properties

void TFrmPersoon::Eigenschappen1Click()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    auto dialoog = std::make_unique<TDlgEigenschappen>(this, *m_boom);
    const bool hadWijzigingen = m_boom->HeeftWijzigingen();
    const std::array<TxtFile<char16_t>*, 3> stores = HoofdletterStores(*m_boom);
    const std::array<bool, 3> voor = HoofdletterRegels(stores);

    bool graadGewijzigd = false;
    if (dialoog->exec() == mrOk) {
        // The case switches marked their stores; a tree without changes
        // before counts as changed only through what is taken over below.
        if (!hadWijzigingen) m_boom->SetAllFilesDirty(false);
        NeemEigenschappenOver(*dialoog, *m_boom, graadGewijzigd);
        // The switches are in force in the stores whatever the fields gave, so
        // the list follows them and the tree counts as changed.
        if (HoofdletterRegels(stores) != voor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const BijVerlaten cursor([] { QApplication::restoreOverrideCursor(); });
            m_boom->Personenlijst().Sort(true);
            m_boom->Eigenschappen.Gewijzigd = 1;
        }
    } else {
        for (std::size_t i = 0; i < stores.size(); ++i)
            if (stores[i] && stores[i]->IsCaseSensitive() != voor[i]) stores[i]->SetCaseSensitive(voor[i]);
        if (!hadWijzigingen) m_boom->SetAllFilesDirty(false);
    }
    dialoog.reset();
    ToonPersoon(graadGewijzigd, false, true);
}

// ---- name particles

void TFrmPersoon::MenuSTamboomTussenvoegselsConverterenClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    if (AskQuestionRemembered(8, QStringLiteral("Tussenvoegsels converteren? Dit kan niet ongedaan gemaakt worden.")) ==
        0)
        return;
    bool gelukt = false;
    {
        const bool aan = isEnabled();
        setEnabled(false);
        const BijVerlaten herstel([this, aan] { setEnabled(aan); });
        // The progress window stands while the persons are converted, whatever the outcome.
        ProgressBalk balk(QStringLiteral("Tussenvoegsels converteren"), QString());
        gelukt = m_boom->TussenvoegselsConverteren(&balk);
    }
    if (!gelukt) {
        // The persons before the failed write are converted: the list shows
        // what the person file holds.
        StwLog::Log(QStringLiteral("Tussenvoegsels converteren: [FOUT] niet alle personen zijn geschreven"));
        if (!m_boom->VulPersonenlijst())
            StwLog::Log(QStringLiteral("Tussenvoegsels converteren: [FOUT] personenlijst niet geladen"));
        ShowError(Vertaal(QStringLiteral("Tussenvoegsels converteren")) + QLatin1Char(' ') +
                  Vertaal(QStringLiteral("is niet gelukt")) + QLatin1Char('.'));
    }
    ToonPersoon(false, false, true);
}

// ---- clean-up and file check and repair

bool TFrmPersoon::BestandsControle(bool opschonen, bool metVeiligheidskopie)
{
    if (!m_boom || !m_boom->IsOpen() || m_bestandsherstel) return false;
    const QString actie =
        opschonen ? QStringLiteral("Bestand opschonen") : QStringLiteral("Bestandscontrole en -reparatie");
    const HoofdvensterDelen::ControleStappen& stappen = m_diensten->Controles;
    const auto& start = stappen.bestandsherstel;
    if (!stappen.Kan(opschonen)) {
        HoofdvensterDelen::NietBeschikbaar(actie);
        return false;
    }
    if (!m_boom->ControleerBestandsgroottes() && !nsStirwen::RepairCorruptFile) {
        ShowInformation(Vertaal(QStringLiteral("Dit bestand is de vorige keer niet goed opgeslagen")) +
                        QStringLiteral(". ") + Vertaal(actie) + QLatin1Char(' ') +
                        Vertaal(QStringLiteral("kan niet uitgevoerd worden")) + QLatin1Char('.'));
        return false;
    }
    if (m_boom->HeeftWijzigingen()) {
        const QString vraag = Vertaal(QStringLiteral("Voor het uitvoeren van deze actie dient u eerst de wijzigingen "
                                                     "op te slaan. Als u dit niet doet verliest u de wijzigingen.")) +
                              QStringLiteral("\n\n") + Vertaal(QStringLiteral("Wijzigingen opslaan?"));
        switch (AskQuestion(vraag, true)) {
        case 2:
            return false;
        case 0:
            // The changes are given up: the tree is opened again from its file.
            if (!HeropenZonderWijzigingen()) return false;
            break;
        default:
            // A save that failed was shown; the worker never runs on a tree
            // whose changes are not in its file.
            if (!WijzigingenBewaren()) return false;
            break;
        }
    }
    m_leesVoorOnderhoud = nsStirwen::ReadOnlyMode;
    nsStirwen::ReadOnlyMode = true;
    VerversScherm();
    QWidget* dialoog = start(*this, opschonen, metVeiligheidskopie,
                             [this](OnderhoudAfloop afloop, bool kopie) { BestandsControleGereed(afloop, kopie); });
    if (!dialoog) {
        nsStirwen::ReadOnlyMode = m_leesVoorOnderhoud;
        VerversScherm();
        return false;
    }
    m_bestandsherstel = dialoog;
    return true;
}

bool TFrmPersoon::HeropenZonderWijzigingen()
{
    const QString pad = m_boom->Map() + m_boom->Naam() + m_boom->Extensie();
    StwLog::Log(QStringLiteral("***** Wijzigingen zijn NIET bewaard *****"));
    m_boom->SetAllFilesDirty(false);
    m_boom->WijzigingenVerworpen();
    SluitStamboom();
    return OpenBestand(pad, true) && m_boom && m_boom->IsOpen();
}

void TFrmPersoon::BestandsControleGereed(OnderhoudAfloop afloop, bool metVeiligheidskopie)
{
    if (QWidget* dialoog = m_bestandsherstel.data()) {
        dialoog->close();
        dialoog->deleteLater();
    }
    m_bestandsherstel.clear();
    // The tree is written again only once the worker's read-only hold is gone;
    // the mode before the run comes back however the run ended.
    nsStirwen::ReadOnlyMode = m_leesVoorOnderhoud;
    if (!m_boom || !m_boom->IsOpen()) {
        VerversScherm();
        return;
    }
    if (afloop == OnderhoudAfloop::Gestopt) {
        // What the worker did stays in the working files, unsaved.
        ApplyReadOnly(this);
        VerversScherm();
        return;
    }
    if (afloop == OnderhoudAfloop::Mislukt) {
        // A failed run is never saved: the tree as saved before the run comes back.
        HeropenZonderWijzigingen();
        VerversScherm();
        return;
    }
    const bool bewaard = WijzigingenBewaren();
    const objPersonenLijst& lijst = m_boom->Personenlijst();
    if (m_persoon && !lijst.Bestaat(m_persoon->Nummer()) && lijst.SortedCount() > 0)
        GaNaarPersoon(lijst.SortedAt(0), true);
    if (TFrmVensters* vensters = TFrmVensters::Instance()) vensters->RefreshTextMaintenance(5);
    ToonPersoon(true, false, true);
    ApplyReadOnly(this);
    VerversScherm();
    if (!metVeiligheidskopie) return;
    if (!bewaard) {
        StwLog::Log(QStringLiteral("Veiligheidskopie niet gemaakt: de stamboom is niet bewaard"));
        return;
    }
    const auto& maker = m_diensten->MaakKopie;
    // The manual backup target: the path chosen last for a backup in this run.
    const QString doel = nsStirwen::LastBackupPath();
    if (!maker || doel.isEmpty()) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Veiligheidskopie maken"));
        return;
    }
    maker(*this, doel);
}

// ---- data check

void TFrmPersoon::MenuStamboomControleerClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    const auto& wizard = m_diensten->Controles.gegevens;
    if (!wizard) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Controleer gegevens"));
        return;
    }
    wizard(*this);
    ToonPersoon(false, false, true);
}

// ---- GEDCOM

QString TFrmPersoon::ImporteerGedcom()
{
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    QString uitkomst = QStringLiteral("0");
    const auto& importeer = m_diensten->ImporteerGedcom;
    if (!importeer) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Importeer GEDCOM"));
        return uitkomst;
    }
    const bool aan = isEnabled();
    const BijVerlaten herstel([this, aan] {
        setEnabled(aan);
        Vullen = false;
    });
    Vullen = true;
    setEnabled(false);
    if (!importeer(*this)) return uitkomst;
    setEnabled(aan);
    show();
    if (!m_boom || !m_boom->IsOpen()) return uitkomst;
    QuarnServer();

    const objPersonenLijst& lijst = m_boom->Personenlijst();
    const std::uint32_t huidig = m_persoon ? m_persoon->Nummer() : m_boom->Eigenschappen.HuidigePersoon;
    if (auto* volgt = dynamic_cast<ZijvensterVolgt*>(Zijvensters::Zoek(2))) volgt->VolgPersoon(huidig);
    if (PersonenlijstKader* kader = Kader()) {
        kader->ZetStamboom(m_boom.get());
        kader->Vernieuw(huidig);
    }
    if (lijst.SortedCount() > 0) {
        // The reference person, else the first with a name: an import can
        // bring nameless persons to the head of the order.
        GaNaarPersoon(BestandOpenen::StartPersoon(*m_boom, false), true);
        ToonPersoon(true, false, true);
    } else if (huidig != 0) {
        GaNaarPersoon(huidig, true);
    }
    uitkomst = m_boom->Map() + m_boom->Naam() + m_boom->Extensie();
    return uitkomst;
}

void TFrmPersoon::MitExportGedcomClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // Without the person writer the file would hold HEAD and TRLR only.
    const auto& exporteer = m_diensten->ExporteerGedcom;
    if (!exporteer || !GedcomExportBeschikbaar()) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("GEDCOM..."));
        return;
    }
    // Whatever the export set for the main thread, its privacy entry is what
    // it was before the command afterwards, also after an exception.
    const nsStirwen::PrivacyScope privacy(nsStirwen::PrivacyForCurrentThread());
    exporteer(*this);
}
