#pragma once
// The main window with a real tree: generated trees saved to disk, the question
// dialog answered per question text, and the window made on first use.

#include "MainWindowFixture.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/TFrmPersoon.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <memory>

class BoomVensterFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Closing the main window would end the test run's event handling.
        QApplication::setQuitOnLastWindowClosed(false);
        // The profile in use is the one the settings are written to, as after start-up.
        m_vorigProfiel = nsStirwen::UserSettingsFile();
        nsStirwen::ZetUserSettingsFile(Nsprogrammasettings::ProgramSettings.Profile.Ini);
        ZetQuestionDialogHook([this](const QuestionRequest& request) {
            m_meldingen.append(request.text);
            return m_antwoorden.value(request.text, QuestionAnswer{7, false});
        });
    }

    void TearDown() override
    {
        m_venster.reset();
        TFrmPersoon::Sluiten = false;
        TFrmPersoon::Vullen = false;
        nsStirwen::ProgramEnding = false;
        nsStirwen::ZetUserSettingsFile(m_vorigProfiel);
        MainWindowFixture::TearDown();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    TFrmPersoon& Venster()
    {
        if (!m_venster) m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        return *m_venster;
    }

    // Serves the relatives worker's calls until it has handed over (or ended);
    // false when it still runs after 20 seconds.
    bool WachtOpVerwanten()
    {
        QElapsedTimer klok;
        klok.start();
        while (Venster().HeeftWerker(TFrmPersoon::Werker::Verwanten) && klok.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return !Venster().HeeftWerker(TFrmPersoon::Werker::Verwanten);
    }

    // A generated tree of n persons saved at the file name in the test folder,
    // with start person *start (the person at display position n / 2); closed.
    QString BewaardeBoom(const QString& naam, std::uint32_t n, std::uint32_t* start = nullptr)
    {
        const QString pad = m_dir.FilePath(naam);
        auto boom = MaakGevuldeBoom(pad, n);
        if (!boom) return {};
        const std::uint32_t nummer = boom->Personenlijst().SortedAt(n / 2);
        if (start) *start = nummer;
        boom->Eigenschappen.HuidigePersoon = nummer;
        EXPECT_TRUE(boom->BoomBewaren());
        EXPECT_TRUE(boom->SchrijfHeader());
        return pad;
    }

    std::unique_ptr<TFrmPersoon> m_venster;
    QHash<QString, QuestionAnswer> m_antwoorden;

private:
    QString m_vorigProfiel;
};
