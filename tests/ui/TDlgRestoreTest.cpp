// The location dialog with its real widgets: the layout of its two modes, the
// proposals, the enabling rules, the two choosers and every check of OK.

#include "ui/TDlgRestore.h"

#include "SmallDialogsFixture.h"
#include "platform/FileAttributes.h"
#include "platform/VclTypes.h"
#include "tree/Stamboom.h"
#include "tree/TreeTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "support/Passen.h"
#include <memory>

namespace {

// Works the location dialog without a modal loop: Dialoog shows it with proposals and a typed
// path, a test clicks its controls, and the outcome is read back at once. Button1 is OK; a refusal
// leaves the window up with result 0, an accepted choice closes it with mrOk. Messages and
// questions are caught by a hook and collected in shown, so tests clear that list before the click
// they examine. The file and folder choosers are replaced through static setters, and these and
// the current folder are put back after each test.
class TDlgRestoreTest : public SmallDialogsTest
{
protected:
    void TearDown() override
    {
        // The choosers are static and outlive the dialog, while the lambdas the tests install
        // refer to locals that are gone by now.
        TDlgRestore::ZetBestandKiezer({});
        TDlgRestore::ZetMapKiezer({});
        QDir::setCurrent(m_vorigeMap);
        SmallDialogsTest::TearDown();
    }

    // Answers every question with Ja.
    void JaOpAlles()
    {
        // The hook also notes the text, so shown can be compared in the same way as with the
        // fixture's own hook.
        ZetQuestionDialogHook([this](const QuestionRequest& request) {
            shown << request.text;
            return QuestionAnswer{6, false};
        });
    }

    // Shown with the proposals; the text typed replaces the proposed path.
    std::unique_ptr<TDlgRestore> Dialoog(const QString& pad, bool metMateriaal = false, Stamboom* boom = nullptr)
    {
        auto d = std::make_unique<TDlgRestore>(nullptr, boom);
        // The proposals stay held in the dialog after the text is replaced below; the chooser test
        // relies on the difference between the held place and the typed one.
        d->ZetStamboom(m_dir.FilePath(QStringLiteral("voorstel/stamboom.stwf")));
        d->ZetMateriaalmap(m_dir.FilePath(QStringLiteral("voorstel/Materiaal")));
        d->ZetMetMateriaal(metMateriaal);
        d->show();
        d->edtStamboom->setText(pad);
        return d;
    }

    static void Klik(QWidget* label)
    {
        // Only a release is sent, without a press before it. The call is synchronous, so the box
        // can be checked on the next line.
        QMouseEvent los(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &los);
    }

