// The overview page of a list window: head, body, footer, the file in a fresh
// folder, the preview it opens and its failures.
#include "ui/rapporten/RapportIntern.h"

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "ui/TdlgQuestion.h"
#include "ui/rapporten/TFrmPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include <iostream>

#include <unistd.h>

namespace {

// Gives each test its own output folder and fixed report settings, and answers question boxes
// through a hook so that no test waits for a user. The settings and the hook belong to the whole
// program, so TearDown has to put both back; the hook also writes into this fixture and may not
// outlive it.
class RapportInternTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = nsStirwenSettings::UserSettings;
        s.PreferencesReport.Font = QStringLiteral("Verdana");
        s.PreferencesReport.FontSize = 10;
        // Without a name the footer has no " door ..." part; the footer test sets one itself.
        s.PreferencesUser.Name.clear();
        s.PreferencesReportPath.Report = output;
        // Keeps the text of each box and answers at once. The hook that was there before is kept
        // for TearDown.
        m_hook = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            messages << r.text;
            return QuestionAnswer{7, false};
        });
    }
    void TearDown() override
    {
        // The QPointer turns null when the window has deleted itself, and deleting null does
        // nothing; a window that is still open goes here. This comes before the hook is put back,
        // so a box shown while the window goes is still answered by the test.
        delete preview.data();
        ZetQuestionDialogHook(m_hook);
        nsStirwenSettings::UserSettings = {};
    }

    // The numbered folders in the output folder.
    QStringList RunFolders() const
    {
        return QDir(output).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDir dir;
    // Made through dir, which must therefore stay declared above it. The setting is a path with
    // its closing slash.
    QString output = dir.MakeDir(QStringLiteral("Rapportuitvoer")) + QLatin1Char('/');
    QStringList messages;
    QPointer<TFrmPreview> preview;
    QuestionDialogHook m_hook;
};

// The expected head, character for character. %1 takes the quoted font name with a comma and a
// blank, or nothing, %2 the size and %3 the escaped title. Font "Verdana" with size 10 gives:
// font-family: "Verdana", Helvetica, sans-serif; font-size: 10pt;
const QString kKop = QStringLiteral(
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
    "<style type=text/css> body,td{ font-family: %1Helvetica, sans-serif; font-size: %2pt;}"
    ".navul {color: #000000;text-decoration: underline;}A.nav {color: #000000;text-decoration: none;}"
    "A.link {color: #0000FF;text-decoration: none;}A.hover {helvetica;text-decoration: underline;}"
    "</style><title>%3</title></head><body>");

