// The report worker, without a window: template files on disk run through
// SjabExp on its own thread over a small tree; the final status of the job, the
// log as the run dialog shows it, the boxes, WriteFile, and files written by a
// process that is killed meanwhile.
//
// The tags that will show boxes or write report files belong to later tag
// families; here a few tags are taken over (HookedExecutor) to call the worker's
// services on the worker's thread, the way those tags will.

#include "reports/SjabExp.h"

#include "SjabExpSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "settings/nsStirwenSettings.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace TagToken;

namespace {

// The tags a test takes over.
constexpr std::int32_t kAsk = DIALINFO;
constexpr std::int32_t kAct = DIALERR;

// Runs writes(mark) in a child process that calls mark() once it has written
// far enough, lets it write on for pauseUs after that and kills it with SIGKILL.
void KillWhileWriting(const std::function<void(const std::function<void()>&)>& writes, useconds_t pauseUs)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        writes([&] {
            const char c = 'w';
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::usleep(pauseUs);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class SjabExpTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const std::uint32_t surname = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
        const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        Persoon(1, GeslachtMan, [&](PERSOON& p) {
            p.Achternaam = std::int32_t(surname);
            p.Voornamen = first;
        });
        Laad();
    }

    // Runs the template file at path as a job of its own; answers the job's status.
    std::int32_t RunFile(const QString& path, QHash<std::int32_t, HookedExecutor::Hook> hooks = {})
    {
        job.Prepare(path, out.Path(), boom.get(), boom->GeefPersoon(1), QString(), false, &venster);
        SjabExp worker(job, &venster, [hooks](const Stamboom* tree) {
            return std::make_unique<HookedExecutor>(tree, hooks);
        });
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
        EXPECT_EQ(job.status.load(), ExportResultaten::Voorbereid);
        job.status = ExportResultaten::Gestart;
        worker.Start();
        worker.WaitFor();
        EXPECT_TRUE(worker.FatalException().isEmpty()) << worker.FatalException().toStdString();
        filesWritten = worker.FilesWritten();
        return job.status.load();
    }
    std::int32_t Run(const QString& templ, QHash<std::int32_t, HookedExecutor::Hook> hooks = {})
    {
        return RunFile(dir.WriteText(QStringLiteral("rapport.qsj"), templ), std::move(hooks));
    }

    TempDir dir;
    TempDir out;
    ExportResultaten job;
    HeadlessRapport venster;
    std::int64_t filesWritten = 0;
};

} // namespace

