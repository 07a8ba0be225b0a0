// The web engine is a module loaded when the first page is made, not a library
// the program starts with: a start that shows no page neither maps nor links
// it. Seen in a child run of this binary, where no other test made a page
// before, through the process's own list of mapped files.

#include "support/ChildRun.h"
#include "ui/rapporten/VeiligeWeergave.h"

#include <QFile>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const char* const kVariabele = "STIRWEN_WEBMODULE_KIND";

// Whether a file whose name holds naam is mapped into this process.
bool Ingeladen(const QString& naam)
{
    QFile kaart(QStringLiteral("/proc/self/maps"));
    if (!kaart.open(QIODevice::ReadOnly)) return false;
    return QString::fromUtf8(kaart.readAll()).contains(naam);
}

TEST(WebModule, Kind)
{
    if (qEnvironmentVariableIsEmpty(kVariabele))
        GTEST_SKIP() << "runs only as the child of TheEngineComesWithTheFirstPageNotWithTheProgram";
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) GTEST_SKIP() << "no list of mapped files here";
    const QString motor = QStringLiteral("libQt6WebEngineCore");
    EXPECT_FALSE(Ingeladen(motor)) << "the engine came with the program";

    QWidget venster;
    VeiligeWeergave weergave(&venster, [](const QUrl&, bool) { return true; });
    ASSERT_TRUE(weergave.HeeftMotor());
    ASSERT_NE(weergave.View(), nullptr);
    EXPECT_EQ(weergave.View()->objectName(), QStringLiteral("Browser"));
    EXPECT_STREQ(weergave.View()->metaObject()->className(), "QWebEngineView");
    EXPECT_EQ(weergave.View()->parentWidget(), &venster);
    EXPECT_TRUE(Ingeladen(motor));
    EXPECT_TRUE(Ingeladen(QStringLiteral("stirwen_web")));
}

TEST(WebModule, TheEngineComesWithTheFirstPageNotWithTheProgram)
{
    const ChildRunResult run = RunTestChild(QStringLiteral("WebModule.Kind"),
                                            {{QString::fromLatin1(kVariabele), QStringLiteral("1")},
                                             {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")}});
    EXPECT_TRUE(run.normalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("SKIPPED"))) << run.output.toStdString();
}

} // namespace