// The title stands in ordinary markup and is escaped. The font stands in a style block, where a
// browser does not decode entities, so escaping would not help: one character outside the
// permitted set, even the underscore of "Arial_Black", drops the whole name and the fixed fonts
// remain.
TEST_F(RapportInternTest, HeadCarriesTheReportFontAndTheEscapedTitle)
{
    const struct
    {
        const char* font;
        int size;
        const char* title;
        const char* fonts;
        const char* shownTitle;
    } cases[] = {
        {"Verdana", 10, "Materiaallijst", "\"Verdana\", ", "Materiaallijst"},
        {"", 12, "Kalender", "", "Kalender"},
        {"Arial", 9, "", "\"Arial\", ", ""},
        {"Verdana", 10, "<script>alert('x')</script> & co", "\"Verdana\", ",
         "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; co"},
        // Letters of any script, digits, blanks and "-" make a name.
        {"DejaVu Sans-Mono 2", 10, "x", "\"DejaVu Sans-Mono 2\", ", "x"},
        {"Ŧéşt", 10, "x", "\"Ŧéşt\", ", "x"},
        // Anything else drops the setting: it could end the declaration or the style block.
        {"x;}</style><script>alert(1)</script>", 10, "x", "", "x"},
        {"Verdana\", Arial", 10, "x", "", "x"},
        {"Comic Sans MS'", 10, "x", "", "x"},
        {"a}body{color:red", 10, "x", "", "x"},
        {"Times\nNew", 10, "x", "", "x"},
        {"Arial_Black", 10, "x", "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Font and size are set before the page is made, because the head is already in Pagina()
        // right after construction.
        nsStirwenSettings::PreferencesReport.Font = QString::fromUtf8(c.font);
        nsStirwenSettings::PreferencesReport.FontSize = c.size;
        const RapportIntern page(QString::fromUtf8(c.title));
        // With several arguments at once QString::arg fills the places in one pass, so a "%2"
        // inside a value would not be filled again.
        EXPECT_EQ(page.Pagina(), kKop.arg(QString::fromUtf8(c.fonts), QString::number(c.size),
                                          QString::fromUtf8(c.shownTitle)));
        // The window kind of a page made without one; the next test passes 12 and reads that back.
        EXPECT_EQ(page.VensterSoort(), 15);
        // Whatever the setting, the head has one style block and it closes before the title.
        EXPECT_EQ(page.Pagina().count(QStringLiteral("</style>")), 1);
        EXPECT_FALSE(page.Pagina().contains(QStringLiteral("<script")));
    }
}

// The three ways to add to a page differ in what they trust: AppendHtml adds its text as it
// stands, AppendText escapes it, and JumpLink writes its own markup around an escaped label. A
// value from the data therefore goes through one of the last two.
TEST_F(RapportInternTest, BodyEscapesDataAndKeepsTheProgramsMarkup)
{
    RapportIntern page(QStringLiteral("Lijst"), 12);
    // The length of the head; mid(head) then leaves just what was appended.
    const qsizetype head = page.Pagina().size();
    page.AppendHtml(u"<table><tr><td>");
    page.AppendText(u"Jan <script>x()</script> & \"Piet\" 'K'");
    page.AppendHtml(u"</td><td>");
    page.JumpLink(4711, u"de <b>Vries</b>");
    page.AppendHtml(u"</td></tr></table>");
    EXPECT_EQ(page.Pagina().mid(head),
              QStringLiteral(
                  "<table><tr><td>Jan &lt;script&gt;x()&lt;/script&gt; &amp; &quot;Piet&quot; &#39;K&#39;"
                  "</td><td><a href=\"[JUMP]4711\">de &lt;b&gt;Vries&lt;/b&gt;</a></td></tr></table>"));
    EXPECT_EQ(page.VensterSoort(), 12);
}

// Values escaped into the page as they stand, also at their ends, in runs,
// empty and beyond Latin-1; a link labelled with its own number.
TEST_F(RapportInternTest, ValuesAreEscapedWhereverTheMarkupCharactersStand)
{
    // Each value goes in once as text and once as a link label, and both must give the same
    // result. Five characters turn into entities. The row with "?=;@" holds the neighbours of
    // those characters in the code table, such as ";" just before "<" and "=" between "<" and ">",
    // which a check on a range of codes would wrongly catch.
    const struct
    {
        const char16_t* waarde;
        const char16_t* pagina;
    } gevallen[] = {
        {u"", u""},
        {u"&", u"&amp;"},
        {u"<>", u"&lt;&gt;"},
        {u"'\"", u"&#39;&quot;"},
        {u"a&&b", u"a&amp;&amp;b"},
        {u"<Zoë>", u"&lt;Zoë&gt;"},
        {u"Ĳsselmonde → 's-Gravenhage", u"Ĳsselmonde → &#39;s-Gravenhage"},
        {u"?=;@[]`{|}~ geen", u"?=;@[]`{|}~ geen"},
        {u"x>", u"x&gt;"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(QString::fromUtf16(g.waarde).toStdString());
        RapportIntern page(QStringLiteral("Lijst"));
        const qsizetype head = page.Pagina().size();
        page.AppendText(g.waarde);
        EXPECT_EQ(page.Pagina().mid(head), QString::fromUtf16(g.pagina));
        page.JumpLink(7, g.waarde);
        // The text appended before the link is still in the page, so the expected value starts
        // with it.
        EXPECT_EQ(page.Pagina().mid(head), QString::fromUtf16(g.pagina) + QStringLiteral("<a href=\"[JUMP]7\">") +
                                               QString::fromUtf16(g.pagina) + QStringLiteral("</a>"));
    }
    RapportIntern page(QStringLiteral("Lijst"));
    const qsizetype head = page.Pagina().size();
    // From the shortest number to the longest, 4294967295 with its ten digits; 9 and 10 stand on
    // both sides of the step from one digit to two.
    for (const std::uint32_t nummer : {0u, 9u, 10u, 4711u, 4294967295u})
        page.JumpLink(nummer);
    EXPECT_EQ(page.Pagina().mid(head), QStringLiteral("<a href=\"[JUMP]0\">0</a><a href=\"[JUMP]9\">9</a>"
                                                      "<a href=\"[JUMP]10\">10</a><a href=\"[JUMP]4711\">4711</a>"
                                                      "<a href=\"[JUMP]4294967295\">4294967295</a>"));
}

// The footer is taken apart from both ends. The known start with the version and the known end are
// cut off, then the user's part if there is one; the remainder must be readable as a date and
// time, so any stray character in between makes the test fail.
TEST_F(RapportInternTest, FooterNamesVersionDateAndTheUser)
{
    const QString einde = QStringLiteral("</small></p></body></html>");
    for (const char* user : {"", "Jan <b>de</b> Vries"}) {
        SCOPED_TRACE(user);
        // Emptied in each round, so that the caption read after writing does not stem from the
        // round before.
        nsStirwen::ZetVersionCaption(QString());
        nsStirwenSettings::PreferencesUser.Name = QString::fromUtf8(user);
        RapportIntern page(QStringLiteral("Lijst"));
        page.AppendText(u"inhoud");
        // Schrijf completes the page with its footer, writes it and returns the path of the file.
        // The version caption is read after this call, since writing sets it.
        const QString text = QString::fromUtf8(ReadFileBytes(page.Schrijf()));
        // The version text also becomes the program's version caption.
        const QString versie = nsStirwen::VersionCaption();
        EXPECT_TRUE(versie.startsWith(QStringLiteral("versie "))) << versie.toStdString();
        const QString kop = QStringLiteral("inhoud<p><small>Gegenereerd met Stirwen-") + versie + u' ';
        const qsizetype begin = text.indexOf(kop);
        ASSERT_GE(begin, 0) << text.toStdString();
        ASSERT_TRUE(text.endsWith(einde));
        QString rest = text.mid(begin + kop.size());
        rest.chop(einde.size());
        const QString door = QStringLiteral(" door Jan &lt;b&gt;de&lt;/b&gt; Vries");
        // True when the name has at least one character. For the empty name nothing is cut off, so
        // a " door" part that should not be there would spoil the date below.
        if (*user) {
            ASSERT_TRUE(rest.endsWith(door)) << rest.toStdString();
            rest.chop(door.size());
        }
        // What is left is the date and time in the system's format.
        EXPECT_TRUE(QLocale::system().toDateTime(rest, QLocale::ShortFormat).isValid()) << rest.toStdString();
        // A second write adds no second footer.
        EXPECT_EQ(QString::fromUtf8(ReadFileBytes(page.Schrijf())), text);
    }
}

// Both pages have the same file name, so a folder of their own is what keeps one from overwriting
// the other.
TEST_F(RapportInternTest, EachPageGoesIntoAFreshNumberedFolderAsUtf8WithoutMark)
{
    RapportIntern first(QStringLiteral("Één"));
    first.AppendText(u"Zoë & Łukasz");
    RapportIntern second(QStringLiteral("Twee"));
    const QString a = first.Schrijf();
    const QString b = second.Schrijf();
    EXPECT_NE(QFileInfo(a).absolutePath(), QFileInfo(b).absolutePath());
    for (const QString& path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.fileName(), QStringLiteral("tmpstirwen.html"));
        // cleanPath works out the "/.." and drops the closing slash, so that both sides have the
        // same form.
        EXPECT_EQ(QDir::cleanPath(info.dir().absolutePath() + QStringLiteral("/..")),
                  QDir::cleanPath(output));
        bool number = false;
        info.dir().dirName().toLongLong(&number);
        EXPECT_TRUE(number) << path.toStdString();
    }
    const QByteArray bytes = ReadFileBytes(a);
    EXPECT_EQ(bytes, first.Pagina().toUtf8());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The expected bytes are the UTF-8 forms of "ë" (C3 AB) and "Ł" (C5 81). A hexadecimal escape
    // runs on as long as hexadecimal digits follow; the blank and the "u" end it here.
    EXPECT_TRUE(bytes.contains("Zo\xC3\xAB &amp; \xC5\x81ukasz"));
    EXPECT_EQ(RunFolders().size(), 2);
}

// The three numbers that come next are taken in three ways: by a link to a folder elsewhere, by a
// folder that already holds a page, and by a plain file. If the counter stands at 100, then 101,
// 102 and 103 are passed by and the page goes into 104.
TEST_F(RapportInternTest, TakenNumbersArePassedByAndNothingInThemIsTouched)
{
    const QString outside = dir.Write(QStringLiteral("elders/tmpstirwen.html"), "van iemand anders");
    // The counter's next values are known: the one after this one.
    const std::int32_t now = NewUniqueId();
    // No other number may be drawn between here and Schrijf, or the names prepared here no longer
    // match the counter. Writing through this link would overwrite the page in "elders".
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), output + QString::number(now + 1)));
    dir.Write(QStringLiteral("Rapportuitvoer/%1/tmpstirwen.html").arg(now + 2), "bestaand");
    dir.Write(QStringLiteral("Rapportuitvoer/%1").arg(now + 3), "een bestand");

    RapportIntern page(QStringLiteral("Lijst"));
    const QString path = page.Schrijf();
    EXPECT_EQ(QFileInfo(path).dir().dirName(), QString::number(now + 4));
    EXPECT_EQ(ReadFileBytes(outside), QByteArray("van iemand anders"));
    EXPECT_EQ(dir.Read(QStringLiteral("Rapportuitvoer/%1/tmpstirwen.html").arg(now + 2)),
              QByteArray("bestaand"));
    EXPECT_EQ(dir.Read(QStringLiteral("Rapportuitvoer/%1").arg(now + 3)), QByteArray("een bestand"));
}

