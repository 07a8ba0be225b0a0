#pragma once
// An open small tree with the notes window's surroundings: the program folder
// (where "rubriek.dat" lives) in a folder of the test, messages and questions
// recorded and answered, the SHIFT key set by the test.

#include "base/nsStirwen.h"
#include "platform/VclTypes.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "store/StoreFileSupport.h"
#include "support/TempDir.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "tree/StamboomOpslag.h"

#include <QStringList>

class AantekeningBoomFixture : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        nsStirwen::ZetProgramFolder(map.Path());
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{antwoord, false};
        });
        m_shift = ZetShiftStateSource([this] { return shift; });
        // The store's messages reach the user as the program installs them.
        m_sink = StoreSupport::ZetErrorSink([](const QString& message) { ::ShowError(message); });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(m_vraag);
        ZetShiftStateSource(m_shift);
        StoreSupport::ZetErrorSink(m_sink);
        nsStirwen::ZetProgramFolder(QString());
        nsStirwen::ReadOnlyMode = false;
        KleineBoom::TearDown();
    }

    QString NotitieBestand() const { return boom->AantekeningBestand().FileName(); }
    // Writes the notes-tree file as the store writes it.
    void SchrijfNotities(const AantekeningBoom& notities)
    {
        ASSERT_TRUE(boom->AantekeningBestand(&notities).WriteTree());
    }
    std::int32_t Tekst(const QString& tekst)
    {
        return std::int32_t(KleineBoom::Tekst(stwf::Aantekening, tekst));
    }
    QString TekstVan(std::int32_t nummer) const
    {
        return nummer > 0 ? boom->Tekstbestand(stwf::Aantekening)->Tekst(std::uint32_t(nummer)) : QString();
    }
    AantekeningBoom LeesNotities() const
    {
        AantekeningBoom uit;
        const QByteArray bytes = ReadFileBytes(NotitieBestand());
        EXPECT_TRUE(AantekeningFile::Lees(bytes, nullptr, &uit));
        return uit;
    }

    TempDir map;
    QStringList meldingen;
    int antwoord = 6;
    TShiftState shift = 0;

private:
    QuestionDialogHook m_vraag;
    ShiftStateSource m_shift;
    StoreSupport::MessageSink m_sink;
};
