#pragma once
// A text store: the distinct texts of one kind for a tree (surnames, places,
// notes, ...), each under a number, its id. Records of the tree hold the id; 0
// means no text.
//
// The file has no header. It is a run of records, each 16 bytes of header
// (magic, id, aliasId, length, all 32-bit little-endian) followed by `length`
// bytes of zero-terminated text: UTF-16LE for current trees, Windows-1252 for the
// trees of older versions, which are only ever read (for their conversion). The
// magic of the first record records the case rule of the store; every later
// record carries the third magic. New texts are appended; releasing a text
// zeroes the id in its header and moves its former id into the alias field,
// which nothing reads of a released record but the loader, which counts it for
// the next id: a released id is never given out again, also after a reload. A
// released record stays in the file until the tree is packed.
//
// The whole file is held in memory with two sorted arrays of record offsets, one
// by id and one by text, so both lookups are binary searches. Every operation
// takes the store's lock and every text is handed out as a copy, so readers on
// worker threads are never left holding memory that an append has moved.

#include "store/MemberFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

// The 26 stores of a tree: number, display name (before translation), the case
// rule the tree opens it with, and whether typed texts are completed from it.
struct TxtStoreDef
{
    std::int32_t number;
    const char* displayName;
    bool caseSensitive;
    bool autoComplete;
};
extern const std::array<TxtStoreDef, 26> kTxtStores;

// The work of both kinds of store; TxtFile<T> gives it its text type.
class objTxtFile : public MemberFile
{
public:
    static constexpr std::uint32_t MagicIgnoreCase = 0x0C4E7B10;
    static constexpr std::uint32_t MagicCaseSensitive = 0x0C4E7B11;
    static constexpr std::uint32_t MagicNext = 0x0C4E7B12;
    static constexpr std::uint32_t HeaderSize = 16;
    // The highest id a text can get: the notes tree holds text numbers as signed
    // 32-bit numbers. A record with an id above it is damaged; it still loads,
    // but no new id is counted from it. Ids never wrap: when this one is given
    // out, new texts are refused.
    static constexpr std::uint32_t MaxId = 0x7FFFFFFF;

    // A text with the id and alias it keeps (the conversion of an older tree).
    struct TextWithId
    {
        QString text;
        std::uint32_t id = 0;
        std::uint32_t aliasId = 0;
    };

    ~objTxtFile() override;
    objTxtFile(const objTxtFile&) = delete;
    objTxtFile& operator=(const objTxtFile&) = delete;

    // The member-file interface. Close and Flush through it do nothing: in direct
    // mode every change is already in the file, and a store in memory mode
    // reaches its file when its mode is switched back (SetDirect) or through
    // FlushStore. Flush answers whether the file holds every change.
    std::uint32_t Size() override { return Locked(m_bufferSize); }
    // A loaded store keeps its texts and orders (they are what the file holds
    // once the image is saved) and places its waiting texts; a store that
    // refused changes is loaded again. False also when the file cannot be
    // opened in the new mode (shown; the store then refuses changes) or that
    // load fails (shown, as by Init).
    [[nodiscard]] bool SetDirect(bool direct) override;
    void Close() override {}
    [[nodiscard]] bool Flush() override;

    // An empty file, left read-only; false when the file exists or cannot be made.
    bool Create();
    // Settles what an interrupted pack left behind, loads the file and builds both
    // orders. True when the store is loaded, an empty one included (IsEmpty tells).
    // False, with the reason logged and shown, when the file is missing, a pack
    // companion is stuck, or the file cannot be opened or loaded; a store whose
    // file is there then refuses every change until a successful reload.
    [[nodiscard]] bool Init(std::int32_t storeNumber, bool caseSensitive);
    // The loaded file held no bytes (also true before a load).
    bool IsEmpty();
    // False, after the user was told why, when the file cannot be opened (or, in
    // memory mode, loaded).
    [[nodiscard]] bool Open(StwOpenMode mode);
    // Releases the stream (a memory image is dropped unsaved), the texts and the
    // orders; the file is left read-only.
    void CloseStore();
    // Memory mode: saves the memory image to the file. False when the store
    // guard refused or the write failed (shown); the image is kept.
    [[nodiscard]] bool FlushStore();

