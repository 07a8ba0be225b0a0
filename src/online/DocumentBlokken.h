#pragma once
// Byte texts of a batch laid side by side in a few large blocks: a batch of
// many thousands of request documents that the queue keeps takes a handful of
// allocations instead of one each, and a large block is backed by 2 MiB pages
// (AdviseLargePages), so that writing hundreds of megabytes of documents
// takes a few hundred page faults instead of one per 4 KiB.
//
// Every text handed out is an ordinary QByteArray, zero-terminated, that
// shares its block: it is read, copied, compared and destroyed as any other;
// writing to it while another text of the block lives gives it a copy of its
// own (the block is shared), so no text ever changes another. A block goes
// back to the heap when its last text is gone. A text keeps its whole block
// alive: a queue that holds one entry of a large batch holds that batch's
// block, at most kMaxBlok bytes.
//
// The first text is allocated alone, at its exact size: a batch of one (a
// single offer) carries no block. So is a text of kAlleenVanaf bytes or more
// (a document of a very large family): it gains nothing from a block and is
// kept without slack. Blocks grow by doubling from kEersteBlok to kMaxBlok.
// Not for use by several threads at once.

#include <QByteArray>

#include <cstdint>

class DocumentBlokken
{
public:
    static constexpr qsizetype kEersteBlok = qsizetype(64) * 1024;
    static constexpr qsizetype kMaxBlok = qsizetype(32) * 1024 * 1024;
    static constexpr qsizetype kAlleenVanaf = qsizetype(64) * 1024;

    DocumentBlokken() = default;
    DocumentBlokken(const DocumentBlokken&) = delete;
    DocumentBlokken& operator=(const DocumentBlokken&) = delete;

    // A copy of the n bytes at data.
    QByteArray Kopie(const char* data, qsizetype n);
    // A text of n bytes whose contents the caller writes through schrijf
    // before the text is read or copied (its bytes are not cleared).
    QByteArray Ruimte(qsizetype n, char*& schrijf);

    // Blocks taken so far (texts allocated alone not counted).
    int Blokken() const { return m_blokken; }

private:
    QByteArray::DataPointer m_blok; // the block being filled; holds one reference
    qsizetype m_gebruikt = 0;       // bytes of it handed out
    qsizetype m_volgende = kEersteBlok;
    int m_teksten = 0;
    int m_blokken = 0;
};
