#include "mainwindow/HoofdvensterDelen.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "ui/TdlgQuestion.h"

#include <map>

namespace HoofdvensterDelen {

namespace {
PersoonMaker g_persoon;
PaginaMaker g_paginas;
KaderMaker g_kader;
ZweefMaker g_zweef;
std::map<QString, VensterMaker> g_vensters;
BestandOpener g_opener;
IdleWerk g_online;
IdleWerk g_monitor;
IdleWerk g_update;
} // namespace

void ZetPersoonMaker(PersoonMaker maker) { g_persoon = std::move(maker); }
const PersoonMaker& Persoonmaker() { return g_persoon; }
void ZetPaginaMaker(PaginaMaker maker) { g_paginas = std::move(maker); }
const PaginaMaker& Paginamaker() { return g_paginas; }
void ZetKaderMaker(KaderMaker maker) { g_kader = std::move(maker); }
const KaderMaker& Kadermaker() { return g_kader; }
void ZetZweefMaker(ZweefMaker maker) { g_zweef = std::move(maker); }
const ZweefMaker& Zweefmaker() { return g_zweef; }

void ZetVensterMaker(const QString& klasse, VensterMaker maker)
{
    if (maker)
        g_vensters[klasse] = std::move(maker);
    else
        g_vensters.erase(klasse);
}

VensterMaker Venstermaker(const QString& klasse)
{
    const auto found = g_vensters.find(klasse);
    return found == g_vensters.end() ? VensterMaker() : found->second;
}

void ZetBestandOpener(BestandOpener opener) { g_opener = std::move(opener); }
const BestandOpener& Bestandopener() { return g_opener; }
void ZetOnlineStap(IdleWerk stap) { g_online = std::move(stap); }
const IdleWerk& Onlinestap() { return g_online; }
void ZetMonitorVernieuwing(IdleWerk stap) { g_monitor = std::move(stap); }
const IdleWerk& Monitorvernieuwing() { return g_monitor; }
void ZetUpdateDialoog(IdleWerk dialoog) { g_update = std::move(dialoog); }
const IdleWerk& Updatedialoog() { return g_update; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

namespace {
Herzoeken g_herzoeken;
ZijvensterOpener g_zijvenster;
} // namespace

void ZetHerzoeken(Herzoeken herzoeken) { g_herzoeken = std::move(herzoeken); }
const Herzoeken& Herzoek() { return g_herzoeken; }
void ZetZijvensterOpener(ZijvensterOpener opener) { g_zijvenster = std::move(opener); }
const ZijvensterOpener& Zijvensteropener() { return g_zijvenster; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

namespace {
KopieMaker g_kopie;
KopieenOpruimer g_opruimer;
HerstelStappen g_herstel;
OverzichtTonen g_overzicht;
OnlineAfbreken g_onlineAfbreken;
} // namespace

void ZetKopieMaker(KopieMaker maker) { g_kopie = std::move(maker); }
const KopieMaker& Kopiemaker() { return g_kopie; }
void ZetKopieenOpruimer(KopieenOpruimer opruimer) { g_opruimer = std::move(opruimer); }
const KopieenOpruimer& Kopieenopruimer() { return g_opruimer; }
void ZetHerstelStappen(HerstelStappen stappen) { g_herstel = std::move(stappen); }
const HerstelStappen& Herstelstappen() { return g_herstel; }
void ZetOverzichtTonen(OverzichtTonen tonen) { g_overzicht = std::move(tonen); }
const OverzichtTonen& Overzichttonen() { return g_overzicht; }
void ZetOnlineAfbreken(OnlineAfbreken afbreken) { g_onlineAfbreken = std::move(afbreken); }
const OnlineAfbreken& Onlineafbreken() { return g_onlineAfbreken; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

namespace {
IdleWerk g_eerstePersonen;
GedcomExport g_gedcomExport;
GedcomImport g_gedcomImport;
ControleStappen g_controles;
} // namespace

void ZetEerstePersonen(IdleWerk invoeren) { g_eerstePersonen = std::move(invoeren); }
const IdleWerk& Eerstepersonen() { return g_eerstePersonen; }
void ZetGedcomExport(GedcomExport exporteer) { g_gedcomExport = std::move(exporteer); }
const GedcomExport& Gedcomexport() { return g_gedcomExport; }
void ZetGedcomImport(GedcomImport importeer) { g_gedcomImport = std::move(importeer); }
const GedcomImport& Gedcomimport() { return g_gedcomImport; }
void ZetControleStappen(ControleStappen stappen) { g_controles = std::move(stappen); }
const ControleStappen& Controlestappen() { return g_controles; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

namespace {
RapportStarter g_rapportStarter;
} // namespace

void ZetRapportStarter(RapportStarter starter) { g_rapportStarter = std::move(starter); }
const RapportStarter& Rapportstarter() { return g_rapportStarter; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

namespace {
WaardenlijstMaker g_waardenlijst;
IdleWerk g_wizard;
BonusAanbod g_bonus;
} // namespace

void ZetWaardenlijstMaker(WaardenlijstMaker maker) { g_waardenlijst = std::move(maker); }
const WaardenlijstMaker& Waardenlijstmaker() { return g_waardenlijst; }
void ZetRapportWizard(IdleWerk wizard) { g_wizard = std::move(wizard); }
const IdleWerk& Rapportwizard() { return g_wizard; }
void ZetBonusAanbod(BonusAanbod aanbod) { g_bonus = std::move(aanbod); }
const BonusAanbod& Bonusaanbod() { return g_bonus; }

} // namespace HoofdvensterDelen

namespace HoofdvensterDelen {

void NietBeschikbaar(const QString& opdracht)
{
    StwLog::Log(opdracht + QStringLiteral(" niet uitgevoerd (niet beschikbaar)"));
    ShowInformation(Vertaal(opdracht) + QStringLiteral(": ") +
                    Vertaal(QStringLiteral("deze functie is niet beschikbaar")) + QLatin1Char('.'));
}

} // namespace HoofdvensterDelen
