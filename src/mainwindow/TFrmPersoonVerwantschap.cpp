// The relatives tab and the life course of the person window: the restart of
// the relatives for the shown person, the worker's progress and end, the three
// grids of the tab and the life-events grid with their cell texts, selection,
// double clicks, and the relative the kinship window asks for.
//
// The worker (personmodel/VerwantenWerker.h) is held as Werker::Verwanten, so
// every stop of the window's workers stops it; it hands its result over in one
// call on the main thread, and only while it is still the window's worker for
// the person shown.

#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/VerwantenStaat.h"

#include "base/Translate.h"
#include "personmodel/VerwantenCellen.h"
#include "personmodel/VerwantenWerker.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// A grid's hints on or off (its own hint kept aside while off).
void Hints(TAdvStringGrid* grid, bool aan)
{
    if (!grid) return;
    if (!grid->property("VolleHint").isValid()) grid->setProperty("VolleHint", grid->Hint());
    grid->ZetHint(aan ? grid->property("VolleHint").toString() : QString());
}

void Rijen(TAdvStringGrid* grid, std::size_t aantal)
{
    if (!grid) return;
    grid->ZetRowCount(static_cast<int>(std::max<std::size_t>(aantal + 1, 2)));
    grid->viewport()->update();
}

} // namespace

const objVerwantenLijst& TFrmPersoon::Verwanten() const
{
    return m_verwanten->lijst;
}

std::vector<std::uint32_t> TFrmPersoon::Voorouderlijn(int lijn) const
{
    const kinship::AscentList* l = (lijn == 1 ? m_verwanten->lijn1 : m_verwanten->lijn2).get();
    return l ? l->Persons : std::vector<std::uint32_t>();
}

std::vector<Levensloop>* TFrmPersoon::LevensloopVanPersoon() const
{
    if (const auto* persoon = dynamic_cast<const PersoonCompleet*>(m_persoon.get()))
        return &persoon->Model().LevensloopLijst;
    return m_persoon ? &m_verwanten->levensloop : nullptr;
}

void TFrmPersoon::VerwantenHerstarten()
{
    const std::uint32_t nummer = HuidigNummer();
    VerwantenLijst(m_boom && nummer != 0 ? m_boom->GeefPersoon(nummer) : PERSOON_REC());
}

void TFrmPersoon::VerwantenLijst(const PERSOON_REC& persoon)
{
    StopWerker(Werker::Verwanten);
    const auto grid = [this](const char* naam) {
        return qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
    };
    if (std::vector<Levensloop>* levensloop = LevensloopVanPersoon()) levensloop->clear();
    m_verwanten->levensloop.clear();
    m_verwanten->bovensteRij = -1;
    Rijen(grid("GrdLevensloop"), 0);
    Hints(grid("GrdLevensloop"), false);
    Rijen(grid("GrdVerwanten"), 0);
    Hints(grid("GrdVerwanten"), false);
    m_verwanten->lijn1.reset();
    m_verwanten->lijn2.reset();
    for (const char* naam : {"GrdVerwantenLeft", "GrdVerwantenRight"}) {
        Rijen(grid(naam), 0);
        Hints(grid(naam), false);
    }
    // The list of the previous person goes: freed by the next worker, off the main thread.
    objVerwantenLijst vorige = std::move(m_verwanten->lijst);
    m_verwanten->lijst = objVerwantenLijst(m_boom.get());
    if (persoon.Persoon.Nummer == 0 || !m_boom || !m_boom->IsOpen()) return;
    StatusVoortgangAan();
    StartVerwantenWerker(persoon, std::move(vorige), false);
}

