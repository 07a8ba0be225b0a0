/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they must stay in QString's
 * namespace, the global one.
 */
#pragma once
// Readable GoogleTest failure output for Qt texts.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << "{";
    for (const QString& text : texts)
        *os << "\n  \"" << text.toStdString() << '"';
    *os << " }";
}