    std::uint32_t Count() { return Locked(m_count); }
    bool IsAliasTarget(std::uint32_t id);
    bool IsCaseSensitive() { return Locked(m_caseSensitive); }
    std::int32_t InitKind() { return Locked(m_storeNumber); }
    std::int32_t WriteCount() { return Locked(m_writeCount); }
    bool IsAutoComplete() { return Locked(m_autoComplete); }
    void SetAutoComplete(bool on);
    // False when the store takes no changes: not loaded, its file could not be
    // opened at loading, or a failed write could not be undone.
    bool AcceptsChanges();

    // Gives the texts appended by AppendUnordered their place in the text order,
    // with one sort; in memory mode their records first reach the image in one
    // write. When that write fails they are taken out of the store again (their
    // ids stay used), the failure is shown, and the store refuses changes
    // (AcceptsChanges) until it is loaded again.
    void OrderTexts();
    // Texts appended by AppendUnordered that wait for their place.
    std::uint32_t WaitingCount() { return Locked(m_unordered); }

    // The loaded file, for the pack of file maintenance. Valid until the next change.
    const char* Buffer() { return Locked(m_buffer); }
    std::uint32_t BufferSize() { return Locked(m_bufferSize); }

    // ---- the clean-up of a tree
    //
    // Both walks take a record exactly where loading takes one (ValidRecordAt):
    // a start whose header or text does not lie whole inside the file, or whose
    // text lacks its terminator, is damage, and the walk steps on byte by byte
    // to the next record, as loading does.

    // What a walk over the loaded file found.
    struct PackSurvey
    {
        std::uint32_t texts = 0;           // live texts (Count)
        std::vector<std::uint32_t> unused; // live ids neither used nor an alias target, ascending
        std::uint32_t released = 0;        // released records (id 0)
        std::uint32_t shadowed = 0;        // live records whose id a later record holds
        std::uint32_t damaged = 0;         // runs of bytes that start no record
        bool stopped = false;              // step answered false
    };
    // used: the ids the tree's records name, ascending. step(offset) is told
    // each record start and may answer false to end the walk early. Damage is
    // written to the log in test mode ("<alias>: bestand corrupt (herstellen)").
    // Nothing changes.
    PackSurvey SurveyForPack(const std::vector<std::uint32_t>& used,
                             const std::function<bool(std::uint32_t offset)>& step);

    // What a pack did.
    struct PackOutcome
    {
        bool stopped = false;        // step answered false: nothing was written
        std::uint32_t kept = 0;      // live records written
        std::uint32_t carried = 0;   // 1 when a released record keeps the highest id
        std::uint32_t bytesBefore = 0;
        std::uint32_t bytesAfter = 0;
        std::uint32_t released = 0;  // ids of the release list the pack released
    };
    // Writes the store anew with its live records only, in file order and with
    // their ids, aliases and texts unchanged: released, shadowed and damaged
    // records are left out. The first record carries the store's case magic,
    // every later one MagicNext. When the highest id the store ever held lies
    // above every id the kept records name, one released record with an empty
    // text keeps it, so no id is given out twice. The new file is written as
    // "<file>$$$" (made exclusively, synced) and exchanged through "<file>bak";
    // then the store is loaded again from it with its case rule, keeping its
    // dirty flag and marked changed. step(offset) is told each record copied
    // and may answer false to give the pack up before anything is written.
    // Throws StwError when the store refuses changes or the file cannot be
    // written, exchanged or loaded again; the store is then loaded from
    // whatever file is in place.
    // release: ids released by the same write, as DeleteTexts
    // would release them first: each live one is left out with the released
    // records (the store is then marked dirty), ids the store does not hold
    // are passed over. The store is read and written once. A stopped or failed
    // pack releases none of them.
    PackOutcome PackStore(const std::function<bool(std::uint32_t offset)>& step,
                          const std::vector<std::uint32_t>& release = {});

    // For sorting many records by their texts at once: the place of each text
    // in the text order under the comparison of flags (CompareText), read off the
    // order in one pass. ranks[id] for the ids below idLimit: texts that compare
    // equal share a rank, rank 0 is that of the empty text (and of ids the store
    // does not hold), each text's own spelling counts (no alias followed).
    // Empty when the text order is not sorted under that comparison (another
    // case rule or text setting put it in order); the caller ranks the texts
    // itself then. Empty as well when stop (if given) is set meanwhile.
    std::vector<std::uint32_t> RanksInTextOrder(std::uint32_t idLimit, int flags,
                                                const std::atomic<bool>* stop = nullptr);

