// The run over the whole tree: the person pass in the run's own order, the
// duplicate test of neighbours, the three database passes, the rows and log
// lines in order; stops and failures that leave nothing; the markings.

#include "AlleControleOpties.h"
#include "ControleBoom.h"

#include "checks/ControleRun.h"
#include "platform/StwError.h"
#include "support/LogCapture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <map>

namespace {

// Runs the checks over small trees built in a test folder and compares the resulting rows, log
// lines and person order. A test sets its options, stores persons, loads the tree, adds links
// where needed and then runs, mostly through one helper that keeps the log and the order in the
// fixture. A hook called at numbered phases lets a test stop a run or make it fail at a chosen
// point. Later tests use the worker thread, the marking of persons as deceased and the progress
// count.
const QString kCrLf = QStringLiteral("\r\n");

class ControleRunTest : public ControleBoom
{
protected:
    // Options start from a fresh TCheck with an age limit of 100, and a test then switches on what
    // it needs. A row from another check would break the exact comparisons.
    void SetUp() override
    {
        ControleBoom::SetUp();
        opties.Check = Nsprogrammasettings::TCheck();
        opties.Check.AgeLimit = 100;
    }

    // The label is made from the record as it is found at the moment of the call, so a test that
    // takes a person off the list can fetch the label first.
    QString L(std::uint32_t n) { return boom->PersoonLabel(Rec(n), false); }

    // Runs the checks on this thread and ends the run; the rows and the log
    // lines of the checks.
    std::vector<CONTROLE_REGEL> Draai(ControleAfloop verwacht = ControleAfloop::Klaar,
                                      std::function<void(ControleRun&, int)> haak = {})
    {
        ControleRun run(*boom, opties, false);
        // The hook gets the run itself besides the phase number. It has to be set before Voer,
        // which is what calls it.
        if (haak) run.FaseHaak = [&](int fase) { haak(run, fase); };
        ControleVoortgang v;
        // Lets a hook reach the progress object of the current run and set its stop flag. It
        // points to a local, so it is cleared again before this method returns.
        voortgang = &v;
        LogCapture log;
        const ControleAfloop afloop = run.Voer(v);
        EXPECT_EQ(afloop, verwacht);
        volgorde = run.Volgorde();
        if (markeren) run.MarkeerVoorstellen(*boom);
        // Finishing comes before the log is read, because the closing lines must be among the
        // captured ones.
        auto rijen = run.Afronden(afloop);
        logregels.clear();
        logregels = Controleregels(log);
        voortgang = nullptr;
        return rijen;
    }

    // The check lines of the log, without the log's own prefix (time, thread).
    static QStringList Controleregels(const LogCapture& log)
    {
        QStringList uit;
        // Cuts each line at the first "Controle" or "CONTROLEER" and drops lines with neither. The
        // search is case sensitive, so the two words never match at the same place.
        for (const QString& regel : log.Lines()) {
            qsizetype i = regel.indexOf(QStringLiteral("Controle"));
            const qsizetype j = regel.indexOf(QStringLiteral("CONTROLEER"));
            // Takes the earlier of the two hits. With only "CONTROLEER" found, i is -1 and takes
            // over j; with neither, both are -1 and the line is skipped.
            if (i < 0 || (j >= 0 && j < i)) i = j;
            if (i >= 0) uit << regel.mid(i);
        }
        return uit;
    }

    // Every file of the test folder (the logs aside) with a digest of its bytes.
    QStringList Bestanden() const
    {
        QStringList uit;
        // Hidden files and subfolders count too, so a temporary file left behind by a stopped run
        // shows up as an extra entry.
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pad = it.next();
            // Log files grow with every run, so they can't be part of a before and after
            // comparison.
            if (pad.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive)) continue;
            QFile f(pad);
            if (!f.open(QIODevice::ReadOnly)) continue;
            // Path and digest together make a new, missing, renamed or changed file visible as a
            // difference between two lists.
            uit << pad + QLatin1Char(' ') +
                       QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        // The iterator promises no order, so two listings of the same folder are only comparable
        // once sorted.
        uit.sort();
        return uit;
    }
    std::vector<std::uint32_t> Lijstvolgorde() const
    {
        std::vector<std::uint32_t> uit;
        const objPersonenLijst& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            uit.push_back(lijst.SortedAt(i));
        return uit;
    }

