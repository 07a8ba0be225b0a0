/*
 * Translates between three forms of the tool bar layout: stored Top and Left values, rows of table
 * indexes, and the real bars in the window. UitInstellingen yields rows, Plaats puts them into the
 * window and remembers them in a window property, Huidig reads them back, and Bewaar turns them
 * into numbers again. That property is what lets Huidig give a hidden bar a position. Wachter
 * listens to the bars, waits for a quiet moment and calls its callback only if the rows or the
 * visibility differ from the state it last noted.
 */
#include "mainwindow/Werkbalken.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QVariant>

#include <algorithm>
#include <tuple>

namespace Werkbalken {

namespace {

using Nsprogrammasettings::TMainScreen;

// The rows last placed, kept on the window: a hidden bar has no place of its
// own in the window to read back.
const char* const kGeplaatst = "stwWerkbalkRijen";

// The member pointers are null for a bar without settings keys of its own; applying a null one to
// the settings is undefined, so Bewaar asks this first.
bool HeeftPlaats(std::size_t i)
{
    return kWerkbalken[i].links && kWerkbalken[i].boven;
}

void Onthoud(QMainWindow& binnen, const Rijen& rijen)
{
    QList<QList<int>> waarde;
    for (const auto& rij : rijen) {
        QList<int> r;
        for (const std::size_t i : rij)
            r.append(static_cast<int>(i));
        waarde.append(r);
    }
    binnen.setProperty(kGeplaatst, QVariant::fromValue(waarde));
}

Rijen Geplaatst(const QMainWindow& binnen)
{
    const QVariant waarde = binnen.property(kGeplaatst);
    // Before the first Plaats there is no property, and the default row stands in.
    if (!waarde.isValid()) return Standaard();
    Rijen rijen;
    for (const QList<int>& r : waarde.value<QList<QList<int>>>()) {
        rijen.emplace_back();
        for (const int i : r)
            rijen.back().push_back(static_cast<std::size_t>(i));
    }
    return rijen;
}

// Where a bar stands in the rows: {row, place}, or {-1, -1}.
std::pair<int, int> Zoek(const Rijen& rijen, std::size_t balk)
{
    for (std::size_t r = 0; r < rijen.size(); ++r) {
        const auto at = std::find(rijen[r].begin(), rijen[r].end(), balk);
        if (at != rijen[r].end()) return {static_cast<int>(r), static_cast<int>(at - rijen[r].begin())};
    }
    return {-1, -1};
}

// {top, left, bar}.
using Plaatsen = std::vector<std::tuple<std::int32_t, std::int32_t, std::size_t>>;

// The bars in rows: one row per distinct top, rising, each left to right (a
// tie in the table's order).
Rijen InRijen(Plaatsen plaatsen)
{
    // Tuples sort by top, then left, then index. The places (2,200,5), (28,11,0) and (2,11,3) give
    // the rows {3,5} and {0}.
    std::sort(plaatsen.begin(), plaatsen.end());
    Rijen rijen;
    for (std::size_t k = 0; k < plaatsen.size(); ++k) {
        if (k == 0 || std::get<0>(plaatsen[k]) != std::get<0>(plaatsen[k - 1])) rijen.emplace_back();
        rijen.back().push_back(std::get<2>(plaatsen[k]));
    }
    return rijen;
}

} // namespace

Balken VanVenster(const QMainWindow& binnen)
{
    Balken balken{};
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        balken[i] = binnen.findChild<QToolBar*>(QString::fromLatin1(kWerkbalken[i].naam));
    return balken;
}

Rijen UitInstellingen(const TMainScreen& scherm)
{
    // A bar without a place of its own takes the place of the bar before it
    // that has one and stands right of it.
    Plaatsen plaatsen;
    // Starting at 0 relies on the first table entry having a place. TBExtra and TBPersoon then get
    // the same top and left as TBBestand, and their higher index puts them to its right.
    std::size_t anker = 0;
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i) {
        if (HeeftPlaats(i)) anker = i;
        plaatsen.emplace_back(scherm.*kWerkbalken[anker].boven, scherm.*kWerkbalken[anker].links, i);
    }
    return InRijen(std::move(plaatsen));
}

Rijen Standaard()
{
    Rijen rijen(1);
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        rijen[0].push_back(i);
    return rijen;
}

void Plaats(QMainWindow& binnen, const Balken& balken, const Rijen& rijen)
{
    std::array<bool, kAantalWerkbalken> verborgen{};
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        if (balken[i]) {
            // removeToolBar also hides the bar, so its own state must be read first; it is put
            // back after the bar has been added again.
            verborgen[i] = balken[i]->isHidden();
            binnen.removeToolBar(balken[i]);
        }
    bool eersteRij = true;
    for (const auto& rij : rijen) {
        bool leeg = true;
        for (const std::size_t i : rij) {
            if (i >= kAantalWerkbalken || !balken[i]) continue;
            // The break is added only when a row turns out to have a bar to place, so rows of
            // missing bars leave no empty line.
            if (leeg && !eersteRij) binnen.addToolBarBreak(Qt::TopToolBarArea);
            binnen.addToolBar(Qt::TopToolBarArea, balken[i]);
            balken[i]->setHidden(verborgen[i]);
            leeg = false;
        }
        if (!leeg) eersteRij = false;
    }
    Onthoud(binnen, rijen);
}

