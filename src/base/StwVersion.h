#pragma once
// The one version value of the program: four numbers and where they came from.
// Read from a program file of ours (its version marker block), from a family
// tree file (the version of the program that wrote it), from a plug-in
// description and, for any other file, from the file's date. Versions are
// compared, printed in two forms and packed into the 32-bit number that a tree
// file records.

#include <QString>

#include <cstdint>

class StwVersion
{
public:
    enum VersionStatus : std::uint8_t
    {
        Valid = 0,   // the numbers hold a version
        NotRead = 1, // set by the file constructor before reading
        Missing = 2, // the file is absent, cannot be opened or carries no version
    };

    // 0.0.0.0, valid, with the build flag cleared: the version of an empty plug-in record.
    StwVersion() = default;
    // Reads the version of the file; the reader is chosen by the file's kind.
    explicit StwVersion(const QString& path);
    StwVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build);
    // Parses "major.minor.release.build"; throws StwError on a part that is not
    // a decimal number.
    StwVersion(const QString& text, bool buildIsPrerelease);

    // The version compiled into the running program, from its marker block.
    static StwVersion RunningProgram();

    void ReadFromFile();
    void ReadFileVersion();
    void ReadTreeFileVersion();
    void ReadPluginVersion();
    void ReadFileDate();
    void Parse(const QString& text);
    void SetFromNumber(std::uint32_t n);

    std::uint32_t Major() const { return m_major; }
    std::uint32_t Minor() const { return m_minor; }
    std::uint32_t Release() const { return m_release; }
    std::uint32_t Build() const { return m_build; }
    bool BuildIsPrerelease() const { return m_buildIsPrerelease; }
    VersionStatus Status() const { return m_status; }
    const QString& FileName() const { return m_fileName; }

    // "5.2", "5.2 RC 1", "5.2.0.17 (Beta)"; the fallback when not valid.
    QString Text(const QString& fallback) const;
    // Trailing zero parts left out: "5", "5.2", "5.0.0.3", "5.0.1"; empty when not valid.
    QString ShortText() const;
    // Small weights (one digit each) up to 3.0.1.0, two digits each above it.
    std::uint32_t Number() const;

    bool IsBeta() const;
    // The four numbers only.
    bool Equals(const StwVersion& other) const;
    bool IsNewerThan(const StwVersion& other) const;
    bool IsOlderThan(const StwVersion& other) const;
    bool IsAtLeast(const StwVersion& other) const { return !IsOlderThan(other); }
    bool IsAtMost(const StwVersion& other) const { return !IsNewerThan(other); }

private:
    std::uint32_t m_major = 0;
    std::uint32_t m_minor = 0;
    std::uint32_t m_release = 0;
    std::uint32_t m_build = 0;
    bool m_buildIsPrerelease = false;
    VersionStatus m_status = Valid;
    QString m_fileName;
};
