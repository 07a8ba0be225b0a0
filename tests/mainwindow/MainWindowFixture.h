#pragma once
// The main window's tests: a program folder and settings of their own, the
// window layer's hooks, the question dialog answered by a recorder, and every
// part of the main window that a test installs taken out again afterwards.

#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/Opslaan.h"
#include "mainwindow/Programma.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/Zijvensters.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/CurrentProfile.h"
#include "settings/SettingsFixture.h"
#include "ui/TFrmLog.h"
#include "ui/TdlgQuestion.h"

#include <QStringList>

class MainWindowFixture : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        Programma::InstalleerHooks();
        // The restore's real steps show a modal dialog: a test that restores installs its own.
        HoofdvensterDelen::ZetHerstelStappen({});
        Opslaan::ZetLocatieVrager({});
        HoofdvensterDelen::ZetGedcomExport({});
        // The import dialog is modal: a test that imports installs the program's hook again.
        m_programmaImport = HoofdvensterDelen::Gedcomimport();
        HoofdvensterDelen::ZetGedcomImport({});
        // The first persons' entry shows the relation dialog modally.
        HoofdvensterDelen::ZetEerstePersonen({});
        // A change of the font size would start the test program anew.
        TFrmPersoon::ZetHerstarter([] {});
        HoofdvensterDelen::ZetRapportStarter({});
        m_vorigeHook = SetQuestionDialogHook([this](const QuestionRequest& request) {
            m_meldingen.append(request.text);
            return QuestionAnswer{7, false};
        });
        m_vorigeToetsen = SetShiftStateSource([this] { return m_toetsen; });
        Nsprogrammasettings::SetCurrentProfile(QStringLiteral("Proef.ini"));
    }

    void TearDown() override
    {
        Zijvensters::Leegmaken();
        HoofdvensterDelen::ZetPersoonMaker({});
        HoofdvensterDelen::ZetPaginaMaker({});
        HoofdvensterDelen::ZetKaderMaker({});
        HoofdvensterDelen::ZetZweefMaker({});
        HoofdvensterDelen::ZetBestandOpener({});
        HoofdvensterDelen::ZetOnlineStap({});
        HoofdvensterDelen::ZetMonitorVernieuwing({});
        HoofdvensterDelen::ZetUpdateDialoog({});
        HoofdvensterDelen::ZetHerzoeken({});
        HoofdvensterDelen::ZetZijvensterOpener({});
        HoofdvensterDelen::ZetHerstelStappen({});
        Opslaan::ZetLocatieVrager({});
        HoofdvensterDelen::ZetEerstePersonen({});
        HoofdvensterDelen::ZetGedcomExport({});
        HoofdvensterDelen::ZetGedcomImport({});
        HoofdvensterDelen::ZetRapportStarter({});
        TFrmPersoon::ZetHerstarter({});
        SetIdleHandler({});
        delete TFrmLog::Instance();
        SetShiftStateSource(m_vorigeToetsen);
        SetQuestionDialogHook(m_vorigeHook);
        SettingsFixture::TearDown();
    }

    TShiftState m_toetsen = 0;
    QStringList m_meldingen;
    // The GEDCOM import hook Programma::InstalleerHooks installed.
    HoofdvensterDelen::GedcomImport m_programmaImport;

private:
    QuestionDialogHook m_vorigeHook;
    ShiftStateSource m_vorigeToetsen;
};
