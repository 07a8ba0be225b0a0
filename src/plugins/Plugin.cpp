/*
 * Fills a package record from "key=value" lines and answers version questions from the fields so
 * read. Parse may run more than once on a record, each text overwriting only the fields it names,
 * and the two version checks then compare whatever those runs left.
 */
#include "plugins/Plugin.h"

#include "base/DescriptionLine.h"

namespace {

// Upper-case digits are refused, so the caller lowers the text first.
bool IsHexDigest(const QString& text)
{
    // 32 digest bytes at two digits each.
    if (text.size() != 64) return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

} // namespace

// Starting from the running program's version lets a description without "stirwenversion" pass
// GeschiktVoor for that program.
Plugin::Plugin(const QString& name, const QString& folder)
    : m_name(name), m_programmaVersie(StwVersion::RunningProgram()), m_folder(folder)
{
}

bool Plugin::Parse(const QStringList& lines)
{
    if (lines.isEmpty()) return false;
    // An unknown key ends the parse only at index 0, before any field is set; further down it is
    // skipped. A repeated key keeps its last value.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DescriptionLine line = SplitDescriptionLine(lines[i]);
        const QString& key = line.key;
        const QString& value = line.value;
        if (key == QLatin1String("version"))
            m_versie = StwVersion(value, false);
        else if (key == QLatin1String("author"))
            m_author = value;
        else if (key == QLatin1String("versionfile"))
            m_versionFile = value;
        else if (key == QLatin1String("checkautoupdate"))
            m_checkAutoUpdate = value.toLower() == QLatin1String("true");
        else if (key == QLatin1String("pluginname"))
            m_name = value;
        else if (key == QLatin1String("currentversion"))
            m_huidigeVersie = StwVersion(value, false);
        else if (key == QLatin1String("stirwenversion"))
            m_programmaVersie = StwVersion(value, false);
        else if (key == QLatin1String("download"))
            m_download = value;
        else if (key == QLatin1String("info"))
            m_info = value;
        else if (key == QLatin1String("sha256"))
            // A digest that is not 64 hexadecimal digits matches no package.
            m_sha256 = IsHexDigest(value.toLower()) ? value.toLower() : QStringLiteral("-");
        else if (i == 0)
            return false;
    }
    return true;
}

bool Plugin::UpdateBeschikbaar() const
{
    return m_huidigeVersie.IsNewerThan(m_versie);
}

bool Plugin::GeschiktVoor(const StwVersion& programma) const
{
    // Negated so that an equal version qualifies: a package asking for 5.0 fits program 5.0, not
    // 4.9.
    return !m_programmaVersie.IsNewerThan(programma);
}

std::int32_t Plugin::SoortVanBestand(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower == QLatin1String("stirwen.qplg")) return Programma;
    if (lower == QLatin1String("help.qplg")) return Help;
    if (lower == QLatin1String("rapporten.qplg")) return Rapporten;
    // Whole names are compared, so "x/help.qplg" also ends up here.
    return Invoeg;
}
