// The material panel of the person page and the picture viewer: a picture
// shrunk to fit and centred, never enlarged; the notice and its log line for a
// missing or damaged file; the icon of a file that is no picture; the browse
// buttons, the position label and the links icon by the number of items.

#include "ui/FotoVlak.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/persoon/MateriaalPaneel.h"

#include "settings/Nsprogrammasettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the picture area, the material panel around it and the separate picture window without
// the main window. The scaling rule is checked first on bare sizes. The panel tests share a
// fixture that owns a temporary folder and a panel: a test writes a file there, describes it in a
// Stand and passes that to Ververs, then reads the result from the picture area, the named
// controls or the captured log. The last test builds the picture window directly from a path and
// checks both its scaling and the window position kept in the settings.
TEST(FotoVlak, ShrinksToFitAndNeverEnlarges)
{
    struct Geval
    {
        QSize beeld, vak, verwacht;
    };
    // The smaller of the two ratios decides: 4000x3000 in 600x400 gives min(0.15, 0.133), so
    // 533x400, while 1000x100 is bound by its width and becomes 600x60. An empty picture or an
    // empty area must give a default QSize, which is -1 by -1 and not 0 by 0.
    const Geval gevallen[] = {
        {{4000, 3000}, {600, 400}, {533, 400}}, {{200, 100}, {600, 400}, {200, 100}},
        {{3000, 4000}, {600, 400}, {300, 400}}, {{1000, 100}, {600, 400}, {600, 60}},
        {{600, 400}, {600, 400}, {600, 400}},  {{0, 0}, {600, 400}, {}},
        {{100, 100}, {0, 0}, {}},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(FotoVlak::PasIn(g.beeld, g.vak), g.verwacht) << g.beeld.width() << 'x' << g.beeld.height();
}

class MateriaalPaneelTest : public ::testing::Test
{
protected:
    // QImage::save picks the format from the suffix of the name. The fill is needed because a new
    // QImage has undefined pixels. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    QString Beeld(const QString& naam, QSize maat)
    {
        QImage beeld(maat, QImage::Format_RGB32);
        beeld.fill(Qt::darkGreen);
        const QString pad = map.FilePath(naam);
        EXPECT_TRUE(beeld.save(pad));
        return pad;
    }
    // Describes an item without making its file, so a name that was never written stands for a
    // missing file. The field anderen is left for the test to set.
    MateriaalPaneel::Stand Stand(const QString& opgeslagen, int aantal = 1, int index = 0)
    {
        MateriaalPaneel::Stand s;
        s.aantal = aantal;
        s.index = index;
        s.opgeslagen = opgeslagen;
        s.volledig = map.FilePath(opgeslagen);
        s.weergave = map.Path() + u'/' + opgeslagen;
        return s;
    }
    // Gives null when the named control is not a T. Callers use the result unchecked, so a renamed
    // control crashes the test instead of failing an expectation.
    template <class T> T* Deel(const char* naam) { return qobject_cast<T*>(paneel->Control(QString::fromLatin1(naam))); }

    TempDir map;
    QPlainTextEdit* titel = new QPlainTextEdit;
    QCheckBox* publiceer = new QCheckBox;
    // Must stay below titel and publiceer: members are initialised in order of declaration, and
    // the panel is given both pointers. Being last, it is also destroyed before the folder.
    std::unique_ptr<MateriaalPaneel> paneel = std::make_unique<MateriaalPaneel>(nullptr, titel, publiceer);
};

TEST_F(MateriaalPaneelTest, APictureIsShownCentredInTheArea)
{
    Beeld(QStringLiteral("a.png"), {200, 100});
    paneel->resize(600, 500);
    // The expected rectangle counts from this exact size: (600 - 200) / 2 = 200 and (400 - 100) /
    // 2 = 150.
    paneel->Foto()->resize(600, 400);
    paneel->Ververs(Stand(QStringLiteral("a.png")));
    EXPECT_FALSE(paneel->MeldingGetoond());
    ASSERT_TRUE(paneel->Foto()->HeeftBeeld());
    EXPECT_EQ(paneel->Foto()->BeeldRect(), QRect(200, 150, 200, 100));
}

TEST_F(MateriaalPaneelTest, AMissingFileShowsTheNoticeAndLogsWhereItWasLookedFor)
{
    LogCapture log;
    paneel->Ververs(Stand(QStringLiteral("weg.jpg")));
    EXPECT_TRUE(paneel->MeldingGetoond());
    // Only the start of the line is compared, since the folder differs per run.
    EXPECT_TRUE(log.Contains(QStringLiteral("Het bestand weg.jpg staat niet in de map ")));
    EXPECT_TRUE(Deel<QLabel>("StaticTextMelding")->text().startsWith(QStringLiteral("Kan bestand niet tonen:")));
    EXPECT_TRUE(Deel<QLabel>("StaticTextMelding")->text().endsWith(QStringLiteral("weg.jpg")));
}

TEST_F(MateriaalPaneelTest, ADamagedPhotoLogsTheLineAndShowsTheNotice)
{
    // The length 11 takes in the terminating zero after ten bytes. The other two contents are a
    // GIF header cut short and an empty file.
    for (const QByteArray& bytes : {QByteArray("\xFF\xD8\xFF\xE0 kapot", 11), QByteArray("GIF89a\x01"), QByteArray()}) {
        map.Write(QStringLiteral("kapot.jpg"), bytes);
        // Made anew in each round, so that each content has to produce its own log line.
        LogCapture log;
        paneel->Ververs(Stand(QStringLiteral("kapot.jpg")));
        EXPECT_TRUE(paneel->MeldingGetoond());
        EXPECT_TRUE(log.Contains(QStringLiteral("De grafische module kan afbeelding kapot.jpg niet tonen.")));
        EXPECT_FALSE(paneel->Foto()->HeeftBeeld());
    }
    // The next refresh hides the notice again.
    Beeld(QStringLiteral("goed.png"), {10, 10});
    paneel->Ververs(Stand(QStringLiteral("goed.png")));
    EXPECT_FALSE(paneel->MeldingGetoond());
}

TEST_F(MateriaalPaneelTest, AFileThatIsNoPictureShowsAnIcon)
{
    map.Write(QStringLiteral("brief.txt"), "tekst");
    paneel->Ververs(Stand(QStringLiteral("brief.txt")));
    EXPECT_FALSE(paneel->MeldingGetoond());
    EXPECT_FALSE(paneel->Foto()->HeeftBeeld());
    EXPECT_TRUE(paneel->Foto()->HeeftIcoon());
}

TEST_F(MateriaalPaneelTest, ButtonsLabelAndLinksIconFollowTheItems)
{
    struct Geval
    {
        int aantal, index, anderen;
        bool terug, verder, track;
        const char* positie;
    };
    // Back needs an index above 0, forward an index below the last, and the slider more than one
    // item. The label counts from 1, so index 4 of 5 reads "5:5". Without items the index is -1
    // and the label is empty.
    const Geval gevallen[] = {
        {1, 0, 0, false, false, false, "1:1"}, {5, 0, 2, false, true, true, "1:5"},
        {5, 4, 0, true, false, true, "5:5"},   {5, 1, 1, true, true, true, "2:5"},
        {0, -1, 0, false, false, false, ""},
    };
    map.Write(QStringLiteral("x.txt"), "x");
    // isVisible is false for a child of a hidden parent, so the icon checks below need a shown
    // panel.
    paneel->show();
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.positie);
        MateriaalPaneel::Stand s = Stand(QStringLiteral("x.txt"), g.aantal, g.index);
        s.anderen = g.anderen;
        paneel->Ververs(s);
        EXPECT_EQ(Deel<QToolButton>("ButFotoStart")->isEnabled(), g.terug);
        EXPECT_EQ(Deel<QToolButton>("ButFotoPrev")->isEnabled(), g.terug);
        EXPECT_EQ(Deel<QToolButton>("ButFotoNext")->isEnabled(), g.verder);
        EXPECT_EQ(Deel<QToolButton>("ButFotoEnd")->isEnabled(), g.verder);
        EXPECT_EQ(Deel<QSlider>("TrackBarFoto")->isEnabled(), g.track);
        EXPECT_EQ(Deel<QLabel>("LblMateriaal")->text(), QString::fromLatin1(g.positie));
        EXPECT_EQ(Deel<QLabel>("imgKoppelingen")->isVisible(), g.anderen > 0);
        EXPECT_EQ(Deel<QLabel>("imgKoppelingenDisabled")->isVisible(), g.anderen == 0);
        EXPECT_EQ(Deel<QLabel>("LblAantalKoppelingen")->isVisible(), g.anderen > 0);
        EXPECT_EQ(Deel<QAction>("MitMatVooraan")->isEnabled(), g.terug);
        EXPECT_EQ(Deel<QAction>("MitMatAchteraan")->isEnabled(), g.verder);
        EXPECT_EQ(titel->isEnabled(), g.aantal > 0);
        EXPECT_EQ(publiceer->isEnabled(), g.aantal > 0);
    }
    EXPECT_FALSE(publiceer->isChecked());
}

