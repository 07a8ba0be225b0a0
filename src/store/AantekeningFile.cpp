#include "store/AantekeningFile.h"

#include "base/DeveloperLog.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/AantekeningBoom.h"
#include "store/StoreFileSupport.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// A node without title: length, text number, child count and flag.
constexpr qsizetype kKleinsteKnoop = 13;

const QString kBeschadigd = QStringLiteral("Fout in aantekeningenbestand");

StwError TooLittleMemory(const QString& path)
{
    return StwError(QStringLiteral("Te weinig geheugen voor bestand ") + path);
}

void PutLe32(QByteArray& bytes, std::int32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// Reads the file's fields; a field that does not fit marks the bytes as damaged
// and reads as zero or empty from then on.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_at >= m_bytes.size(); }
    qsizetype Left() const { return m_bytes.size() - m_at; }
    bool Damaged() const { return m_damaged; }

    std::int32_t Le32()
    {
        if (m_damaged || Left() < 4) return Damage();
        const auto value = qFromLittleEndian<std::int32_t>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }
    std::uint8_t Byte()
    {
        if (m_damaged || Left() < 1) return Damage();
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    QString Title(std::int32_t length)
    {
        if (m_damaged || length < 0 || length > Left()) {
            m_damaged = true;
            return QString();
        }
        QString title =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(m_bytes.constData() + m_at), length / 2);
        m_at += length;
        // A node's title is a zero-terminated text, as the writer keeps it.
        const qsizetype nul = title.indexOf(QChar(u'\0'));
        if (nul >= 0) title.truncate(nul);
        return title;
    }
    // An 8-bit title of an older tree: its bytes up to the first zero, read in
    // the Windows "ANSI" page.
    QString AnsiTitle(std::int32_t length)
    {
        if (m_damaged || length < 0 || length > Left()) {
            m_damaged = true;
            return QString();
        }
        QByteArrayView bytes(m_bytes.constData() + m_at, length);
        m_at += length;
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0) bytes = bytes.first(nul);
        return CodePageToUnicode(bytes, CodePage::Windows1252);
    }

private:
    std::uint8_t Damage()
    {
        m_damaged = true;
        return 0;
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    bool m_damaged = false;
};

} // namespace

AantekeningFile::AantekeningFile(const QString& basisNaam, const AantekeningBoom* boom)
    : m_fileName(BestandsNaam(basisNaam)), m_boom(boom)
{
}

QString AantekeningFile::BestandsNaam(const QString& basisNaam)
{
    return basisNaam + QStringLiteral("_at.qdt");
}

QByteArray AantekeningFile::Bytes(const AantekeningBoom& boom)
{
    QByteArray bytes;
    PutLe32(bytes, boom.Aantal());
    const std::vector<std::int32_t> kinderen = boom.AantallenKinderen();
    for (std::int32_t i = 0; i < boom.Aantal(); ++i) {
        const AantekeningBoom::Knoop& knoop = boom[i];
        // The tree view ends a title at its first zero character.
        QString titel = knoop.Titel;
        const qsizetype nul = titel.indexOf(QChar(u'\0'));
        if (nul >= 0) titel.truncate(nul);
        PutLe32(bytes, static_cast<std::int32_t>(titel.size() * 2));
        for (const QChar c : titel) {
            char raw[2];
            qToLittleEndian(c.unicode(), raw);
            bytes.append(raw, 2);
        }
        PutLe32(bytes, knoop.TekstNr);
        PutLe32(bytes, kinderen[static_cast<size_t>(i)]);
        bytes.append(knoop.Uitgeklapt ? '\1' : '\0');
    }
    return bytes;
}

bool AantekeningFile::Lees(const QByteArray& bytes, std::set<std::uint32_t>* set, AantekeningBoom* boom,
                           Titels titels)
{
    const bool ansi = titels == Titels::Ansi;
    // A new tree's file is empty: a tree without nodes.
    if (bytes.isEmpty()) return true;
    Reader reader(bytes);
    reader.Le32(); // the node total, which says nothing the nodes do not
    if (reader.Damaged()) return false;
    // Children still to read at each open level, innermost last.
    std::vector<std::int32_t> open;
    while (!open.empty() || !reader.AtEnd()) {
        if (!open.empty() && open.back() == 0) {
            open.pop_back();
            continue;
        }
        if (!open.empty()) --open.back();
        AantekeningBoom::Knoop knoop;
        knoop.Niveau = static_cast<std::int32_t>(open.size());
        const std::int32_t lengte = reader.Le32();
        knoop.Titel = ansi ? reader.AnsiTitle(lengte) : reader.Title(lengte);
        knoop.TekstNr = reader.Le32();
        // A count of 0 or less means no children, as the notes window reads it;
        // an older tree's count is unsigned, so there it is damage.
        const std::int32_t gelezen = reader.Le32();
        if (ansi && gelezen < 0) return false;
        const std::int32_t kinderen = std::max<std::int32_t>(gelezen, 0);
        knoop.Uitgeklapt = reader.Byte() != 0;
        // Every child takes at least a bare node's bytes, so a count beyond that
        // is damage, not a reason to wait for bytes that never come.
        if (reader.Damaged() || kinderen > reader.Left() / kKleinsteKnoop) return false;
        if (knoop.TekstNr != 0 && set) set->insert(static_cast<std::uint32_t>(knoop.TekstNr));
        if (boom) boom->VoegToeAanEinde(knoop);
        open.push_back(kinderen);
    }
    return true;
}

