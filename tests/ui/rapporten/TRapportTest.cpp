// The report dialog offscreen with a real worker on a small tree: the
// Start/Annuleer/OK cycle, closing during a run, what each ending shows (a
// preview, the desktop, the save question of an unsaved result, nothing), and
// its geometry. Tags that write report files belong to later tag families; a few
// tags are taken over here to do what those will (HookedExecutor).

#include "ui/rapporten/TRapport.h"

#include "reports/SjabExpSupport.h"
#include "ui/rapporten/RapportDialoogBoom.h"

#include "settings/nsStirwenSettings.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "ui/rapporten/TFrmPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/Passen.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

using namespace TagToken;
using Hook = HookedExecutor::Hook;

namespace {

// Runs a real report dialog per call of Run and drives it from a timer. The dialog stays alive
// afterwards, so a test can read its log and result path; the outcome of the worker is in
// RapportJob(). Hooks stand in for tags and decide what the run produces.
class TRapportTest : public RapportDialoogBoom
{
protected:
    void SetUp() override
    {
        RapportDialoogBoom::SetUp();
        // The font size is a program-wide setting that the geometry tests change; TearDown puts
        // this value back.
        fontSize = nsStirwenSettings::PreferencesMain.FontSize;
    }
    void TearDown() override
    {
        // A preview is a window of its own that stays open after the report dialog has closed.
        // Left alive, it would be counted by Previews() in a later test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmPreview*>(w)) delete w;
        // The save question installed by a test refers to locals of that test, so it must be gone
        // before the next one.
        TRapport::ZetBewaarvrager({});
        nsStirwenSettings::PreferencesMain.FontSize = fontSize;
        RapportDialoogBoom::TearDown();
    }

    // The tag executor of the dialogs Run makes.
    void Hooks(QHash<std::int32_t, Hook> hooks)
    {
        // Must be called before Run, which passes the executor to the dialog. The hooks are copied
        // into the maker and stay in force for every later Run of the same test until Hooks is
        // called again.
        executor = [hooks](const Stamboom* tree) { return std::make_unique<HookedExecutor>(tree, hooks); };
    }
    SjabExp::ExecutorMaker executor;

    // Runs the template in a dialog; steps run in turn, each once its condition holds.
    struct Step
    {
        // The condition is polled on the GUI thread each time the timer fires; act runs once, as
        // soon as the condition holds.
        std::function<bool(TRapport&)> when;
        std::function<void(TRapport&)> act;
    };
    void Run(const QString& templ, bool stayOpen, QList<Step> steps = {})
    {
        // The file name is fixed, so the dialog names the report "rapport" in its caption text.
        const QString path = dir.WriteText(QStringLiteral("rapport.qsj"), templ);
        dialog = std::make_unique<TRapport>(nullptr, false, 11, QString(), boom.get(), executor);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // The list is shared with the timer's lambda, so that Run can still see afterwards which
        // steps were not taken.
        auto left = std::make_shared<QList<Step>>(std::move(steps));
        QPointer<TRapport> d = dialog.get();
        auto timer = new QTimer(dialog.get());
        QObject::connect(timer, &QTimer::timeout, [d, left, clock, timer] {
            // Before the dialog is shown and after it has closed nothing is done, so a step can
            // count on a visible dialog.
            if (!d || !d->isVisible()) return;
            if (!left->isEmpty() && left->first().when(*d)) {
                // Taken off the list before it is carried out: act can run an event loop, as
                // clicking "Annuleer" does while it waits for the worker, and the timer fires
                // again in there. A step still on the list would then run twice.
                const Step step = left->takeFirst();
                step.act(*d);
            } else if (clock->elapsed() > 15000) {
                // The 15 seconds count for the whole Run, not per step. Cancel is set before the
                // dialog is closed, because a hooked tag may be waiting for exactly that flag and
                // would otherwise keep the worker busy.
                ADD_FAILURE() << "the dialog did not get where the test expected";
                timer->stop();
                RapportJob().cancel = true;
                d->done(QDialog::Rejected);
            }
        });
        timer->start(5);
        // Start returns only after the dialog has closed, so the steps above all happen inside
        // this call.
        ASSERT_TRUE(dialog->Start(boom->GeefPersoon(1), false, stayOpen, path));
        timer->stop();
        // Also catches a dialog that closed by itself before the test had done its steps.
        EXPECT_TRUE(left->isEmpty()) << left->size() << " steps not taken";
        EXPECT_FALSE(RapportJob().Busy());
    }

