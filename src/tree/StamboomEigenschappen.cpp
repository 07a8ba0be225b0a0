#include "tree/StamboomEigenschappen.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"

#include <QFileInfo>
#include <QUuid>

#include <cstring>
#include <vector>

BuildSoort HuidigeBuildSoort()
{
    if (nsStirwen::IsTestBuild.load()) return BuildSoort::Test;
    if (nsStirwen::IsReleaseCandidate.load()) return BuildSoort::ReleaseCandidate;
    return BuildSoort::Release;
}

void StamboomEigenschappen::Clear()
{
    Magic = 0;
    HuidigePersoon = 0;
    MaxGraad = 3;
    BuildMarks = 0;
    Referentie = 0;
    Versie = 0;
    Sortering = 0;
    AantalPersonen = 0;
    Gewijzigd = 0;
    Tekst1[0] = 0;
    AliasMap1[0] = 0;
    Tekst2[0] = 0;
    MateriaalMap[0] = 0;
    AliasMap2[0] = 0;
    AliasMap3[0] = 0;
    AliasMap4[0] = 0;
}

void StamboomEigenschappen::InitNieuw(std::uint32_t programmaVersie, std::int32_t persoonSortering)
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Magic = StamboomMagic;
    MaakBoomId();
    Versie = programmaVersie;
    Sortering = static_cast<std::uint32_t>(persoonSortering + 1);
}

bool StamboomEigenschappen::HeeftBoomId() const
{
    return BoomId.Data1 != 0 || BoomId.Data2 != 0 || BoomId.Data3 != 0;
}

void StamboomEigenschappen::MaakBoomId()
{
    // A version-4 identifier always has a non-zero third part, so a new
    // identifier is never taken for a missing one.
    const QUuid id = QUuid::createUuid();
    BoomId.Data1 = id.data1;
    BoomId.Data2 = id.data2;
    BoomId.Data3 = id.data3;
    std::memcpy(BoomId.Data4, id.data4, sizeof BoomId.Data4);
}

void StamboomEigenschappen::ZetBuildMarks(BuildSoort build)
{
    switch (build) {
    case BuildSoort::Test:
        BuildMarks |= MarkTest;
        break;
    case BuildSoort::ReleaseCandidate:
        BuildMarks |= MarkReleaseCandidate;
        break;
    case BuildSoort::Release:
        BuildMarks &= ~(MarkTest | MarkReleaseCandidate);
        break;
    }
}

std::uint32_t StamboomEigenschappen::Klasse(qint64 bytesRead, BuildSoort build) const
{
    if (bytesRead < qint64(sizeof *this)) return GeenStamboom;
    const std::uint32_t m = Magic;
    std::uint32_t bits = 0;
    if (m < StamboomMagicMinimum) bits |= GeenStamboom;
    if (m >= StamboomMagicMinimum && m <= StamboomMagicOud) bits |= TeOud;
    if (m < StamboomMagic) bits |= OudFormaat;
    // Any file's first word can be above ours: only one with our mark in its
    // high half (every magic of this program's line has it) was written by a
    // newer version; any other is no tree file.
    if (m > StamboomMagic)
        bits |= (m & 0xFFFF0000u) == (StamboomMagic & 0xFFFF0000u) ? NieuwereVersie : GeenStamboom;
    const bool test = BuildMarks & MarkTest;
    const bool candidate = BuildMarks & MarkReleaseCandidate;
    switch (build) {
    case BuildSoort::Test:
        if (!test) bits |= NietAlsTestGemerkt;
        break;
    case BuildSoort::ReleaseCandidate:
        if (!test && !candidate) bits |= NietGemerkt;
        break;
    case BuildSoort::Release:
        if (test || candidate) bits |= Gemerkt;
        break;
    }
    return bits;
}

std::optional<qint64> LeesStamboomRecord(const QString& containerPath, StamboomEigenschappen& record)
{
    record.Clear();
    StwFileStream in;
    try {
        in.Open(containerPath, StwOpenMode::Read);
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("LeesStamboomRecord"), error);
        return std::nullopt;
    }
    StamboomEigenschappen gelezen = record;
    qint64 n = 0;
    try {
        n = in.Read(&gelezen, sizeof gelezen);
    } catch (const StwError& error) {
        // What could not be read counts as missing: the class says no tree file.
        DeveloperLogException(QStringLiteral("LeesStamboomRecord"), error);
    }
    // A short read leaves the part it got over the reset record, as the reader of
    // a damaged file expects; the class says it is no tree file anyway.
    std::memcpy(static_cast<void*>(&record), &gelezen, size_t(n));
    return n;
}

std::optional<std::uint32_t> KlasseVanContainer(const QString& containerPath)
{
    StamboomEigenschappen record{};
    const std::optional<qint64> n = LeesStamboomRecord(containerPath, record);
    if (!n) return std::nullopt;
    return record.Klasse(*n, HuidigeBuildSoort());
}

namespace {

// Whether the head of the container already holds exactly the record's bytes.
// A container that cannot be read counts as different: the write then tells.
bool HoudtRecord(const QString& containerPath, const StamboomEigenschappen& record)
{
    try {
        StwFileStream in(containerPath, StwOpenMode::Read);
        StamboomEigenschappen opSchijf;
        if (in.Read(&opSchijf, sizeof opSchijf) != qint64(sizeof opSchijf)) return false;
        return std::memcmp(&opSchijf, &record, sizeof record) == 0;
    } catch (const StwError&) {
        return false;
    }
}

} // namespace

bool SchrijfStamboomRecord(const QString& containerPath, StamboomEigenschappen& record)
{
    record.ZetBuildMarks(HuidigeBuildSoort());
    if (!QFileInfo(containerPath).isFile()) return false;
    // Closing writes the record twice, and the write copies the whole container:
    // when the bytes are already there nothing is written, only the read-only
    // mark is put back should it be missing.
    if (HoudtRecord(containerPath, record)) {
        if (ReadFileAttributes(containerPath) != FILE_ATTRIBUTE_READONLY)
            SetFileAttributesLogged(containerPath, FILE_ATTRIBUTE_READONLY);
        return true;
    }
    SetFileAttributesLogged(containerPath, FILE_ATTRIBUTE_NORMAL);
    bool ok = false;
    try {
        // A write over the head of the file could tear on a crash; the whole
        // container is written anew beside it and put in its place instead.
        // The replacement refuses a file in use, our own reader included, so the
        // reader is open only while the bytes are copied.
        StwAtomicFile out(containerPath);
        StwFileStream in(containerPath, StwOpenMode::Read);
        out.Stream().Write(&record, sizeof record);
        in.Seek(sizeof record);
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const qint64 n = in.Read(buffer.data(), qint64(buffer.size()));
            if (n <= 0) break;
            out.Stream().Write(buffer.data(), n);
        }
        in.Close();
        out.Commit();
        ok = true;
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("SchrijfStamboomRecord"), error);
    }
    SetFileAttributesLogged(containerPath, FILE_ATTRIBUTE_READONLY);
    return ok;
}
