// The side windows of the main window: find or create by kind on Zijvensters,
// the commands that show them, and the person list embedded in the left panel.
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/BoomVenster.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

namespace {

// The commands' captions, for the message that a window is not available.
QString Opdracht(int soort)
{
    // A kind without a case here falls through to its number as text, so the message still names
    // something for it.
    switch (soort) {
    case Zijvensters::kPersonen: return QStringLiteral("Personenlijst...");
    case Zijvensters::kKalender: return QStringLiteral("Kalender...");
    case Zijvensters::kOnderhoud: return QStringLiteral("Onderhoud");
    case Zijvensters::kAantekeningen: return QStringLiteral("Aantekeningen...");
    case Zijvensters::kVerwantschap: return QStringLiteral("Verwantschap...");
    case Zijvensters::kGroepen: return QStringLiteral("Groepen...");
    case Zijvensters::kRapporten: return QStringLiteral("Rapporten...");
    case Zijvensters::kMateriaal: return QStringLiteral("Materiaal...");
    case Zijvensters::kFeiten: return QStringLiteral("Feiten...");
    }
    return QString::number(soort);
}

// show() does nothing for a window that is already visible, so a window found behind others also
// needs raise() and activateWindow() to come to the front.
void Tonen(StirwenForm* venster)
{
    venster->show();
    venster->raise();
    venster->activateWindow();
}

} // namespace

// Couples the actions to their commands by name; a name for which Control gives no QAction is
// skipped. Two actions may run one command, as MitGroepen and ActVensterGroep do. Run it once per
// window: connect adds a connection each time, so a second run would carry out a command twice per
// click.
void TFrmPersoon::VerbindZijvensters()
{
    // The keys come from the window's one key table (Toetsen), given out last.
    const auto verbind = [this](const char* naam, auto functie) {
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            connect(action, &QAction::triggered, this, functie);
    };
    verbind("ActVensterPersonenlijst", [this] { MenuVensterPersonenlijstClick(); });
    verbind("ActVensterKalender", [this] { Kalender1Click(); });
    verbind("MenuExtraNotities", [this] { MenuExtraNotitiesClick(); });
    verbind("MitVerwantschap", [this] { MitVerwantschapClick(); });
    verbind("ActVensterVerwantschap", [this] { MitVerwantschapClick(); });
    verbind("MitGroepen", [this] { ActVensterGroepExecute(); });
    verbind("ActVensterGroep", [this] { ActVensterGroepExecute(); });
    verbind("Rapporten1", [this] { Rapporten1Click(); });
    verbind("ActVensterRapporten", [this] { Rapporten1Click(); });
    verbind("MitMateriaal", [this] { MitMateriaalClick(); });
    verbind("ActVensterMateriaal", [this] { MitMateriaalClick(); });
    verbind("MitFeiten", [this] { MitFeitenClick(); });
    verbind("MitBronnen", [this] { MitBronnenClick(); });
    // A row chosen in the embedded list comes in as a grid row, which ToonPersonenlijstSelectie
    // turns into a person.
    if (PersonenlijstKader* kader = Kader())
        kader->ZetRijKeuze([this](int rij) { ToonPersonenlijstSelectie(rij); });
}

// Gives the window registered for the kind, or makes one and registers it, so repeated commands
// reuse one window per kind. The result is null when the services have no maker (the user gets a
// message) or when the maker itself gives null (no message), so callers must test it before use.
StirwenForm* TFrmPersoon::ZoekOfMaakZijvenster(int soort)
{
    const auto kind = static_cast<std::uint32_t>(soort);
    if (StirwenForm* venster = Zijvensters::Zoek(kind)) return venster;
    const Zijvensters::Maker maker = m_diensten->MaakZijvenster(soort);
    if (!maker) {
        HoofdvensterDelen::NietBeschikbaar(Opdracht(soort));
        return nullptr;
    }
    StirwenForm* venster = maker(*this, m_boom.get());
    if (!venster) return nullptr;
    Zijvensters::Voegtoe(kind, venster);
    // The window reads the tree it was made over: before that tree goes the
    // window goes (its destructor stops its workers).
    if (m_boom) {
        // The guard turns null once the window is destroyed. The kind is removed only while its
        // registered window is still this one; a newer window registered under the same kind
        // therefore stays when the older one's callback runs.
        const QPointer<StirwenForm> bewaker(venster);
        SluitMetBoom(*m_boom, venster, [bewaker, kind] {
            if (Zijvensters::Zoek(kind) == bewaker.data()) Zijvensters::Verwijder(kind);
        });
    }
    return venster;
}

// Kinds with a command of their own go through it, because that command also prepares the window:
// the person to follow, the tree, the two persons or a refresh. The other kinds, such as kGroepen
// and kOnderhoud, are only found or made and then shown; for kGroepen that means no LeesGroepen
// call on this path.
void TFrmPersoon::ToonZijvenster(int soort)
{
    switch (soort) {
    case Zijvensters::kPersonen: MenuVensterPersonenlijstClick(); return;
    case Zijvensters::kKalender: Kalender1Click(); return;
    case Zijvensters::kAantekeningen: MenuExtraNotitiesClick(); return;
    case Zijvensters::kVerwantschap: MitVerwantschapClick(); return;
    case Zijvensters::kRapporten: Rapporten1Click(); return;
    case Zijvensters::kMateriaal: MitMateriaalClick(); return;
    case Zijvensters::kFeiten: MitFeitenClick(); return;
    default: break;
    }
    if (StirwenForm* venster = ZoekOfMaakZijvenster(soort)) Tonen(venster);
}

