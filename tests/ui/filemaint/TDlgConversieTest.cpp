// The conversion window: no buttons and no close icon, modal while it works,
// its bars and step label moved by the run, a failure shown as one message.

#include "ui/filemaint/TDlgConversie.h"

#include "../../filemaint/OudeContainerFixture.h"
#include "filemaint/BoomConversie.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"
#include "tree/nsStamboomSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <map>

namespace {

// Writes an old container under a fixed name into the test's folder and returns its path. The
// steps use EXPECT, since gtest's ASSERT needs a function returning void; after a failed step the
// path still comes back.
QString Pad(const TempDir& dir)
{
    std::map<QByteArray, QByteArray> leden;
    EXPECT_TRUE(oude_fixture::OudeLeden(12, 2, leden));
    oude_fixture::OudRecord record;
    const QString pad = dir.FilePath(QStringLiteral("Familie.stwf"));
    EXPECT_TRUE(oude_fixture::MaakOudeContainer(pad, record, leden));
    return pad;
}

TEST(TDlgConversie, RunsModalWithoutButtonsAndFillsItsBars)
{
    TempDir dir;
    const QString pad = Pad(dir);
    // The settings are reset through a static call, so they outlive the window; the test starts
    // from reset settings and leaves them so.
    nsStamboomSettings::Reset();
    TDlgConversie venster(nullptr);
    EXPECT_TRUE(venster.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_FALSE(venster.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(venster.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(venster.ProgressTotaal->maximum(), OudeBoom::kConversieTotaal);
    venster.show();
    // Stops here on failure, since the full bar and the closing label below hold only after a
    // finished run.
    ASSERT_TRUE(venster.Execute(pad));
    EXPECT_EQ(venster.ProgressTotaal->value(), OudeBoom::kConversieTotaal);
    EXPECT_EQ(venster.LblLog->text(), QStringLiteral("Gereed"));
    EXPECT_TRUE(venster.lblBestand->text().startsWith(QStringLiteral("Bestand: ")));
    venster.close();
    nsStamboomSettings::Reset();
}

TEST(TDlgConversie, AFailureIsOneMessageAndFalse)
{
    TempDir dir;
    const QString pad = dir.FilePath(QStringLiteral("Familie.stwf"));
    // The length 9 is given because of the zero bytes: 1 + 3 + 5 for "kapot". Without it the text
    // would end after the first byte.
    WriteFileBytes(pad, oude_fixture::OudStamboomRecord({}) + QByteArray("\x05\0\0\0kapot", 9));
    ModalAnswerer antwoord(QStringLiteral("OK"));
    EXPECT_FALSE(TDlgConversie::Converteer(pad));
    // ASSERT, because the next line reads entry 0.
    ASSERT_EQ(antwoord.Answers().size(), 1);
    EXPECT_EQ(antwoord.Answers()[0].title, QStringLiteral("Fout"));
}

} // namespace
