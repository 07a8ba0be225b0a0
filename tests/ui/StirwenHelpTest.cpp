/*
 * Checks which help context a control resolves to, and what showing help does when the file is
 * missing, present, or refused by the desktop. A question hook collects the messages and
 * ShellOpenRecorder the files passed on for opening, so both outcomes can be compared without a
 * dialog or a viewer. The help file path is shared by the whole program: tests that set it end by
 * setting it to an empty string, and put the former hook back.
 */
#include "ui/StirwenHelp.h"

#include "settings/SettingsFixture.h"
#include "support/ShellOpenRecorder.h"
#include "ui/TdlgQuestion.h"
#include "ui/StirwenForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

class StirwenHelpTest : public SettingsFixture
{
};

TEST_F(StirwenHelpTest, HelpContextComesFromTheNearestWindowedControl)
{
    QWidget form;
    ZetHelpContext(&form, 20000000);
    auto* panel = new QWidget(&form);
    ZetHelpContext(panel, 50000000);
    auto* edit = new QLineEdit(panel);
    auto* label = new QLabel(panel);
    // The edit has no context of its own, so the panel's is found before the form's.
    EXPECT_EQ(StirwenHelp::ContextForControl(edit), 50000000);
    // A label in the same panel does not inherit the panel's context, because it is not a windowed
    // control.
    EXPECT_EQ(StirwenHelp::ContextForControl(label), 0);
    EXPECT_EQ(StirwenHelp::ContextForControl(&form), 20000000);
    EXPECT_EQ(StirwenHelp::ContextForControl(nullptr), 0);
}

TEST_F(StirwenHelpTest, MissingHelpFileIsReported)
{
    StirwenHelp::ZetHelpFile(m_dir.FilePath(QStringLiteral("Stirwen.chm")));
    ShellOpenRecorder shell;
    QuestionRequest shown;
    // The hook writes to a local by reference, so the previous one must be back before this test
    // returns.
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest& request) {
        shown = request;
        return QuestionAnswer{7, false};
    });
    StirwenHelp::Instance().Show(11515000);
    EXPECT_EQ(shown.kind, 2);
    // The message names the file that was looked for.
    EXPECT_EQ(shown.text, QStringLiteral("Het helpbestand %1 is niet gevonden.")
                              .arg(QDir::toNativeSeparators(m_dir.FilePath(QStringLiteral("Stirwen.chm")))));
    // A missing file is reported without being offered to the desktop first.
    EXPECT_TRUE(shell.Calls().isEmpty());

    // Without a file set, the program's own name with ".chm" beside the program.
    StirwenHelp::ZetHelpFile(QString());
    // completeBaseName() drops only the last suffix: a program called "a.b.exe" would look for
    // "a.b.chm".
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    const QString eigen =
        programma.absolutePath() + QLatin1Char('/') + programma.completeBaseName() + QStringLiteral(".chm");
    StirwenHelp::Instance().Show(11515000);
    EXPECT_EQ(shown.text,
              QStringLiteral("Het helpbestand %1 is niet gevonden.").arg(QDir::toNativeSeparators(eigen)));
    ZetQuestionDialogHook(previous);
    StirwenHelp::ZetHelpFile(m_dir.FilePath(QStringLiteral("Stirwen.chm")));

    m_dir.Write(QStringLiteral("Stirwen.chm"), "ITSF");
    StirwenHelp::Instance().Show(11515000);
    // One entry in all: the two earlier calls of Show added none. The path is passed on as it was
    // set, whereas the messages use native separators.
    EXPECT_EQ(shell.Calls(), QStringList{m_dir.FilePath(QStringLiteral("Stirwen.chm"))});
    StirwenHelp::ZetHelpFile(QString());
}

TEST_F(StirwenHelpTest, AHelpFileWithoutAViewerIsReported)
{
    StirwenHelp::ZetHelpFile(m_dir.FilePath(QStringLiteral("Stirwen.chm")));
    m_dir.Write(QStringLiteral("Stirwen.chm"), "ITSF");
    ShellOpenRecorder shell(false); // the desktop takes nothing
    QStringList getoond;
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest& request) {
        getoond << request.text;
        return QuestionAnswer{7, false};
    });
    StirwenHelp::Instance().Show(11515000);
    // The file is there, so it is offered to the desktop once; the message follows from the
    // refusal.
    EXPECT_EQ(shell.Calls(), QStringList{m_dir.FilePath(QStringLiteral("Stirwen.chm"))});
    EXPECT_EQ(getoond,
              QStringList{QStringLiteral("Er is geen programma gevonden om het helpbestand %1 te openen.")
                              .arg(QDir::toNativeSeparators(m_dir.FilePath(QStringLiteral("Stirwen.chm"))))});
    // With a viewer nothing is said.
    getoond.clear();
    // The recorder now accepts, with the same file and the same hook, so only the answer of the
    // desktop differs.
    shell.SetAnswer(true);
    StirwenHelp::Instance().Show(11515000);
    EXPECT_TRUE(getoond.isEmpty());
    ZetQuestionDialogHook(previous);
    StirwenHelp::ZetHelpFile(QString());
}

} // namespace