void TFrmPersoon::MenuVensterPersonenlijstClick()
{
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kPersonen);
    if (!venster) return;
    // The field with the focus is reported to the pages before the list is told which person to
    // follow, and only once there is a window to show.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    // Without a shown person the list is given number 0.
    if (auto* volgt = dynamic_cast<ZijvensterVolgt*>(venster)) volgt->VolgPersoon(m_persoon ? m_persoon->Nummer() : 0);
    Tonen(venster);
}

void TFrmPersoon::Kalender1Click()
{
    if (StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kKalender)) Tonen(venster);
}

void TFrmPersoon::MenuExtraNotitiesClick()
{
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kAantekeningen);
    if (!venster) return;
    // Found or new, the window takes the open tree.
    if (auto* boom = dynamic_cast<ZijvensterBoom*>(venster)) boom->ZetStamboom(m_boom.get());
    Tonen(venster);
}

// Fills the kinship window with two persons, both the current one to begin with. A chosen relative
// other than the current person becomes the second; otherwise the reference person from the
// settings becomes the first. With current person 12, relative 40 gives 12 and 40. With no
// relative, or relative 12, and reference 3, it gives 3 and 12.
void TFrmPersoon::MitVerwantschapClick()
{
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kVerwantschap);
    if (!venster) return;
    const std::uint32_t huidig = m_persoon ? m_persoon->Nummer() : 0;
    std::uint32_t eerste = huidig;
    std::uint32_t tweede = huidig;
    std::optional<std::uint32_t> verwant;
    if (const auto& bron = m_diensten->GekozenVerwant) verwant = bron(*this);
    if (verwant && *verwant != huidig) {
        // A source that answers 0 has no relative chosen. For current person 12 that still differs
        // from 12, so this branch is taken: both persons stay 12 and the reference person is not
        // used. Only an unset source or the current person itself leads to the reference.
        tweede = *verwant != 0 ? *verwant : huidig;
    } else {
        const std::int32_t referentie = nsStamboomSettings::Settings().Reference;
        if (referentie != 0) {
            const auto record =
                m_boom ? m_boom->ZoekPersoonRec(static_cast<std::uint32_t>(referentie)) : std::nullopt;
            // A reference number that the tree does not hold gives 0 as the first person, not the
            // current person.
            eerste = record ? record->Persoon.Nummer : 0;
        }
    }
    if (auto* verwantschap = dynamic_cast<VerwantschapVenster*>(venster)) {
        verwantschap->ToonEerstePersoon(eerste);
        verwantschap->ToonTweedePersoon(tweede);
    }
    Tonen(venster);
}

void TFrmPersoon::ToonGroepVenster(std::int32_t groep)
{
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kGroepen);
    if (!venster) return;
    // The groups are read again for a found window as well as for a new one, with the given group
    // passed on, before the window is shown.
    if (auto* groepen = dynamic_cast<GroepVenster*>(venster)) groepen->LeesGroepen(groep);
    Tonen(venster);
}

void TFrmPersoon::Rapporten1Click()
{
    if (StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kRapporten)) Tonen(venster);
}

void TFrmPersoon::MitMateriaalClick()
{
    // A tree without material opens nothing and gives no message; a material window that already
    // exists is not brought forward either.
    if (!m_boom || !m_boom->IsOpen() || m_boom->AantalMateriaal() == 0) return;
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kMateriaal);
    if (!venster) return;
    if (auto* materiaal = dynamic_cast<MateriaalVenster*>(venster)) {
        materiaal->ZetStamboom(m_boom.get());
        // show() sends no show event to a window that is already visible, so FormShow is called
        // directly, after the tree has been set.
        materiaal->FormShow();
    }
    Tonen(venster);
}

void TFrmPersoon::MitFeitenClick()
{
    // This must be asked before ZoekOfMaakZijvenster, which registers a new window and so makes
    // the two cases look alike. Only a window that was there already is refreshed.
    const bool bestond = Zijvensters::Zoek(Zijvensters::kFeiten) != nullptr;
    StirwenForm* venster = ZoekOfMaakZijvenster(Zijvensters::kFeiten);
    if (!venster) return;
    if (bestond)
        if (auto* feiten = dynamic_cast<FeitenVenster*>(venster)) feiten->Vernieuw();
    Tonen(venster);
}

// Grid row 1 is position 0 of the sorted list, with row 0 above the persons. In a list of 3
// persons, rows 1 to 3 give positions 0 to 2, and row 4 gives position 3, which is refused.
void TFrmPersoon::ToonPersonenlijstSelectie(int rij)
{
    if (!m_boom || rij < 1) return;
    const objPersonenLijst& lijst = m_boom->Personenlijst();
    // The test on rij above keeps this cast sound: row 0 would give -1 and wrap to a very large
    // unsigned position.
    const auto positie = static_cast<std::uint32_t>(rij - 1);
    if (positie >= lijst.SortedCount()) return;
    const std::uint32_t nummer = lijst.SortedAt(positie);
    if (nummer != 0) GaNaarPersoon(nummer, true);
}