    void Naam(PERSOON& p, const QString& achternaam, const QString& voornaam)
    {
        // Tekst stores the name and gives back its number; the person record holds numbers, not
        // text. The surname field is signed, hence the cast.
        p.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, achternaam));
        p.Voornamen = Tekst(stwf::Voornaam, voornaam);
    }

    bool markeren = false;
    ControleVoortgang* voortgang = nullptr;
    // The order in which the last run through Draai took the persons, which may differ from the
    // order of the person list.
    std::vector<std::uint32_t> volgorde;
    QStringList logregels;
};

} // namespace

TEST_F(ControleRunTest, EenNummerTweeKeerOpgeslagenGeeftEenRijMetBeideRecords)
{
    opties.Check.Database = true;
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtVrouw, [&](PERSOON& p) { Naam(p, QStringLiteral("Eerder"), QStringLiteral("Anna")); });
    Persoon(3, GeslachtMan);
    Persoon(2, GeslachtVrouw, [&](PERSOON& p) { Naam(p, QStringLiteral("Later"), QStringLiteral("Bep")); });
    Laad();
    // Looking up number 2 finds the record stored first. The second one can't be reached by
    // number, so its label is made below from a record filled with the same sex and names.
    const QString eerder = L(2);
    PERSOON_REC later;
    later.Persoon = PERSOON(2);
    later.Persoon.Geslacht = GeslachtVrouw;
    Naam(later.Persoon, QStringLiteral("Later"), QStringLiteral("Bep"));
    const QString laterLabel = boom->PersoonLabel(later, false);
    // With equal labels the test could not tell which record comes first in the row.
    ASSERT_NE(eerder, laterLabel);

    const auto rijen = Draai();
    ASSERT_EQ(rijen.size(), 1u);
    // Both numbers of the row are 2, so only the labels tell the records apart: the later record
    // is named first, then the one that already held the number.
    EXPECT_EQ(rijen[0], CONTROLE_REGEL(2, 2, 0, laterLabel + kCrLf + eerder + kCrLf +
                                                    QStringLiteral("Intern nummer niet uniek: 2")));
    EXPECT_EQ(logregels, QStringList({QStringLiteral("Controle persoon [2] en [2]: intern nummer niet uniek"),
                                      QStringLiteral("CONTROLEER ALLE PERSONEN: EINDE")}));
}

TEST_F(ControleRunTest, EenRelatiecodeVanTweeParenGeeftVierRijen)
{
    opties.Check.Database = true;
    for (std::uint32_t n = 1; n <= 3; ++n)
        Persoon(n, n == 1 ? GeslachtMan : GeslachtVrouw);
    Laad();
    // Code 10 for 1 with 2 and for 1 with 3, each entry mirrored.
    // (the tree adds the mirrored entries itself)
    Link(1, 2, RelatiePartner, 0, 10);
    Link(1, 3, RelatiePartner, 0, 10);

    const auto rijen = Draai();
    const QString niet = QStringLiteral("Relatiecode niet uniek");
    // Index order: (1,2) first, then (1,3) clashes; (2,1) mirrors; (3,1) clashes.
    const std::vector<CONTROLE_REGEL> verwacht = {
        {1, 2, 0, L(1) + kCrLf + L(2) + kCrLf + niet},
        {1, 3, 0, L(1) + kCrLf + L(3) + kCrLf + niet},
        {1, 2, 0, L(1) + kCrLf + L(2) + kCrLf + niet},
        {3, 1, 0, L(3) + kCrLf + L(1) + kCrLf + niet},
    };
    // Each clash gives two rows, first the pair that already held the code and then the clashing
    // pair. (1,3) gives the first two rows and (3,1) the last two, so (1,2) is reported twice.
    // (2,1) is the holding pair turned around and gives nothing.
    EXPECT_EQ(rijen, verwacht);
    EXPECT_EQ(logregels, QStringList({QStringLiteral("Controle persoon [1] en [2]: relatiecode niet uniek"),
                                      QStringLiteral("Controle persoon [1] en [3]: relatiecode niet uniek"),
                                      QStringLiteral("Controle persoon [1] en [2]: relatiecode niet uniek"),
                                      QStringLiteral("Controle persoon [3] en [1]: relatiecode niet uniek"),
                                      QStringLiteral("CONTROLEER ALLE PERSONEN: EINDE")}));
}

