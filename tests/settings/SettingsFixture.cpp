/*
 * Gives the settings tests their expected text and picks single values out of written settings
 * bytes. Both helpers work on CR LF lines.
 */
#include "SettingsFixture.h"
#include "support/BronMap.h"

#include <QDir>
#include <QFile>

QByteArray GoldenFile(const QString& name)
{
    const QString path = BronMap() + QStringLiteral("/tests/settings/golden/");
    QFile file(path + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly))
        << "missing golden file " << QString(path + name).toStdString();
    QByteArray bytes = file.readAll();
    // Folding CR LF to LF first keeps a golden file that already has CR LF from getting CR CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

QString LineValue(const QByteArray& file, const QString& section, const QString& key)
{
    const QStringList lines = QString::fromUtf8(file).split(QStringLiteral("\r\n"));
    QString current;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first '=' splits the line, so 'a=b=c' gives 'b=c'; a line that starts with '=' holds
        // no key.
        if (eq > 0 && current == section && line.left(eq) == key) return line.mid(eq + 1);
    }
    return QString();
}
