#pragma once
// The captions of the person pages' field controls: the screen text of each
// field code, and the group it stands in on its page. The pages label every
// field control from this table; a field code is never shown as a label.

#include <QString>

#include <span>

struct VeldOpschrift
{
    const char* code;  // the field code, the control's object name
    const char* tekst; // the caption, untranslated
    const char* groep; // the group on the page; empty: none
};

// Every field control of the top panel and the pages, in page order.
std::span<const VeldOpschrift> VeldOpschriften();

// The translated caption of a field code; empty for a code without one.
QString VeldTekst(const QString& code);

// The translated group of a field code; empty for a code without one.
QString VeldGroep(const QString& code);
