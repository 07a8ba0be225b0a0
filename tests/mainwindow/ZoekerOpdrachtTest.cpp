// The file menu's tree finder command: a new finder window each time, not modal,
// that opens a found tree in this main window and knows which tree is open here.

#include "BoomVensterFixture.h"

#include "ui/filemaint/TFrmZoeker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ZoekerOpdrachtTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* zoeker = qobject_cast<TFrmZoeker*>(w)) delete zoeker;
        BoomVensterFixture::TearDown();
    }

    static QList<TFrmZoeker*> Zoekers()
    {
        QList<TFrmZoeker*> uit;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* zoeker = qobject_cast<TFrmZoeker*>(w); zoeker && zoeker->isVisible()) uit << zoeker;
        return uit;
    }

    QAction* Opdracht()
    {
        return qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActBestandZoekStambomen")));
    }
};

TEST_F(ZoekerOpdrachtTest, FileMenuCommandOpensANewFinderWindowEachTime)
{
    QAction* actie = Opdracht();
    ASSERT_NE(actie, nullptr);
    EXPECT_EQ(actie->text(), QStringLiteral("Zoek Stirwen-bestanden..."));
    auto* menu = qobject_cast<QMenu*>(Venster().Control(QStringLiteral("MenuBestand")));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(actie));

    actie->trigger();
    // Shown without waiting: the trigger has returned and nothing is modal.
    ASSERT_EQ(Zoekers().size(), 1);
    TFrmZoeker* eerste = Zoekers().front();
    EXPECT_FALSE(eerste->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(eerste->windowTitle(), QStringLiteral("Stamboomzoeker"));
    // Owned by the application: it outlives nothing of the main window.
    EXPECT_EQ(eerste->parentWidget(), nullptr);
    EXPECT_TRUE(eerste->testAttribute(Qt::WA_DeleteOnClose));

    actie->trigger();
    const QList<TFrmZoeker*> beide = Zoekers();
    ASSERT_EQ(beide.size(), 2);
    EXPECT_TRUE(beide.contains(eerste));

    // Closing one frees it and leaves the other.
    QPointer<TFrmZoeker> weg = eerste;
    eerste->close();
    for (int i = 0; i < 50 && weg; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(weg.isNull());
    EXPECT_EQ(Zoekers().size(), 1);
}

TEST_F(ZoekerOpdrachtTest, AFoundTreeOpensInTheMainWindowAndTheOpenTreeIsNotDeleted)
{
    const QString pad = BewaardeBoom(QStringLiteral("Gevonden.stwf"), 20);
    ASSERT_FALSE(pad.isEmpty());
    Opdracht()->trigger();
    ASSERT_EQ(Zoekers().size(), 1);
    TFrmZoeker* zoeker = Zoekers().front();
    const QFileInfo info(pad);
    zoeker->VoegRegelToe({info.fileName(), QStringLiteral("Stamboom"), QStringLiteral("6.3"),
                          QStringLiteral("20"), QStringLiteral("2026-01-01 12:00"), info.absolutePath()});
    zoeker->ListView1->setCurrentItem(zoeker->ListView1->topLevelItem(0));
    ASSERT_TRUE(zoeker->Button5->isEnabled());
    zoeker->Button5Click();
    ASSERT_NE(Venster().Boom(), nullptr);
    EXPECT_TRUE(Venster().Boom()->IsOpen());
    EXPECT_EQ(QFileInfo(Venster().Boom()->Paden().Container()).canonicalFilePath(), info.canonicalFilePath());

    // The finder learns the open tree from the main window: deleting it is refused
    // and every file stays.
    m_meldingen.clear();
    zoeker->ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(pad));
    EXPECT_EQ(zoeker->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(m_meldingen,
              QStringList{QStringLiteral("Deze stamboom is in gebruik en kan niet verwijderd worden.")});
}

} // namespace
