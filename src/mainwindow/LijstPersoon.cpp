/*
 * Looks persons up by number in the tree's person list. The class keeps two values of the record
 * it found, while the free function reads the name parts from the text stores and joins them with
 * spaces.
 */
#include "mainwindow/LijstPersoon.h"

#include "tree/Stamboom.h"

#include <QStringList>

LijstPersoon::LijstPersoon(const Stamboom& boom, std::uint32_t nummer) : m_boom(boom), m_gevraagd(nummer)
{
    Laad(true);
}

void LijstPersoon::Laad(bool /*wisLevensloop*/)
{
    // Searches for the number first asked for, not m_nummer, so a person missing at one load can
    // still be found by a later one.
    const std::optional<PERSOON_REC> record = m_boom.Personenlijst().Find(m_gevraagd);
    m_nummer = record ? record->Persoon.Nummer : 0;
    m_geslacht = record ? record->Persoon.Geslacht : 2;
}

void LijstPersoon::VulToestand(Scherm::PersoonToestand& toestand) const
{
    toestand.geslacht = m_geslacht;
}

QString PersoonNaam(const Stamboom& boom, std::uint32_t nummer)
{
    const std::optional<PERSOON_REC> record = boom.Personenlijst().Find(nummer);
    if (!record) return {};
    const PERSOON& p = record->Persoon;
    QStringList delen;
    const auto voeg = [&](TekstBestand bestand, std::uint32_t tekst) {
        const QString t = boom.Tekst(bestand, tekst).trimmed();
        if (!t.isEmpty()) delen.append(t);
    };
    voeg(TekstBestand::Voornamen, p.Voornamen);
    voeg(TekstBestand::Tussenvoegsel, p.Tussenvoegsel);
    // The surname number is signed: a negative one is skipped, as the cast would turn -1 into
    // 4294967295.
    if (p.Achternaam >= 0) voeg(TekstBestand::Achternaam, static_cast<std::uint32_t>(p.Achternaam));
    return delen.join(QLatin1Char(' '));
}
