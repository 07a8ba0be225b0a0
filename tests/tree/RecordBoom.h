#pragma once
// A small open tree in direct mode for the tests of the tree's record
// operations: made with BoomNieuw, opened with BoomOpenen, with the persons the
// test appends loaded into its person list and one rule group tested by the
// test selection engine. Group re-evaluations and error messages are recorded
// instead of reaching a window.

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include "ProefSelectieSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

inline std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

class RecordBoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        privacy = nsStirwenSettings::PreferencesPrivacy;
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        StamboomDiensten d;
        d.Selectie = ProefSelectieMaker(&selecties);
        d.Fout = [this](const QString& tekst) { fouten << tekst; };
        vorige = ZetStamboomDiensten(d);
        const QString container = tmp.path() + QStringLiteral("/Klein.stwf");
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        // One rule group (men): every re-evaluation of a person's groups tests
        // the person once.
        GROEP groep;
        groep.SetSoort(GroepSoortRegels);
        ASSERT_TRUE(boom->GroepToevoegen(groep));
        Conditie<char16_t> c(groep.Nummer(), 0);
        c.SetRegel(ProefRegel(kProefVeldGeslacht, GeslachtMan));
        ASSERT_TRUE(boom->ConditieToevoegen(c));
        selecties.getest.clear();
    }

    // The persons whose groups were re-evaluated, in order; then forgotten.
    std::vector<std::uint32_t> Herzien()
    {
        std::vector<std::uint32_t> uit;
        uit.swap(selecties.getest);
        return uit;
    }

    void TearDown() override
    {
        boom.reset();
        ZetStamboomDiensten(vorige);
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        nsStirwen::ZetPrivacyForCurrentThread(false);
        nsStirwenSettings::PreferencesPrivacy = privacy;
    }

    // Appends the persons to the person file and loads the list again.
    void Personen(const std::vector<PERSOON>& personen)
    {
        for (const PERSOON& p : personen) ASSERT_TRUE(boom->Personen.Append(p, true));
        ASSERT_TRUE(boom->VulPersonenlijst());
    }

    std::uint32_t Tekst(stwf store, const char* tekst)
    {
        return boom->Tekstbestand(store)->SetText(QString::fromUtf8(tekst), true);
    }

    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    StamboomDiensten vorige;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    ProefSelectieLog selecties;
    QStringList fouten;
};
