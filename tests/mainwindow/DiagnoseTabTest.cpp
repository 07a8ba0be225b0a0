// The "DEBUG" tab: the listing of the shown person after every display, in
// test mode only.

#include "PersoonPaginasFixture.h"

#include "base/nsStirwen.h"
#include "mainwindow/DiagnoseTab.h"
#include "person/RelatieIdx.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomOpslag.h"

#include <QPlainTextEdit>

namespace {

// Every test here starts in test mode, since the listing is written only then. The flag is global
// to the process, so the value found at the start is put back afterwards for the tests that
// follow.
class DiagnoseTabTest : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        PersoonPaginasTest::SetUp();
        m_testModus = nsStirwen::TestMode;
        nsStirwen::TestMode = true;
    }
    void TearDown() override
    {
        nsStirwen::TestMode = m_testModus;
        PersoonPaginasTest::TearDown();
    }

    // A person of that first name and sex, without relations or media.
    std::uint32_t LosPersoon(const char16_t* voornaam, std::int16_t geslacht)
    {
        // The name goes into the first-name text store first, because the record holds only the
        // reference that SetText returns. The result is the new person's number; the tests take 0
        // as a failure.
        Stamboom& boom = *Venster().Boom();
        PERSOON_REC nieuw;
        nieuw.Persoon.Geslacht = geslacht;
        nieuw.Persoon.Voornamen = boom.Tekstbestand(stwf::Voornaam)->SetText(QString::fromUtf16(voornaam), true);
        return boom.PersoonToevoegen(nieuw, true);
    }

    // The person must be in the list: the result of Find is dereferenced unchecked.
    std::int32_t Slot(std::uint32_t persoon) { return Venster().Boom()->Personenlijst().Find(persoon)->Persoon.Slot; }

    QString Memo()
    {
        // A missing memo gives a text of its own, so that a test expecting an empty listing fails
        // when there is no memo at all.
        QPlainTextEdit* memo = DebugMemo(Venster());
        return memo ? memo->toPlainText() : QStringLiteral("<geen memo>");
    }

    bool m_testModus = false;
};

const QString kIs = QString(80, QLatin1Char('='));
const QString kStreep = QString(80, QLatin1Char('-'));

TEST_F(DiagnoseTabTest, PersonWithoutMediaOrRelationsGivesTheShortListing)
{
    Open();
    const std::uint32_t los = LosPersoon(u"Aaltje", GeslachtVrouw);
    ASSERT_NE(los, 0u);
    Venster().GaNaarPersoon(los, false);
    ASSERT_EQ(Venster().Persoon()->Nummer(), los);
    // The whole listing is compared line by line, blank lines included. Labels are padded to 20
    // columns, so "record" is followed by 14 spaces before the slot number.
    const QStringList verwacht = {
        QStringLiteral("Materiaal"),
        QStringLiteral("---------"),
        QStringLiteral("Huidige: -1"),
        QString(),
        QString(),
        kIs,
        QStringLiteral("KOPPELINGEN         %1 (Aaltje)").arg(los),
        QStringLiteral("record              %1").arg(Slot(los)),
        QStringLiteral("Niet privacygevoelig"),
        kStreep,
        QStringLiteral("PERSOON             %1").arg(los),
    };
    EXPECT_EQ(Memo(), verwacht.join(QLatin1Char('\n')));
    QPlainTextEdit* memo = DebugMemo(Venster());
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->property("Tag").toInt(), 1) << "translation leaves the listing alone";
    EXPECT_EQ(memo->textCursor().position(), 0) << "the listing shows from its first line";
    // Excluded from publication, with the general privacy filter on: private.
    const bool actief = nsStirwenSettings::PreferencesPrivacy.Active;
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PRIV"), true));
    // Setting the flag leaves the text as it was; showing the person again writes a new listing.
    // Index 8 is the ninth line, which read "Niet privacygevoelig" above.
    Venster().ToonPersoon(false, false, true);
    EXPECT_EQ(Memo().split(QLatin1Char('\n')).value(8), QStringLiteral("Privacygevoelig"));
    nsStirwenSettings::PreferencesPrivacy.Active = actief;
}

TEST_F(DiagnoseTabTest, RelatedPersonsGetTheirOwnDumpWithSubKindSuffixes)
{
    Open();
    Stamboom& boom = *Venster().Boom();
    const std::uint32_t ouder = LosPersoon(u"Jan", GeslachtMan);
    const std::uint32_t kind = LosPersoon(u"Piet", GeslachtMan);
    // One link is added, from parent to child. The listing must show it from both sides: as KIND
    // under the parent and as OUDER under the child, each with the code 0 and the adoption suffix.
    RELATIE_IDX link(ouder);
    link.AnderePersoon = kind;
    link.Type = RelatieKind;
    link.Subsoort = SubsoortAdoptie;
    link.RelatieCode = 0;
    ASSERT_TRUE(boom.RelatieToevoegen(link, true));
    Venster().GaNaarPersoon(ouder, false);
    const QStringList regels = Memo().split(QLatin1Char('\n'));
    // indexOf matches a whole line, so this finds the parent's own PERSOON line. What comes before
    // it is covered by the short listing's test; -1 means the line is absent.
    const int koppelingen = static_cast<int>(regels.indexOf(QStringLiteral("PERSOON             %1").arg(ouder)));
    ASSERT_GE(koppelingen, 0) << Memo().toStdString();
    const QStringList staart = regels.mid(koppelingen);
    const QStringList verwacht = {
        QStringLiteral("PERSOON             %1").arg(ouder),
        QStringLiteral("KIND                %1, RELATIE ID 0, ADOPTIE").arg(kind),
        QString(),
        kIs,
        QStringLiteral("KIND                %1 (Piet), RELATIE ID 0, ADOPTIE").arg(kind),
        kStreep,
        QStringLiteral("PERSOON             %1").arg(kind),
        QStringLiteral("OUDER               %1, RELATIE ID 0, ADOPTIE").arg(ouder),
    };
    EXPECT_EQ(staart, verwacht);
}

TEST_F(DiagnoseTabTest, OutsideTestModeNothingIsWritten)
{
    // Switched off before the tree opens, so that no display at all runs in test mode.
    nsStirwen::TestMode = false;
    Open();
    Venster().GaNaarPersoon(LosPersoon(u"Aaltje", GeslachtVrouw), false);
    EXPECT_EQ(Memo(), QString());
}

} // namespace
