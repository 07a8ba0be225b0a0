#include "mainwindow/OnlineVerwerkingInstallatie.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/PersoonvensterPlaatjes.h"
#include "mainwindow/TFrmPersoon.h"
#include "online/OnlineVerwerking.h"
#include "online/ThreadQuarn.h"
#include "ui/online/OnlineResultaat.h"

#include <QIcon>
#include <QObject>
#include <QTabWidget>

#include <vector>

namespace {

// The processing as a child of the window: destroyed with it, after the
// window's destructor has waited for every worker, so no completion can
// reach it once it is gone.
class Houder : public QObject
{
public:
    explicit Houder(TFrmPersoon& venster)
        : QObject(&venster), verwerking(venster.QuarnController(), Venster(venster)), m_venster(&venster)
    {
        setObjectName(QStringLiteral("OnlineVerwerking"));
        s_alle.push_back(this);
    }
    ~Houder() override;

    static Houder* s_laatste;
    static std::vector<Houder*> s_alle;
    OnlineVerwerking verwerking;
    const TFrmPersoon* m_venster;

private:
    static OnlineVerwerking::Venster Venster(TFrmPersoon& v)
    {
        OnlineVerwerking::Venster uit;
        uit.boom = [&v] { return v.Boom(); };
        uit.ververs = [&v](std::uint32_t persoon) { v.RefreshOnlineFor(persoon); };
        uit.huidig = [&v]() -> std::uint32_t { return v.Persoon() ? v.Persoon()->Nummer() : 0; };
        uit.toonOpnieuw = [&v] {
            if (v.Persoon()) v.ToonPersoon(false, false, false, 0);
        };
        uit.testMarkering = [&v] {
            // The developer page shows that a request is with the broker.
            auto* pagina = qobject_cast<QWidget*>(v.Control(QStringLiteral("TabOnlineInformatie")));
            if (!pagina) return;
            pagina->setProperty("ImageIndex", OnlineWeergave::kPlaatjeWachtrij);
            for (QObject* o = pagina; o; o = o->parent())
                if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
                    if (const int index = tabs->indexOf(pagina); index >= 0)
                        tabs->setTabIcon(index, PersoonvensterPlaatje(OnlineWeergave::kPlaatjeWachtrij));
                    break;
                }
        };
        return uit;
    }
};

Houder* Houder::s_laatste = nullptr;
std::vector<Houder*> Houder::s_alle;

Houder::~Houder()
{
    if (s_laatste == this) s_laatste = nullptr;
    std::erase(s_alle, this);
}

} // namespace

namespace OnlineVerwerkingInstallatie {

OnlineVerwerking& Van(TFrmPersoon& venster)
{
    // The idle pass asks on every turn: the last one found is kept.
    if (Houder::s_laatste && Houder::s_laatste->m_venster == &venster) return Houder::s_laatste->verwerking;
    Houder* houder = nullptr;
    for (Houder* h : Houder::s_alle)
        if (h->m_venster == &venster) houder = h;
    if (!houder) houder = new Houder(venster);
    Houder::s_laatste = houder;
    return houder->verwerking;
}

void Installeer(HoofdvensterDiensten& diensten)
{
    diensten.OnlineStap = [](TFrmPersoon& venster) { Van(venster).Stap(); };
}

} // namespace OnlineVerwerkingInstallatie
