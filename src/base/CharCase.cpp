/*
 * Leaves both mappings to Qt's Unicode data, whatever the user's locale.
 */
#include "base/CharCase.h"

#include <QChar>

char32_t UpperCharacter(char32_t c)
{
    return QChar::toUpper(c);
}

char32_t LowerCharacter(char32_t c)
{
    return QChar::toLower(c);
}
