/*
 * Holds a four-part version and obtains it from a file, a text, a packed number or the running
 * program. The path constructor picks a reader by extension; each reader fills the four numbers
 * and sets m_status, Missing when nothing usable was found. Number and SetFromNumber convert to
 * and from two packed forms, with the shared Threshold separating them on output. The prerelease
 * flag changes how build numbers order, so the comparisons, IsBeta and the texts depend on it.
 */
#include "base/StwVersion.h"

#include "base/DescriptionLine.h"
#include "platform/CodePage.h"
#include "platform/StwError.h"
#include "platform/VersionMarker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace {

// A static inside the function is built on first use, so it is ready even when another static
// object needs it during start-up.
const StwVersion& Threshold()
{
    static const StwVersion threshold(3, 0, 1, 0);
    return threshold;
}

// Accepts decimal digits only: no sign, blank or empty text. The limit is tested before each
// multiplication, so the 64-bit value cannot wrap, and again after the loop for the last digit.
std::uint32_t StrictNumber(const QString& part)
{
    bool ok = !part.isEmpty();
    std::uint64_t value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') ||
            value > std::numeric_limits<std::uint32_t>::max()) {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
    }
    if (!ok || value > std::numeric_limits<std::uint32_t>::max())
        throw StwError(QStringLiteral("'%1' is geen geldige integerwaarde").arg(part));
    return static_cast<std::uint32_t>(value);
}

// The caller must make sure that four bytes exist from at onwards; there is no check here.
std::uint32_t LittleEndian32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

QString DecodeText(const QByteArray& bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error, where a stateful decoder
    // would wait for more data.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode does its work when its result is converted to QString, so the text must be stored
    // before hasError is asked.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return CodePageToUnicode(bytes, CodePage::Windows1252);
}

} // namespace

// NotRead holds only until ReadFromFile has run; each of its branches that returns sets Missing or
// Valid.
StwVersion::StwVersion(const QString& path) : m_buildIsPrerelease(true), m_status(NotRead), m_fileName(path)
{
    ReadFromFile();
}

StwVersion::StwVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build)
    : m_major(major), m_minor(minor), m_release(release), m_build(build), m_buildIsPrerelease(true),
      m_status(Valid)
{
}

StwVersion::StwVersion(const QString& text, bool buildIsPrerelease) : m_buildIsPrerelease(buildIsPrerelease)
{
    // StrictNumber's StwError leaves this constructor, so a malformed text gives no object.
    Parse(text);
}

StwVersion StwVersion::RunningProgram()
{
    const VersionMarkerNumbers n = RunningProgramVersion();
    StwVersion v(n.major, n.minor, n.release, n.build);
    // applicationFilePath needs an application object; without one the numbers are still valid and
    // the file name is left unset.
    if (QCoreApplication::instance()) v.m_fileName = QCoreApplication::applicationFilePath();
    return v;
}

void StwVersion::ReadFromFile()
{
    const QFileInfo info(m_fileName);
    if (m_fileName.isEmpty() || !info.exists() || info.isDir()) {
        m_status = Missing;
        return;
    }
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("exe")) {
        ReadFileVersion();
    } else if (extension == QLatin1String("stw") || extension == QLatin1String("stwf")) {
        ReadTreeFileVersion();
    } else if (extension == QLatin1String("qplg")) {
        ReadPluginVersion();
    } else if (extension.isEmpty()) {
        // Executables here carry no extension; ours are known by their marker
        // block, looked for once (an executable is large).
        if (const std::optional<VersionMarkerNumbers> found = ReadVersionMarker(m_fileName)) {
            m_major = found->major;
            m_minor = found->minor;
            m_release = found->release;
            m_build = found->build;
            m_status = Valid;
        } else {
            ReadFileDate();
        }
    } else {
        ReadFileDate();
    }
}

// Unlike the branch for files without an extension, this one does not fall back to the file date:
// no marker means Missing.
void StwVersion::ReadFileVersion()
{
    const std::optional<VersionMarkerNumbers> found = ReadVersionMarker(m_fileName);
    if (!found) {
        m_status = Missing;
        return;
    }
    m_major = found->major;
    m_minor = found->minor;
    m_release = found->release;
    m_build = found->build;
    m_status = Valid;
}

void StwVersion::ReadTreeFileVersion()
{
    // The oldest header layout reads 844 bytes and keeps the version at 840; the
    // current one (first word 0x5C3E1300 or above) reads 1964 and keeps it at 916.
    std::uint32_t packed = 0;
    // packed stays 0 when the file cannot be opened or is too short for its layout, and
    // SetFromNumber turns 0 into Missing.
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(1964);
        if (head.size() >= 4) {
            const bool oldest = LittleEndian32(head, 0) < 0x5C3E1300u;
            // The whole header must be present, not just the version field: a current file of 1000
            // bytes contains offset 916 but is still not accepted.
            const qsizetype needed = oldest ? 844 : 1964;
            const qsizetype at = oldest ? 840 : 916;
            if (head.size() >= needed) packed = LittleEndian32(head, at);
        }
    }
    SetFromNumber(packed);
}

