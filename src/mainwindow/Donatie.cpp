/*
 * Compares today's date with the stored one.
 */
#include "mainwindow/Donatie.h"

#include "dates/objDate.h"

namespace Donatie {

Start BijStart(std::uint32_t dk, std::uint32_t vandaag)
{
    if (dk == 0) return {vandaag, false};
    objDate grens(dk);
    grens.AddDays(7);
    // From a stored 1st the limit is the 8th, so the 9th is the first day that highlights.
    if (objDate::IsLater(objDate(vandaag), grens)) return {vandaag, true};
    return {dk, false};
}

} // namespace Donatie
