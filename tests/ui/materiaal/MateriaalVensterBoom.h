#pragma once
// A small tree with material for the material window's tests: files in the
// material folder (pictures, a PDF, a program, a desktop file, a link that
// leads out), records linked to persons 1 to 3, the material order installed
// and the material list settings at their defaults. Messages and the Shift key
// are recorded and set by the test.

#include "media/MateriaalBoom.h"
#include "media/MateriaalOrde.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "support/TempDir.h"
#include "ui/TdlgQuestion.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QImage>
#include <QStringList>

class MateriaalVensterBoom : public MateriaalBoom
{
protected:
    void SetUp() override
    {
        MateriaalBoom::SetUp();
        auto& instellingen = Nsprogrammasettings::ProgramSettings;
        m_lijst = instellingen.MaterialList;
        m_plek = instellingen.Material;
        Nsprogrammasettings::ResetMaterialListColumns();
        instellingen.MaterialList.SortLock = false;
        InstalleerMateriaalOrde();
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{1, false};
        });
        m_shift = ZetShiftStateSource([this] { return shift; });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(m_vraag);
        ZetShiftStateSource(m_shift);
        Nsprogrammasettings::ProgramSettings.MaterialList = m_lijst;
        Nsprogrammasettings::ProgramSettings.Material = m_plek;
        MateriaalBoom::TearDown();
    }

    QString Bestand(const QString& naam, const QByteArray& inhoud = "inhoud")
    {
        QFile f(materiaal.FilePath(naam));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhoud);
        return f.fileName();
    }
    QString Beeld(const QString& naam, const char* formaat = "PNG")
    {
        QImage beeld(QSize(40, 30), QImage::Format_RGB32);
        beeld.fill(Qt::red);
        EXPECT_TRUE(beeld.save(materiaal.FilePath(naam), formaat));
        return materiaal.FilePath(naam);
    }
    // The tree's material list in its order, by number.
    std::vector<std::int32_t> Orde() const
    {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0; i < boom->Materiaal.Count(); ++i) uit.push_back(boom->Materiaal[i]->Nummer);
        return uit;
    }
    ARCHIVE Record(std::int32_t nummer) const { return boom->Materiaal.Get(std::uint32_t(nummer)); }
    ARCHIVE_KOPPELING Link(std::uint32_t materiaal, std::uint32_t persoon) const
    {
        ARCHIVE_KOPPELING link;
        EXPECT_TRUE(boom->MateriaalKoppelingen.Zoek(materiaal, LinkSoortMateriaal, persoon, LinkSoortPersoon, link));
        return link;
    }
    QString TekstVan(std::uint32_t nummer) const
    {
        return nummer ? QString(boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(nummer)) : QString();
    }

    TempDir buiten;
    QStringList meldingen;
    TShiftState shift = 0;

private:
    Nsprogrammasettings::TListGrid<Nsprogrammasettings::MaterialListColumns> m_lijst;
    Nsprogrammasettings::TMaterial m_plek;
    QuestionDialogHook m_vraag;
    ShiftStateSource m_shift;
};
