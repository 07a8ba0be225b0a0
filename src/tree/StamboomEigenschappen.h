#pragma once
// The tree record: the 1956 bytes at the head of every tree container. The tree
// keeps one copy in memory while it is open; packing writes it at the head of the
// container, unpacking reads it back, and opening classifies a container by it
// before anything else is done with the file.
//
// The fields marked "older format" belong to trees written before the per-tree
// settings file existed; the conversion of such trees reads them, everything else
// carries them along untouched.

#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "the tree record is stored as the little-endian image of this struct");

// The magic of the current layout, written by every pack.
inline constexpr std::uint32_t StamboomMagic = 0x5C3E1700;
// The magic of the older layout; also the tag in the working folder's name.
inline constexpr std::uint32_t StamboomMagicOud = 0x5C3E1350;
// Below this first word a file is no tree file at all.
inline constexpr std::uint32_t StamboomMagicMinimum = 377825;

// What the running program is: it decides which build marks a record gets and
// which marks make a container worth a question at opening.
enum class BuildSoort
{
    Release,
    ReleaseCandidate,
    Test,
};
// From the program globals (nsStirwen::IsTestBuild, IsReleaseCandidate).
BuildSoort HuidigeBuildSoort();

// The classes of a container by its record, as bits; opening tests them in the
// order NieuwereVersie, GeenStamboom, TeOud, the three mark bits, OudFormaat.
enum StamboomKlasse : std::uint32_t
{
    GeenStamboom = 0x01,       // shorter than the record, or first word below 377825
    NieuwereVersie = 0x02,     // made by a newer version
    TeOud = 0x04,              // made by a version too old to convert
    OudFormaat = 0x08,         // older layout, converted before opening
    NietAlsTestGemerkt = 0x10, // a test build opens a file no test build wrote
    NietGemerkt = 0x20,        // a release candidate opens a file without marks
    Gemerkt = 0x40,            // a release opens a file a test or candidate build wrote
};

#pragma pack(push, 1)

// A GUID in the Windows layout.
struct StamboomGuid
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

struct StamboomEigenschappen
{
    std::uint32_t Magic;
    std::uint32_t HuidigePersoon; // shown again at opening
    std::uint8_t Leeg1[16];
    StamboomGuid BoomId; // the tree's identity towards the online matching
    std::uint8_t Leeg2[96];
    std::uint32_t MaxGraad;      // older format: maximum kinship degree
    std::uint32_t MaxGeneraties; // older format: generations of the kinship window
    char Tekst1[252];            // unused text slot
    char AliasMap1[256];         // older format
    char Tekst2[256];            // unused text slot
    std::uint32_t BuildMarks;    // bit 0 test build, bit 1 release candidate
    std::uint32_t Referentie;    // older format: reference person
    std::uint32_t Versie;        // packed version of the program that last packed it
    std::uint32_t Sortering;     // person-list sort + 1; 0: not recorded
    char MateriaalMap[256];      // older format
    std::uint32_t AantalPersonen;
    std::uint32_t Gewijzigd; // the tree's own unsaved-changes flag
    char AliasMap2[256];     // older format
    char AliasMap3[256];     // older format
    char AliasMap4[256];     // older format

    static constexpr std::uint32_t MarkTest = 0x1;
    static constexpr std::uint32_t MarkReleaseCandidate = 0x2;

    // The reset of the tree object and of every reader before it reads a record:
    // the numbers to their start values and the text slots to empty texts. Bytes
    // it does not name keep what they held.
    void Clear();

    // The record of a new tree: all zero, then the current magic, a fresh
    // identifier, the program's packed version and the person-list sort + 1.
    void InitNieuw(std::uint32_t programmaVersie, std::int32_t persoonSortering);

    // Opening gives a tree without an identifier one.
    bool HeeftBoomId() const;
    void MaakBoomId();

    // Sets the marks of the build that rewrites the record in place: a test build
    // sets bit 0, a release candidate bit 1 (the other bit stays), a release
    // clears both.
    void ZetBuildMarks(BuildSoort build);

    // The class bits of a record of which bytesRead bytes could be read. A short
    // record is no tree file whatever its first word, and gets no other bit.
    std::uint32_t Klasse(qint64 bytesRead, BuildSoort build) const;
};

#pragma pack(pop)

static_assert(sizeof(StamboomEigenschappen) == 1956);
static_assert(std::is_trivially_copyable_v<StamboomEigenschappen>);
static_assert(std::is_standard_layout_v<StamboomEigenschappen>);
static_assert(offsetof(StamboomEigenschappen, HuidigePersoon) == 4);
static_assert(offsetof(StamboomEigenschappen, BoomId) == 24);
static_assert(offsetof(StamboomEigenschappen, MaxGraad) == 136);
static_assert(offsetof(StamboomEigenschappen, MaxGeneraties) == 140);
static_assert(offsetof(StamboomEigenschappen, Tekst1) == 144);
static_assert(offsetof(StamboomEigenschappen, AliasMap1) == 396);
static_assert(offsetof(StamboomEigenschappen, Tekst2) == 652);
static_assert(offsetof(StamboomEigenschappen, BuildMarks) == 908);
static_assert(offsetof(StamboomEigenschappen, Referentie) == 912);
static_assert(offsetof(StamboomEigenschappen, Versie) == 916);
static_assert(offsetof(StamboomEigenschappen, Sortering) == 920);
static_assert(offsetof(StamboomEigenschappen, MateriaalMap) == 924);
static_assert(offsetof(StamboomEigenschappen, AantalPersonen) == 1180);
static_assert(offsetof(StamboomEigenschappen, Gewijzigd) == 1184);
static_assert(offsetof(StamboomEigenschappen, AliasMap2) == 1188);
static_assert(offsetof(StamboomEigenschappen, AliasMap3) == 1444);
static_assert(offsetof(StamboomEigenschappen, AliasMap4) == 1700);

// Reads the record at the head of a container after resetting it; the number of
// bytes read (fewer than 1956 for a short or unreadable file). Nothing, with the
// reason in the developer log, when the file cannot be opened for reading.
[[nodiscard]] std::optional<qint64> LeesStamboomRecord(const QString& containerPath,
                                                       StamboomEigenschappen& record);

// The class bits of a container (StamboomKlasse) for the running build; nothing
// when the file cannot be opened.
[[nodiscard]] std::optional<std::uint32_t> KlasseVanContainer(const QString& containerPath);

// Writes the record over the head of the container with the marks of the running
// build, keeping the members behind it. When the container's head already holds
// exactly these bytes nothing is written (true). Otherwise the container is
// replaced as a whole, so
// a crash leaves the old record or the new one, never a torn one; it is read-only
// again afterwards. False, with the old container untouched, when it is missing,
// in use or cannot be written.
[[nodiscard]] bool SchrijfStamboomRecord(const QString& containerPath, StamboomEigenschappen& record);