    // For the tests: faults injected into the store's own file access.
    using TestFaults = MemberFaults;
    void ZetTestFaults(TestFaults faults);

protected:
    objTxtFile(const QString& fileName, const QString& alias, bool direct, std::uint32_t charSize);

    // The offset of the record of a live id, or -1.
    std::int64_t OffsetOfId(std::uint32_t id) const;
    // The offset whose text a lookup of id hands out (the alias's when followed
    // and live), or -1.
    std::int64_t TextOffset(std::uint32_t id, bool followAlias) const;
    std::int64_t AliasOffset(std::uint32_t id) const;
    std::uint32_t IdAt(std::int64_t offset) const;
    std::uint32_t AliasIdAt(std::int64_t offset) const;

    // Text lookups; the key is UTF-16 for both kinds of store.
    std::uint32_t FindTextId(QStringView text);
    std::uint32_t FindNearestId(QStringView text);
    std::uint32_t TextPositionOf(QStringView text);
    // Offset of the entry at a position of either order, or -1.
    std::int64_t TextOrderAt(std::uint32_t position) const;
    std::int64_t IdOrderAt(std::uint32_t position) const;

    // The text of a record: UTF-16 for wide stores, the 8-bit bytes otherwise.
    QString WideTextAt(std::int64_t offset) const;
    QByteArray NarrowTextAt(std::int64_t offset) const;

    // The changes (wide stores only).
    std::uint32_t FindOrAppendText(QStringView text, bool markDirty);
    std::uint32_t ReleaseId(std::uint32_t id, bool markDirty);
    std::vector<std::uint32_t> ReleaseIds(std::vector<std::uint32_t> ids, bool markDirty);
    bool FindCasePair(QString& first, QString& second);
    std::uint32_t ChangeSpelling(QStringView text, bool markDirty);
    bool ZetAliasId(std::uint32_t id, std::uint32_t aliasId, bool markDirty);
    std::uint32_t AppendWithId(QStringView text, std::uint32_t id, std::uint32_t aliasId);
    std::vector<std::uint32_t> AppendWithIds(const std::vector<TextWithId>& texts);
    std::vector<std::uint32_t> FindOrAppendTexts(const std::vector<QString>& texts, bool markDirty);
    std::uint32_t AppendUnorderedText(QStringView text, bool markDirty);
    // A new record under the next id, at position insertAt of the text order
    // (the lock held, the text not in the store).
    std::uint32_t AppendNewText(QStringView text, bool markDirty, std::uint32_t insertAt, const char* label);
    void SwitchCaseRule(bool caseSensitive);
    // The store's text nearest to what was typed, for completing it: null when
    // auto-completion is off or no text starts with the typed letters (a to z in
    // either case). caseSensitive tells whether the store keeps the typed case.
    QString CompletionOf(const QString& typed, bool& caseSensitive);

private:
    struct Header
    {
        std::uint32_t magic, id, aliasId, length;
    };

    // Loading: false, with the reason logged and shown and nothing kept, when the
    // file is too large for memory or its orders cannot be built.
    bool LoadContents();
    void BuildOrders();
    void SortTextOrder();
    // The waiting texts into the text order (under the lock); nothing when none wait.
    void OrderWaiting();
    void ReleaseContents();
    bool ValidRecordAt(std::uint32_t p, Header& header) const;
    Header HeaderAt(std::int64_t offset) const;
    static void EncodeHeader(const Header& header, char* bytes);
    // The magic of a record written at offset: the first record of the file
    // records the case rule, every later one carries MagicNext.
    std::uint32_t MagicAt(std::uint32_t offset) const;
    // The header of a live record once released.
    static Header ReleasedHeader(const Header& live);
    void PutHeaderInBuffer(std::int64_t offset, const Header& header);

