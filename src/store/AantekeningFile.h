#pragma once
// The notes-tree file "_at.qdt" of a tree: how the user arranged the notes in the
// notes window. Layout, all integers 32-bit signed little-endian: the number of
// nodes of the whole tree (readers ignore it), then the nodes in pre-order. One
// node: the title's length in bytes, the title in UTF-16LE, the text number (0
// for a category), the number of direct children (0 or less: none), and one byte
// that is non-zero when the node was expanded. An empty file (every new tree
// starts with one) is a tree without nodes.
//
// The file is rewritten whole (temporary file, sync, rename), so a crash leaves
// the old or the new arrangement. It is read from disk as it is found, so the
// reader trusts no length or count in it and nests without using the stack.

#include <QByteArray>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>

class AantekeningBoom;

class AantekeningFile
{
public:
    // basisNaam: the tree's working folder and base name, to which "_at.qdt" is
    // appended. boom: the arrangement to write; none when only reading.
    AantekeningFile(const QString& basisNaam, const AantekeningBoom* boom);

    static QString BestandsNaam(const QString& basisNaam);
    const QString& FileName() const { return m_fileName; }

    // Rewrites the file from the tree and leaves it read-only and marked as
    // changed. A failure is logged and shown, and leaves the previous file whole.
    bool WriteTree();

    // Adds every non-zero text number of the file to set, so that the clean-up of
    // the notes text store keeps those texts. False, with the reason shown
    // through the store's error sink, on a file that cannot be read (or too
    // little memory) and with "Fout in aantekeningenbestand" on a damaged one;
    // the set then keeps the numbers found before the damage. The archive mark
    // stays as it was.
    [[nodiscard]] bool TekstSet(std::set<std::uint32_t>& set);

    // Loads the file into boom (emptied first), for the notes window and the
    // conversion of older trees. False when the file cannot be read ("Bestand
    // <path> is te groot om in te kunnen lezen.", or why it cannot be opened) or
    // is damaged ("Fout in aantekeningenbestand"): the reason is logged and shown
    // through the store's error sink, and boom holds the nodes read before the
    // damage (none when nothing was read).
    [[nodiscard]] bool LeesBoom(AantekeningBoom& boom);
    // The same without showing anything: the reason goes to fout (and the log),
    // for readers that report in their own way (a report run's messages).
    [[nodiscard]] bool LeesBoom(AantekeningBoom& boom, QString& fout);

    // The largest file TekstSet and LeesBoom read; a larger one is refused
    // before anything is read. Every node names a text of the notes store or is
    // a category above such texts; 64 MiB holds millions of nodes, far beyond
    // what the notes window can show, while a file of bare nodes this size
    // still loads in a few hundred megabytes. Running out of memory while
    // reading throws StwError "Te weinig geheugen voor bestand <path>", never
    // std::bad_alloc.
    static constexpr qint64 kMaxBestand = 64 * 1024 * 1024;

    // Loads the notes-tree file of an older tree into boom (emptied first): the
    // same layout, but every title is 8-bit text of the Windows "ANSI" page and
    // every child count unsigned. False as LeesBoom (nothing shown): the
    // reason in fout, boom holding the nodes read before the damage.
    [[nodiscard]] bool LeesOudeBoom(AantekeningBoom& boom, QString& fout);

    // How the titles of a file are stored: UTF-16 (current trees) or 8-bit
    // Windows-1252 (older trees, whose child counts are unsigned as well).
    enum class Titels
    {
        Utf16,
        Ansi,
    };

    // The file's bytes for a tree.
    static QByteArray Bytes(const AantekeningBoom& boom);
    // Reads file bytes; false at the first node that does not fit, with the
    // outputs holding what was read before it. Either output may be null.
    [[nodiscard]] static bool Lees(const QByteArray& bytes, std::set<std::uint32_t>* set,
                                   AantekeningBoom* boom, Titels titels = Titels::Utf16);

private:
    // The file's bytes; none, with the reason in fout (logged), when it cannot
    // be opened or is too large. Throws StwError on a shortage of memory.
    std::optional<QByteArray> ReadFile(const char* label, QString& fout);

    QString m_fileName;
    const AantekeningBoom* m_boom;
};
