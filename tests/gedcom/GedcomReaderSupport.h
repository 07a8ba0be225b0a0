#pragma once
// A reader over a text held by the test, and a handler table that records what
// the record pass hands to it.

#include "gedcom/Gedcom.h"

#include <QString>
#include <QStringList>

#include <functional>

// The reader with its own copy of the text, the log gathered as "E: " (error)
// or "I: " (information) lines.
struct ReaderRun
{
    QString buffer;
    Gedcom gedcom;
    QStringList log;

    explicit ReaderRun(const QString& text, int encoding = 4)
        : buffer(text)
    {
        buffer.detach();
        gedcom.text = reinterpret_cast<char16_t*>(buffer.data());
        gedcom.length = buffer.size();
        gedcom.encoding = encoding;
        gedcom.state = 1;
        gedcom.onLog = [this](const QString& line, int kind) {
            log.append((kind ? QStringLiteral("E: ") : QStringLiteral("I: ")) + line);
        };
    }

    bool Has(const QString& line) const { return log.contains(line); }
};

// One line as NextLine gives it: "level TAG" then "=value" when it has one and
// "->pointer" when it has one; CR and LF of joined values as "\r" and "\n".
inline QString Dump(const GedcomLine& line)
{
    QString out = QString::number(line.level) + QLatin1Char(' ') + line.tagText.toString();
    if (line.isRecord) out += QStringLiteral(" [") + QString::number(int(line.tag)) + QLatin1Char(']');
    if (!line.pointer.isEmpty()) out += QStringLiteral(" ->") + line.pointer.toString();
    if (line.hasValue && line.pointer.isEmpty()) {
        QString value = line.value.toString();
        value.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        out += QLatin1Char('=') + value;
    }
    return out;
}

// Every line of the table, read with NextLine from the first.
inline QStringList AllLines(Gedcom& gedcom)
{
    QStringList out;
    gedcom.nextIndex = 0;
    while (gedcom.NextLine())
        out.append(Dump(gedcom.current));
    return out;
}

// A handler table that records each record the record pass hands over, with
// its lines ("INDI @I1@#5: 1 NAME=Jan"), follows pointers through FindXref
// and leaves the lines after the record to the pass.
struct Recorder
{
    QStringList seen;
    std::function<void(Gedcom&)> onRecord; // called at the start of each record

    void Install(Gedcom& gedcom)
    {
        for (const TagType tag : {TagHEAD, TagRecordIndi, TagRecordFam, TagRecordSubm})
            gedcom.ZetHandler(tag, [this](Gedcom& g, void*, void*, int) { return Record(g); });
    }

    bool Record(Gedcom& g)
    {
        if (onRecord) onRecord(g);
        const Xreference* own = g.current.isRecord ? g.RecordXref(g.curIndex) : nullptr;
        const QString head = g.current.tagText.toString() + (own ? QStringLiteral("#") + QString::number(own->number)
                                                                 : QString());
        seen.append(head);
        const std::int32_t level = g.current.level;
        while (g.NextLine()) {
            if (g.current.level <= level) {
                g.StepBack();
                break;
            }
            QString line = QStringLiteral("  ") + Dump(g.current);
            if (!g.current.pointer.isEmpty()) {
                const Xreference* x = g.FindXref(g.current.pointer);
                line += x ? QStringLiteral(" (#") + QString::number(x->number) + QLatin1Char(')')
                          : QStringLiteral(" (none)");
            }
            seen.append(line);
        }
        return true;
    }
};