TEST(SjabExpLog, LinesFollowTheRule)
{
    struct Case
    {
        QStringList texts;
        QStringList lines;
    };
    const Case cases[] = {
        {{"a", "b", "\n", "c"}, {"ab", "c"}},
        {{"\n"}, {""}},
        {{"\n", "x"}, {"x"}},
        {{"a", "\n", "\n", "b"}, {"a", "", "b"}},
        {{"a", "b\nc", "d"}, {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(u'|').toStdString());
        QStringList lines;
        for (const QString& t : c.texts) VoegLogTekstToe(lines, t);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(SjabExpTest, StatusFollowsTheWayTheRunEnds)
{
    using Hook = HookedExecutor::Hook;
    struct Case
    {
        const char* name;
        QString templ;
        Hook act;
        std::int32_t status;
        QString inLog; // a line the log holds
    };
    const Case cases[] = {
        {"done", QStringLiteral("Hallo _NAME _SURN."), {}, ExportResultaten::Klaar, QStringLiteral("Hallo Piet Jansen.")},
        {"cancelled", QStringLiteral("voor _DIALERR(1) _NAME"), [this](Sjab&, const auto&) { job.cancel = true; },
         ExportResultaten::Afgebroken, QStringLiteral("Export afgebroken")},
        {"template errors", QStringLiteral("_BEGI open"), {}, ExportResultaten::Fouten,
         QStringLiteral("Afgebroken wegens fouten in het sjabloon")},
        {"start person refused", QStringLiteral("a _DIALERR(1) b"),
         [](Sjab& s, const auto&) {
             s.ZetErrorCount(-1);
             s.Stop();
         },
         ExportResultaten::NietPubliceren, QString()},
        {"refused and cancelled", QStringLiteral("a _DIALERR(1) b"),
         [this](Sjab& s, const auto&) {
             s.ZetErrorCount(-1);
             job.cancel = true;
         },
         ExportResultaten::NietPubliceren, QString()},
        {"program error", QStringLiteral("a _DIALERR(1) b"),
         [](Sjab&, const auto&) { throw StwError(QStringLiteral("Schijf weg")); }, ExportResultaten::Fouten,
         QStringLiteral("Schijf weg")},
        {"memory exhausted", QStringLiteral("a _DIALERR(1) b"), [](Sjab&, const auto&) { throw std::bad_alloc(); },
         ExportResultaten::Fouten, QStringLiteral("Onvoldoende geheugen")},
        {"other exception", QStringLiteral("a _DIALERR(1) b"),
         [](Sjab&, const auto&) { throw std::runtime_error("kapot"); }, ExportResultaten::Fouten,
         QStringLiteral("kapot")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        venster = HeadlessRapport();
        QHash<std::int32_t, Hook> hooks;
        if (c.act) hooks.insert(kAct, c.act);
        EXPECT_EQ(Run(c.templ, hooks), c.status);
        if (!c.inLog.isEmpty()) {
            EXPECT_TRUE(venster.lines.contains(c.inLog)) << venster.lines.join(u'|').toStdString();
        }
        // The bar ends where the run left it; a fresh run starts it at 1000.
        EXPECT_EQ(venster.maximum, 1000);
        const bool cancelled = c.status == ExportResultaten::Afgebroken;
        EXPECT_EQ(venster.lines.contains(QStringLiteral("Export afgebroken")), cancelled);
        if (cancelled) {
            // A line feed, the text and two line feeds: the text on a line of its own.
            ASSERT_GE(venster.lines.size(), 3);
            EXPECT_EQ(venster.lines.mid(venster.lines.size() - 3),
                      (QStringList{QStringLiteral("Export afgebroken"), QString(), QString()}));
            EXPECT_FALSE(venster.lines.join(u'\n').contains(QStringLiteral("Piet")));
        }
        job.cancel = false;
    }
}

TEST_F(SjabExpTest, UnreadableTemplateEndsWithErrorsAndTheReadersMessage)
{
    struct Case
    {
        const char* name;
        QByteArray bytes; // empty: no file
        QString message;  // part of the log
    };
    const Case cases[] = {
        {"missing", QByteArray(), QStringLiteral("bestaat niet")},
        {"bad UTF-8", QByteArray("\xEF\xBB\xBF_NAME \xC3\x28 \xE2\x82 tekst tekst"), QStringLiteral("Fout 1113 tijdens inlezen bestand")},
        {"UTF-32", QByteArray("\xFF\xFE\x00\x00_\x00\x00\x00N\x00\x00\x00", 12), QStringLiteral("UTF32")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        venster = HeadlessRapport();
        const QString path =
            c.bytes.isEmpty() ? dir.FilePath(QStringLiteral("weg.qsj")) : dir.Write(QStringLiteral("x.qsj"), c.bytes);
        EXPECT_EQ(RunFile(path), ExportResultaten::Fouten);
        EXPECT_TRUE(venster.lines.join(u'\n').contains(c.message)) << venster.lines.join(u'|').toStdString();
    }
    // A template in use by another stream cannot be read either.
    venster = HeadlessRapport();
    const QString held = dir.WriteText(QStringLiteral("bezet.qsj"), QStringLiteral("_NAME"));
    StwFileStream stream;
    stream.Open(held, StwOpenMode::Write);
    EXPECT_EQ(RunFile(held), ExportResultaten::Fouten);
    EXPECT_TRUE(venster.lines.join(u'\n').contains(QStringLiteral("in gebruik")));
    stream.Close();
    // An empty file is an empty template: nothing to do, done.
    venster = HeadlessRapport();
    EXPECT_EQ(RunFile(dir.WriteText(QStringLiteral("leeg.qsj"), QString())), ExportResultaten::Klaar);
}

TEST_F(SjabExpTest, CancelWhileAQuestionIsOpenEndsCancelled)
{
    // The question box is up on the main thread while the worker waits; the user
    // cancels the job meanwhile, then answers the box.
    venster.answer = [&](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vraag"), text, QMessageBox::Yes | QMessageBox::No);
        QTimer::singleShot(0, [this] { job.cancel = true; });
        return box.exec() == QMessageBox::Yes;
    };
    bool answered = false;
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(kAsk, [&](Sjab& s, const auto&) { answered = s.Worker()->AskQuestion(QStringLiteral("Verder?")); });
    ModalAnswerer answerer(QStringLiteral("Yes"));
    EXPECT_EQ(Run(QStringLiteral("voor _DIALINFO(1) _NAME na"), hooks), ExportResultaten::Afgebroken);
    EXPECT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(answered);
    EXPECT_EQ(venster.questions, QStringList{QStringLiteral("Verder?")});
    EXPECT_FALSE(venster.lines.join(u'\n').contains(QStringLiteral("Piet")));
    EXPECT_TRUE(venster.lines.contains(QStringLiteral("Export afgebroken")));
}

TEST_F(SjabExpTest, BoxesAndProgressReachTheDialog)
{
    venster.answer = [](const QString& t) { return t == QStringLiteral("ja?"); };
    QList<bool> answers;
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(kAsk, [&](Sjab& s, const auto&) {
        SjabExpServices& w = *s.Worker();
        w.ShowError(QStringLiteral("fout"));
        w.ShowInformation(QStringLiteral("info"));
        answers.append(w.AskQuestion(QStringLiteral("ja?")));
        answers.append(w.AskQuestion(QStringLiteral("nee?")));
        w.SetProgressMax(25);
        w.SetProgress(7);
        w.StepProgress(); // 17
        w.StepProgress(); // 27: past the maximum, but below it it was
        w.StepProgress(); // back to 0
        w.StepProgress(); // 10
    });
    EXPECT_EQ(Run(QStringLiteral("_DIALINFO(1)"), hooks), ExportResultaten::Klaar);
    EXPECT_EQ(venster.errors, QStringList{QStringLiteral("fout")});
    EXPECT_EQ(venster.informations, QStringList{QStringLiteral("info")});
    EXPECT_EQ(answers, (QList<bool>{true, false}));
    EXPECT_EQ(venster.maximum, 25);
    EXPECT_EQ(venster.position, 10);
}

TEST_F(SjabExpTest, EveryFiveThousandTagsStepTheBar)
{
    struct Case
    {
        int tags;
        std::int32_t position;
    };
    for (const Case c : {Case{4999, 0}, Case{5000, 10}, Case{12000, 20}}) {
        SCOPED_TRACE(c.tags);
        venster = HeadlessRapport();
        QString templ;
        for (int i = 0; i < c.tags; ++i) templ += QStringLiteral("_CODE ");
        EXPECT_EQ(Run(templ), ExportResultaten::Klaar);
        EXPECT_EQ(venster.maximum, 1000);
        EXPECT_EQ(venster.position, c.position);
    }
}

TEST_F(SjabExpTest, LogTextsOfTheRunFormLines)
{
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(kAct, [](Sjab& s, const auto&) {
        for (const char* t : {"a", "b", "\n", "c"}) s.Worker()->Log(QString::fromLatin1(t));
    });
    EXPECT_EQ(Run(QStringLiteral("_DIALERR(1)"), hooks), ExportResultaten::Klaar);
    EXPECT_EQ(venster.lines, (QStringList{QStringLiteral("ab"), QStringLiteral("c")}));
}

TEST_F(SjabExpTest, WriteFileWritesWholeFilesAndRefusesHeldOnes)
{
    const QString target = out.FilePath(QStringLiteral("uit.html"));
    const QString held = out.Write(QStringLiteral("bezet.html"), "oud");
    StwFileStream holder;
    holder.Open(held, StwOpenMode::Read);
    struct Call
    {
        QString path;
        QString text;
        std::uint32_t mode;
        bool result;
    };
    const QList<Call> calls = {
        {target, QString(), 0, true},                        // empty: nothing written
        {target, QStringLiteral("één"), 0, true},            // written as UTF-8 without mark
        {target, QStringLiteral(" – twee"), 3, true},        // appended
        {held, QStringLiteral("nieuw"), 0, false},           // held by a stream: refused
        {held, QString(), 0, false},                         // refused before anything else
    };
    QList<bool> results;
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(kAct, [&](Sjab& s, const auto&) {
        for (const Call& c : calls) {
            results.append(s.Worker()->WriteFile(c.path, c.text, c.mode));
            if (c.path == target && c.text.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(target));
            }
        }
    });
    EXPECT_EQ(Run(QStringLiteral("_DIALERR(1)"), hooks), ExportResultaten::Klaar);
    QList<bool> expected;
    for (const Call& c : calls) expected.append(c.result);
    EXPECT_EQ(results, expected);
    EXPECT_EQ(out.Read(QStringLiteral("uit.html")), QStringLiteral("één – twee").toUtf8());
    EXPECT_EQ(out.Read(QStringLiteral("bezet.html")), QByteArray("oud"));
    EXPECT_EQ(filesWritten, 2);
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("bezet.html"), QStringLiteral("uit.html")}));

    // A cancelled job writes nothing more but answers true.
    results.clear();
    hooks.insert(kAct, [&](Sjab& s, const auto&) {
        job.cancel = true;
        results.append(s.Worker()->WriteFile(out.FilePath(QStringLiteral("later.html")), QStringLiteral("x"), 0));
    });
    EXPECT_EQ(Run(QStringLiteral("_DIALERR(1)"), hooks), ExportResultaten::Afgebroken);
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_FALSE(out.Exists(QStringLiteral("later.html")));
}

// A process killed while the worker writes many files leaves each file with its
// old or its new contents, never a part.
TEST_F(SjabExpTest, KilledWhileWritingLeavesEachFileOldOrNew)
{
    constexpr int kFiles = 400;
    const QByteArray oldBytes(3000, 'o');
    const QString newText(20000, u'n');
    for (int i = 0; i < kFiles; ++i) out.Write(QStringLiteral("p%1.html").arg(i), oldBytes);
    for (int round = 0; round < 3; ++round) {
        KillWhileWriting(
            [&](const std::function<void()>& mark) {
                ExportResultaten own;
                SjabExp worker(own, nullptr);
                for (int pass = 0;; ++pass) {
                    for (int i = 0; i < kFiles; ++i) {
                        worker.WriteFile(out.FilePath(QStringLiteral("p%1.html").arg(i)), newText, 0);
                        if (pass == 0 && i == 20 + round * 100) mark();
                    }
                }
            },
            2000 * (round + 1));
        if (HasFatalFailure()) return;

        int fresh = 0;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray bytes = out.Read(QStringLiteral("p%1.html").arg(i));
            const bool isNew = bytes == newText.toUtf8();
            EXPECT_TRUE(isNew || bytes == oldBytes) << "file " << i << " has " << bytes.size() << " bytes";
            fresh += isNew;
        }
        EXPECT_GT(fresh, 20);
        // Leftover temporaries are helper files that folder walks skip.
        for (const QString& name : QDir(out.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_TRUE(name.startsWith(u'p') || IsPlatformHelperFileName(name)) << name.toStdString();
    }
}

// New pages are made on a thread of their own: a process killed meanwhile
// leaves each page whole or absent, never a part, and nothing but helper files
// beside them.
TEST_F(SjabExpTest, KilledWhileMakingNewPagesLeavesEachWholeOrAbsent)
{
    const auto textOf = [](int pass, int i) {
        return QString(12000 + (i % 7) * 1000, QChar(u'a' + (i + pass) % 26)) + QString::number(pass * 100000 + i);
    };
    for (int round = 0; round < 3; ++round) {
        const QString folder = out.MakeDir(QStringLiteral("ronde%1").arg(round));
        KillWhileWriting(
            [&](const std::function<void()>& mark) {
                ExportResultaten own;
                SjabExp worker(own, nullptr);
                for (int pass = 0;; ++pass) {
                    for (int i = 0; i < 1000; ++i) {
                        worker.WriteFile(folder + QStringLiteral("/p%1_%2.html").arg(pass).arg(i), textOf(pass, i),
                                         (pass + i) % 2);
                        if (pass == 0 && i == 20 + round * 100) {
                            // The pages so far are in place before the kill is
                            // armed, however far the placer's thread lags.
                            worker.SettleFiles();
                            mark();
                        }
                    }
                }
            },
            3000 * (round + 1));
        if (HasFatalFailure()) return;

        int whole = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (IsPlatformHelperFileName(name)) continue;
            const QStringList parts = name.mid(1).chopped(5).split(u'_');
            ASSERT_EQ(parts.size(), 2) << name.toStdString();
            const QByteArray bytes = ReadFileBytes(folder + u'/' + name);
            EXPECT_EQ(bytes, textOf(parts[0].toInt(), parts[1].toInt()).toUtf8()) << name.toStdString();
            ++whole;
        }
        EXPECT_GT(whole, 20);
    }
}

// A page that cannot be made ends the job with errors and names the page, also
// when it was made on the placer's thread after the run went on.
TEST_F(SjabExpTest, APageThatCannotBeMadeEndsTheJobWithItsName)
{
    const QString folder = out.MakeDir(QStringLiteral("weg"));
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(kAct, [&](Sjab& s, const auto&) {
        EXPECT_TRUE(s.Worker()->WriteFile(folder + QStringLiteral("/a.html"), QStringLiteral("a"), 0));
        s.Worker()->SettleFiles();
        EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/a.html")), QByteArray("a"));
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // Handed over: the failure shows at the next page or at the job's end.
        for (int i = 0; i < 3; ++i)
            s.Worker()->WriteFile(folder + QStringLiteral("/b%1.html").arg(i), QStringLiteral("b"), 1);
    });
    EXPECT_EQ(Run(QStringLiteral("_DIALERR(1)"), hooks), ExportResultaten::Fouten);
    EXPECT_TRUE(venster.lines.join(u'\n').contains(QStringLiteral("Kan bestand niet schrijven: ") + folder +
                                                  QStringLiteral("/b0.html")))
        << venster.lines.join(u'\n').toStdString();
    // Told once.
    EXPECT_EQ(venster.lines.join(u'\n').count(QStringLiteral("Kan bestand niet schrijven")), 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The job copies the settings when it is prepared, on this thread: a user name
// changed while the worker runs (inside one of its questions) does not reach
// that run; the next job sees it.
TEST_F(SjabExpTest, AJobReadsTheSettingsOfItsPreparation)
{
    const QString before = nsStirwenSettings::PreferencesUser.Name;
    nsStirwenSettings::PreferencesUser.Name = QStringLiteral("<script>");
    venster.answer = [](const QString&) {
        nsStirwenSettings::PreferencesUser.Name = QStringLiteral("Nieuw");
        return true;
    };
    QHash<std::int32_t, HookedExecutor::Hook> hooks;
    hooks.insert(ON, [](Sjab& s, const auto&) { s.Worker()->AskQuestion(QStringLiteral("verder?")); });
    EXPECT_EQ(Run(QStringLiteral("[_USERNAME]/_ON/[_USERNAME]"), hooks), ExportResultaten::Klaar);
    EXPECT_EQ(venster.questions, QStringList{QStringLiteral("verder?")});
    EXPECT_EQ(venster.lines.join(u'\n'), QStringLiteral("[<script>]//[<script>]"));
    EXPECT_EQ(nsStirwenSettings::PreferencesUser.Name, QStringLiteral("Nieuw"));
    venster = HeadlessRapport();
    EXPECT_EQ(Run(QStringLiteral("[_USERNAME]")), ExportResultaten::Klaar);
    EXPECT_EQ(venster.lines.join(u'\n'), QStringLiteral("[Nieuw]"));
    nsStirwenSettings::PreferencesUser.Name = before;
}