TEST_F(ControleRunTest, EenOntbrekendePartnerHeetPersoonOnbekend)
{
    opties.Check.Database = true;
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtVrouw);
    Laad();
    Link(1, 2, RelatiePartner, 0, 7);
    // Person 99 is never stored; only the link names it.
    Link(1, 99, RelatiePartner, 0, 7);
    // (1, 99) and its mirror (99, 1) each clash with (1, 2).
    const auto rijen = Draai();
    // Two clashes of two rows each.
    ASSERT_EQ(rijen.size(), 4u);
    // The second row is the clashing pair of the first clash. The absent partner keeps its number
    // in the row, and its label is replaced by a text with that number.
    EXPECT_EQ(rijen[1], CONTROLE_REGEL(1, 99, 0, L(1) + kCrLf + QStringLiteral("Persoon onbekend 99") + kCrLf +
                                                     QStringLiteral("Relatiecode niet uniek")));
}

TEST_F(ControleRunTest, OuderRelatiecodesSoortEenTotDrie)
{
    // 1 and 2 partners under code 5, 3 partner of 1 under code 6.
    for (std::uint32_t n = 1; n <= 9; ++n)
        Persoon(n, n == 1 ? GeslachtMan : GeslachtVrouw);
    Laad();
    Partner(1, 2, 5);
    Partner(1, 3, 6);
    // Links a child to each listed parent, each link with its own relation code. The subtype is
    // biological unless given.
    const auto ouders = [&](std::uint32_t kind, std::vector<std::pair<std::uint32_t, std::uint32_t>> lijst,
                            std::int32_t subsoort = SubsoortBiologisch) {
        for (const auto& [ouder, code] : lijst)
            Link(kind, ouder, RelatieOuder, subsoort, code);
    };
    ouders(4, {{1, 5}, {2, 5}});         // consistent
    ouders(5, {{1, 5}, {2, 6}});         // two codes: 1
    ouders(6, {{1, 6}, {2, 6}});         // code 6 is 1 with 3: 2
    ouders(7, {{1, 5}, {2, 5}, {3, 6}}); // three: 3
    ouders(8, {{1, 5}});                 // one parent: 0
    ouders(9, {{1, 5}, {2, 6}}, 1);      // adoptive: 0
    // The check reads from this image and not from the tree, so it is built after the last link.
    ControleBeeld beeld;
    ASSERT_TRUE(beeld.Bouw(*boom));
    // Expected outcome per child: 0 is no finding, 1 is two parents with different codes, 2 is one
    // shared code that belongs to another couple, 3 is more than two parents. Child 9 has the same
    // codes as child 5, but its links are not biological, so it gives 0.
    const std::pair<std::uint32_t, int> gevallen[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 0}, {9, 0}};
    for (const auto& [kind, soort] : gevallen)
        EXPECT_EQ(ControleRun::ControleerOuderRelatiecodes(beeld, kind, SubsoortBiologisch), soort) << kind;
    EXPECT_EQ(ControleRun::RelatiecodeTekst(0), QString());
    EXPECT_EQ(ControleRun::RelatiecodeTekst(3), QStringLiteral("Te veel biologische ouders"));

    opties.Check.Database = true;
    const auto rijen = Draai();
    std::vector<CONTROLE_REGEL> ouderRijen;
    // Rows about a pair carry a second number; those with 0 there are about a single person.
    for (const CONTROLE_REGEL& r : rijen)
        if (r.Persoon2 == 0) ouderRijen.push_back(r);
    // Group 10 of the person pass reports person 7 first ("Meer dan 2 biologische ouders").
    ASSERT_GE(ouderRijen.size(), 3u);
    const auto rij = [&](std::uint32_t n, const char* melding) {
        return CONTROLE_REGEL(std::int32_t(n), 0, 0, L(n) + kCrLf + QString::fromUtf8(melding));
    };
    // The rows of the parent pass come after those of the person pass, so they are the last three.
    // The size check above keeps end() - 3 inside the vector.
    const std::vector<CONTROLE_REGEL> pas1(ouderRijen.end() - 3, ouderRijen.end());
    EXPECT_EQ(pas1, (std::vector<CONTROLE_REGEL>{rij(5, "Relatiecodes met ouders inconsistent"),
                                                  rij(6, "Relatiecode tussen de ouders inconsistent"),
                                                  rij(7, "Te veel biologische ouders")}));
    // This kind of log line has no colon after the number, unlike the line of a person row.
    EXPECT_TRUE(logregels.contains(QStringLiteral("Controle persoon [6] ") + L(6) + kCrLf +
                                   QStringLiteral("Relatiecode tussen de ouders inconsistent")));
}

