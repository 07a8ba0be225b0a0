// Qt's own texts (standard buttons, the file dialog) in Dutch once start-up has
// loaded Qt's translation; a missing translation is logged and changes nothing.

#include "ui/WindowLayer.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString Zonder(QString tekst)
{
    return tekst.remove(QLatin1Char('&'));
}

QString Annuleerknop()
{
    QDialogButtonBox knoppen(QDialogButtonBox::Cancel);
    return Zonder(knoppen.button(QDialogButtonBox::Cancel)->text());
}

// The texts of a non-native open dialog: its buttons and labels.
QStringList Bestandsdialoog()
{
    QFileDialog dialoog;
    dialoog.setOption(QFileDialog::DontUseNativeDialog);
    dialoog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList teksten;
    for (QPushButton* knop : dialoog.findChildren<QPushButton*>())
        teksten << Zonder(knop->text());
    for (QLabel* label : dialoog.findChildren<QLabel*>())
        teksten << Zonder(label->text());
    return teksten;
}

class QtVertaling : public ::testing::Test
{
protected:
    // Back to Qt's English: an empty folder holds no translation.
    void TearDown() override { LoadQtTranslations(leeg.Path()); }
    TempDir leeg;
};

TEST_F(QtVertaling, StandardButtonsAndTheFileDialogSpeakDutch)
{
    ASSERT_TRUE(LoadQtTranslations());
    EXPECT_EQ(Annuleerknop(), QStringLiteral("Annuleren"));
    const QStringList teksten = Bestandsdialoog();
    EXPECT_TRUE(teksten.contains(QStringLiteral("Openen"))) << teksten.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(teksten.contains(QStringLiteral("Annuleren")))
        << teksten.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(teksten.contains(QStringLiteral("Cancel")));
}

TEST_F(QtVertaling, AMissingTranslationIsLoggedAndQtStaysEnglish)
{
    LogCapture log;
    EXPECT_FALSE(LoadQtTranslations(leeg.Path()));
    EXPECT_TRUE(log.Contains(QStringLiteral("Vertaling van Qt niet gevonden: qtbase_nl in ") + leeg.Path()))
        << log.Lines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Annuleerknop(), QStringLiteral("Cancel"));
}

} // namespace
