/*
 * Puts a file or a block of bytes into a folder under the first numbered name that is free or
 * already holds the same content. Both public functions walk the candidates in order: a free name
 * is written, an occupied one is compared byte by byte, and a different file moves the search to
 * the next number. Because a name can be taken between the check and the write, a write that finds
 * it occupied sends the loop on to the next candidate.
 */
#include "media/ExportPlaats.h"

#include "base/DeveloperLog.h"
#include "base/PathTools.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Media {
namespace {

// Names tried before giving up; far more than one report ever needs.
constexpr int kMaxPogingen = 10000;
constexpr qint64 kBlok = 1 << 16;

QString Pad(const QString& map, const QString& naam)
{
    return map.endsWith(u'/') ? map + naam : map + u'/' + naam;
}

// Anything in the name's place, a dangling link included.
bool Bezet(const QString& doel)
{
    const QFileInfo info(doel);
    // exists() follows a link and is false when its target is gone, so the link itself is tested
    // as well.
    return info.exists() || info.isSymLink();
}

// A regular file (not a link) whose bytes are those the reader gives.
template <class Lezer> bool ZelfdeInhoud(const QString& doel, qint64 grootte, Lezer&& lees)
{
    const QFileInfo info(doel);
    if (info.isSymLink() || !info.isFile() || info.size() != grootte) return false;
    StwFileStream bestaand;
    if (!bestaand.TryOpen(doel, StwOpenMode::Read)) return false;
    try {
        std::vector<char> a(static_cast<std::size_t>(kBlok)), b(static_cast<std::size_t>(kBlok));
        // Compares in blocks of at most 65,536 bytes; with size 0 the loop is skipped, so an empty
        // file matches empty content.
        for (qint64 gelezen = 0; gelezen < grootte;) {
            const qint64 n = bestaand.Read(a.data(), kBlok);
            if (n <= 0) return false;
            // lees must deliver exactly n bytes, continuing where its previous call stopped; a
            // shorter answer counts as different content.
            if (lees(b.data(), n) != n || std::memcmp(a.data(), b.data(), static_cast<std::size_t>(n)) != 0)
                return false;
            gelezen += n;
        }
        // Asked again at the end, so a file that grew during the comparison is not taken as equal.
        return bestaand.Size() == grootte;
    } catch (const StwError&) {
        return false;
    }
}

bool ZelfdeAlsBestand(const QString& doel, const QString& bron)
{
    StwFileStream stroom;
    if (!stroom.TryOpen(bron, StwOpenMode::Read)) return false;
    try {
        return ZelfdeInhoud(doel, stroom.Size(), [&](char* buffer, qint64 n) {
            qint64 samen = 0;
            // One Read may give fewer bytes than asked, and ZelfdeInhoud would take that for a
            // difference.
            while (samen < n) {
                const qint64 r = stroom.Read(buffer + samen, n - samen);
                if (r <= 0) break;
                samen += r;
            }
            return samen;
        });
    } catch (const StwError&) {
        return false;
    }
}

bool ZelfdeAlsBytes(const QString& doel, const QByteArray& bytes)
{
    // Captured by reference, so it carries the place in the bytes from one block to the next.
    qint64 positie = 0;
    return ZelfdeInhoud(doel, bytes.size(), [&](char* buffer, qint64 n) {
        const qint64 deel = std::min<qint64>(n, bytes.size() - positie);
        std::memcpy(buffer, bytes.constData() + positie, static_cast<std::size_t>(deel));
        positie += deel;
        return deel;
    });
}

// Writes the bytes to a new file of that name: true when written, false when
// a file took the name meanwhile; throws StwError when it cannot be written.
bool SchrijfNieuw(const QString& doel, const QByteArray& bytes, FileSync sync)
{
    StwAtomicFile bestand(doel);
    if (sync == FileSync::Deferred) bestand.DeferSync();
    bestand.Stream().Write(bytes);
    return bestand.CommitIfAbsent();
}

} // namespace

QString ExportKandidaat(const QString& naam, int n)
{
    if (n <= 1) return naam;
    const QString extensie = FileExtension(naam);
    // For foto.jpg and n = 3: 8 - 4 = 4 characters stay, giving foto_3.jpg.
    return naam.left(naam.size() - extensie.size()) + u'_' + QString::number(n) + extensie;
}

QString PlaatsBestand(const QString& map, const QString& naam, const QString& bron, const QString& label,
                      FileSync sync)
{
    if (bron.isEmpty() || naam.isEmpty()) return naam;
    for (int n = 1; n <= kMaxPogingen; ++n) {
        const QString kandidaat = ExportKandidaat(naam, n);
        const QString doel = Pad(map, kandidaat);
        if (!Bezet(doel)) {
            if (CopyOneFile(bron, doel, true, sync)) return kandidaat;
            if (Bezet(doel)) continue; // taken meanwhile
            DeveloperLogLine(label, QStringLiteral("kopiëren mislukt: ") + bron + QStringLiteral(" naar ") + doel);
            return kandidaat;
        }
        // Exporting the same source again therefore finds its earlier copy: if foto.jpg differs
        // but foto_2.jpg matches, foto_2.jpg is the answer.
        if (ZelfdeAlsBestand(doel, bron)) return kandidaat;
    }
    DeveloperLogLine(label, QStringLiteral("geen vrije naam voor ") + naam + QStringLiteral(" in ") + map);
    return QString();
}

QString PlaatsBytes(const QString& map, const QString& naam, const QByteArray& bytes, const QString& label,
                    FileSync sync)
{
    for (int n = 1; n <= kMaxPogingen; ++n) {
        const QString kandidaat = ExportKandidaat(naam, n);
        const QString doel = Pad(map, kandidaat);
        if (!Bezet(doel)) {
            try {
                if (SchrijfNieuw(doel, bytes, sync)) return kandidaat;
                // The name was taken after the check; the next number is tried without comparing
                // the newcomer.
                continue;
            } catch (const StwError& fout) {
                DeveloperLogLine(label, fout.Message());
                return QString();
            }
        }
        if (ZelfdeAlsBytes(doel, bytes)) return kandidaat;
    }
    DeveloperLogLine(label, QStringLiteral("geen vrije naam voor ") + naam + QStringLiteral(" in ") + map);
    return QString();
}

} // namespace Media