    // The text of a record as a view for comparing; scratch holds a copy when the
    // record cannot be viewed in place (8-bit, or not aligned after damage).
    QStringView ViewAt(std::int64_t offset, QString& scratch) const;
    int Flags() const;
    int CompareKeyWith(QStringView key, std::int64_t offset) const;
    // First position whose text is not below the key; found when it is equal.
    std::uint32_t LowerBound(QStringView key, bool& found) const;
    std::uint32_t IdPosition(std::uint32_t id, bool& found) const;
    // One above the highest id present since loading (live, released in this
    // session, or named as an alias by any record, released ones included) and
    // not above MaxId; 0 when the ids are used up.
    std::uint32_t NextId() const;
    void CountId(std::uint32_t id);

    // Growth of the blocks before anything is written, so that a shortage of
    // memory never leaves the file ahead of the store.
    void ReserveForAppend(std::uint32_t recordBytes);
    void ReserveForBulk(std::uint32_t recordBytes, std::uint32_t entries);
    // Logs "Te weinig geheugen" with the alias and throws it.
    [[noreturn]] void ThrowOutOfMemory() const;
    // textBytes: the text's characters (header.length - 2 bytes); the closing zero
    // character is written here.
    void AddRecordToMemory(const Header& header, const char* textBytes, std::uint32_t insertAt);
    void RemoveFromOrders(std::int64_t offset);
    void AddAliasRef(std::uint32_t aliasId);
    void DropAliasRef(std::uint32_t aliasId);

    // Writing.
    // Writes new records at the end of the file, behind the loaded ones, first
    // making the starts of records that ran past the end unreadable. False when
    // a write came short: what reached the file is cut away again (when that
    // fails too, the store takes no further changes) and the failure is logged
    // under label and shown.
    bool AppendToFile(const char* data, std::int64_t count, const char* label);
    // Appends a record at the end of the file; 0 when the file cannot be opened
    // or the write came short (as AppendToFile).
    std::uint32_t AppendRecord(const Header& header, const QByteArray& text, const char* label);
    // Overwrites bytes of a loaded record in the file (the buffer still holding
    // the old ones). False when the write came short: the old bytes are put back
    // (when that fails too, the store takes no further changes), and the
    // failure is logged and shown.
    [[nodiscard]] bool WriteHeaderAt(std::int64_t offset, const Header& header, const char* label);
    [[nodiscard]] bool WriteInPlace(std::int64_t offset, const char* bytes, std::uint32_t count,
                                    const char* label);
    // "Kan recordinformatie niet schrijven naar <alias>" to the log and the
    // user; the stream goes back to reading.
    void ReportWriteFailure();
    bool ChangesAllowed() const;

    // Writes all bytes to the stream or throws.
    void Put(const void* data, std::int64_t count);

    // The steps of PackStore (TxtFilePack.cpp) and what one pack carries
    // between them: the offsets of the records the pack releases, the walk that
    // writes the packed copy, the exchange of the files and the reload.
    struct PackRun;
    std::vector<std::uint32_t> ReleasingOffsets(const std::vector<std::uint32_t>& release) const;
    void WritePackedCopy(PackRun& run, const std::function<bool(std::uint32_t offset)>& step);
    void ExchangePackedCopy(PackRun& run);
    bool ReloadAfterPack(const PackRun& run);
    bool ReloadKeepingOrders(const PackRun& run);
    bool MoveOrdersToPackedPlaces(const PackRun& run);
    void MoveRecordsToPackedPlaces(const PackRun& run);

    bool m_caseSensitive = false;
    std::int32_t m_storeNumber = 0;
    std::uint32_t* m_idOrder = nullptr;
    std::uint32_t* m_textOrder = nullptr;
    std::uint32_t m_count = 0;
    // The last m_unordered entries of the text order wait for their place
    // (AppendUnordered); searches by text see only the entries before them.
    std::uint32_t m_unordered = 0;
    std::uint32_t m_orderCapacity = 0;
    char* m_buffer = nullptr;
    std::uint32_t m_bufferSize = 0;
    MemberStream m_stream;
    bool m_autoComplete = false;
    std::int32_t m_writeCount = 0;
    const std::uint32_t m_charSize;

    bool m_loaded = false;
    bool m_refused = false;
    // Starts of records that ran past the end of the file when it was loaded.
    std::vector<std::uint32_t> m_danglingStarts;
    // The highest valid id (not above MaxId) present since loading.
    std::uint32_t m_highestId = 0;
    // How many live texts name each id as their alias.
    std::map<std::uint32_t, std::uint32_t> m_aliasRefs;
};

