#pragma once
// The common face of every member file of an open tree. The tree keeps its data,
// index and link files in one map of these and runs its whole-tree operations
// (close, switch mode, mark changed, ask for changes) through it; the window list
// re-translates aliases through it. Every concrete member file overrides all nine
// operations, so the defaults below are never reached in the program.
//
// The declaration order is the slot order the tree relies on: keep it.

#include <QString>

#include <cstdint>

class abcFile
{
public:
    virtual ~abcFile() = default;

    // Length of the file in bytes (of its memory image in memory mode).
    virtual std::uint32_t Size() = 0;
    virtual bool IsDirty() { return true; }
    virtual void SetDirty(bool /*value*/) {}
    // true: direct mode; false: memory mode. False when a memory image with
    // changes could not be written first: the file then stays in memory mode with
    // its changes, and the reason was shown.
    [[nodiscard]] virtual bool SetDirect(bool /*direct*/) { return true; }
    virtual void Close() {}
    // Writes what memory mode holds. True when file and memory agree afterwards
    // (also when there was nothing to write); false when the store guard refused
    // or the write failed: the changes stay in memory, still marked dirty.
    [[nodiscard]] virtual bool Flush() { return true; }
    virtual QString GetFileName() { return QString(); }
    virtual QString GetAlias() { return QString(); }
    virtual void SetAlias(const QString& /*alias*/) {}
};