TEST_F(MateriaalPaneelTest, TheButtonsAskForTheItemTheyName)
{
    std::vector<int> gevraagd;
    // Only records the request and does not refresh, so the panel stays at index 2 of 5 for all
    // four clicks: first 0, previous 1, next 3, last 4.
    paneel->Naar = [&](int i) { gevraagd.push_back(i); };
    map.Write(QStringLiteral("x.txt"), "x");
    paneel->Ververs(Stand(QStringLiteral("x.txt"), 5, 2));
    for (const char* knop : {"ButFotoStart", "ButFotoPrev", "ButFotoNext", "ButFotoEnd"}) Deel<QToolButton>(knop)->click();
    EXPECT_EQ(gevraagd, (std::vector<int>{0, 1, 3, 4}));
}

TEST(TFrmFotoViewer, ABigPictureIsShrunkIntoTheWindowAndAPdfStaysEmpty)
{
    TempDir map;
    QImage beeld(QSize(4000, 3000), QImage::Format_RGB32);
    beeld.fill(Qt::blue);
    const QString pad = map.FilePath(QStringLiteral("groot.png"));
    ASSERT_TRUE(beeld.save(pad));
    // Set before the window is made, so that it starts from known values.
    Nsprogrammasettings::ProgramSettings.ImageViewer = {30, 30, 800, 600};
    auto* viewer = new TFrmFotoViewer(nullptr, pad);
    viewer->show();
    viewer->Foto()->resize(600, 400);
    EXPECT_EQ(viewer->Foto()->NatuurlijkeMaat(), QSize(4000, 3000));
    // The height binds: 4000 x 400 / 3000 gives 533, and the 67 pixels left over put the picture
    // at 33 after rounding down. The natural size stays that of the file.
    EXPECT_EQ(viewer->Foto()->BeeldRect(), QRect(33, 0, 533, 400));
    viewer->move(50, 60);
    viewer->hide();
    // Compared with x() and not with 50, so the check holds wherever the platform really put the
    // window. Hiding is what must have stored it.
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.ImageViewer.ScreenLeft, viewer->x());
    // The window has no parent, so the test deletes it itself.
    delete viewer;

    map.Write(QStringLiteral("stuk.pdf"), "%PDF-1.4");
    auto* leeg = new TFrmFotoViewer(nullptr, map.FilePath(QStringLiteral("stuk.pdf")));
    leeg->show();
    EXPECT_FALSE(leeg->Foto()->HeeftBeeld());
    EXPECT_EQ(leeg->WindowType, 6);
    delete leeg;
}

} // namespace
