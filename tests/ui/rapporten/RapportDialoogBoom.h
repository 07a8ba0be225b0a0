#pragma once
// A small tree for runs of the report dialog: one person, "Piet" (number 1);
// report output goes to a temporary folder, question boxes are answered yes and
// their texts kept, the details pane starts hidden.

#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "ui/rapporten/TRapport.h"

#include <QString>
#include <QStringList>

#include <memory>

class RapportDialoogBoom : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        Persoon(1, GeslachtMan, [&](PERSOON& p) { p.Voornamen = first; });
        Laad();
        reportPath = nsStirwenSettings::PreferencesReportPath.Report;
        nsStirwenSettings::PreferencesReportPath.Report = out.Path() + u'/';
        previous = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            boxes.append(r.text);
            return QuestionAnswer{6, false};
        });
        TRapport::ZetDetailsGetoond(false);
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(previous);
        nsStirwenSettings::PreferencesReportPath.Report = reportPath;
        KleineBoom::TearDown();
    }

    TempDir dir;
    TempDir out;
    std::unique_ptr<TRapport> dialog;
    QStringList boxes;
    QuestionDialogHook previous;
    QString reportPath;
};
