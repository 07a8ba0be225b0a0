// The fallback of the main window's commands: every item of the menu bar and
// the tool bars runs a handler of its own or says that it is not available,
// and an item that says so changes nothing on disk.

#include "BoomVensterFixture.h"

#include "mainwindow/OpdrachtTerugval.h"
#include "tree/StamboomContainer.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class OpdrachtTerugvalTest : public BoomVensterFixture
{
protected:
    // Every file below the folder with its bytes.
    static QMap<QString, QByteArray> Bestanden(const QString& map)
    {
        QMap<QString, QByteArray> uit;
        QDirIterator it(map, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pad = it.next();
            QFile f(pad);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pad.toStdString();
            uit.insert(pad, f.readAll());
        }
        return uit;
    }

    QAction* Item(const char* naam)
    {
        return qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
    }
};

TEST_F(OpdrachtTerugvalTest, EveryItemHasAHandlerOrTheFallback)
{
    TFrmPersoon& w = Venster();
    const QList<QAction*> items = OpdrachtTerugval::Items(*w.Binnen);
    ASSERT_GT(items.size(), 50);
    for (QAction* item : items)
        EXPECT_TRUE(OpdrachtTerugval::HeeftHandler(item) || OpdrachtTerugval::IsOnbebouwd(item))
            << item->objectName().toStdString() << " runs nothing";
    // The edition item shows a state and is left out.
    QAction* versie = Item("MenuVersieaanduiding");
    ASSERT_NE(versie, nullptr);
    EXPECT_FALSE(items.contains(versie));
    // The commands named as missing are answered by the fallback, the new person and the reference are not.
    for (const char* naam : {"ActBestandSjabloonExport"}) {
        QAction* item = Item(naam);
        ASSERT_NE(item, nullptr) << naam;
        EXPECT_TRUE(items.contains(item)) << naam;
        EXPECT_TRUE(OpdrachtTerugval::IsOnbebouwd(item)) << naam;
    }
    for (const char* naam : {"ActPersoonNieuw", "GezinToevoegenOuder", "MenuGezinVerwijderenKind", "ActBestandOpen",
                             "MenuStamboomZoek", "MenuVensterSamenvatting", "ActPersoonReferentieSet",
                             "ActReferentieOpheffen", "MenuPersoonControleer"}) {
        QAction* item = Item(naam);
        ASSERT_NE(item, nullptr) << naam;
        EXPECT_TRUE(items.contains(item)) << naam;
        EXPECT_TRUE(OpdrachtTerugval::HeeftHandler(item)) << naam;
        EXPECT_FALSE(OpdrachtTerugval::IsOnbebouwd(item)) << naam;
    }
    // The person buttons run the person commands.
    auto* verwijder = qobject_cast<QToolButton*>(w.Control(QStringLiteral("ButVerwijderPersoon")));
    ASSERT_NE(verwijder, nullptr);
    EXPECT_EQ(verwijder->defaultAction(), Item("ActPersoonVerwijder"));
    EXPECT_EQ(verwijder->defaultAction()->text(), QStringLiteral("Verwijder..."));
    auto* nieuw = qobject_cast<QToolButton*>(w.Control(QStringLiteral("ButNieuwPersoon")));
    ASSERT_NE(nieuw, nullptr);
    EXPECT_EQ(nieuw->defaultAction(), Item("ActPersoonNieuw"));
}

TEST_F(OpdrachtTerugvalTest, EachUnbuiltItemSaysSoOnceAndLeavesTheTreeAsItWas)
{
    const QString pad = BewaardeBoom(QStringLiteral("Terugval.stwf"), 6);
    TFrmPersoon& w = Venster();
    w.show();
    ASSERT_TRUE(w.OpenBestand(pad, false));
    // The opening's unpack finishes its syncs and removes its marker on a
    // worker after the tree is shown: the picture is taken once it is done.
    StamboomContainer::WachtOpUitpakken();
    const QString map = QFileInfo(pad).absolutePath();
    const QMap<QString, QByteArray> voor = Bestanden(map);
    ASSERT_FALSE(voor.isEmpty());
    int aantal = 0;
    for (QAction* item : OpdrachtTerugval::Items(*w.Binnen)) {
        if (!OpdrachtTerugval::IsOnbebouwd(item)) continue;
        ++aantal;
        SCOPED_TRACE(item->objectName().toStdString());
        m_meldingen.clear();
        item->setEnabled(true);
        item->trigger();
        ASSERT_EQ(m_meldingen.size(), 1) << m_meldingen.join(u'|').toStdString();
        EXPECT_EQ(m_meldingen.front(),
                  OpdrachtTerugval::Opschrift(item) + QStringLiteral(": deze functie is niet beschikbaar."));
    }
    EXPECT_GE(aantal, 1);
    // The tree's log gains one line per refusal; every other file is as it was.
    const QMap<QString, QByteArray> na = Bestanden(map);
    EXPECT_EQ(na.keys(), voor.keys());
    for (auto it = voor.cbegin(); it != voor.cend(); ++it) {
        if (it.key().endsWith(QStringLiteral(".log"))) {
            const QByteArray log = na.value(it.key()).mid(it.value().size());
            const QString regels =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(log.constData()), log.size() / 2);
            EXPECT_EQ(regels.count(QStringLiteral(" niet uitgevoerd (niet beschikbaar)")), aantal)
                << regels.toStdString();
            continue;
        }
        EXPECT_TRUE(na.value(it.key()) == it.value()) << it.key().toStdString();
    }
}

// A handler connected after the window was made takes the item over: the
// fallback stays silent.
TEST_F(OpdrachtTerugvalTest, AHandlerConnectedLaterSilencesTheFallback)
{
    QAction* item = Item("ActBestandSjabloonExport");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(OpdrachtTerugval::IsOnbebouwd(item));
    int gedaan = 0;
    QObject::connect(item, &QAction::triggered, item, [&gedaan] { ++gedaan; });
    EXPECT_TRUE(OpdrachtTerugval::HeeftHandler(item));
    EXPECT_FALSE(OpdrachtTerugval::IsOnbebouwd(item));
    item->setEnabled(true);
    item->trigger();
    EXPECT_EQ(gedaan, 1);
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
}

TEST(OpdrachtTerugvalOpschrift, CaptionWithoutAcceleratorsAndBlanks)
{
    const std::pair<const char*, const char*> gevallen[] = {{"Nieuw... ", "Nieuw..."},
                                                            {"&Zoeken...", "Zoeken..."},
                                                            {"Knip && plak", "Knip & plak"},
                                                            {"", "LegeActie"}};
    for (const auto& [tekst, verwacht] : gevallen) {
        QAction item(QString::fromUtf8(tekst));
        item.setObjectName(QStringLiteral("LegeActie"));
        EXPECT_EQ(OpdrachtTerugval::Opschrift(&item), QString::fromUtf8(verwacht)) << tekst;
    }
}

} // namespace
