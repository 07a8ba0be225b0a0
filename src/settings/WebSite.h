#pragma once
// The program's own web site (https), where the published-versions page lies:
// the key "Address" of the section "WebSite" of the program settings. Read and
// written on the main thread, with the other program settings.

#include <QString>

namespace WebSite {

QString Address();
// The text the program settings read into and write from.
QString& AddressSetting();
inline const char* const kDefaultAddress = "https://www.stirwen.nl";

} // namespace WebSite
