// The text store that completes a field of the person pages, chosen by the
// field's Tag: 1 surnames, 2 prefixes, 3 first names, 4 places, 5 reasons of
// divorce, 6 causes of death, 7 research categories, 8 sources, 10 codes; any
// other Tag completes nothing.
#include "PersoonPaginasFixture.h"

#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/StirwenForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

TEST_F(PersoonPaginasTest, OnlyTheTagsOfATextStoreCompleteAField)
{
    Open();
    Stamboom* boom = Venster().Boom();
    ASSERT_NE(boom, nullptr);
    const struct
    {
        stwf store;
        int tag;
    } winkels[] = {{stwf::Achternaam, 1}, {stwf::Tussenvoegsel, 2}, {stwf::Voornaam, 3}, {stwf::Plaats, 4},
                   {stwf::RedenScheiding, 5}, {stwf::OorzaakOverlijden, 6}, {stwf::Uitzoeken, 7},
                   {stwf::Bron, 8}, {stwf::Code, 10}};
    // One word of its own per store, so that a completion names its store.
    for (const auto& w : winkels) {
        TxtFile<char16_t>* store = boom->Tekstbestand(w.store);
        ASSERT_NE(store, nullptr) << w.tag;
        store->SetText(QStringLiteral("Qzx%1woord").arg(w.tag), true);
        store->SetAutoComplete(true);
    }
    // The surname field of the pages, its Tag set for each case; a key is released in it.
    QLineEdit* veld = nullptr;
    for (QLineEdit* e : Venster().findChildren<QLineEdit*>())
        if (!veld && Tag(e) == 1 && e->objectName().startsWith(QLatin1Char('_'))) veld = e;
    ASSERT_NE(veld, nullptr);
    const int eigen = Tag(veld);
    const QString oud = veld->text();
    const auto loslaten = [](QWidget* w) {
        QKeyEvent los(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        QApplication::sendEvent(w, &los);
    };
    const auto aanvullen = [&](int tag, const QString& getypt) {
        ZetTag(veld, tag);
        veld->setText(getypt);
        veld->setCursorPosition(int(getypt.size()));
        loslaten(veld);
        return veld->text();
    };
    for (const auto& w : winkels) {
        const QString woord = QStringLiteral("Qzx%1woord").arg(w.tag);
        EXPECT_EQ(aanvullen(w.tag, woord.left(5)), woord) << w.tag;
    }
    // No store for these Tags: what was typed stays.
    for (const int tag : {0, 9, 11, -1})
        EXPECT_EQ(aanvullen(tag, QStringLiteral("Qzx1w")), QStringLiteral("Qzx1w")) << tag;
    ZetTag(veld, eigen);
    veld->setText(oud);
    // A memo is left alone, whatever its Tag.
    QPlainTextEdit* memo = nullptr;
    for (QPlainTextEdit* m : Venster().findChildren<QPlainTextEdit*>())
        if (!memo && m->objectName().startsWith(QLatin1Char('_'))) memo = m;
    if (memo) {
        const int memoTag = Tag(memo);
        const QString memoOud = memo->toPlainText();
        ZetTag(memo, 1);
        memo->setPlainText(QStringLiteral("Qzx1w"));
        loslaten(memo);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("Qzx1w"));
        ZetTag(memo, memoTag);
        memo->setPlainText(memoOud);
    }
}
