// The finding rows and their log lines: the layout of every kind of row.

#include "checks/ControleRegel.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks what the row builders return: a finding holds a row (up to three numbers and a text) and
// a log line that is worded separately from it. A table compares both parts exactly for each kind
// of finding. The other tests take the label used for an absent person, the call that logs a
// finding and stores its row, and the fixed lines around a run. L1 and L2 stand in for person
// labels, so no tree is needed.
const QString L1 = QStringLiteral("Jan Jansen (1850-1920)");
const QString L2 = QStringLiteral("Jan Jansen (1850)");

struct RijGeval
{
    // Shown in the failure trace, since the cases share one loop.
    const char* naam;
    ControleMelding melding;
    CONTROLE_REGEL regel;
    // The whole log line, compared exactly. For a clash of codes or numbers it is shorter than the
    // row's text and leaves out the labels.
    QString log;
};

} // namespace

TEST(ControleRegel, ElkeSoortRijHeeftZijnIndelingEnLogregel)
{
    const QString persoonTekst = L1 + QStringLiteral("\r\nGeslacht niet bekend\r\n");
    const QString dubbelTekst =
        L1 + QStringLiteral("\r\n") + L2 + QStringLiteral("\r\nPersonen mogelijk gelijk.");
    // The last argument of the two clash builders adds detail to the row only: with true the text
    // gains "(4711)" or "Records# 2 en 8", while the log line stays the same as with false.
    const RijGeval gevallen[] = {
        {"persoon", ControleRegels::PersoonRegels(12, persoonTekst), CONTROLE_REGEL(12, 0, 0, persoonTekst),
         QStringLiteral("Controle persoon [12]: ") + persoonTekst},
        {"dubbel", ControleRegels::Dubbel(12, 13, dubbelTekst), CONTROLE_REGEL(12, 13, 0, dubbelTekst),
         QStringLiteral("Controle persoon [12] en [13]: ") + dubbelTekst},
        {"oudercodes", ControleRegels::OuderCodes(7, L1, QStringLiteral("Ouderrelatie zonder kind")),
         CONTROLE_REGEL(7, 0, 0, L1 + QStringLiteral("\r\nOuderrelatie zonder kind")),
         QStringLiteral("Controle persoon [7] ") + L1 + QStringLiteral("\r\nOuderrelatie zonder kind")},
        {"relatiecode", ControleRegels::RelatiecodeNietUniek(3, 9, L1, L2, 4711, false),
         CONTROLE_REGEL(3, 9, 0,
                        L1 + QStringLiteral("\r\n") + L2 + QStringLiteral("\r\nRelatiecode niet uniek")),
         QStringLiteral("Controle persoon [3] en [9]: relatiecode niet uniek")},
        {"relatiecode test", ControleRegels::RelatiecodeNietUniek(3, 9, L1, L2, 4711, true),
         CONTROLE_REGEL(
             3, 9, 0, L1 + QStringLiteral("\r\n") + L2 + QStringLiteral("\r\nRelatiecode niet uniek (4711)")),
         QStringLiteral("Controle persoon [3] en [9]: relatiecode niet uniek")},
        {"intern nummer", ControleRegels::InternNummerNietUniek(5, L2, L1, 2, 8, false),
         CONTROLE_REGEL(5, 5, 0,
                        L2 + QStringLiteral("\r\n") + L1 + QStringLiteral("\r\nIntern nummer niet uniek: 5")),
         QStringLiteral("Controle persoon [5] en [5]: intern nummer niet uniek")},
        {"intern nummer test", ControleRegels::InternNummerNietUniek(5, L2, L1, 2, 8, true),
         CONTROLE_REGEL(5, 5, 0,
                        L2 + QStringLiteral("\r\n") + L1 +
                            QStringLiteral("\r\nIntern nummer niet uniek: 5. Records# 2 en 8")),
         QStringLiteral("Controle persoon [5] en [5]: intern nummer niet uniek")},
    };
    for (const RijGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        EXPECT_EQ(g.melding.Regel, g.regel);
        EXPECT_EQ(g.melding.Logregel(), g.log);
    }
}

TEST(ControleRegel, OntbrekendePersoonInRelatiecoderijHeetOnbekendMetNummer)
{
    // The number is used only when there is no label: nullopt with 41 gives "Persoon onbekend 41",
    // L1 with 41 gives L1 unchanged.
    const QString regel = ControleRegels::PersoonOfOnbekend(std::nullopt, 41);
    EXPECT_EQ(regel, QStringLiteral("Persoon onbekend 41"));
    EXPECT_EQ(ControleRegels::PersoonOfOnbekend(L1, 41), L1);
    // Both rows of the clash carry both numbers, the missing one's line included.
    const ControleMelding m = ControleRegels::RelatiecodeNietUniek(41, 3, regel, L1, 9, false);
    // The numbers stay in the order of the call, 41 before 3; they are not sorted.
    EXPECT_EQ(m.Regel.Persoon1, 41);
    EXPECT_EQ(m.Regel.Persoon2, 3);
    EXPECT_TRUE(
        m.Regel.Tekst.startsWith(QStringLiteral("Persoon onbekend 41\r\n") + L1 + QStringLiteral("\r\n")));
}

TEST(ControleRegel, MeldenSchrijftDeLogregelEnVoegtDeRijToe)
{
    // The capture has to exist before Meld is called, or the line would be written before anyone
    // listens.
    LogCapture log;
    std::vector<CONTROLE_REGEL> rijen;
    ControleRegels::Meld(ControleRegels::PersoonRegels(4, L1 + QStringLiteral("\r\nX\r\n")), rijen);
    // An assertion that ends the test, because the next line reads rijen[0].
    ASSERT_EQ(rijen.size(), 1u);
    EXPECT_EQ(rijen[0].Persoon1, 4);
    EXPECT_TRUE(log.Contains(QStringLiteral("Controle persoon [4]: ") + L1));
}

TEST(ControleRegel, LogregelsVanEenRun)
{
    // These four texts are literal; the run tests compare some of them again as part of whole
    // logs, so a change of wording touches both places.
    EXPECT_EQ(ControleRegels::Start(), QStringLiteral("CONTROLEER ALLE PERSONEN: START"));
    EXPECT_EQ(ControleRegels::Einde(), QStringLiteral("CONTROLEER ALLE PERSONEN: EINDE"));
    EXPECT_EQ(ControleRegels::GeenBevindingen(),
              QStringLiteral("Controle personen: geen fouten of waarschuwingen"));
    EXPECT_EQ(ControleRegels::Onderbroken(), QStringLiteral("Controle personen: onderbroken door gebruiker"));
}
