/*
 * Fits the person list into the main window's side panel and connects the two. Each instance hooks
 * its row choice and its deletions to the window it stands in, while InstalleerDiensten gives the
 * list class shared services that look up the main window at each call. A chosen person is shown
 * through ToonVanuitLijst, which keeps the persons-list window out of the refresh; after a
 * deletion NaVerwijderen settles which person is shown next.
 */
#include "mainwindow/HoofdvensterLijst.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {

TFrmPersoon* Hoofdvenster()
{
    return dynamic_cast<TFrmPersoon*>(MainForm());
}

} // namespace

HoofdvensterLijst::HoofdvensterLijst(QWidget* eigenaar) : TcmpPersonenlijst(eigenaar, false, nullptr)
{
    // The side panel is a narrow column: the four status texts stand in two
    // rows of two, each whole, and the rows are as high as the font needs.
    if (StatusBar && Panelen.size() == 4) {
        // A widget holds one layout and Qt refuses a second, so the old one goes first. Deleting a
        // layout leaves its widgets alive, so the panels can be placed again.
        delete StatusBar->layout();
        auto* rijen = new QGridLayout(StatusBar);
        rijen->setContentsMargins(2, 0, 2, 0);
        rijen->setHorizontalSpacing(8);
        rijen->setVerticalSpacing(0);
        // i / 2 is the row and i % 2 the column: panel 2 starts the second row, panel 3 stands
        // beside it.
        for (int i = 0; i < 4; ++i)
            rijen->addWidget(Panelen[i], i / 2, i % 2);
        // The empty third column takes the spare width, which keeps the texts together at the
        // left.
        rijen->setColumnStretch(2, 1);
        // With the height bounds lifted, the Fixed policy makes the height follow the size hint of
        // the two rows.
        StatusBar->setMinimumHeight(0);
        StatusBar->setMaximumHeight(QWIDGETSIZE_MAX);
        StatusBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    Haak.Toon = [this](std::uint32_t persoon) {
        TFrmPersoon* venster = Venster();
        if (!venster) return;
        ToonVanuitLijst(*venster, persoon);
        venster->raise();
        venster->activateWindow();
    };
    Haak.NaVerwijderen = [this] {
        if (TFrmPersoon* venster = Venster()) NaVerwijderen(*venster);
    };
}

QWidget* HoofdvensterLijst::Maak(QWidget* eigenaar)
{
    return new HoofdvensterLijst(eigenaar);
}

void HoofdvensterLijst::ToonVanuitLijst(TFrmPersoon& venster, std::uint32_t persoon)
{
    // The main window refreshes its side windows after showing a person; the
    // persons-list window, where the user is working, keeps its place.
    // The entry comes back on every way out, also when showing the person throws.
    struct Terugzetten
    {
        // Becomes null when the window is destroyed while the person is being shown; the
        // destructor then registers nothing.
        QPointer<StirwenForm> lijstvenster;
        ~Terugzetten()
        {
            if (!lijstvenster) return;
            Zijvensters::Voegtoe(Zijvensters::kPersonen, lijstvenster);
            for (TcmpPersonenlijst* lijst : lijstvenster->findChildren<TcmpPersonenlijst*>())
                lijst->Grid->viewport()->update();
        }
    } terugzetten{Zijvensters::Zoek(Zijvensters::kPersonen)};
    // The guard already holds the window at this point, so its destructor can put back the entry
    // removed here.
    if (terugzetten.lijstvenster) Zijvensters::Verwijder(Zijvensters::kPersonen);
    venster.GaNaarPersoon(persoon, true);
}

void HoofdvensterLijst::InstalleerDiensten()
{
    Diensten diensten;
    diensten.toonPersoon = [] {
        if (TFrmPersoon* hoofd = Hoofdvenster()) hoofd->ToonPersoon(false, false, true);
    };
    diensten.toonGroepen = [](std::int32_t groep) {
        if (TFrmPersoon* hoofd = Hoofdvenster()) hoofd->ToonGroepVenster(groep);
    };
    diensten.openMatch = [](Stamboom& boom, std::uint32_t persoon) {
        const TFrmPersoon* hoofd = Hoofdvenster();
        // The nullptr branch makes this a temporary, which the const reference keeps alive for the
        // call. Without a main window or an entry the answer is false.
        const auto& open = hoofd ? hoofd->Diensten().Online.openMatch : nullptr;
        return open ? open(boom, persoon) : false;
    };
    diensten.matchHint = [](Stamboom& boom, std::uint32_t persoon) {
        const TFrmPersoon* hoofd = Hoofdvenster();
        const auto& hint = hoofd ? hoofd->Diensten().Online.resultaatHint : nullptr;
        return hint ? hint(boom, persoon) : QString();
    };
    // The default person-list layout of the main window's tree.
    diensten.standaardIndeling = [] {
        TFrmPersoon* hoofd = Hoofdvenster();
        TcmpPersonenlijst::StandaardIndeling(hoofd ? hoofd->Boom() : nullptr);
    };
    TcmpPersonenlijst::ZetDiensten(std::move(diensten));
}

// Null when the list stands in a top-level window of another class; the hooks then do nothing.
TFrmPersoon* HoofdvensterLijst::Venster() const
{
    return dynamic_cast<TFrmPersoon*>(window());
}

void HoofdvensterLijst::ZetStamboom(Stamboom* boom)
{
    TcmpPersonenlijst::ZetStamboom(boom);
}

QSize HoofdvensterLijst::minimumSizeHint() const
{
    QSize minimum = TcmpPersonenlijst::minimumSizeHint();
    // Keeps the toolbar from being cut off: its bar's left offset in the list plus its preferred
    // width is the least width, so offset 4 and width 180 ask for at least 184.
    if (ControlBar1 && ToolBar1 && !ControlBar1->isHidden())
        minimum.setWidth(std::max(minimum.width(),
                                  ControlBar1->mapTo(this, QPoint(0, 0)).x() + ToolBar1->sizeHint().width()));
    return minimum;
}

QSize HoofdvensterLijst::sizeHint() const
{
    QSize wens = TcmpPersonenlijst::sizeHint();
    // Replaces the base class's width by that of the status bar, but never goes below the minimum.
    wens.setWidth(std::max(minimumSizeHint().width(), StatusBar ? StatusBar->sizeHint().width() : 0));
    return wens;
}

void HoofdvensterLijst::Vernieuw(std::uint32_t persoon)
{
    if (!HuidigeStamboom) return;
    const std::optional<PERSOON_REC> record =
        persoon != 0 ? HuidigeStamboom->Personenlijst().Find(persoon) : std::nullopt;
    // Person 0 and a number that is not found both pass null. Otherwise the pointer leads into the
    // local copy, which lives only until this method returns.
    TcmpPersonenlijst::Vernieuw(record ? &*record : nullptr);
}

void HoofdvensterLijst::NaVerwijderen(TFrmPersoon& venster)
{
    if (!venster.Boom() || !venster.Persoon()) return;
    // The deleted persons' links are gone: the kinship follows the reference.
    venster.ReferentieBijwerken();
    const objPersonenLijst& lijst = venster.Boom()->Personenlijst();
    if (lijst.Find(venster.Persoon()->Nummer())) {
        venster.ToonPersoon(true, true, true);
        return;
    }
    // The shown person was itself deleted: go to the first of the sorted order, or to number 0
    // when the list is empty.
    venster.GaNaarPersoon(lijst.SortedCount() > 0 ? lijst.SortedAt(0) : 0, false);
}