    // One button serves the whole cycle, so its caption tells the state: "Annuleer" while the
    // worker runs, "OK" when the dialog waits to be closed.
    static bool Caption(TRapport& d, const char* text) { return d.Afbreken->text() == QLatin1String(text); }
    static void Click(TRapport& d) { d.Afbreken->click(); }

    QList<TFrmPreview*> Previews() const
    {
        QList<TFrmPreview*> all;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TFrmPreview*>(w)) all.append(p);
        return all;
    }

    // A hook that writes a result file into the run's folder as a write block will.
    static Hook WritesResult(const QString& name, const QString& text)
    {
        // Name and text are copied into the hook, since it runs later on the worker. A failed
        // assertion in it leaves the hook only, with the result fields not filled in.
        return [name, text](Sjab& s, const auto&) {
            ExportResultaten& job = *s.Job();
            const QString folder = s.OutputFolder();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(s.Worker()->WriteFile(folder + name, text, 0));
            // These fields are how the dialog learns of a result. The extension is taken from the
            // name: "lijst.TXT" gives "TXT", while "pagina." and "kaal" both give an empty one.
            job.outputFolder = folder;
            job.resultFileName = name;
            job.outputExtension = QFileInfo(name).suffix();
            if (name == QLatin1String("index.html")) s.ZetIndexWritten(1);
        };
    }

    int fontSize = 10;
    // Optional, so that a test with several runs can throw the recorder away and start with an
    // empty list of calls.
    std::optional<ShellOpenRecorder> shell{std::in_place};
};

} // namespace

TEST_F(TRapportTest, StartCancelOk)
{
    // The run waits in a tag until it is cancelled.
    Hooks({{DIALERR, [](Sjab&, const auto&) {
                while (!RapportJob().cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }}});
    // Filled inside the step, because the text of the label belongs to the running state and is
    // checked only after the dialog has closed.
    QString running;
    Run(QStringLiteral("voor _DIALERR(1) _NAME"), false,
        {{[](TRapport&) { return RapportJob().status.load() == ExportResultaten::Bezig; },
          [&](TRapport& d) {
              running = d.Naam->text();
              EXPECT_TRUE(Caption(d, "Annuleer"));
              Click(d); // waits for the worker: its end notification runs meanwhile
              EXPECT_TRUE(d.Werker()->Finished());
              EXPECT_TRUE(Caption(d, "OK"));
          }},
         {[](TRapport& d) { return Caption(d, "OK"); }, Click}});
    // The first "rapport" is part of the sentence, the second is the template's file name without
    // its extension.
    EXPECT_EQ(running, QStringLiteral("Bezig met het genereren van rapport rapport"));
    EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Afgebroken);
    EXPECT_TRUE(dialog->Log->toPlainText().contains(QStringLiteral("Export afgebroken")));
    // _NAME stands after the waiting tag in the template, so its output may not appear once the
    // run has been cancelled.
    EXPECT_FALSE(dialog->Log->toPlainText().contains(QStringLiteral("Piet")));
    EXPECT_TRUE(Previews().isEmpty());
    EXPECT_TRUE(shell->Calls().isEmpty());
    EXPECT_FALSE(RapportJob().startPerson);
}

