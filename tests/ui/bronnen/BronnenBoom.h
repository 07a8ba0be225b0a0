#pragma once
// A small open tree with twelve sources in its source list, for the tests of
// the source frames and the source-linking dialog: types that repeat, archives
// typed in two cases (the note store keeps one text for both), a note that holds
// markup. The source list settings start at their defaults; messages and the
// Shift key are recorded and set by the test.

#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "tree/StamboomOpslag.h"

#include <QStringList>

#include <vector>

class BronnenBoom : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        auto& instellingen = Nsprogrammasettings::ProgramSettings;
        m_lijst = instellingen.SourceList;
        m_connect = instellingen.Connect;
        instellingen.SourceList = {};
        auto& tabel = instellingen.SourceList.Columns;
        const std::int32_t zichtbaar[] = {0, 100, 150, 75, 640};
        const std::int32_t onthouden[] = {60, 100, 150, 75, 640};
        for (int i = 0; i < 5; ++i) {
            tabel.ColumnOrder[i] = i;
            tabel.ColumnVWidth[i] = zichtbaar[i];
            tabel.ColumnWidth[i] = onthouden[i];
        }
        ZetSleutels({2, 5});
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{1, false};
        });
        m_shift = ZetShiftStateSource([this] { return shift; });
        // number, type, archive, deed, note
        Bron(1, 0, "Archief Delft", 10, "Akte geboorte Jan");
        Bron(2, 0, "archief delft", 11, "Akte geboorte Piet");
        Bron(3, 2, "Gemeentearchief", 0, "<b>vet</b> & meer");
        Bron(4, 7, "Noord-Hollands Archief", 200, "Overlijden Klaas");
        Bron(5, 7, "noord-hollands archief", 201, "Overlijden Marie");
        Bron(6, 4, "Regionaal Archief", 55, "Huwelijk A en B");
        Bron(7, 9, "Zeeuws Archief", 7, "Begraven te Goes");
        Bron(8, 10, "Brabants Historisch", 0, "Feit over beroep");
        Bron(9, 11, "", 300, "Kerkboek");
        Bron(10, 1, "Archief Eemland", 12, "Aangifte Jan");
        Bron(11, 3, "West-Brabants", 99, "Ondertrouw C");
        Bron(12, 8, "Utrechts Archief", 400, "Aangifte Klaas");
        boom->SorteerBronnen();
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(m_vraag);
        ZetShiftStateSource(m_shift);
        Nsprogrammasettings::ProgramSettings.SourceList = m_lijst;
        Nsprogrammasettings::ProgramSettings.Connect = m_connect;
        nsStirwen::ReadOnlyMode = false;
        KleineBoom::TearDown();
    }

    void Bron(std::int32_t nummer, std::int32_t type, const char* archief, std::int32_t akte,
              const char* notitie)
    {
        BRON b(nummer);
        b.Type = type;
        b.Archief = *archief ? Tekst(stwf::Notitie, QString::fromUtf8(archief)) : 0;
        b.Akte = akte;
        b.Notitie = Tekst(stwf::Notitie, QString::fromUtf8(notitie));
        // The program writes no source records yet: the tree's list is filled
        // as opening fills it from the file, the tree owning the records.
        b.Slot = nummer - 1;
        boom->Bronnen.Add(new BRON(b));
    }
    static void ZetSleutels(std::vector<std::int32_t> sleutels)
    {
        auto& sort = Nsprogrammasettings::ProgramSettings.SourceList.Columns.ColumnSort;
        sleutels.resize(5, 0);
        std::copy(sleutels.begin(), sleutels.end(), sort);
    }
    static std::vector<std::int32_t> Sleutels()
    {
        const auto& sort = Nsprogrammasettings::ProgramSettings.SourceList.Columns.ColumnSort;
        return {std::begin(sort), std::end(sort)};
    }
    // The numbers of the tree's source list in its order.
    std::vector<std::int32_t> Volgorde() const
    {
        std::vector<std::int32_t> nummers;
        for (std::uint32_t i = 0; i < boom->Bronnen.Count(); ++i)
            nummers.push_back(boom->Bronnen[i]->Nummer);
        return nummers;
    }
    std::uint32_t NotitieAantal() const { return boom->Tekstbestand(stwf::Notitie)->Count(); }

    QStringList meldingen;
    TShiftState shift = 0;

private:
    Nsprogrammasettings::TListGrid<Nsprogrammasettings::SourceListColumns> m_lijst;
    Nsprogrammasettings::TWindowPos m_connect;
    QuestionDialogHook m_vraag;
    ShiftStateSource m_shift;
};