    // Read when the fixture is constructed, before a test body can change the folder.
    QString m_vorigeMap = QDir::currentPath();
};

TEST_F(TDlgRestoreTest, LayoutOfTheModes)
{
    struct Case
    {
        const char* wat;
        bool metMateriaal;
        bool alleenStamboom;
        bool boomVakje;
        int labelX;
        bool materiaal;
        const char* kop;
    };
    // The label stands further right, at 34 instead of 16 before scaling, only in the mode that
    // shows the tree's check box. Save-as hides the whole material row and words the heading for
    // one file.
    const Case cases[] = {
        {"new tree", false, false, false, static_cast<int>(16 * objStyle::FontScale()), true, "Geef locatie voor de bestanden"},
        {"restore", true, false, true, static_cast<int>(34 * objStyle::FontScale()), true, "Geef locatie voor de bestanden"},
        {"save-as", false, true, false, static_cast<int>(16 * objStyle::FontScale()), false, "Geef locatie voor bestand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        // Made here rather than by Dialoog, which would propose a material folder and so hide the
        // default derived from the tree's path.
        TDlgRestore d(nullptr, nullptr);
        d.ZetStamboom(m_dir.FilePath(QStringLiteral("bomen/a.stwf")));
        d.ZetMetMateriaal(c.metMateriaal);
        d.ZetAlleenStamboom(c.alleenStamboom);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Nieuw Stirwen-bestand"));
        EXPECT_EQ(d.LblHeader->text(), QString::fromUtf8(c.kop));
        EXPECT_EQ(d.chkStamboom->isVisible(), c.boomVakje);
        // The tree counts as chosen in every mode, also where its box is not shown.
        EXPECT_TRUE(d.chkStamboom->isChecked());
        EXPECT_EQ(d.LblStamboom->x(), c.labelX);
        for (QWidget* w : {static_cast<QWidget*>(d.chkMateriaal), static_cast<QWidget*>(d.LblMateriaal),
                           static_cast<QWidget*>(d.edtMateriaal), static_cast<QWidget*>(d.butMateriaal)})
            EXPECT_EQ(w->isVisible(), c.materiaal) << w->objectName().toStdString();
        EXPECT_FALSE(d.chkMateriaal->isChecked());
        EXPECT_FALSE(d.edtMateriaal->isEnabled());
        EXPECT_FALSE(d.butMateriaal->isEnabled());
        EXPECT_TRUE(d.edtStamboom->isEnabled());
        // Without a proposed material folder: the tree's folder + "Materiaal".
        EXPECT_EQ(d.edtStamboom->text(), m_dir.FilePath(QStringLiteral("bomen/a.stwf")));
        EXPECT_EQ(d.edtMateriaal->text(), m_dir.FilePath(QStringLiteral("bomen/Materiaal")));
        EXPECT_EQ(d.focusWidget(), d.edtStamboom);
    }
}

TEST_F(TDlgRestoreTest, OkNeedsATreePathAndTheBoxesEnableTheirControls)
{
    auto d = Dialoog(QString(), true);
    // Blanks alone count as empty, while " a " is enough to enable OK; the last empty text checks
    // that the button is disabled again after having been enabled.
    const std::pair<const char*, bool> teksten[] = {{"", false}, {"   ", false}, {" a ", true}, {"", false}};
    for (const auto& [tekst, aan] : teksten) {
        d->edtStamboom->setText(QString::fromUtf8(tekst));
        EXPECT_EQ(d->Button1->isEnabled(), aan) << tekst;
    }
    // The labels toggle their boxes, the boxes enable the edit and the button.
    Klik(d->LblMateriaal);
    EXPECT_TRUE(d->chkMateriaal->isChecked());
    EXPECT_TRUE(d->edtMateriaal->isEnabled());
    EXPECT_TRUE(d->butMateriaal->isEnabled());
    d->chkMateriaal->click();
    EXPECT_FALSE(d->edtMateriaal->isEnabled());
    EXPECT_FALSE(d->butMateriaal->isEnabled());
    // The dialog was made with the material mode on, the only one here in which the tree may be
    // left out.
    Klik(d->LblStamboom);
    EXPECT_FALSE(d->chkStamboom->isChecked());
    EXPECT_FALSE(d->edtStamboom->isEnabled());
    EXPECT_FALSE(d->butStamboom->isEnabled());
    d->chkStamboom->click();
    EXPECT_TRUE(d->edtStamboom->isEnabled());

    // Without the tree file optional its label does nothing.
    auto nieuw = Dialoog(QStringLiteral("x"), false);
    Klik(nieuw->LblStamboom);
    EXPECT_TRUE(nieuw->chkStamboom->isChecked());
    EXPECT_TRUE(nieuw->edtStamboom->isEnabled());
}

TEST_F(TDlgRestoreTest, ChoosersStartAtTheHeldPlacesAndFillTheEdits)
{
    QStringList mappen;
    TDlgRestore::ZetBestandKiezer([&](QWidget*, const QString& map) {
        mappen << map;
        // The extension comes back in capitals to show that the edit receives it as .stwf.
        return map + QStringLiteral("/Smit.STWF");
    });
    auto d = Dialoog(m_dir.FilePath(QStringLiteral("getypt/x.stwf")));
    d->butStamboom->click();
    // The chooser opened in the proposal's folder "voorstel", not in the typed "getypt".
    EXPECT_EQ(mappen, QStringList{m_dir.FilePath(QStringLiteral("voorstel"))});
    EXPECT_EQ(d->edtStamboom->text(), m_dir.FilePath(QStringLiteral("voorstel/Smit.stwf")));
    // An empty path stands for a cancelled chooser and must leave the edit as it was.
    TDlgRestore::ZetBestandKiezer([](QWidget*, const QString&) { return QString(); });
    d->butStamboom->click();
    EXPECT_EQ(d->edtStamboom->text(), m_dir.FilePath(QStringLiteral("voorstel/Smit.stwf")));

    bool kies = true;
    mappen.clear();
    // The folder goes in as the starting place and comes out as the choice; the return value tells
    // whether it counts.
    TDlgRestore::ZetMapKiezer([&](QWidget*, QString& map) {
        mappen << map;
        if (kies) map = map + QStringLiteral("/gekozen");
        return kies;
    });
    // The folder button is disabled until the box is on, and click on a disabled button does
    // nothing.
    d->chkMateriaal->click();
    d->edtMateriaal->setText(QStringLiteral("getypt"));
    d->butMateriaal->click();
    kies = false;
    d->butMateriaal->click();
    const QString eerste = m_dir.FilePath(QStringLiteral("voorstel/Materiaal"));
    // The first call starts at the proposal and not at the typed text; the second starts at the
    // folder just chosen, so an accepted choice becomes the held place. The cancelled second call
    // leaves the edit alone.
    EXPECT_EQ(mappen, (QStringList{eerste, eerste + QStringLiteral("/gekozen")}));
    EXPECT_EQ(d->edtMateriaal->text(), eerste + QStringLiteral("/gekozen"));
}

TEST_F(TDlgRestoreTest, OkRefusalsKeepTheDialogOpen)
{
    // A plain file where a folder is needed: no path below it can be created, whatever rights the
    // test runs with.
    const QString bestand = m_dir.Write(QStringLiteral("bezet"), "geen map");
    Stamboom open(nullptr, true);
    // The tree only gets its path and no file is written; the refusal below rests on the path
    // alone.
    open.ZetPaden(m_dir.FilePath(QStringLiteral("open/Open.stwf")));
    struct Case
    {
        const char* wat;
        QString pad;
        QString materiaal; // empty: the material box stays off
        QString melding;
    };
    // The name alone is 305 characters, above the 255 that common file systems allow for one part
    // of a path.
    const QString lang = m_dir.FilePath(QString(300, u'a') + QStringLiteral(".stwf"));
    // Each case breaks one rule. The last types Open.stw while Open.stwf is open: the extension is
    // replaced before the comparison, so the message names the .stwf path.
    const Case cases[] = {
        {"invalid name", m_dir.FilePath(QStringLiteral("a|b.stwf")), {}, "Bestandsnaam ontbreekt of is onjuist"},
        {"folder cannot be made", bestand + QStringLiteral("/onder/a.stwf"), {},
         "Padnaam stamboombestand te lang of onjuist"},
        {"path too long", lang, {}, "Padnaam stamboombestand te lang of onjuist"},
        {"material folder cannot be made", m_dir.FilePath(QStringLiteral("goed/a.stwf")),
         bestand + QStringLiteral("/media"), "Padnaam materiaal te lang of onjuist"},
        {"the open tree", m_dir.FilePath(QStringLiteral("open/Open.stw")), {},
         m_dir.FilePath(QStringLiteral("open/Open.stwf")) +
             QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        shown.clear();
        auto d = Dialoog(c.pad, false, &open);
        if (!c.materiaal.isEmpty()) {
            d->chkMateriaal->click();
            d->edtMateriaal->setText(c.materiaal);
        }
        d->Button1->click();
        // Exactly one message: OK stops at the first check that fails.
        EXPECT_EQ(shown, QStringList{c.melding});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
    }
    // The file standing in the way must survive the attempts to make folders below it.
    EXPECT_EQ(m_dir.Read(QStringLiteral("bezet")), QByteArray("geen map"));
    // The open tree's path in other letter case is another file.
    auto d = Dialoog(m_dir.FilePath(QStringLiteral("open/OPEN.stwf")), false, &open);
    shown.clear();
    d->Button1->click();
    EXPECT_TRUE(shown.isEmpty());
    // The comparison with the open tree is case-sensitive: OPEN.stwf passes although Open.stwf is
    // refused above.
    EXPECT_EQ(d->result(), mrOk);
}

// A tree that another run has open is refused in both modes of the dialog, as
// this run's own tree is, before any question is asked; with the tree box off
// (material only) its path is not the target and OK goes through.
TEST_F(TDlgRestoreTest, OkRefusesATreeAnotherRunHoldsInBothModes)
{
    const QString container = m_dir.Write(QStringLiteral("ander/Ander.stwf"), "boom van een andere run");
    // Holds the tree for as long as this object lives, so it must stay in scope until the last
    // click on OK.
    const AndereRun ander(container);
    ASSERT_TRUE(ander.Houdt());
    // With Ja on everything, a question to replace the existing file would add a second text to
    // shown; the exact comparison below proves that none is asked.
    JaOpAlles();
    for (const bool alleenStamboom : {false, true}) {
        SCOPED_TRACE(alleenStamboom);
        shown.clear();
        // No open tree is passed, so the refusal can only come from the hold of the other run.
        auto d = Dialoog(container);
        d->ZetAlleenStamboom(alleenStamboom);
        d->Button1->click();
        EXPECT_EQ(shown,
                  QStringList{container +
                              QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
    }
    EXPECT_EQ(m_dir.Read(QStringLiteral("ander/Ander.stwf")), QByteArray("boom van een andere run"));
    shown.clear();
    // The tree box can be switched off only in the material mode, hence the second argument.
    auto d = Dialoog(container, true);
    d->chkStamboom->click();
    d->chkMateriaal->click();
    d->edtMateriaal->setText(m_dir.FilePath(QStringLiteral("media")));
    d->Button1->click();
    // Rules out only this refusal; another text in shown would not fail the test.
    EXPECT_FALSE(shown.contains(container + QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")));
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_FALSE(d->StamboomGekozen());
}

TEST_F(TDlgRestoreTest, OkGivesTheChoiceAbsoluteWithItsExtension)
{
    // The relative cases resolve against the current folder, so "sub/Jansen" becomes
    // huidig/sub/Jansen.stwf under the test folder.
    ASSERT_TRUE(QDir::setCurrent(m_dir.MakeDir(QStringLiteral("huidig"))));
    struct Case
    {
        const char* wat;
        QString pad;
        bool metMateriaal;
        bool boomUit;
        QString materiaal;
        QString stamboom;
        bool boomGekozen;
    };
    const QString bomen = m_dir.FilePath(QStringLiteral("bomen/"));
    // A missing extension is added and .stw becomes .stwf. The name "a|b" is refused elsewhere as
    // invalid; here the tree box is off, so that check is skipped, yet the path still gets its
    // folder and extension.
    const Case cases[] = {
        {"without extension", bomen + QStringLiteral("Smit"), false, false, {}, bomen + QStringLiteral("Smit.stwf"),
         true},
        {"older extension", bomen + QStringLiteral("Oud.stw"), false, false, {}, bomen + QStringLiteral("Oud.stwf"),
         true},
        {"relative", QStringLiteral("sub/Jansen"), false, false, {},
         m_dir.FilePath(QStringLiteral("huidig/sub/Jansen.stwf")), true},
        {"with a material folder", bomen + QStringLiteral("Media.stwf"), false, false,
         m_dir.FilePath(QStringLiteral("media/nieuw")), bomen + QStringLiteral("Media.stwf"), true},
        {"tree box off: not checked, still absolute", QStringLiteral("a|b"), true, true,
         m_dir.FilePath(QStringLiteral("alleen")), m_dir.FilePath(QStringLiteral("huidig/a|b.stwf")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        shown.clear();
        auto d = Dialoog(c.pad, c.metMateriaal);
        if (c.boomUit) d->chkStamboom->click();
        if (!c.materiaal.isEmpty()) {
            d->chkMateriaal->click();
            d->edtMateriaal->setText(c.materiaal);
        }
        d->Button1->click();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        EXPECT_EQ(d->result(), mrOk);
        EXPECT_EQ(d->Stamboom(), c.stamboom);
        // The edit is rewritten with the final path too, not just the value the caller reads.
        EXPECT_EQ(d->edtStamboom->text(), c.stamboom);
        EXPECT_EQ(d->StamboomGekozen(), c.boomGekozen);
        EXPECT_EQ(d->MateriaalGekozen(), !c.materiaal.isEmpty());
        if (!c.materiaal.isEmpty()) {
            // The material folder is handed out with a closing slash, which the typed text lacked.
            EXPECT_EQ(d->Materiaalmap(), c.materiaal + QLatin1Char('/'));
            // OK itself creates the folder; nothing in the test made it.
            EXPECT_TRUE(QFileInfo(c.materiaal).isDir());
        }
        if (c.boomGekozen) {
            // The same goes for the tree's folder, but only when the tree is part of the choice.
            EXPECT_TRUE(QFileInfo(QFileInfo(c.stamboom).path()).isDir());
        }
    }
}

TEST_F(TDlgRestoreTest, ExistingFilesAreReplacedOnlyOnJa)
{
    const QString bestaand = m_dir.Write(QStringLiteral("bomen/Smit.stwf"), "boom");
    // Read-only, so that the last check in the loop can tell whether OK cleared the attribute.
    ASSERT_TRUE(WriteFileAttributes(bestaand, FILE_ATTRIBUTE_READONLY));
    // Only the .stw file exists, yet Oud.stwf is typed: the dialog must notice the older file of
    // the same name and ask with its own wording.
    m_dir.Write(QStringLiteral("bomen/Oud.stw"), "oud");
    const QString oud = m_dir.FilePath(QStringLiteral("bomen/Oud.stw"));
    const QString oudNieuw = m_dir.FilePath(QStringLiteral("bomen/Oud.stwf"));
    const QString vervang = bestaand + QStringLiteral(" bestaat al.\r\n\r\nWilt u het vervangen?");
    const QString doorgaan =
        oud + QStringLiteral(" bestaat al en wordt overschreven door ") + oudNieuw +
        QStringLiteral(". \r\n\r\nWilt u doorgaan?");
    // Nee goes first and uses the fixture's own hook. The order matters: JaOpAlles stays in force
    // once set, and Ja takes away the read-only attribute that the Nee round expects to find.
    for (const bool ja : {false, true}) {
        SCOPED_TRACE(ja ? "Ja" : "Nee");
        if (ja) JaOpAlles();
        for (const auto& [pad, vraag] : {std::pair{bestaand, vervang}, std::pair{oudNieuw, doorgaan}}) {
            shown.clear();
            auto d = Dialoog(pad);
            d->Button1->click();
            EXPECT_EQ(shown, QStringList{vraag});
            EXPECT_EQ(d->result(), ja ? mrOk : 0);
            EXPECT_EQ(d->isVisible(), !ja);
        }
        // Ja clears the attribute, Nee must leave it.
        EXPECT_EQ(ReadFileAttributes(bestaand) & FILE_ATTRIBUTE_READONLY, ja ? 0u : FILE_ATTRIBUTE_READONLY);
    }
    // Even after Ja the content is unchanged: the dialog settles the place and leaves the writing
    // to its caller.
    EXPECT_EQ(m_dir.Read(QStringLiteral("bomen/Smit.stwf")), QByteArray("boom"));
}

TEST_F(TDlgRestoreTest, FitsTheScreenAndCutsNoText)
{
    // Both modes are measured, since the tree's check box shifts its label to the right and leaves
    // less room for text.
    for (const bool metMateriaal : {false, true}) {
        auto d = Dialoog(m_dir.FilePath(QStringLiteral("bomen/Smit.stwf")), metMateriaal);
        // Lets pending layout and resize events run first, so the measurements see the final
        // sizes.
        QApplication::processEvents();
        EXPECT_TRUE(passen::PastOp(*d)) << metMateriaal;
        EXPECT_EQ(passen::Afgesneden(*d), QStringList()) << metMateriaal;
    }
}

} // namespace