TEST_F(TRapportTest, ClosingDuringARunCancelsAndWaitsForTheWorker)
{
    // Written by the worker and read by the GUI thread, hence atomic.
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> inTag{false};
    Hooks({{DIALERR, [&](Sjab&, const auto&) {
                inTag = true;
                while (!RapportJob().cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Keeps the worker in the tag a little longer after the cancel. A close that did
                // not wait for it would return within this time and find sawCancel still false.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sawCancel = true;
            }}});
    bool closed = false;
    // Closed while the worker stands inside the tag: a close before the worker
    // reached it would cancel the run before the tag and prove nothing.
    Run(QStringLiteral("_DIALERR(1) _NAME"), false,
        {{[&](TRapport&) { return inTag.load(); },
          [&](TRapport& d) {
              closed = d.close();
              // The dialog went only after the worker had ended.
              EXPECT_TRUE(sawCancel.load());
              EXPECT_TRUE(d.Werker()->Finished());
          }}});
    EXPECT_TRUE(closed);
    EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Afgebroken);
    EXPECT_TRUE(Previews().isEmpty());
}

TEST_F(TRapportTest, EachEndingShowsWhatItShould)
{
    struct Case
    {
        const char* name;
        QString templ;
        Hook hook;
        bool stayOpen;
        const char* fileName; // the result the preview or the desktop gets; null: none
        bool preview;
    };
    // The last two cases have the same empty extension and differ only in the name: a closing full
    // stop still counts as a page to preview, a name without any dot shows nothing. "lijst.TXT"
    // goes to the desktop and not to the preview.
    const Case cases[] = {
        {"index page at once", QStringLiteral("_DIALERR(1)"), WritesResult(QStringLiteral("index.html"), QStringLiteral("<p>x</p>")),
         false, "index.html", true},
        {"index page on OK", QStringLiteral("_DIALERR(1)"), WritesResult(QStringLiteral("index.html"), QStringLiteral("<p>x</p>")),
         true, "index.html", true},
        {"text file", QStringLiteral("_DIALERR(1)"), WritesResult(QStringLiteral("lijst.TXT"), QStringLiteral("x")), false,
         "lijst.TXT", false},
        {"name ending in a full stop", QStringLiteral("_DIALERR(1)"),
         WritesResult(QStringLiteral("pagina."), QStringLiteral("<p>x</p>")), false, "pagina.", true},
        {"no extension: nothing to show", QStringLiteral("_DIALERR(1)"),
         WritesResult(QStringLiteral("kaal"), QStringLiteral("x")), false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks({{DIALERR, c.hook}});
        QList<Step> steps;
        bool shownBeforeOk = false;
        // Steps are needed only where the dialog waits for "OK": when it was asked to stay open,
        // or when there is nothing to show. In the other cases it closes by itself, and a step
        // would be left over and fail Run.
        if (c.stayOpen)
            steps.append({[](TRapport& d) { return Caption(d, "OK"); },
                          [&](TRapport& d) {
                              shownBeforeOk = !Previews().isEmpty();
                              Click(d);
                          }});
        else if (!c.fileName)
            steps.append({[](TRapport& d) { return Caption(d, "OK"); }, Click});
        Run(c.templ, c.stayOpen, steps);
        // With stayOpen the preview may come only after "OK"; in the other cases the flag keeps
        // its starting value.
        EXPECT_FALSE(shownBeforeOk);
        EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Klaar);
        const QString expected =
            c.fileName ? RapportJob().outputFolder + QString::fromLatin1(c.fileName) : QString();
        EXPECT_EQ(dialog->ResultaatPad(), expected);
        const QList<TFrmPreview*> previews = Previews();
        if (c.preview) {
            // An assertion, because the lines below read the first preview.
            ASSERT_EQ(previews.size(), 1);
            EXPECT_EQ(QFileInfo(previews[0]->PageFile).fileName(), QString::fromLatin1(c.fileName));
            EXPECT_TRUE(previews[0]->DeleteFolderOnClose); // the run made its own folder
            EXPECT_TRUE(previews[0]->SaveAsFolder);        // no temporary page: the folder is saved
            EXPECT_TRUE(previews[0]->CopyFolderOnSave);
            EXPECT_EQ(previews[0]->WindowKind(), 11);
            EXPECT_TRUE(shell->Calls().isEmpty());
        } else {
            EXPECT_TRUE(previews.isEmpty());
            // A result that is not previewed is opened by the desktop, once and with its full
            // path; without a result there is no call.
            EXPECT_EQ(shell->Calls(), c.fileName ? QStringList{expected} : QStringList{});
        }
        // Previews, dialog and recorder are cleared for each case, as the counts above expect to
        // start from zero. The old recorder is destroyed before the new one is made, so the two
        // never exist together.
        for (TFrmPreview* p : previews) delete p;
        dialog.reset();
        shell.reset();
        shell.emplace();
    }
}

