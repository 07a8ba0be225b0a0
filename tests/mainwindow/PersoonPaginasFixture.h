#pragma once
// The main window with a generated tree open and its person pages, for the
// tests of the person pages.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <gtest/gtest.h>

#include <functional>

class PersoonPaginasTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        nsStirwen::ReadOnlyMode = false;
        BoomVensterFixture::TearDown();
    }

    // The window with a tree of n persons open on its start person.
    TFrmPersoonPaginas& Open(std::uint32_t n = 9)
    {
        m_pad = BewaardeBoom(QStringLiteral("Pagina.stwf"), n, &m_start);
        TFrmPersoon& w = Venster();
        w.show();
        EXPECT_TRUE(w.OpenBestand(m_pad, false));
        auto* paginas = w.findChild<TFrmPersoonPaginas*>();
        EXPECT_NE(paginas, nullptr);
        return *paginas;
    }

    PersonComplete& Model()
    {
        auto* persoon = dynamic_cast<const PersoonCompleet*>(Venster().Persoon());
        EXPECT_NE(persoon, nullptr);
        return persoon->Model();
    }

    template <class T> T* Veld(TFrmPersoonPaginas& p, const char* code)
    {
        auto* veld = qobject_cast<T*>(p.Control(QString::fromLatin1(code)));
        EXPECT_NE(veld, nullptr) << code;
        return veld;
    }

    // Shows the first person of the tree that passes the test; 0 when none does.
    std::uint32_t ToonEerste(const std::function<bool(PersonComplete&)>& test)
    {
        TFrmPersoon& w = Venster();
        const auto& lijst = w.Boom()->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.Count(); ++i) {
            const std::uint32_t nummer = lijst.SortedAt(i);
            w.GaNaarPersoon(nummer, false);
            if (w.Persoon() && w.Persoon()->Nummer() == nummer && test(Model())) return nummer;
        }
        return 0;
    }

    QString m_pad;
    std::uint32_t m_start = 0;
};

