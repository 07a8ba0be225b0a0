#pragma once
// A test of the import with the program's handler table: GEDCOM records
// (after a header) imported into a new tree, which is then opened; with the
// checks every such import must pass: the relation index holds only entries
// of persons of the tree, each with its mirror, in order.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "support/TempDir.h"
#include "tree/RelatieIndexBestand.h"
#include "tree/StamboomIndexen.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class GedcomBoomImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstalleerGedcomHandlers(reader);
        nsStamboomSettings::Settings().Reference = 0;
    }

    // The records after a header naming the program (empty: none).
    bool Importeer(const QString& records, const QString& programma = QString())
    {
        log.clear();
        QString kop = QStringLiteral("0 HEAD\n");
        if (!programma.isEmpty()) kop += QStringLiteral("1 SOUR ") + programma + u'\n';
        kop += QStringLiteral("1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n");
        opties.gedcomPad = dir.WriteText(QStringLiteral("in%1.ged").arg(++m_nummer),
                                         kop + records + QStringLiteral("0 TRLR\n"));
        return ImporteerBestand(opties.gedcomPad);
    }
    bool ImporteerBestand(const QString& pad)
    {
        opties.gedcomPad = pad;
        opties.boomPad = dir.FilePath(QStringLiteral("doel/Boom%1.stwf").arg(++m_nummer));
        boom.reset();
        if (!run.Run(opties)) return false;
        boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(opties.boomPad, false)) return false;
        IndexIsGaaf();
        return true;
    }

    // Every entry of the relation index: of persons of the tree, with its
    // mirror, in the index's order.
    void IndexIsGaaf()
    {
        std::vector<RELATIE_IDX> alle;
        boom->RelatieIdx.Doorloop([&alle](const RELATIE_IDX* e, std::uint32_t n) { alle.assign(e, e + n); });
        for (std::size_t i = 0; i < alle.size(); ++i) {
            const RELATIE_IDX& e = alle[i];
            EXPECT_TRUE(boom->Personenlijst().Bevat(e.Persoon)) << "entry " << i << " person " << e.Persoon;
            EXPECT_TRUE(boom->Personenlijst().Bevat(e.AnderePersoon))
                << "entry " << i << " other person " << e.AnderePersoon;
            EXPECT_TRUE(boom->RelatieIdx.ZoekExact(e.Spiegel()).has_value())
                << "entry " << i << " (" << e.Persoon << ", " << e.AnderePersoon << ", type " << e.Type
                << ") has no mirror";
            if (i) {
                EXPECT_LE(StamboomOrde::Relaties(alle[i - 1], e), 0) << "entry " << i << " out of order";
            }
        }
    }

    std::vector<RELATIE_IDX> Relaties(std::uint32_t persoon, std::int16_t type)
    {
        std::vector<RELATIE_IDX> uit;
        for (const RELATIE_IDX& e : boom->RelatiesVan(persoon))
            if (e.Type == type) uit.push_back(e);
        return uit;
    }
    std::uint32_t AantalRelaties()
    {
        std::uint32_t n = 0;
        boom->RelatieIdx.Doorloop([&n](const RELATIE_IDX*, std::uint32_t count) { n = count; });
        return n;
    }
    // The relation record of a code, unread fields 0; false when there is none.
    bool Huwelijk(std::uint32_t code, HUWELIJK& uit)
    {
        uit = HUWELIJK();
        const HUWELIJK_IDX entry = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
        if (code == 0 || entry.RelatieCode != code) return false;
        return boom->Huwelijken.LeesRecordUitDataBestand(uit, entry.Record) == objDataFile::LeesOk;
    }
    QString T(stwf store, std::uint32_t id, bool alias = false)
    {
        return id ? boom->Tekstbestand(store)->Tekst(id, alias) : QString();
    }
    static std::uint32_t Datum(const char* tekst)
    {
        std::uint32_t d = 0;
        Gedcom::ParseDate(QString::fromLatin1(tekst), d);
        return d;
    }
    QStringList Overslag() const { return OverslagRegels(opties); }
    bool Gelogd(const QString& deel) const
    {
        for (const QString& regel : log)
            if (regel.contains(deel)) return true;
        return false;
    }
    std::string Log() const { return log.join(u'\n').toStdString(); }

    TempDir dir;
    Gedcom reader;
    GedcomImport run{reader};
    GedcomImportOpties opties;
    std::unique_ptr<Stamboom> boom;
    ImportTestOmgeving omgeving{run};
    QStringList& log = omgeving.log;

private:
    int m_nummer = 0;
};