TEST_F(TRapportTest, FailedAndRefusedJobsShowNothing)
{
    // Template errors: the dialog stays with its messages.
    Run(QStringLiteral("_BEGI open"), false, {{[](TRapport& d) { return Caption(d, "OK"); }, [&](TRapport& d) {
                                                   EXPECT_TRUE(d.Log->toPlainText().contains(
                                                       QStringLiteral("Afgebroken wegens fouten in het sjabloon")));
                                                   EXPECT_TRUE(d.isVisible());
                                                   Click(d);
                                               }}});
    EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Fouten);
    EXPECT_TRUE(Previews().isEmpty());
    EXPECT_TRUE(shell->Calls().isEmpty());

    // A start person that may not be published: the error, and the dialog closes by itself;
    // what the run wrote is not shown.
    Hooks({{DIALERR, [](Sjab& s, const auto& call) {
                WritesResult(QStringLiteral("index.html"), QStringLiteral("x"))(s, call);
                s.ZetErrorCount(-1);
                s.Stop();
            }}});
    boxes.clear();
    // No steps are given: a dialog that stayed open would run into the time limit of Run.
    Run(QStringLiteral("_DIALERR(1)"), false);
    EXPECT_EQ(RapportJob().status.load(), ExportResultaten::NietPubliceren);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Huidige persoon mag niet gepubliceerd worden")});
    EXPECT_TRUE(Previews().isEmpty());
    EXPECT_TRUE(shell->Calls().isEmpty());
}

TEST_F(TRapportTest, UnsavedHtmlResultIsOfferedAndSavedAsUtf8)
{
    // Holds characters of two, three and four bytes in UTF-8: é, € and 𝄞. The last one takes two
    // code units in a QString, so a conversion per unit would damage it.
    const QString text = QStringLiteral("<p>één € 𝄞</p>");
    // Leaves the result as text in the job without a file name. That makes the dialog ask where to
    // save it, with rows that fit the extension html.
    Hooks({{DIALERR, [text](Sjab& s, const auto&) {
                ExportResultaten& job = *s.Job();
                job.unsavedResult = text;
                job.outputExtension = QStringLiteral("html");
                job.resultFileName.clear();
            }}});
    TRapport::Bewaarvraag asked;
    // Answers with a name without extension and row 1, counted from 0, which is the rtf row. The
    // dialog adds that row's extension, so "verslag" is saved as "verslag.RTF".
    TRapport::ZetBewaarvrager([&](QWidget*, const TRapport::Bewaarvraag& v) -> std::optional<TRapport::Bewaarkeuze> {
        asked = v;
        return TRapport::Bewaarkeuze{dir.FilePath(QStringLiteral("verslag")), 1};
    });
    Run(QStringLiteral("_DIALERR(1)"), false);
    EXPECT_EQ(asked.filters, (QStringList{QStringLiteral("Webpagina (*.html *.htm)"),
                                          QStringLiteral("Tekstverwerker bestand (*.rtf)"),
                                          QStringLiteral("Alle formaten (*.*)")}));
    const QString saved = dir.FilePath(QStringLiteral("verslag.RTF"));
    EXPECT_EQ(dialog->ResultaatPad(), saved);
    // The row changes the name only: the bytes are still the HTML text.
    EXPECT_EQ(dir.Read(QStringLiteral("verslag.RTF")), text.toUtf8()); // no byte-order mark
    EXPECT_EQ(shell->Calls(), QStringList{saved});

    // Declined: nothing written, nothing shown, "OK".
    dialog.reset();
    TRapport::ZetBewaarvrager([](QWidget*, const TRapport::Bewaarvraag&) { return std::optional<TRapport::Bewaarkeuze>(); });
    // A declined question leaves the dialog open, so here a step has to click "OK".
    Run(QStringLiteral("_DIALERR(1)"), false, {{[](TRapport& d) { return Caption(d, "OK"); }, Click}});
    EXPECT_TRUE(dialog->ResultaatPad().isEmpty());
    // Still the one call of the first run; the recorder was not renewed in between.
    EXPECT_EQ(shell->Calls().size(), 1);
}

