#pragma once
// The text of an error that ends a file-maintenance step, for the log and the
// message: the program's own message, "onvoldoende geheugen" when memory ran
// out, otherwise what the library said.

#include "platform/StwError.h"

#include <QString>

#include <exception>
#include <new>

inline QString FoutTekst(const std::exception& e)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&e)) return stw->Message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("onvoldoende geheugen");
    return QString::fromLocal8Bit(e.what());
}