TEST_F(RapportInternTest, FinishShowsThePageInAPreviewThatRemovesItsFolder)
{
    RapportIntern page(QStringLiteral("Overzicht"), 12);
    page.JumpLink(3, u"Piet");
    // Finish writes the page and opens a preview on the file. The fixture's pointer takes the
    // window, so that TearDown removes it when a check below ends the test early.
    preview = page.Finish();
    ASSERT_NE(preview.data(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->WindowKind(), 12);
    EXPECT_TRUE(preview->DeleteFolderOnClose);
    EXPECT_EQ(preview->PageFile, QStringLiteral("tmpstirwen.html"));
    // The web engine loads a page in the background; the title is compared once a load has
    // finished.
    ASSERT_TRUE(WaitUntil([&] { return preview->LoadsFinished() >= 1; }, 30000));
    EXPECT_EQ(preview->PageTitle(), QStringLiteral("Overzicht"));
    // Copied before the window closes, because it deletes itself and its members cannot be read
    // after that.
    const QString folder = preview->PageFolder;
    ASSERT_EQ(RunFolders().size(), 1);
    preview->close();
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Closing only queues the deletion, and Qt does not carry out a queued deletion while
            // no event loop runs around it. Sending these events by hand makes it happen, and the
            // pointer turns null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return preview.isNull();
        },
        10000));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(RapportInternTest, AShownPageCanBePrintedIntoAPdfFile)
{
    RapportIntern page(QStringLiteral("Afdruk"));
    page.AppendHtml(u"<h1>");
    page.AppendText(u"Kwartierstaat van Jan");
    page.AppendHtml(u"</h1>");
    preview = page.Finish();
    ASSERT_NE(preview.data(), nullptr);
    // The page has to be loaded before it is printed, or there may be nothing on the paper yet.
    ASSERT_TRUE(WaitUntil([&] { return preview->LoadsFinished() >= 1; }, 30000));
    const QString pdf = dir.FilePath(QStringLiteral("afdruk.pdf"));
    preview->PrintToPdf(pdf);
    // Printing goes through the web engine's own processes; a busy machine can
    // take long over it, so wait generously.
    ASSERT_TRUE(WaitUntil([&] { return preview->PrintsFinished() >= 1; }, 120000));
    EXPECT_TRUE(preview->LastPrintOk());
    // A PDF file starts with these characters. Together with the least size this tells a real
    // document from an empty or broken file; the text in it is not examined.
    const QByteArray bytes = ReadFileBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 500);
}

