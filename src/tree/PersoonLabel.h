#pragma once
// The display label of a person composed from its parts: Stamboom::PersoonLabel
// gathers them from the open tree, the check image from its own copy, and both
// give the same text.

#include <QString>

#include <cstdint>
#include <span>

struct PERSOON;

// One partner relation as the label shows it: the relation form, the date of
// the relation's first event (civil, church, banns) and the divorce date.
struct LabelPartner
{
    std::int32_t Relatievorm = 0;
    std::uint32_t RelatieDatum = 0;
    std::uint32_t EindDatum = 0;
};

// The one-line name of the given parts: first name(s), prefix and surname, or
// with achternaamEerst the surname first ("Surname, First prefix").
QString PersoonRegelTekst(const QString& voornaam, const QString& tussenvoegsel, const QString& achternaam,
                          bool achternaamEerst);

// The label after the name line: the age, the years of birth and death, the
// partner relations in the given order and the number of children.
QString PersoonLabelTekst(QString naamRegel, const PERSOON& persoon, std::span<const LabelPartner> partners,
                          std::int32_t kinderen);
