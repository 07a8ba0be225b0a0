/*
 * Couples the text-maintenance window and the main window in both directions.
 * InstalleerTekstOnderhoud puts a maker for the window into the given services and hands
 * TFrmString one set of callbacks. Through these the window sends the main window to a person and
 * the page of a field, or has the person list sorted, the windows repainted and the main window
 * rebuilt after a change. The callbacks look the main window up at the moment of the call and do
 * nothing without one, so no pointer to it is kept.
 */
#include "mainwindow/TekstOnderhoudInstallatie.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "ui/TFrmVensters.h"
#include "ui/checks/TFrmString.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QTabWidget>

namespace {

TFrmPersoon* Hoofdvenster()
{
    return dynamic_cast<TFrmPersoon*>(MainForm());
}

// The text-maintenance window as the main window's value list: the kind is
// the list choice.
class TekstOnderhoudVenster : public TFrmString, public Waardenlijst
{
public:
    using TFrmString::TFrmString;
    // Only the kind selects the table; the file and the text passed along are not used.
    void ZetLijst(TxtFile<char16_t>*, const QString&, int soort) override { ZetTabel(soort); }
    QString Label() const override { return TabelNaam(); }
    void ZetZoektekst(const QString& tekst) override { TFrmString::ZetZoektekst(tekst); }
};

// Turns the main window to the page ("TabFeit") or the relation sub-page
// ("TabPersHuwelijk/TabTHHKHuwelijk") of a field.
void KiesPagina(TFrmPersoon& hoofd, const char* pagina)
{
    auto* paginas = hoofd.findChild<TFrmPersoonPaginas*>();
    if (!paginas || !pagina) return;
    // "TabPersHuwelijk/TabTHHKHuwelijk" splits into the main page before the slash and the sheet
    // after it. "TabFeit" has no second part, so the work ends after the main page.
    const QString pad = QString::fromLatin1(pagina);
    const QString hoofdPagina = pad.section(u'/', 0, 0);
    paginas->KiesPagina(hoofdPagina.toLatin1().constData());
    const QString sub = pad.section(u'/', 1, 1);
    if (sub.isEmpty()) return;
    auto* boek = qobject_cast<QTabWidget*>(paginas->Control(QStringLiteral("PageHuwelijk")));
    auto* blad = qobject_cast<QWidget*>(paginas->Control(sub));
    // indexOf gives -1 for a sheet that is not in this tab book, and the book then stays on its
    // current sheet.
    if (boek && blad && boek->indexOf(blad) >= 0) boek->setCurrentWidget(blad);
}

void Hertekenen()
{
    TFrmVensters* lijst = TFrmVensters::Instance();
    if (!lijst) return;
    lijst->RefreshPersonWindows();
    for (const TFrmVensters::Entry& e : lijst->Entries())
        if (e.form) e.form->update();
    lijst->BuildMenu();
}

} // namespace

void InstalleerTekstOnderhoud(HoofdvensterDiensten& diensten)
{
    diensten.MaakWaardenlijst = [](TFrmPersoon& venster, Stamboom& boom) -> StirwenForm* {
        return new TekstOnderhoudVenster(&venster, &boom);
    };
    TFrmString::Diensten d;
    d.gaNaar = [](std::uint32_t persoon, std::int32_t veldcode, bool voorgrond) {
        TFrmPersoon* hoofd = Hoofdvenster();
        if (!hoofd) return;
        hoofd->GaNaarPersoon(persoon, true);
        KiesPagina(*hoofd, TFrmString::VeldPagina(veldcode));
        // Without voorgrond the person and page have changed by now, but the window keeps its
        // place behind the others.
        if (!voorgrond) return;
        hoofd->show();
        hoofd->raise();
        hoofd->activateWindow();
    };
    d.naTekstwijziging = [](bool herladen) {
        TFrmPersoon* hoofd = Hoofdvenster();
        if (!hoofd || !hoofd->Boom()) return;
        // The sort comes before the repaint, so that windows drawing from the list show the new
        // order.
        hoofd->Boom()->Personenlijst().Sort(true);
        Hertekenen();
        if (herladen) hoofd->HerlaadHuidigePersoon();
        hoofd->ToonPersoon(false, false, true);
    };
    d.naSorteerAls = [] {
        TFrmPersoon* hoofd = Hoofdvenster();
        if (!hoofd || !hoofd->Boom()) return;
        hoofd->Boom()->Personenlijst().Sort(true);
        Hertekenen();
        hoofd->VensterOpbouwen(false, false, true);
    };
    TFrmString::ZetDiensten(std::move(d));
}
