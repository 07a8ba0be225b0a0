#pragma once
// Every check option on, the marking included, with a fixed today: the run of
// the image tests and of the checks benchmark.

#include "checks/afControle.h"
#include "dates/objDate.h"

inline ControleOpties AlleControleOpties()
{
    ControleOpties o;
    auto& c = o.Check;
    c.NoRelation = c.Double = c.Database = c.Age = c.Gender = c.Stillborn = true;
    c.DateOrder = c.Person = c.Partner = c.Child = c.Parent = c.Fact = true;
    c.Excluded = c.Mark = true;
    c.AgeLimit = 100;
    o.Vandaag = objDate(15, 12, 2026).Value();
    return o;
}
