// The tree search ("Zoeken...", Ctrl+F) and the summary window of the current
// person ("Samenvatting...").

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"

#include "base/Translate.h"
#include "groups/BoomZoeken.h"
#include "groups/ConditieTekst.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "tree/Stamboom.h"
#include "ui/BoomVenster.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TdlgQuestion.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <QAction>
#include <QApplication>

// The search rule gets its starting value here, so this has to run before the first search: the
// dialog opens with m_zoekRegel.
void TFrmPersoon::VerbindZoeken()
{
    m_zoekRegel = StandaardZoekRegel();
    const auto verbind = [this](const char* naam, auto functie) {
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            connect(action, &QAction::triggered, this, functie);
    };
    verbind("ActStamboomZoeken", [this] { ActStamboomZoekenExecute(); });
    verbind("MenuStamboomZoek", [this] { ActStamboomZoekenExecute(); });
    verbind("ActVensterSamenvatting", [this] { MenuVensterSamenvattingClick(); });
    verbind("MenuVensterSamenvatting", [this] { MenuVensterSamenvattingClick(); });
}

// Runs from dialog to rule to search to result window. A confirmed rule is kept in m_zoekRegel for
// the next dialog, even when the search finds nobody; a cancelled dialog leaves the earlier rule
// as it was.
void TFrmPersoon::ActStamboomZoekenExecute()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    ConditieRegel regel;
    {
        // A modal dialog takes the idle handling away while it is shown.
        ClearIdleHandler(this);
        TDlgSelectie dialoog(this, m_zoekRegel, m_boom.get());
        // The selection dialog and the groups window share the screen settings:
        // an open groups window shows them as they now stand.
        if (auto* groepen = dynamic_cast<GroepVenster*>(Zijvensters::Zoek(Zijvensters::kGroepen)))
            groepen->PasInstellingenToe();
        const int uitkomst = dialoog.exec();
        // The idle handler is put back before the result is looked at, because the next line can
        // return; after that return the window would otherwise be left without idle handling.
        ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
        if (uitkomst != mrOk || m_boom->Personenlijst().SortedCount() == 0) return;
        regel = dialoog.GetRegel();
    }
    m_zoekRegel = regel;
    // The screen is repainted without the dialog before the search starts.
    QApplication::processEvents();
    std::optional<std::vector<std::uint32_t>> gevonden;
    {
        // The block ends the progress display before a message or the result window appears. The
        // return value of Stap goes back to the search at each step.
        ModaleVoortgang voortgang(this, Vertaal(QStringLiteral("Zoeken")), QString());
        gevonden = ZoekPersonen(*m_boom, regel, [&voortgang](int positie, int aantal) {
            return voortgang.Stap(positie, aantal);
        });
    }
    // No value and an empty list are different outcomes: the first ends without a word, the second
    // gets the message below.
    if (!gevonden) return;
    if (gevonden->empty()) {
        ShowInformation(Vertaal(QStringLiteral("Geen personen gevonden")));
        return;
    }
    Conditie<char16_t> conditie(0, 0);
    conditie.SetRegel(regel);
    auto* venster = new TFrmZoekresultaat(this, ConditieTekst(conditie), m_boom.get());
    // The result window is tied to the tree but not registered with Zijvensters, so each search
    // opens a window of its own beside earlier ones.
    SluitMetBoom(*m_boom, venster);
    venster->ZetZoekRegel(m_zoekRegel);
    venster->ZetPersonen(std::move(*gevonden));
    venster->show();
}

void TFrmPersoon::MenuVensterSamenvattingClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    auto* venster = new TFrmSamenvatting(this, true);
    venster->BouwSamenvatting(5, 5, m_persoon->Nummer(), true,
                              ZweefIdle{[this](bool& done) { AppIdle(done); }, this}, *m_boom);
    // A window that BouwSamenvatting left hidden is freed once control is back in the event loop;
    // a visible one stays.
    if (!venster->isVisible()) venster->deleteLater();
}
