#pragma once
// A small tree for the tests of the tree's texts, generations and name prefixes:
// a new tree opened as the program opens it, persons appended to the person
// file, parent and partner links added through the tree.

#include "base/SystemTools.h"
#include "platform/StwThread.h"
#include "base/nsStirwen.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class KleineBoom : public ::testing::Test
{
protected:
    // direct false: memory mode, for trees of many links.
    void Open(bool direct = true)
    {
        ASSERT_TRUE(tmp.isValid());
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        const QString container = tmp.path() + QStringLiteral("/Klein%1.stwf").arg(++geopend);
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        if (!direct) {
            ASSERT_TRUE(boom->ZetStatus(false, false));
        }
    }
    void SetUp() override { Open(); }
    void TearDown() override { boom.reset(); }

    void Persoon(std::uint32_t nummer, std::uint8_t geslacht, const std::function<void(PERSOON&)>& vul = {})
    {
        PERSOON p(nummer);
        p.Geslacht = geslacht;
        if (vul) vul(p);
        ASSERT_TRUE(boom->Personen.Append(p, true));
    }
    // Loads the person list from the person file.
    void Laad() { ASSERT_TRUE(boom->VulPersonenlijst()); }

    void Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::int32_t subsoort = 0,
              std::uint32_t code = 0)
    {
        RELATIE_IDX e(persoon);
        e.AnderePersoon = ander;
        e.Type = type;
        e.Subsoort = subsoort;
        e.RelatieCode = code;
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    }
    void Ouder(std::uint32_t kind, std::uint32_t ouder, std::int32_t subsoort = SubsoortBiologisch)
    {
        Link(kind, ouder, RelatieOuder, subsoort);
    }
    std::uint32_t Tekst(stwf store, const QString& tekst) { return boom->Tekstbestand(store)->SetText(tekst, true); }
    PERSOON_REC Rec(std::uint32_t nummer) const { return boom->Personenlijst().Find(nummer).value_or(PERSOON_REC()); }
    std::int64_t Nummer(std::uint32_t nummer) const { return Rec(nummer).Nummering(); }

    QTemporaryDir tmp;
    int geopend = 0;
    std::unique_ptr<Stamboom> boom;
};