// Needs no dialog or tree, so it runs without the fixture. The two lists run in parallel: the
// extension at an index belongs to the filter at that index.
TEST(RapportFilters, RowsOfferedByExtension)
{
    const QString web = QStringLiteral("Webpagina (*.html *.htm)");
    const QString word = QStringLiteral("Tekstverwerker bestand (*.rtf)");
    const QString all = QStringLiteral("Alle formaten (*.*)");
    struct Case
    {
        QString extension;
        QStringList filters;
        QStringList extensions;
    };
    // Upper and lower case make no difference when a row is chosen, and the extension comes back
    // in capitals: "Pdf" gives "PDF". "HTM" stays "HTM" and does not become "HTML". "Alle
    // formaten" closes each list and adds no extension; it is the only row for an empty or unknown
    // one.
    const Case cases[] = {
        {"html", {web, word, all}, {"HTML", "RTF", ""}},
        {"HTM", {web, word, all}, {"HTM", "RTF", ""}},
        {"rtf", {word, all}, {"RTF", ""}},
        {"Pdf", {QStringLiteral("Portable document (*.pdf)"), all}, {"PDF", ""}},
        {"txt", {QStringLiteral("Tekst bestand (*.txt)"), all}, {"TXT", ""}},
        {"", {all}, {""}},
        {"xml", {all}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        const RapportFilters f = RapportFiltersVoor(c.extension);
        EXPECT_EQ(f.filters, c.filters);
        EXPECT_EQ(f.extensions, c.extensions);
    }
}

TEST_F(TRapportTest, LogAndNameArePlainText)
{
    Hooks({{DIALERR, [](Sjab& s, const auto&) {
                // Four separate calls that must be joined as they are: a line break comes only
                // from the "\n" piece. The tags and the entity have to stay visible as typed,
                // including the unclosed <i>.
                for (const char* t : {"<b>vet</b>", " &amp;", "\n", "<i>x"}) s.Worker()->Log(QString::fromLatin1(t));
            }}});
    Run(QStringLiteral("_DIALERR(1)"), true, {{[](TRapport& d) { return Caption(d, "OK"); }, Click}});
    EXPECT_EQ(dialog->Log->toPlainText(), QStringLiteral("<b>vet</b> &amp;\n<i>x"));
    EXPECT_EQ(dialog->Naam->textFormat(), Qt::PlainText);
}

// Sizes scale with the font size, while distances such as 8, 15 and 23 stay fixed. One dialog is
// measured with the log hidden, then shown, then hidden again.
TEST_F(TRapportTest, GeometryFollowsTheFontSize)
{
    struct Case
    {
        int fontSize;
        int balkHoogte;
        QSize knop;
        int detailsLeft;
        int hiddenHeight, hiddenWidth, shownHeight;
    };
    // s = size/10: Naam (8, 8) high b, 14s or a line of its font when that is
    // more; the bar at b+23, 16s high; buttons at f = 16s+15+b+23, 25s high and
    // 75s wide, "Details" at 75s+23; the log below.
    const Case cases[] = {
        {10, 16, {75, 25}, 98, 130, 379, 348},
        {12, 19, {90, 30}, 113, 156, 455, 418},
        {16, 26, {120, 40}, 143, 208, 606, 557},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        nsStirwenSettings::PreferencesMain.FontSize = c.fontSize;
        const double s = c.fontSize / 10.0;
        TRapport d(nullptr, false, 11, QString(), boom.get());
        // The flag is shared by all dialogs, so it is set explicitly and then applied with
        // ZetDetails; whatever an earlier dialog left behind plays no part.
        TRapport::ZetDetailsGetoond(false);
        d.ZetDetails();
        EXPECT_EQ(d.height(), c.hiddenHeight);
        EXPECT_EQ(d.width(), c.hiddenWidth);
        // With the log hidden the dialog cannot be pulled higher; showing the log lifts this limit
        // again.
        EXPECT_EQ(d.maximumHeight(), c.hiddenHeight);
        EXPECT_EQ(d.Details->text(), QStringLiteral("Details >>"));
        // This dialog is never shown, so isVisible() would be false in any case. isVisibleTo tells
        // whether the log would appear along with the dialog.
        EXPECT_FALSE(d.Log->isVisibleTo(&d));
        const int regel = d.Naam->fontMetrics().height();
        // The line height depends on the fonts of the machine, so b is computed here and not put
        // in the table.
        const int b = std::max(int(std::lround(14 * s)), regel);
        EXPECT_GE(d.Naam->height(), regel);
        EXPECT_EQ(d.Naam->geometry().topLeft(), QPoint(8, 8));
        EXPECT_EQ(d.Naam->height(), b);
        EXPECT_EQ(d.Voortgang->geometry().topLeft(), QPoint(8, b + 23));
        EXPECT_EQ(d.Voortgang->height(), c.balkHoogte);
        EXPECT_EQ(d.Voortgang->width(), d.width() - 16);
        // The sum is rounded once, at the end. With s = 1.2 and b = 17 it is 19.2 + 15 + 17 + 23 =
        // 74.2, so 74.
        const int f = int(std::lround(16 * s + 15 + b + 23));
        EXPECT_EQ(d.Afbreken->geometry(), QRect(QPoint(8, f), c.knop));
        EXPECT_EQ(d.Details->geometry(), QRect(QPoint(c.detailsLeft, f), c.knop));
        // The log begins 15 below the bottom of the buttons.
        const int logTop = c.knop.height() + f + 15;

        d.DetailsClick();
        EXPECT_TRUE(TRapport::DetailsGetoond());
        EXPECT_EQ(d.Details->text(), QStringLiteral("<< Details"));
        EXPECT_EQ(d.height(), c.shownHeight);
        EXPECT_EQ(d.maximumHeight(), QWIDGETSIZE_MAX);
        EXPECT_EQ(d.minimumWidth(), c.hiddenWidth);
        EXPECT_TRUE(d.Log->isVisibleTo(&d));
        EXPECT_EQ(d.Log->y(), logTop);
        EXPECT_EQ(d.Log->width(), d.width());
        // The flag lasts into the next dialog.
        TRapport next(nullptr, false, 11, QString(), boom.get());
        // The second dialog never had its button clicked; its height shows that it takes the state
        // from the shared flag.
        next.ZetDetails();
        EXPECT_EQ(next.height(), c.shownHeight);
        // Switches the log off again, which also leaves the flag as the next size expects it.
        d.DetailsClick();
        EXPECT_FALSE(TRapport::DetailsGetoond());
    }
}

TEST_F(TRapportTest, FitsTheScreenAndCutsNoText)
{
    for (const int grootte : {10, 12, 16}) {
        // Set before the dialog is made, so that the dialog is built with this size.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        for (const bool details : {false, true}) {
            SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte << ", details " << details);
            TRapport d(nullptr, false, 11, QString(), boom.get());
            TRapport::ZetDetailsGetoond(details);
            d.ZetDetails();
            // A long text, so that the label has something that could be cut off at each font
            // size.
            d.Naam->setText(QStringLiteral("Gereed voor genereren van rapport Kwartierstaat.qsj"));
            d.show();
            // Lets the pending show and layout events run first; measured earlier, the controls
            // might not have their final place.
            QApplication::processEvents();
            EXPECT_TRUE(passen::PastOp(d));
            // Every text whole, no letter cut at the bottom, every control inside.
            EXPECT_EQ(passen::Gebreken(d), QStringList());
            d.hide();
        }
    }
    // The flag outlives the dialogs, and the last round left it on.
    TRapport::ZetDetailsGetoond(false);
}
