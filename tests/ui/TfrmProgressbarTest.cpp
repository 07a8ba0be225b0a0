/*
 * Checks that the progress window stays up through close() and reject(), the ways a user would
 * dismiss a dialog, and goes away when the code calls hide().
 */
#include "ui/TfrmProgressbar.h"

#include "settings/SettingsFixture.h"

#include <QLabel>
#include <QProgressBar>

namespace {

class TfrmProgressbarTest : public SettingsFixture
{
};

TEST_F(TfrmProgressbarTest, ProgressWindowCannotBeClosed)
{
    TfrmProgressbar progress;
    EXPECT_EQ(progress.Label->text(), QStringLiteral("Bestand"));
    EXPECT_FALSE(progress.pbTotaal->isTextVisible());
    progress.show();
    progress.close();
    progress.reject();
    EXPECT_TRUE(progress.isVisible());
    progress.hide();
    EXPECT_FALSE(progress.isVisible());
}

} // namespace