void TFrmPersoon::StartVerwantenWerker(const PERSOON_REC& persoon, objVerwantenLijst lijst, bool voltooien)
{
    // The callbacks name the worker they belong to: a call of a worker the
    // window no longer holds changes nothing.
    auto zelf = std::make_shared<const StwThread*>(nullptr);
    const auto voortgang = [this, zelf](int maximum, int positie) {
        if (m_verwantenWerker.get() == *zelf) VerwantenVoortgang(maximum, positie);
    };
    const auto klaar = [this, zelf](VerwantenWerker::Uitkomst& uitkomst) {
        if (!*zelf || m_verwantenWerker.get() != *zelf || HuidigNummer() != uitkomst.persoon) return;
        // The controller is idle from here on: the worker frees itself after
        // this call and tells nobody of its end.
        StwThread* werker = m_verwantenWerker.release();
        werker->OnTerminate = nullptr;
        // The list shown so far goes back to the worker, which frees it.
        std::swap(m_verwanten->lijst, uitkomst.lijst);
        m_verwanten->lijst.ZetStamboom(m_boom.get());
        m_verwanten->levensloop = std::move(uitkomst.levensloop);
        VerwantenGereed();
    };
    const int generaties = nsStamboomSettings::Settings().MaxMainScreen;
    VerwantenWerker* werker =
        voltooien ? VerwantenWerker::Voltooien(*m_boom, persoon, generaties, std::move(lijst), voortgang, klaar)
                  : new VerwantenWerker(*m_boom, persoon, generaties, voortgang, klaar, std::move(lijst));
    *zelf = werker;
    werker->ZetFreeOnTerminate(true);
    // A worker that ends without handing over (nothing to hand: stopped) is let go here.
    werker->OnTerminate = [this, zelf] {
        if (m_verwantenWerker.get() != *zelf) return;
        static_cast<void>(m_verwantenWerker.release());
        StatusVoortgangUit();
    };
    ZetWerker(Werker::Verwanten, std::unique_ptr<StwThread>(werker));
    werker->Start();
}

void TFrmPersoon::VerwantenVoortgang(int maximum, int positie)
{
    if (!m_voortgang) return;
    m_voortgang->setMaximum(std::max(0, maximum));
    m_voortgang->setValue(std::clamp(positie, 0, std::max(0, maximum)));
}

void TFrmPersoon::VerwantenGereed()
{
    const auto grid = [this](const char* naam) {
        return qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
    };
    // The life course.
    if (std::vector<Levensloop>* levensloop = LevensloopVanPersoon()) {
        if (levensloop != &m_verwanten->levensloop) {
            *levensloop = std::move(m_verwanten->levensloop);
            m_verwanten->levensloop.clear();
        }
        if (TAdvStringGrid* g = grid("GrdLevensloop")) {
            Rijen(g, levensloop->size());
            Hints(g, !levensloop->empty());
            if (m_verwanten->bovensteRij > 0) g->ZetTopRow(m_verwanten->bovensteRij);
        }
    }
    m_verwanten->bovensteRij = -1;
    // The relatives tab.
    const int aantal = m_verwanten->lijst.Count();
    if (auto* kop = qobject_cast<QLabel*>(Control(QStringLiteral("PnlVerwantschapKop"))))
        kop->setText(Vertaal(QStringLiteral("Verwanten")) + QStringLiteral(" (") + QString::number(aantal) +
                     QLatin1Char(')'));
    if (TAdvStringGrid* g = grid("GrdVerwanten")) {
        Rijen(g, std::size_t(aantal));
        Hints(g, aantal > 0);
        g->ZetRow(1);
    }
    Verwantschapslijn();
    StatusVoortgangUit();
}

void TFrmPersoon::BouwLevensloop()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    // Relatives still being collected are collected anew: the life course
    // they would give was read before the change.
    if (HeeftWerker(Werker::Verwanten)) {
        VerwantenHerstarten();
        return;
    }
    auto* levensloop = qobject_cast<TAdvStringGrid*>(Control(QStringLiteral("GrdLevensloop")));
    const int boven = levensloop ? levensloop->TopRow() : -1;
    if (std::vector<Levensloop>* lijst = LevensloopVanPersoon()) lijst->clear();
    Rijen(levensloop, 0);
    Rijen(qobject_cast<TAdvStringGrid*>(Control(QStringLiteral("GrdVerwanten"))), 0);
    objVerwantenLijst lijst = std::move(m_verwanten->lijst);
    m_verwanten->lijst = objVerwantenLijst(m_boom.get());
    m_verwanten->bovensteRij = boven;
    StatusVoortgangAan();
    StartVerwantenWerker(m_boom->GeefPersoon(HuidigNummer()), std::move(lijst), true);
}

int TFrmPersoon::VerwantRij() const
{
    const auto* g = qobject_cast<const TAdvStringGrid*>(Control(QStringLiteral("GrdVerwanten")));
    const int rij = g ? g->Row() - 1 : 0;
    return std::clamp(rij, 0, std::max(0, m_verwanten->lijst.Count() - 1));
}

