#pragma once
// A small tree for the kinship window's tests: three generations around a
// grandfather, and a father line of 40 generations.
//
//   Opa (5) ── Vader (1) + Moeder (2) ── Zoon (3), Broer (4)
//          ├── Oom (6)
//          └── Tante (8) ── Neef (9)
//   Lijn (100) ← 101 ← 102 ← ... ← 140, each the father of the one before.

#include "base/HtmlEncoding.h"
#include "tree/KleineBoom.h"
#include "ui/verwantschap/TfrmVerwantschap.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QElapsedTimer>

enum : std::uint32_t
{
    Vader = 1,
    Moeder = 2,
    Zoon = 3,
    Broer = 4, // his first names hold markup characters
    Opa = 5,
    Oom = 6,
    Tante = 8,
    Neef = 9,
    Lijn = 100,
    LijnEinde = 140,
};

class VerwantschapBoom : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        Mens(Vader, 1, QStringLiteral("Jan"), QStringLiteral("Jansen"));
        Mens(Moeder, 0, QStringLiteral("Marie"), QStringLiteral("Bakker"));
        Mens(Zoon, 1, QStringLiteral("Piet"), QStringLiteral("Jansen"));
        Mens(Broer, 1, QStringLiteral("<b>\"Kees\" & Co</b>"), QStringLiteral("Jansen"));
        Mens(Opa, 1, QStringLiteral("Gijs"), QStringLiteral("Jansen"));
        Mens(Oom, 1, QStringLiteral("Klaas"), QStringLiteral("Jansen"));
        Mens(Tante, 0, QStringLiteral("Trijn"), QStringLiteral("Jansen"));
        Mens(Neef, 1, QStringLiteral("Wim"), QStringLiteral("Smit"));
        for (std::uint32_t n = Lijn; n <= LijnEinde; ++n)
            Mens(n, 1, QStringLiteral("Lijn %1").arg(n), QStringLiteral("Oud"));
        Laad();
        Ouder(Zoon, Vader);
        Ouder(Zoon, Moeder);
        Ouder(Broer, Vader);
        Ouder(Broer, Moeder);
        Ouder(Vader, Opa);
        Ouder(Oom, Opa);
        Ouder(Tante, Opa);
        Ouder(Neef, Tante);
        for (std::uint32_t n = Lijn; n < LijnEinde; ++n)
            Ouder(n, n + 1);
    }

    void Mens(std::uint32_t nummer, std::uint8_t geslacht, const QString& voornamen,
              const QString& achternaam)
    {
        Persoon(nummer, geslacht, [&](PERSOON& p) {
            p.Voornamen = Tekst(stwf::Voornaam, voornamen);
            p.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, achternaam));
        });
    }
    // A parent link with a reliability other than "Zeker".
    void OnzekereOuder(std::uint32_t kind, std::uint32_t ouder, std::uint32_t zekerheid)
    {
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        e.Subsoort = SubsoortBiologisch;
        e.Zekerheid = zekerheid;
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    }

    QString Label(std::uint32_t nummer) const { return boom->PersoonLabel(boom->GeefPersoon(nummer), false); }
    QString Escaped(std::uint32_t nummer) const { return HtmlEscape(Label(nummer)); }

    // Computes the kinship of the two persons and waits for the result.
    static void Bereken(TfrmVerwantschap& v, std::uint32_t links, std::uint32_t rechts, int generaties)
    {
        v.ToonEerstePersoon(links);
        v.ToonTweedePersoon(rechts);
        v.edtGeneraties->setText(QString::number(generaties));
        v.Bereken();
        Wacht(v);
    }
    static void Wacht(TfrmVerwantschap& v)
    {
        QElapsedTimer klok;
        klok.start();
        while (v.Bezig() && klok.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
};
