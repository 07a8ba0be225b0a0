#pragma once
// A small open tree for the checker's tests: persons, partner relations with
// their records, children, birth and death records and facts, and the checker
// run over it through both sources (the tree itself and the check image),
// which must give the same text.

#include "checks/ControleBeeld.h"
#include "checks/ControleBron.h"
#include "checks/afControle.h"
#include "dates/objDate.h"

#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

inline std::uint32_t D(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}
inline std::uint32_t Jaar(int jaar)
{
    return objDate::Pack(std::uint32_t(jaar), 0, 0, objDate::Exact, false);
}
// A day and month whose year is not known.
inline std::uint32_t JaarOnbekend(int dag, int maand)
{
    return objDate::Pack(objDate::YearUnknown, std::uint32_t(maand), std::uint32_t(dag), objDate::Exact,
                         false);
}

class ControleBoom : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        opties.Check.AgeLimit = 100;
        opties.Vandaag = D(15, 12, 2026);
    }

    Nsprogrammasettings::TCheck& O() { return opties.Check; }

    void Partner(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint16_t vorm = 0,
                 std::uint32_t ondertrouw = 0, std::uint32_t begin = 0, std::uint32_t kerk = 0,
                 std::uint32_t einde = 0)
    {
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(a);
        h.Persoon2 = static_cast<std::int32_t>(b);
        h.Relatievorm = vorm;
        h.OndertrouwDatum = ondertrouw;
        h.RelatieDatum = begin;
        h.KerkDatum = kerk;
        h.ScheidingDatum = einde;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    }
    void Kind(std::uint32_t ouder, std::uint32_t kind, std::int32_t subsoort = SubsoortBiologisch)
    {
        Ouder(kind, ouder, subsoort);
    }
    void Feit(std::uint32_t persoon, std::uint32_t begin, std::uint32_t einde)
    {
        FEIT f;
        f.Soort = FeitBeroep;
        f.BeginDatum = begin;
        f.EindDatum = einde;
        ASSERT_NE(boom->FeitToevoegen(persoon, LinkSoortPersoon, f, false), 0u);
    }

    // The findings text of the person through the tree and through the image;
    // the two must agree.
    QString Uitkomst(std::uint32_t nummer)
    {
        BoomControleBron bron(*boom);
        afControle viaBoom(opties);
        viaBoom.SetDataFile(&bron);
        const QString tekst = viaBoom.CheckPerson(static_cast<std::int32_t>(nummer));
        ControleBeeld beeld;
        EXPECT_TRUE(beeld.Bouw(*boom));
        afControle viaBeeld(opties);
        viaBeeld.SetDataFile(&beeld);
        EXPECT_EQ(viaBeeld.CheckPerson(static_cast<std::int32_t>(nummer)), tekst);
        return tekst;
    }
    // The finding lines, without the label line; checks the layout.
    QStringList Bevindingen(std::uint32_t nummer)
    {
        const QString tekst = Uitkomst(nummer);
        if (tekst.isEmpty()) return {};
        EXPECT_TRUE(tekst.endsWith(QStringLiteral("\r\n")));
        QStringList regels = tekst.split(QStringLiteral("\r\n"));
        regels.removeLast();
        EXPECT_EQ(regels.value(0), boom->PersoonLabel(boom->GeefPersoon(nummer), false));
        regels.removeFirst();
        return regels;
    }
    QString Dubbel(std::uint32_t a, std::uint32_t b)
    {
        BoomControleBron bron(*boom);
        afControle viaBoom(opties);
        viaBoom.SetDataFile(&bron);
        const QString tekst =
            viaBoom.CheckDuplicate(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
        ControleBeeld beeld;
        EXPECT_TRUE(beeld.Bouw(*boom));
        afControle viaBeeld(opties);
        viaBeeld.SetDataFile(&beeld);
        EXPECT_EQ(viaBeeld.CheckDuplicate(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)), tekst);
        return tekst;
    }

    ControleOpties opties;
};
