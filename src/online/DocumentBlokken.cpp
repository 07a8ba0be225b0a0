#include "online/DocumentBlokken.h"

#include "base/libMemory.h"

#include <algorithm>
#include <cstring>

QByteArray DocumentBlokken::Kopie(const char* data, qsizetype n)
{
    char* schrijf = nullptr;
    QByteArray tekst = Ruimte(n, schrijf);
    if (n > 0) std::memcpy(schrijf, data, std::size_t(n));
    return tekst;
}

QByteArray DocumentBlokken::Ruimte(qsizetype n, char*& schrijf)
{
    n = std::max<qsizetype>(n, 0);
    // The text, its terminating zero, and the next text on an 8-byte boundary.
    const qsizetype nodig = (n + 1 + 7) & ~qsizetype(7);
    if (m_teksten++ == 0 || n >= kAlleenVanaf) {
        QByteArray alleen(n, Qt::Uninitialized);
        schrijf = alleen.data();
        return alleen;
    }
    if (!m_blok.d_ptr() || m_blok.constAllocatedCapacity() - m_gebruikt < nodig) {
        qsizetype grootte = m_volgende;
        while (grootte < nodig)
            grootte *= 2;
        m_volgende = std::min(grootte * 2, kMaxBlok);
        auto [kop, data] = QTypedArrayData<char>::allocate(grootte);
        if (!kop) qBadAlloc();
        // Advised before anything is written, so the pages come large.
        AdviseLargePages(data, std::size_t(grootte));
        m_blok = QByteArray::DataPointer(kop, data, 0);
        m_gebruikt = 0;
        ++m_blokken;
    }
    // A second reference to the block, narrowed to the text.
    QByteArray::DataPointer stuk = m_blok;
    stuk.ptr = m_blok.data() + m_gebruikt;
    stuk.size = n;
    stuk.ptr[n] = '\0';
    m_gebruikt += nodig;
    schrijf = stuk.ptr;
    return QByteArray(std::move(stuk));
}