std::uint32_t TFrmPersoon::GekozenVerwant() const
{
    if (m_verwanten->lijst.Count() == 0) return 0;
    return m_verwanten->lijst.Persoon(VerwantRij()).Persoon.Nummer;
}

void TFrmPersoon::Verwantschapslijn()
{
    const QString titel = Vertaal(QStringLiteral("Verwantschapslijn"));
    auto* kop = qobject_cast<QLabel*>(Control(QStringLiteral("PnlVerwantschapslijnKop")));
    if (kop) kop->setText(titel);
    if (m_verwanten->lijst.Count() == 0 || !m_boom) return;
    const PERSOON_REC& r = m_verwanten->lijst.Persoon(VerwantRij());
    m_verwanten->lijn1 = std::make_unique<kinship::AscentList>(m_boom.get(), HuidigNummer(), r.CodeA().A);
    m_verwanten->lijn2 = std::make_unique<kinship::AscentList>(m_boom.get(), r.Persoon.Nummer, r.CodeA().B);
    const QString woord = VerwantWoord(r);
    if (kop && !woord.isEmpty()) kop->setText(titel + QStringLiteral(": ") + woord);
    const std::pair<const char*, const kinship::AscentList*> grids[] = {
        {"GrdVerwantenLeft", m_verwanten->lijn1.get()}, {"GrdVerwantenRight", m_verwanten->lijn2.get()}};
    for (const auto& [naam, lijn] : grids) {
        auto* g = qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
        if (!g) continue;
        Rijen(g, lijn->Count());
        g->ZetRow(1);
        g->viewport()->update();
    }
}

void TFrmPersoon::VerbindVerwanten()
{
    m_verwanten = std::make_unique<VerwantenStaat>();
    const auto grid = [this](const char* naam) {
        return qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
    };
    if (TAdvStringGrid* g = grid("GrdVerwanten")) {
        g->OnGetDisplText = [this](int kolom, int rij, QString& tekst) {
            if (m_boom) tekst += VerwantenCel(*m_boom, m_verwanten->lijst, kolom, rij);
        };
        g->OnSelectionChanged = [this] { Verwantschapslijn(); };
        g->OnKeyUp = [this](int&, TShiftState) { Verwantschapslijn(); };
        connect(g, &QAbstractItemView::pressed, this, [this] { Verwantschapslijn(); });
        g->OnDblClick = [this] {
            if (m_verwanten->lijst.Count() > 0) GaNaarPersoon(GekozenVerwant(), true);
        };
    }
    for (const int lijn : {1, 2}) {
        TAdvStringGrid* g = grid(lijn == 1 ? "GrdVerwantenLeft" : "GrdVerwantenRight");
        if (!g) continue;
        g->OnGetDisplText = [this, lijn](int kolom, int rij, QString& tekst) {
            if (m_boom)
                tekst += VoorouderlijnCel(*m_boom, (lijn == 1 ? m_verwanten->lijn1 : m_verwanten->lijn2).get(),
                                          kolom, rij);
        };
        g->OnDblClick = [this, lijn, g] {
            const kinship::AscentList* l = (lijn == 1 ? m_verwanten->lijn1 : m_verwanten->lijn2).get();
            const int rij = g->Row();
            if (!l || l->Count() == 0 || rij < 1 || std::size_t(rij) > l->Count()) return;
            GaNaarPersoon(l->PersonAt(l->Count() - std::size_t(rij)), true);
        };
    }
    if (TAdvStringGrid* g = grid("GrdLevensloop")) {
        g->OnGetDisplText = [this](int kolom, int rij, QString& tekst) {
            const std::vector<Levensloop>* regels = LevensloopVanPersoon();
            if (!m_boom) return;
            if (rij == 0 || (regels && !regels->empty()))
                tekst += LevensloopCel(*m_boom, regels ? *regels : std::vector<Levensloop>(), kolom, rij);
        };
        g->OnDblClick = [this, g] {
            const std::vector<Levensloop>* regels = LevensloopVanPersoon();
            const int rij = g->Row() - 1;
            if (!regels || regels->empty() || rij < 0 || std::size_t(rij) >= regels->size()) return;
            const std::int32_t nummer = (*regels)[std::size_t(rij)].Nummer;
            if (nummer != 0) GaNaarPersoon(static_cast<std::uint32_t>(nummer), true);
        };
    }
}