TEST_F(ControleRunTest, DrieGelijkePersonenGevenTweeRijen)
{
    opties.Check.Double = true;
    // Equal in name, sex and birth date. Person 5 is stored last but sorts first, by its surname
    // Aalders.
    for (std::uint32_t n : {4u, 7u, 9u})
        Persoon(n, GeslachtMan, [&](PERSOON& p) {
            Naam(p, QStringLiteral("Jansen"), QStringLiteral("Piet"));
            p.GeboorteDatum = D(2, 3, 1900);
        });
    Persoon(5, GeslachtVrouw, [&](PERSOON& p) { Naam(p, QStringLiteral("Aalders"), QStringLiteral("Mies")); });
    Laad();
    const auto voor = Lijstvolgorde();
    const auto rijen = Draai();
    const QString gelijk = QStringLiteral("Personen mogelijk gelijk.");
    // Only neighbours in the sorted order are compared: 4 with 7 and 7 with 9. There is no row for
    // 4 with 9, so three alike give two rows.
    const std::vector<CONTROLE_REGEL> verwacht = {
        {4, 7, 0, L(4) + kCrLf + L(7) + kCrLf + gelijk},
        {7, 9, 0, L(7) + kCrLf + L(9) + kCrLf + gelijk},
    };
    EXPECT_EQ(rijen, verwacht);
    EXPECT_EQ(volgorde, (std::vector<std::uint32_t>{5, 4, 7, 9}));
    // The run sorts for itself; the order of the tree's own list must stay as it was.
    EXPECT_EQ(Lijstvolgorde(), voor);
}

TEST_F(ControleRunTest, EenWeggefilterdePersoonWordtOokGecontroleerd)
{
    opties.Check.Gender = true;
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtOnbekend);
    Laad();
    // Takes the person out of the list while its record remains, as the label and the row below
    // show. A run that walked only the list would miss it.
    boom->Personenlijst().Remove(Rec(2));
    ASSERT_FALSE(boom->Personenlijst().Bevat(2));
    const auto rijen = Draai();
    ASSERT_EQ(rijen.size(), 1u);
    // The text of a person row ends with a line break, unlike the rows about pairs, codes and
    // numbers.
    EXPECT_EQ(rijen[0], CONTROLE_REGEL(2, 0, 0, L(2) + kCrLf + QStringLiteral("Geslacht niet bekend") + kCrLf));
    // value(0) gives an empty string when nothing was logged, so the comparison fails instead of
    // reading outside the list.
    EXPECT_EQ(logregels.value(0), QStringLiteral("Controle persoon [2]: ") + rijen[0].Tekst);
}

TEST_F(ControleRunTest, EenRunZonderBevindingenSchrijftAlleenDeGeenFoutenRegel)
{
    opties.Check.Database = opties.Check.Double = true;
    Persoon(1, GeslachtMan);
    Laad();
    EXPECT_TRUE(Draai().empty());
    // Without findings this single line is all there is; the closing EINDE line is expected only
    // in runs with findings or a stop.
    EXPECT_EQ(logregels, QStringList({QStringLiteral("Controle personen: geen fouten of waarschuwingen")}));
}