// T = char16_t: the stores of current trees. T = char: the 8-bit stores of older
// trees, read-only.
template <class T> class TxtFile : public objTxtFile
{
    static_assert(std::is_same_v<T, char16_t> || std::is_same_v<T, char>);
    static constexpr bool kWide = std::is_same_v<T, char16_t>;

public:
    // A text handed out: QString for wide stores, the 8-bit bytes otherwise. A
    // null value means no text.
    using Text = std::conditional_t<kWide, QString, QByteArray>;

    TxtFile(const QString& fileName, const QString& alias, bool direct)
        : objTxtFile(fileName, alias, direct, sizeof(T))
    {
    }

    using objTxtFile::SetAlias;

    // The text of a live id; with followAlias the text of its alias when that is live.
    Text Tekst(std::uint32_t id, bool followAlias = false)
    {
        std::lock_guard lock(m_mutex);
        return TextOf(TextOffset(id, followAlias));
    }
    // The text by which the id sorts.
    Text SorteerTekst(std::uint32_t id) { return Tekst(id, true); }
    Text AliasTekst(std::uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        return TextOf(AliasOffset(id));
    }

    std::uint32_t FindText(QStringView text) { return FindTextId(text); }
    std::uint32_t FindNearest(QStringView text) { return FindNearestId(text); }
    // The text at the place where the typed text is or would be, while
    // auto-completion is on.
    Text FindPrefix(QStringView text)
    {
        std::lock_guard lock(m_mutex);
        if (!IsAutoComplete()) return Text();
        return Tekst(FindNearestId(text), false);
    }
    std::uint32_t TextPosition(QStringView text) { return TextPositionOf(text); }

    Text TextBySortedPosition(std::uint32_t position, std::uint32_t& id, bool useAlias)
    {
        std::lock_guard lock(m_mutex);
        const std::int64_t offset = TextOrderAt(position);
        if (offset < 0) return Text();
        id = useAlias ? AliasIdAt(offset) : IdAt(offset);
        return TextOf(OffsetOfId(id));
    }
    Text TextAndAliasBySortedPosition(std::uint32_t position, std::uint32_t& id, std::uint32_t& aliasId)
    {
        std::lock_guard lock(m_mutex);
        return ByPosition(TextOrderAt(position), id, aliasId);
    }
    // In id order: how the conversion of an older tree walks its stores.
    Text TextAndAliasByIdPosition(std::uint32_t position, std::uint32_t& id,
                                  std::uint32_t& aliasId) requires(!kWide)
    {
        std::lock_guard lock(m_mutex);
        return ByPosition(IdOrderAt(position), id, aliasId);
    }

    // ---- changes, wide stores only

    // The id of the text: found, or appended. 0 for an empty text, when the store
    // guard refuses, when the file cannot be opened or when the write came short
    // (the file is cut back, the failure logged and shown).
    std::uint32_t indexCreate(QStringView text, bool markDirty) requires kWide
    {
        return FindOrAppendText(text, markDirty);
    }
    std::uint32_t SetText(QStringView text, bool markDirty) requires kWide
    {
        return text.isEmpty() ? 0 : FindOrAppendText(text, markDirty);
    }
    // Many texts at once: the ids SetText would give each text, called one
    // after the other in this order (0 for an empty text, the held id for a text
    // the store or an earlier text of the batch holds), and the same bytes in the
    // file and the same orders. The new texts go to the file in one write and
    // are ordered once. A write that fails stores none of them (0 for each new
    // text): the file is cut back and "Kan recordinformatie niet schrijven naar
    // <alias>" is logged and shown.
    // A store that takes no changes, or the store guard, gives 0 for new texts.
    std::vector<std::uint32_t> ZetTexts(const std::vector<QString>& texts, bool markDirty) requires kWide
    {
        return FindOrAppendTexts(texts, markDirty);
    }
    // A text the caller knows the store lacks, for a bulk run that keeps its
    // own table of the texts it gave (an import): the id and the file bytes
    // SetText would give, at once in direct mode; in memory mode the record
    // stays in the store alone and reaches the image when the text gets its
    // place. The text waits for its place in the text order until OrderTexts,
    // which places every waiting text with one sort.
    // While texts wait, searches by text (FindText, SetText and the like) do
    // not see them and sorted positions list them last in file order; lookups
    // by id see them. Every other change places them first. 0 as SetText
    // gives it (refused, ids used up, the write came short).
    std::uint32_t AppendUnordered(QStringView text, bool markDirty) requires kWide
    {
        return AppendUnorderedText(text, markDirty);
    }
    // A null text (none given) releases the id; an empty one releases nothing.
    // A release that cannot be written answers the id, still held.
    std::uint32_t SetText(std::uint32_t id, QStringView text, bool markDirty) requires kWide
    {
        if (text.isNull()) return id != 0 ? ReleaseId(id, markDirty) : 0;
        return SetText(text, markDirty);
    }
    std::uint32_t DeleteText(std::uint32_t id, bool markDirty) requires kWide
    {
        return SetText(id, QStringView(), markDirty);
    }
    std::uint32_t DeleteTextId(std::uint32_t id, bool markDirty) requires kWide
    {
        return ReleaseId(id, markDirty);
    }
    // Releases many ids as one change: the ids the store holds (others are
    // passed over) are released with one write and one pass over both orders.
    // In direct mode the file is written anew beside the old one and renamed
    // over it, so a crash leaves all of them released or none; in memory mode
    // the image changes. Answers the ids released, ascending; none when the
    // store guard refused or the write failed (shown and logged; the store
    // and its file are as before).
    std::vector<std::uint32_t> DeleteTexts(std::vector<std::uint32_t> ids, bool markDirty) requires kWide
    {
        return ReleaseIds(std::move(ids), markDirty);
    }
    // The first two texts that would compare equal once the store ignores
    // case, in the order the store would then have (sort keys, ties in file
    // order); nothing in the store changes. False when there is none.
    bool HoofdletterPaar(QString& eerste, QString& tweede) requires kWide
    {
        return FindCasePair(eerste, tweede);
    }
    // A new spelling of a held text that compares equal to it; its id, or 0.
    std::uint32_t ChangeText(QStringView text, bool markDirty) requires kWide
    {
        return ChangeSpelling(text, markDirty);
    }
    // The text the id sorts as; 0 removes it.
    bool SetAlias(std::uint32_t id, std::uint32_t aliasId, bool markDirty) requires kWide
    {
        return ZetAliasId(id, aliasId, markDirty);
    }
    // The same text with its alias in another store (copying a tree).
    static std::uint32_t CopyTextWithAlias(std::uint32_t id, TxtFile& source, TxtFile& target) requires kWide
    {
        const std::uint32_t r = target.SetText(source.Tekst(id, false), true);
        const QString alias = source.AliasTekst(id);
        if (!alias.isNull()) {
            const std::uint32_t q = target.SetText(alias, true);
            target.SetAlias(r, q, true);
        }
        return r;
    }
    // Appends a text under a given id (the conversion of an older tree).
    std::uint32_t AppendText(QStringView text, std::uint32_t id, std::uint32_t aliasId) requires kWide
    {
        return AppendWithId(text, id, aliasId);
    }
    // Many texts under given ids at once: what one AppendText per text, in this
    // order, would give (the id, or 0 for an empty text, id 0, an id above
    // MaxId and an id the store or an earlier text holds), with the same bytes
    // in the file and the same orders, but one write and both orders made once.
    // A write that fails stores none of them (0 for each): the file is cut back
    // and the failure logged and shown.
    std::vector<std::uint32_t> AppendTexts(const std::vector<TextWithId>& texts) requires kWide
    {
        return AppendWithIds(texts);
    }
    void SetCaseSensitive(bool caseSensitive) requires kWide { SwitchCaseRule(caseSensitive); }
    QString Completion(const QString& typed, bool& caseSensitive) requires kWide
    {
        return CompletionOf(typed, caseSensitive);
    }

private:
    Text TextOf(std::int64_t offset) const
    {
        if constexpr (kWide)
            return WideTextAt(offset);
        else
            return NarrowTextAt(offset);
    }
    Text ByPosition(std::int64_t offset, std::uint32_t& id, std::uint32_t& aliasId) const
    {
        if (offset < 0) return Text();
        id = IdAt(offset);
        aliasId = AliasIdAt(offset);
        return TextOf(offset);
    }
};