void StwVersion::ReadPluginVersion()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = Missing;
        return;
    }
    // The description's lines, by the one line rule of descriptions.
    StwVersion version;
    const QString text = DecodeText(file.readAll());
    for (const QString& line : SplitDescriptionText(text)) {
        const DescriptionLine split = SplitDescriptionLine(line);
        // A later version line replaces an earlier one. A value that StrictNumber rejects raises
        // StwError through the path constructor.
        if (split.key == QLatin1String("version")) version = StwVersion(split.value, false);
    }
    m_major = version.m_major;
    m_minor = version.m_minor;
    m_release = version.m_release;
    m_build = version.m_build;
    // The lines are parsed with the flag off; here a build other than 0 marks the plug-in as a
    // prerelease.
    m_buildIsPrerelease = m_build != 0;
    m_status = Valid;
}

void StwVersion::ReadFileDate()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = Missing;
        return;
    }
    // Local time decides the calendar day, so the same file can give different versions in
    // different time zones.
    const QDateTime written = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    file.close();
    if (!written.isValid()) {
        m_status = Missing;
        return;
    }
    const QDate date = written.date();
    // The date serves as the version: a file last changed on 5 March 2021 becomes 2021.3.5.0.
    m_major = static_cast<std::uint32_t>(date.year());
    m_minor = static_cast<std::uint32_t>(date.month());
    m_release = static_cast<std::uint32_t>(date.day());
    m_build = 0;
    m_buildIsPrerelease = false;
    m_status = Valid;
}

void StwVersion::Parse(const QString& text)
{
    m_major = m_minor = m_release = m_build = 0;
    QString rest = text;
    std::uint32_t* parts[] = {&m_major, &m_minor, &m_release};
    // Missing parts stay 0: "3.1" gives 3.1.0.0. An empty part in the middle, as in "3..1", raises
    // the error.
    for (std::uint32_t* part : parts) {
        if (rest.isEmpty()) break;
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        *part = StrictNumber(dot < 0 ? rest : rest.left(dot));
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    // Whatever is left is the build, so a fifth part fails: "1.2.3.4.5" leaves "4.5", and the dot
    // is no digit.
    if (!rest.isEmpty()) m_build = StrictNumber(rest);
    m_status = Valid;
}

void StwVersion::SetFromNumber(std::uint32_t n)
{
    if (n == 0) {
        m_status = Missing;
        return;
    }
    // Up to 9999 each part is one decimal digit: 3010 is 3.0.1.0. Above that each part takes two:
    // 3010200 is 3.1.2.0.
    if (n > 9999) {
        m_major = n / 1000000 % 100;
        m_minor = n / 10000 % 100;
        m_release = n / 100 % 100;
        m_build = n % 100;
    } else {
        m_major = n / 1000 % 10;
        m_minor = n / 100 % 10;
        m_release = n / 10 % 10;
        m_build = n % 10;
    }
    m_status = Valid;
}

QString StwVersion::Text(const QString& fallback) const
{
    if (m_status != Valid) return fallback;
    QString text = QString::number(m_major) + QLatin1Char('.') + QString::number(m_minor);
    if (m_release != 0)
        text += QStringLiteral(" RC ") + QString::number(m_release);
    else if (IsBeta())
        text += QStringLiteral(".0.") + QString::number(m_build) + QStringLiteral(" (Beta)");
    return text;
}

QString StwVersion::ShortText() const
{
    if (m_status != Valid) return QString();
    QString text;
    if (m_build != 0) text = QLatin1Char('.') + QString::number(m_build);
    if (m_release != 0 || !text.isEmpty()) text = QLatin1Char('.') + QString::number(m_release) + text;
    if (m_minor != 0 || !text.isEmpty()) text = QLatin1Char('.') + QString::number(m_minor) + text;
    return QString::number(m_major) + text;
}

std::uint32_t StwVersion::Number() const
{
    if (!IsNewerThan(Threshold())) return m_major * 1000 + m_minor * 100 + m_release * 10 + m_build;
    return m_major * 1000000 + m_minor * 10000 + m_release * 100 + m_build;
}

bool StwVersion::IsBeta() const
{
    return m_buildIsPrerelease && (m_build != 0 || m_release != 0) && IsAtLeast(Threshold());
}

// Compares the four numbers only; status, file name and the prerelease flag play no part.
bool StwVersion::Equals(const StwVersion& other) const
{
    return m_major == other.m_major && m_minor == other.m_minor && m_release == other.m_release &&
           m_build == other.m_build;
}

bool StwVersion::IsNewerThan(const StwVersion& other) const
{
    if (m_major != other.m_major) return m_major > other.m_major;
    if (m_minor != other.m_minor) return m_minor > other.m_minor;
    if (m_release != other.m_release) return m_release > other.m_release;
    // A test build comes before the final build 0 of the same numbers.
    if (m_buildIsPrerelease || other.m_buildIsPrerelease) {
        if (m_build == 0 && other.m_build != 0) return true;
        if (m_build != 0 && other.m_build == 0) return false;
    }
    return m_build > other.m_build;
}

// Mirrors IsNewerThan: a is older than b exactly when b is newer than a. A change to the build
// rule must be made in both, or sorting becomes inconsistent.
bool StwVersion::IsOlderThan(const StwVersion& other) const
{
    if (m_major != other.m_major) return m_major < other.m_major;
    if (m_minor != other.m_minor) return m_minor < other.m_minor;
    if (m_release != other.m_release) return m_release < other.m_release;
    if (m_buildIsPrerelease || other.m_buildIsPrerelease) {
        if (m_build != 0 && other.m_build == 0) return true;
        if (m_build == 0 && other.m_build != 0) return false;
    }
    return m_build < other.m_build;
}