std::optional<QByteArray> AantekeningFile::ReadFile(const char* label, QString& fout)
{
    try {
        StwFileStream stream(m_fileName, StwOpenMode::Read);
        if (stream.Size() > kMaxBestand) {
            fout = QStringLiteral("Bestand ") + m_fileName +
                   QStringLiteral(" is te groot om in te kunnen lezen.");
            DeveloperLogLine(QString::fromLatin1(label), fout);
            return std::nullopt;
        }
        return stream.ReadAll();
    } catch (const std::bad_alloc&) {
        const StwError shortage = TooLittleMemory(m_fileName);
        DeveloperLogException(QString::fromLatin1(label), shortage);
        throw shortage;
    } catch (const StwError& e) {
        DeveloperLogException(QString::fromLatin1(label), e);
        fout = e.Message();
        return std::nullopt;
    }
}

bool AantekeningFile::WriteTree()
{
    if (!m_boom) return false;
    const std::uint32_t archive = StoreSupport::ArchiveBitOf(m_fileName);
    try {
        SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_NORMAL | archive);
        WriteFileAtomic(m_fileName, Bytes(*m_boom));
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("AantekeningFile::WriteTree"), e);
        // The previous file is still whole; it goes back to how it was.
        SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | archive);
        StoreSupport::ShowError(e.Message());
        return false;
    }
    // The crash check of the tree takes an archive-marked member file as changed
    // since the last save.
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    return true;
}

bool AantekeningFile::TekstSet(std::set<std::uint32_t>& set)
{
    QString fout;
    try {
        const std::optional<QByteArray> bytes = ReadFile("AantekeningFile::TekstSet", fout);
        if (bytes && !Lees(*bytes, &set, nullptr)) {
            DeveloperLogLine(QStringLiteral("AantekeningFile::LeesTekstIdVanNode"), kBeschadigd);
            DeveloperLogLine(QStringLiteral("AantekeningFile::TekstSet"), kBeschadigd);
            fout = kBeschadigd;
        } else if (bytes) {
            // Reading needs no write access; the file is left read-only, and marked
            // changed only when it was, since only a save may clear that mark.
            SetFileAttributesLogged(m_fileName,
                                    FILE_ATTRIBUTE_READONLY | StoreSupport::ArchiveBitOf(m_fileName));
            return true;
        }
    } catch (const std::bad_alloc&) {
        const StwError shortage = TooLittleMemory(m_fileName);
        DeveloperLogException(QStringLiteral("AantekeningFile::TekstSet"), shortage);
        fout = shortage.Message();
    } catch (const StwError& e) {
        // Out of memory while reading the file.
        fout = e.Message();
    }
    StoreSupport::ShowError(fout);
    return false;
}

bool AantekeningFile::LeesBoom(AantekeningBoom& boom)
{
    QString fout;
    if (LeesBoom(boom, fout)) return true;
    StoreSupport::ShowError(fout);
    return false;
}

bool AantekeningFile::LeesOudeBoom(AantekeningBoom& boom, QString& fout)
{
    boom.Leeg();
    std::optional<QByteArray> bytes = ReadFile("AantekeningFile::LeesOudeBoom", fout);
    if (!bytes) return false;
    try {
        if (Lees(*bytes, nullptr, &boom, Titels::Ansi)) return true;
    } catch (const std::bad_alloc&) {
        const StwError shortage = TooLittleMemory(m_fileName);
        DeveloperLogException(QStringLiteral("AantekeningFile::LeesOudeBoom"), shortage);
        throw shortage;
    }
    fout = kBeschadigd + QStringLiteral(": ") + m_fileName;
    DeveloperLogLine(QStringLiteral("AantekeningFile::LeesOudeBoom"), fout);
    return false;
}

bool AantekeningFile::LeesBoom(AantekeningBoom& boom, QString& fout)
{
    boom.Leeg();
    std::optional<QByteArray> bytes = ReadFile("AantekeningFile::LeesBoom", fout);
    if (bytes) {
        try {
            if (Lees(*bytes, nullptr, &boom)) return true;
        } catch (const std::bad_alloc&) {
            const StwError shortage = TooLittleMemory(m_fileName);
            DeveloperLogException(QStringLiteral("AantekeningFile::LeesBoom"), shortage);
            throw shortage;
        }
        fout = kBeschadigd;
        DeveloperLogLine(QStringLiteral("AantekeningFile::LeesBoom"), fout);
    }
    return false;
}
