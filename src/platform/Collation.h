#pragma once
// The program-wide text order: ICU's collator for the fixed locale "nl", so that
// the order and the equality of texts are the same on every machine.

#include <QByteArray>
#include <QStringView>

enum class CollationStrength {
    Tertiary,  // case and accents count
    Secondary, // case does not count
    Primary,   // neither case nor accents count
};

// Negative, zero or positive as a sorts before, equal to or after b.
// With numeric set, runs of digits compare by their value ("Jan 2" < "Jan 10").
// Safe to call from several threads at once.
int CollateCompare(QStringView a, QStringView b, CollationStrength strength, bool numeric);

// A sort key: memcmp order of two keys is the CollateCompare order of their texts.
QByteArray CollateSortKey(QStringView text, CollationStrength strength, bool numeric);

// What decides the order of the collator: ICU's collator version and the
// version of its root collation, with the locale. An order made under another
// value may differ and is not reused. Tests set a value of their own (an empty
// one goes back to the collator's).
QByteArray CollatorVersion();
void ZetCollatorVersieVoorTest(const QByteArray& versie);
