/*
 * Keeps the address in one static string, which AddressSetting exposes by reference.
 */
#include "settings/WebSite.h"

namespace WebSite {

QString& AddressSetting()
{
    static QString address = QString::fromLatin1(kDefaultAddress);
    return address;
}

QString Address()
{
    return AddressSetting();
}

} // namespace WebSite
