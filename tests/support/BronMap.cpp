/*
 * Prefers the environment variable and falls back to the compiled-in STW_BRONMAP when it is unset
 * or empty.
 */
#include "support/BronMap.h"

#include <QtGlobal>

QString BronMap()
{
    const QString root = qEnvironmentVariable("STIRWEN_SOURCE_DIR");
    return root.isEmpty() ? QStringLiteral(STW_BRONMAP) : root;
}