Rijen Huidig(QMainWindow& binnen, const Balken& balken)
{
    // Pending layout work is carried out first; otherwise x() and y() below could still be the old
    // positions.
    if (binnen.layout()) binnen.layout()->activate();
    // The shown bars, by their place in the window.
    Plaatsen getoond;
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        if (balken[i] && !balken[i]->isHidden() && binnen.toolBarArea(balken[i]) == Qt::TopToolBarArea)
            getoond.emplace_back(balken[i]->y(), balken[i]->x(), i);
    Rijen rijen = InRijen(std::move(getoond));
    // The others, in the order they were placed: after the bar they followed,
    // else before the bar they preceded, else in a row of their own.
    const Rijen vorige = Geplaatst(binnen);
    for (std::size_t r = 0; r < vorige.size(); ++r) {
        const auto& rij = vorige[r];
        for (std::size_t k = 0; k < rij.size(); ++k) {
            const std::size_t balk = rij[k];
            if (balk >= kAantalWerkbalken || Zoek(rijen, balk).first >= 0) continue;
            bool geplaatst = false;
            // The nearest earlier neighbour is tried first. Bars inserted in this loop count as
            // found for the next ones: with {0,3} shown and {0,1,2,3} placed before, 1 goes after
            // 0, then 2 after 1.
            for (std::size_t v = k; v-- > 0 && !geplaatst;)
                if (const auto [nr, plaats] = Zoek(rijen, rij[v]); nr >= 0) {
                    rijen[nr].insert(rijen[nr].begin() + plaats + 1, balk);
                    geplaatst = true;
                }
            for (std::size_t v = k + 1; v < rij.size() && !geplaatst; ++v)
                if (const auto [nr, plaats] = Zoek(rijen, rij[v]); nr >= 0) {
                    rijen[nr].insert(rijen[nr].begin() + plaats, balk);
                    geplaatst = true;
                }
            if (!geplaatst)
                rijen.insert(rijen.begin() + static_cast<std::ptrdiff_t>(std::min(r, rijen.size())),
                             std::vector<std::size_t>{balk});
        }
    }
    return rijen;
}

void Bewaar(const Rijen& rijen, const Balken& balken, TMainScreen& scherm)
{
    std::int32_t boven = 2;
    for (const auto& rij : rijen) {
        std::int32_t links = 11;
        int hoogte = 1;
        for (const std::size_t i : rij) {
            if (i >= kAantalWerkbalken) continue;
            // The size hint also serves hidden bars, whose real geometry may be out of date. A
            // missing bar counts as 1 by 1.
            const QSize maat = balken[i] ? balken[i]->sizeHint() : QSize(1, 1);
            if (HeeftPlaats(i)) {
                scherm.*kWerkbalken[i].links = links;
                scherm.*kWerkbalken[i].boven = boven;
            }
            // A bar without a place still takes up its width. The minimum of 1 for width and
            // height keeps Left rising within a row and Top rising between rows, which
            // UitInstellingen needs to tell them apart. A first row 26 high puts the second at Top
            // 28.
            links += std::max(maat.width(), 1);
            hoogte = std::max(hoogte, maat.height());
        }
        boven += hoogte;
    }
}

// The bars must already exist under their names, since the filter and connections are set up only
// here. As a child of the window, the watcher is destroyed with it.
Wachter::Wachter(QMainWindow& binnen, std::function<void()> bewaar)
    : QObject(&binnen), m_binnen(binnen), m_bewaar(std::move(bewaar))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRustMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Rust(); });
    for (QToolBar* balk : VanVenster(binnen)) {
        if (!balk) continue;
        balk->installEventFilter(this);
        connect(balk, &QToolBar::topLevelChanged, this, [this] { Gewijzigd(); });
        connect(balk, &QToolBar::visibilityChanged, this, [this] { Gewijzigd(); });
    }
    m_bewaard = Nu();
}

void Wachter::Bewaard()
{
    // Drops a save still waiting for changes already accounted for. Later events start the timer
    // again, and Rust then compares with the state noted here.
    m_timer.stop();
    m_bewaard = Nu();
}

bool Wachter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: Gewijzigd(); break;
    default: break;
    }
    // The event is only observed; the base class returns false, so the bar still receives it.
    return QObject::eventFilter(watched, event);
}

Wachter::Stand Wachter::Nu() const
{
    // The rows come from the remembered property and not from the geometry, so this also works
    // before the window has been laid out.
    Stand stand;
    const Balken balken = VanVenster(m_binnen);
    stand.rijen = Geplaatst(m_binnen);
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        stand.verborgen[i] = balken[i] && balken[i]->isHidden();
    return stand;
}

void Wachter::Gewijzigd()
{
    // Starting a running timer restarts it, so a drag leads to one check, kRustMs after its last
    // event.
    m_timer.start();
}

void Wachter::Rust()
{
    Stand nu;
    const Balken balken = VanVenster(m_binnen);
    nu.rijen = Huidig(m_binnen, balken);
    for (std::size_t i = 0; i < kAantalWerkbalken; ++i)
        nu.verborgen[i] = balken[i] && balken[i]->isHidden();
    if (nu == m_bewaard) return;
    // The new state is noted before the callback runs, so a call to Bewaard from within it has the
    // last word.
    m_bewaard = nu;
    if (m_bewaar) m_bewaar();
}

} // namespace Werkbalken
