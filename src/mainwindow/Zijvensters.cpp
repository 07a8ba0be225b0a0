#include "mainwindow/Zijvensters.h"

#include "ui/StirwenForm.h"

#include <QObject>
#include <QPointer>

#include <map>

namespace Zijvensters {

namespace {

// Kept beside the list: a window the user closed for good is destroyed without
// telling the registry, and a dangling pointer must never be handed out.
std::map<std::uint32_t, QPointer<StirwenForm>>& Bewakers()
{
    static std::map<std::uint32_t, QPointer<StirwenForm>> bewakers;
    return bewakers;
}

bool OpSoort(const Form* a, const Form* b)
{
    return a->Soort < b->Soort;
}

} // namespace

GenericList<Form>& Lijst()
{
    static GenericList<Form> lijst;
    return lijst;
}

StirwenForm* Zoek(std::uint32_t soort)
{
    Form* form = Lijst().Find(soort);
    if (!form) return nullptr;
    if (!Bewakers()[soort]) {
        Verwijder(soort);
        return nullptr;
    }
    return form->Venster;
}

bool Voegtoe(std::uint32_t soort, StirwenForm* venster)
{
    if (!venster || Zoek(soort)) return false;
    Lijst().Add(new Form{soort, venster});
    Bewakers()[soort] = venster;
    return true;
}

void Verwijder(std::uint32_t soort)
{
    Lijst().remove(Form{soort, nullptr}, &OpSoort, true);
    Bewakers().erase(soort);
}

void Leegmaken()
{
    for (auto& [soort, venster] : Bewakers())
        if (venster) delete venster.data();
    Bewakers().clear();
    Lijst().Clear(true);
}

} // namespace Zijvensters
