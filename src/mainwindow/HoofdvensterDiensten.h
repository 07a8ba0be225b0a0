#pragma once
// What the main window needs of later parts of the program, in one object:
// Programma::InstalleerHooks builds it at start-up and hands it to the main
// window's constructor; a test builds its own. Every entry may be empty; the
// window then skips what it would do with it (and where the user asked for it,
// the log says so). The kinds of the entries are in mainwindow/HoofdvensterDelen.h.

#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/Opslaan.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "online/ThreadQuarn.h"

#include <QString>

#include <map>

struct HoofdvensterDiensten
{
    // The assembled person of a number, the person pages, the person-list
    // frame and the hover windows; the last three are made by the window's
    // constructor.
    HoofdvensterDelen::PersoonMaker MaakPersoon;
    HoofdvensterDelen::PaginaMaker MaakPaginas;
    HoofdvensterDelen::KaderMaker MaakKader;
    HoofdvensterDelen::ZweefMaker MaakZweef;

    // The application-wide windows besides the main window, by the name of
    // their class (HoofdvensterDelen::VensterMaker).
    std::map<QString, HoofdvensterDelen::VensterMaker> Vensters;
    // The maker of a class; none when no part supplies one.
    HoofdvensterDelen::VensterMaker Venster(const QString& klasse) const
    {
        const auto gevonden = Vensters.find(klasse);
        return gevonden == Vensters.end() ? HoofdvensterDelen::VensterMaker() : gevonden->second;
    }

    // The open command's opening of a file, and the progress window of an opening.
    HoofdvensterDelen::BestandOpener OpenBestand;
    HoofdvensterDelen::VoortgangMaker MaakVoortgang;
    // The idle pass: the online step, the monitor refresh and the update dialog.
    HoofdvensterDelen::IdleWerk OnlineStap;
    HoofdvensterDelen::IdleWerk MonitorVernieuwing;
    HoofdvensterDelen::IdleWerk UpdateDialoog;
    // The persons whose match pages were opened, back on the online-search queue.
    HoofdvensterDelen::Herzoeken Herzoeken;
    // The side-window commands, also the reopening at start-up.
    HoofdvensterDelen::ZijvensterOpener OpenZijvenster;
    // The side windows' makers by kind (Zijvensters::Soort); a kind without
    // one says that it is not available.
    std::map<int, Zijvensters::Maker> ZijvensterMakers;
    // The maker of a kind; none when no part supplies one.
    Zijvensters::Maker MaakZijvenster(int soort) const
    {
        const auto gevonden = ZijvensterMakers.find(soort);
        return gevonden == ZijvensterMakers.end() ? Zijvensters::Maker() : gevonden->second;
    }
    // The relative selected on the relatives page, for "Verwantschap...".
    Zijvensters::GekozenVerwant GekozenVerwant;

    // The backup of the open tree and the pruning of the older backups.
    HoofdvensterDelen::KopieMaker MaakKopie;
    HoofdvensterDelen::KopieenOpruimer RuimKopieenOp;
    // The restore of a backup archive (all four steps or none).
    HoofdvensterDelen::TerugzetStappen Terugzetten;
    // An HTML page in a preview window.
    HoofdvensterDelen::OverzichtTonen ToonOverzicht;
    // The online-search worker cut off when a tree closes.
    HoofdvensterDelen::OnlineAfbreken BreekOnlineAf;

    // The first persons of a tree made with the New command.
    HoofdvensterDelen::IdleWerk EerstePersonen;
    // The GEDCOM export and import dialogs.
    HoofdvensterDelen::GedcomExport ExporteerGedcom;
    HoofdvensterDelen::GedcomImport ImporteerGedcom;
    // The data check, the clean-up and the file check and repair.
    HoofdvensterDelen::ControleStappen Controles;

    // The report run, the value-list window, the report wizard and the
    // bonus-reports offer.
    HoofdvensterDelen::RapportStarter StartRapport;
    HoofdvensterDelen::WaardenlijstMaker MaakWaardenlijst;
    HoofdvensterDelen::IdleWerk RapportWizard;
    HoofdvensterDelen::BonusAanbod BiedBonusAan;

    // The dialogs the commands ask the user through; none: the standard one
    // (the file dialogs, the dialog's own exec()). The save-as target has no
    // standard: without one save-as does nothing.
    HoofdvensterDelen::OpenKiezer KiesOpenBestand;
    HoofdvensterDelen::MateriaalKiezer KiesMateriaal;
    HoofdvensterDelen::KopieDoelKiezer KiesKopieDoel;
    Opslaan::LocatieVrager VraagLocatie;
    HoofdvensterDelen::FeitDialoogRun RunFeitDialoog;
    HoofdvensterDelen::GroepDialoogRun RunGroepDialoog;
    // The free space of the New command's target; none: DiskFreeBytes.
    HoofdvensterDelen::VrijeRuimte VrijeRuimteNieuw;
    // The restart after a change of the font size; none: no restart.
    HoofdvensterDelen::Herstarter Herstart;

    // After a change of the shown person's relations: its material buttons,
    // the restart of its relatives and its life course (none: the redisplay alone).
    HoofdvensterDelen::VensterStap VerversMateriaalKnoppen;
    HoofdvensterDelen::VensterStap HerstartVerwanten;
    HoofdvensterDelen::VensterStap BouwLevensloop;

    // The online matching's and the version management's entries, whether the
    // tree's online-search queue holds requests (none: taken as empty), and the
    // options of the online worker's starts (none: the running program's settings).
    OnlineDelen::Online Online;
    OnlineDelen::Versiebeheer Versiebeheer;
    HoofdvensterDelen::WachtrijVraag WachtrijVol;
    ThreadQuarn::OptiesMaker OnlineOpties;
};
