// The file menu's tree finder command: a new finder window each time, not modal,
// that opens a found tree in this main window and knows which tree is open here.

#include "BoomVensterFixture.h"

#include "ui/filemaint/TFrmZoeker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>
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

// A 3.x tree head with its persons in "Genealogie" beside it, and a 6.x tree
// of the older container layout with one member: what the finder lists beside
// a tree this program saved.
void ZetOudeBomen(const QString& map)
{
    QDir().mkpath(map + QStringLiteral("/drie/Genealogie"));
    QByteArray drie(2400, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E1300u, drie.data());
    qToLittleEndian<std::uint32_t>(3020000u, drie.data() + 916);
    QFile f(map + QStringLiteral("/drie/Drie.stw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(drie);
    f.close();
    QByteArray sp(20 + 10 * 7, 'x');
    qToLittleEndian<std::uint32_t>(10, sp.data() + 8);
    QFile p(map + QStringLiteral("/drie/Genealogie/Drie.sp"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(sp);
    p.close();

    QDir().mkpath(map + QStringLiteral("/zes"));
    QByteArray zes(1956, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E16FFu, zes.data());
    qToLittleEndian<std::uint32_t>(6030000u, zes.data() + 916);
    qToLittleEndian<std::uint32_t>(12, zes.data() + 1180);
    char w[4];
    qToLittleEndian<std::uint32_t>(11, w);
    zes.append(w, 4);
    zes.append("file_sp.qdt");
    qToLittleEndian<std::uint32_t>(3, w);
    zes.append(w, 4);
    zes.append("abc");
    QFile z(map + QStringLiteral("/zes/Zes.stwf"));
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write(zes);
    z.close();
}

TEST_F(ZoekerOpdrachtTest, AFoundTreeOpensInTheMainWindowAndTheOpenTreeIsNotDeleted)
{
    const QString pad = BewaardeBoom(QStringLiteral("Gevonden.stwf"), 20);
    ASSERT_FALSE(pad.isEmpty());
    const QFileInfo info(pad);
    ZetOudeBomen(info.absolutePath());
    Opdracht()->trigger();
    ASSERT_EQ(Zoekers().size(), 1);
    TFrmZoeker* zoeker = Zoekers().front();
    zoeker->ZetMappenVoorTests({info.absolutePath()});
    zoeker->Button1Click();
    zoeker->WachtOpEinde();

    // Each row with its kind and person count, this program's own tree too.
    QMap<QString, QStringList> rijen;
    QTreeWidgetItem* eigen = nullptr;
    for (int i = 0; i < zoeker->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = zoeker->ListView1->topLevelItem(i);
        rijen[item->text(0)] = {item->text(1), item->text(3)};
        if (item->text(0) == info.fileName()) eigen = item;
    }
    EXPECT_EQ(rijen.value(info.fileName()), (QStringList{QStringLiteral("Stamboom"), QStringLiteral("20")}));
    EXPECT_EQ(rijen.value(QStringLiteral("Drie.stw")), (QStringList{QStringLiteral("Stamboom"), QStringLiteral("7")}));
    EXPECT_EQ(rijen.value(QStringLiteral("Zes.stwf")), (QStringList{QStringLiteral("Stamboom"), QStringLiteral("12")}));
    ASSERT_NE(eigen, nullptr);

    zoeker->ListView1->clearSelection();
    zoeker->ListView1->setCurrentItem(eigen);
    ASSERT_TRUE(zoeker->Button5->isEnabled());
    zoeker->Button5Click();
    ASSERT_NE(Venster().Boom(), nullptr);
    EXPECT_TRUE(Venster().Boom()->IsOpen());
    EXPECT_EQ(QFileInfo(Venster().Boom()->Paden().Container()).canonicalFilePath(), info.canonicalFilePath());
    for (int i = zoeker->ListView1->topLevelItemCount() - 1; i >= 0; --i)
        if (zoeker->ListView1->topLevelItem(i) != eigen) delete zoeker->ListView1->takeTopLevelItem(i);
    zoeker->ListView1->setCurrentItem(zoeker->ListView1->topLevelItem(0));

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