// When the page cannot be written, Finish shows one message and returns null, so a caller has to
// test the pointer before using it.
TEST_F(RapportInternTest, AnOutputFolderThatCannotBeWrittenGivesAMessageAndNoPreview)
{
    const struct
    {
        const char* name;
        bool readOnly;
    } cases[] = {
        {"a file where the output folder should be", false},
        {"a read-only output folder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && ::geteuid() == 0) {
            std::cout << "skipped: root writes anywhere (" << c.name << ")\n";
            continue;
        }
        // The messages of an earlier row would otherwise count in the size check below.
        messages.clear();
        QString target;
        if (c.readOnly) {
            target = dir.MakeDir(QStringLiteral("alleenlezen"));
            // The owner may list and enter the folder but not create anything in it.
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // The path runs through a plain file: "bestand" is no folder, so "uitvoer" cannot be
            // made below it.
            target = dir.Write(QStringLiteral("bestand"), "x") + QStringLiteral("/uitvoer");
        }
        nsStirwenSettings::PreferencesReportPath.Report = target + QLatin1Char('/');
        RapportIntern page(QStringLiteral("Lijst"));
        EXPECT_EQ(page.Finish(), nullptr);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Het bestand"))) << messages[0].toStdString();
        // A preview that was made but not returned would still be among the top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TFrmPreview*>(w), nullptr);
        if (c.readOnly) QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace

// A page is built twice with the same content, once in memory and written as a whole, once with
// Stroom called first. Both files must be equal up to the footer, so a block boundary may not
// lose, double or split a character.
TEST_F(RapportInternTest, AStreamedPageIsTheSamePageWrittenInBlocks)
{
    // Long enough for several blocks, with characters outside ASCII.
    const QString regel = QStringLiteral("<tr><td>Jos\u00e9 &amp; \u00c6sa</td></tr>\n");
    // One round adds 42 characters: 33 for the row and 9 for the escaped "<i>". The 40000 rounds
    // make 1680000 characters, far more than the limit checked for the streamed page.
    const auto vul = [&regel](RapportIntern& page) {
        for (int i = 0; i < 40000; ++i) {
            page.AppendHtml(regel);
            page.AppendText(u"<i>");
        }
    };
    RapportIntern geheel(QStringLiteral("Lijst"));
    vul(geheel);
    const QByteArray verwacht = ReadFileBytes(geheel.Schrijf());
    RapportIntern stroom(QStringLiteral("Lijst"));
    stroom.Stroom();
    // Stroom makes its folder at once, before anything is appended: one folder belongs to the page
    // written before, the other to this one.
    EXPECT_EQ(RunFolders().size(), 2);
    vul(stroom);
    // Only the part not yet in the file waits in memory.
    EXPECT_LT(stroom.Pagina().size(), 600 * 1024);
    const QString pad = stroom.Schrijf();
    // A second call returns the same path and does not write the page again.
    EXPECT_EQ(stroom.Schrijf(), pad);
    const QByteArray bytes = ReadFileBytes(pad);
    // The footer's time may differ by a minute: compared up to it.
    const qsizetype voet = verwacht.indexOf("<p><small>");
    ASSERT_GT(voet, 0);
    EXPECT_EQ(bytes.left(bytes.indexOf("<p><small>")), verwacht.left(voet));
    EXPECT_TRUE(bytes.endsWith("</small></p></body></html>"));
    // The finished page is the single file in the folder; nothing used while streaming stays
    // beside it, hidden or not.
    EXPECT_EQ(QDir(QFileInfo(pad).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"tmpstirwen.html"});
}

TEST_F(RapportInternTest, AStreamedPageThatIsNeverFinishedLeavesNothing)
{
    {
        // The inner block ends the page's life before the last check. Its destructor has to remove
        // the half-written file with its folder, since Schrijf was not called.
        RapportIntern page(QStringLiteral("Lijst"));
        page.Stroom();
        page.AppendText(u"half");
        EXPECT_EQ(RunFolders().size(), 1);
    }
    EXPECT_TRUE(RunFolders().isEmpty());
}
