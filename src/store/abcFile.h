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
    // true: direct mode; false: memory mode.
    virtual void SetDirect(bool /*direct*/) {}
    virtual void Close() {}
    virtual void Flush() {}
    virtual QString GetFileName() { return QString(); }
    virtual QString GetAlias() { return QString(); }
    virtual void SetAlias(const QString& /*alias*/) {}
};
