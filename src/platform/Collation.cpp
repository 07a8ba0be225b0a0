#include "platform/Collation.h"

#include "platform/StwError.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace {

struct CollatorCloser
{
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// One collator per thread and per variant: ICU collators are not to be shared
// while their attributes differ, and opening one is costly, so each thread keeps
// its own set.
UCollator* CollatorFor(CollationStrength strength, bool numeric)
{
    thread_local std::array<CollatorPtr, 6> collators;
    const int index = static_cast<int>(strength) * 2 + (numeric ? 1 : 0);
    CollatorPtr& slot = collators[static_cast<size_t>(index)];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        CollatorPtr collator(ucol_open("nl", &status));
        if (U_FAILURE(status))
            throw StwError(QStringLiteral("De sorteervolgorde kan niet worden geladen."));
        UColAttributeValue level = UCOL_TERTIARY;
        if (strength == CollationStrength::Secondary)
            level = UCOL_SECONDARY;
        else if (strength == CollationStrength::Primary)
            level = UCOL_PRIMARY;
        ucol_setAttribute(collator.get(), UCOL_STRENGTH, level, &status);
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
        if (U_FAILURE(status))
            throw StwError(QStringLiteral("De sorteervolgorde kan niet worden ingesteld."));
        slot = std::move(collator);
    }
    return slot.get();
}

} // namespace

int CollateCompare(QStringView a, QStringView b, CollationStrength strength, bool numeric)
{
    const UCollationResult r = ucol_strcoll(CollatorFor(strength, numeric),
                                            reinterpret_cast<const UChar*>(a.utf16()),
                                            static_cast<int32_t>(a.size()),
                                            reinterpret_cast<const UChar*>(b.utf16()),
                                            static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QByteArray CollateSortKey(QStringView text, CollationStrength strength, bool numeric)
{
    UCollator* collator = CollatorFor(strength, numeric);
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Made once into a buffer on the stack that holds the key of nearly every
    // text (a key takes a few bytes per character); only a longer key is made a
    // second time, into memory of its size. ICU makes the whole key even when
    // the buffer is too short, so a first try that falls short costs double.
    std::array<uint8_t, 1024> local;
    const int32_t needed = ucol_getSortKey(collator, chars, length, local.data(), int32_t(local.size()));
    // The key ends with a NUL that is not part of the order.
    if (needed <= 0) return QByteArray();
    if (needed <= int32_t(local.size()))
        return QByteArray(reinterpret_cast<const char*>(local.data()), qsizetype(needed - 1));
    QByteArray key(qsizetype(needed), Qt::Uninitialized);
    const int32_t made =
        ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()), needed);
    key.resize(made > 0 ? std::min<qsizetype>(made, needed) - 1 : 0);
    return key;
}

namespace {

std::mutex& TestSlot()
{
    static std::mutex slot;
    return slot;
}

QByteArray& TestVersie()
{
    static QByteArray versie;
    return versie;
}

} // namespace

QByteArray CollatorVersion()
{
    {
        std::lock_guard lock(TestSlot());
        if (!TestVersie().isEmpty()) return TestVersie();
    }
    UVersionInfo versie{};
    UVersionInfo wortel{};
    ucol_getVersion(CollatorFor(CollationStrength::Tertiary, false), versie);
    ucol_getUCAVersion(CollatorFor(CollationStrength::Tertiary, false), wortel);
    QByteArray uit("nl:");
    uit.append(reinterpret_cast<const char*>(versie), sizeof(versie));
    uit.append(reinterpret_cast<const char*>(wortel), sizeof(wortel));
    return uit;
}

void ZetCollatorVersieVoorTest(const QByteArray& versie)
{
    std::lock_guard lock(TestSlot());
    TestVersie() = versie;
}
