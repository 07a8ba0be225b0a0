#pragma once
// The main window's tests: a program folder and settings of their own, the
// window layer's hooks, the question dialog answered by a recorder, and the
// main window's services of the test (a test changes them in
// m_hoofdvensterDiensten, which the windows it makes share).

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/Programma.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/Zijvensters.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/CurrentProfile.h"
#include "settings/SettingsFixture.h"
#include "support/HoofdvensterDienstenVoorTest.h"
#include "ui/TFrmLog.h"
#include "ui/TdlgQuestion.h"

#include <QStringList>

class MainWindowFixture : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        HoofdvensterDiensten programma = Programma::InstalleerHooks();
        // The restore's real steps, the export and import dialogs, the first
        // persons' entry and the report run are modal: a test that needs one
        // installs its own (the import: the program's hook again).
        m_programmaImport = programma.ImporteerGedcom;
        m_hoofdvensterDiensten = HoofdvensterDienstenVoorTest(std::move(programma));
        m_vorigeHook = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            m_meldingen.append(request.text);
            return QuestionAnswer{7, false};
        });
        m_vorigeToetsen = ZetShiftStateSource([this] { return m_toetsen; });
        Nsprogrammasettings::ZetCurrentProfile(QStringLiteral("Proef.ini"));
    }

    void TearDown() override
    {
        Zijvensters::Leegmaken();
        m_hoofdvensterDiensten.reset();
        ZetIdleHandler({});
        delete TFrmLog::Instance();
        ZetShiftStateSource(m_vorigeToetsen);
        ZetQuestionDialogHook(m_vorigeHook);
        SettingsFixture::TearDown();
    }

    TShiftState m_toetsen = 0;
    QStringList m_meldingen;
    // The services the test's windows are made with.
    std::shared_ptr<HoofdvensterDiensten> m_hoofdvensterDiensten;
    // The GEDCOM import hook Programma::InstalleerHooks installed.
    HoofdvensterDelen::GedcomImport m_programmaImport;

private:
    QuestionDialogHook m_vorigeHook;
    ShiftStateSource m_vorigeToetsen;
};
