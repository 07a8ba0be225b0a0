#pragma once
// The generated GEDCOM files of the reader and import benchmarks, made once per
// size and character set by the generator of test files, run with python3:
// STW_GEN_GEDCOM names it, else ../shared/tools/gen-gedcom.py beside the
// source folder (or one folder higher, for a work tree) is used.
// STW_GEDCOM_FOLDER names a folder that keeps the made files for later runs
// (else they go into a temporary folder removed at the end).
// STW_GEDCOM_PERSONS (comma-separated) replaces the standard sizes.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace gedcombench {

inline QString Generator()
{
    const QString given = qEnvironmentVariable("STW_GEN_GEDCOM");
    if (!given.isEmpty()) return given;
    const QDir source = QFileInfo(QStringLiteral(__FILE__)).dir();
    for (const char* up : {"../../shared/tools/gen-gedcom.py", "../../../shared/tools/gen-gedcom.py"}) {
        const QString path = QDir::cleanPath(source.filePath(QLatin1String(up)));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// The folder of the made files; empty when there is none.
inline QString FolderPath()
{
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("STW_GEDCOM_FOLDER");
    if (!kept.isEmpty() && QDir().mkpath(kept)) return QDir(kept).absolutePath();
    return temporary.isValid() ? temporary.path() : QString();
}

inline QDir Folder()
{
    return QDir(FolderPath());
}

// The generated file of a size and character set (seed 1850); empty when it
// cannot be made. A kept folder's file of an earlier run is used again.
inline QString GeneratedFile(std::int64_t persons, bool ansi)
{
    static std::map<std::pair<std::int64_t, bool>, QString> made;
    const auto key = std::make_pair(persons, ansi);
    if (const auto at = made.find(key); at != made.end()) return at->second;
    const QString folder = FolderPath();
    const QString generator = Generator();
    if (folder.isEmpty()) return {};
    const QString out =
        QDir(folder).filePath(QStringLiteral("p%1%2.ged").arg(persons).arg(ansi ? "ansi" : "utf8"));
    if (!qEnvironmentVariable("STW_GEDCOM_FOLDER").isEmpty() && QFileInfo::exists(out))
        return made[key] = out;
    if (generator.isEmpty()) return {};
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {generator, QString::number(persons), out, QStringLiteral("--seed"), QStringLiteral("1850"),
                   QStringLiteral("--charset"), ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8")});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QFile::remove(out);
        return {};
    }
    return made[key] = out;
}

// The sizes of STW_GEDCOM_PERSONS, else the given ones.
inline std::vector<std::int64_t> SizesOr(std::vector<std::int64_t> sizes)
{
    const QString given = qEnvironmentVariable("STW_GEDCOM_PERSONS");
    if (!given.isEmpty()) {
        sizes.clear();
        for (const QString& part : given.split(QLatin1Char(',')))
            if (const qlonglong n = part.toLongLong(); n > 0) sizes.push_back(n);
    }
    return sizes;
}

} // namespace gedcombench