// A stop in each pass and a read fault while the image is built: no rows,
// the files byte for byte as before and the person list's order unchanged.
TEST_F(ControleRunTest, StoppenOfFalenLaatNietsAchter)
{
    opties.Check = AlleControleOpties().Check;
    opties.Check.AgeLimit = 50;
    // Gives the passes something to report before the stop: every third person has no known sex,
    // and the surnames repeat every four persons.
    for (std::uint32_t n = 1; n <= 40; ++n)
        Persoon(n, n % 3 == 0 ? GeslachtOnbekend : GeslachtMan, [&](PERSOON& p) {
            Naam(p, QStringLiteral("Naam%1").arg(n % 4), QStringLiteral("Jan"));
            p.GeboorteDatum = D(1, 1, 1900);
        });
    // Number 5 is now stored twice, for the number pass; the two links under code 3 below are
    // there for the code pass.
    Persoon(5, GeslachtMan);
    Laad();
    Link(1, 2, RelatiePartner, 0, 3);
    Link(1, 4, RelatiePartner, 0, 3);
    // Leaves the list in a state that differs from a freshly loaded one, so a run that rebuilt it
    // would be noticed.
    boom->Personenlijst().Remove(Rec(7));
    const auto bestanden = Bestanden();
    const auto lijst = Lijstvolgorde();
    struct Geval
    {
        const char* naam;
        int fase;
        bool gooien;
    };
    const Geval gevallen[] = {
        {"stop in de personenpas", ControleRun::NaPersoon, false},
        {"stop in de ouderpas", ControleRun::NaOuderCode, false},
        {"stop in de codepas", ControleRun::NaRelatieCode, false},
        {"stop in de nummerpas", ControleRun::NaNummer, false},
        {"stop in het beeld", 2, false},
        {"leesfout in het beeld", 3, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        int gezien = 0;
        std::vector<CONTROLE_REGEL> rijen;
        const auto haak = [&](ControleRun&, int fase) {
            // Acts at the second visit of the chosen phase, or at the first when its number is
            // below 10: for phase 2 the target is 2 - 1 = 1. Other phases are not counted, because
            // the first condition already returns.
            if (fase != g.fase || ++gezien != 2 - (fase < 10)) return;
            if (g.gooien) throw StwError(QStringLiteral("Fout bij het lezen van geboortes"));
            voortgang->afbreken.store(true);
        };
        if (g.gooien) {
            // Called on this thread, Voer lets the error through to the caller. The helper expects
            // an outcome, so this case does its steps by hand.
            ControleRun run(*boom, opties, false);
            run.FaseHaak = [&](int fase) { haak(run, fase); };
            ControleVoortgang v;
            voortgang = &v;
            EXPECT_THROW(run.Voer(v), StwError);
            voortgang = nullptr;
            LogCapture log;
            // Finishing as failed gives no rows, even though the run was broken off halfway.
            EXPECT_TRUE(run.Afronden(ControleAfloop::Mislukt).empty());
        } else {
            rijen = Draai(ControleAfloop::Onderbroken, haak);
            EXPECT_TRUE(rijen.empty());
            EXPECT_EQ(logregels, QStringList({QStringLiteral("Controle personen: onderbroken door gebruiker"),
                                              QStringLiteral("CONTROLEER ALLE PERSONEN: EINDE")}));
        }
        // The count is still at the target, so the phase was not visited again after the stop or
        // the error.
        EXPECT_EQ(gezien, 2 - (g.fase < 10));
        // Compared after every case, with one tree for all of them, so a leftover of one case also
        // shows in the next.
        EXPECT_EQ(Bestanden(), bestanden);
        EXPECT_EQ(Lijstvolgorde(), lijst);
    }
}

TEST_F(ControleRunTest, DeWerkerMeldtEenLeesfoutAlsMislukt)
{
    opties.Check.Gender = true;
    Persoon(1, GeslachtOnbekend);
    Laad();
    ControleDraad draad(*boom, opties, false);
    // The hook is set before Start, as the worker calls it from its own thread.
    draad.Run().FaseHaak = [](int fase) {
        if (fase == 4) throw StwError(QStringLiteral("Het bestand met overlijdens kan niet gelezen worden"));
    };
    draad.Start();
    draad.WaitFor();
    // The worker catches the error and turns it into an outcome plus its text, where a direct call
    // of Voer throws. Both are read only after WaitFor.
    EXPECT_EQ(draad.Afloop(), ControleAfloop::Mislukt);
    EXPECT_EQ(draad.Fout(), QStringLiteral("Het bestand met overlijdens kan niet gelezen worden"));
}

TEST_F(ControleRunTest, DeWerkerStoptOpVerzoek)
{
    opties.Check = AlleControleOpties().Check;
    for (std::uint32_t n = 1; n <= 3000; ++n)
        Persoon(n, GeslachtOnbekend);
    Laad();
    ControleDraad draad(*boom, opties, false);
    // Atomic because the hook counts on the worker thread and the test reads on this one.
    std::atomic<int> personen{0};
    draad.Run().FaseHaak = [&](int fase) {
        if (fase == ControleRun::NaPersoon && ++personen == 1000) draad.Voortgang().afbreken.store(true);
    };
    draad.Start();
    draad.WaitFor();
    EXPECT_EQ(draad.Afloop(), ControleAfloop::Onderbroken);
    // Exactly 1000 of the 3000: the flag is looked at between persons, so not one more is handled
    // after it is set.
    EXPECT_EQ(personen.load(), 1000);
    EXPECT_LE(draad.Voortgang().positie.load(), draad.Voortgang().maximum.load());
}

TEST_F(ControleRunTest, MarkerenSchrijftAlleenDeVoorgesteldePersonenEnDeRijenZeggenWelke)
{
    opties.Check.Age = opties.Check.Mark = true;
    opties.Check.AgeLimit = 90;
    Persoon(1, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1900); });
    Persoon(2, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 2000); });
    Persoon(3, GeslachtVrouw, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1901); });
    Persoon(4, GeslachtVrouw, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1902); });
    Laad();
    // A copy from before the run, to show later that the change date and time of an unmarked
    // person stay the same.
    const PERSOON_REC twee = Rec(2);

    ControleRun run(*boom, opties, false);
    ControleVoortgang v;
    ASSERT_EQ(run.Voer(v), ControleAfloop::Klaar);
    // Persons 1, 3 and 4 are above the limit of 90; person 2, born in 2000, is not.
    ASSERT_EQ(run.AantalVoorstellen(), 3u);
    // Nothing is written by the run itself.
    for (std::uint32_t n : {1u, 3u, 4u})
        EXPECT_FALSE(Rec(n).Persoon.Vlag(PersoonVlag::Overleden));
    // Person 4's write fails: it is gone from the list before the marking.
    const QString label4 = L(4);
    boom->Personenlijst().RemoveSorted(Rec(4));
    LogCapture log;
    // Returns the number of persons written, not proposed: 2 of the 3, as person 4 fails.
    EXPECT_EQ(run.MarkeerVoorstellen(*boom), 2u);
    // Finishing comes after the marking, because the text of a row tells whether its person was
    // really marked.
    const auto rijen = run.Afronden(ControleAfloop::Klaar);
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_TRUE(Rec(3).Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_FALSE(Rec(2).Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_EQ(Rec(2).Persoon.WijzigDatum, twee.Persoon.WijzigDatum);
    EXPECT_EQ(Rec(2).Persoon.WijzigTijd, twee.Persoon.WijzigTijd);
    ASSERT_EQ(rijen.size(), 3u);
    EXPECT_TRUE(rijen[0].Tekst.endsWith(QStringLiteral("Leeftijd 126 (automatisch gemarkeerd als overleden)\r\n")))
        << rijen[0].Tekst.toStdString();
    EXPECT_TRUE(rijen[1].Tekst.endsWith(QStringLiteral("(automatisch gemarkeerd als overleden)\r\n")));
    // A proposal that could not be written keeps its row, with "niet gemarkeerd" in place of
    // "automatisch gemarkeerd".
    EXPECT_EQ(rijen[2].Tekst, label4 + kCrLf + QStringLiteral("Leeftijd 124 (niet gemarkeerd als overleden)") + kCrLf);
    // Only the two written markings are logged this way.
    EXPECT_EQ(log.Count(QStringLiteral("jaar (automatisch gemarkeerd als overleden)")), 2);
}

TEST_F(ControleRunTest, DeTellingKomtAanHetEindeVanEenRunPreciesOpHetMaximum)
{
    // Enough persons for every counted part to pass its own count steps; the
    // bar ends full, never beyond, with and without duplicates and the
    // database passes.
    for (std::uint32_t n = 1; n <= 3000; ++n)
        Persoon(n, n % 3 ? GeslachtMan : GeslachtVrouw, [n](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1800 + n % 200); });
    Laad();
    for (const bool dubbel : {false, true})
        for (const bool database : {false, true}) {
            SCOPED_TRACE(testing::Message() << "Double " << dubbel << ", Database " << database);
            // Reset in each round, so that just the two settings below differ between the four
            // combinations.
            opties.Check = AlleControleOpties().Check;
            opties.Check.Double = dubbel;
            opties.Check.Database = database;
            ControleRun run(*boom, opties, false);
            ControleVoortgang v;
            ASSERT_EQ(run.Voer(v), ControleAfloop::Klaar);
            // The maximum and the steps have to agree exactly. A pass that is switched off but
            // still counted in the maximum, or one that counts a step too many, fails here.
            EXPECT_EQ(v.positie.load(), v.maximum.load());
            run.Afronden(ControleAfloop::Klaar);
        }
}
