// A NUL inside a settings file ends the value, as it would end a C string: the
// text behind it never reaches a caller, also after the file was written back.

#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(IniNul, AValueEndsAtANul)
{
    struct Geval
    {
        QByteArray regel;
        QString waarde;
    };
    const Geval gevallen[] = {
        {QByteArray("x=1\0evil", 8), QStringLiteral("1")},
        {QByteArray("x=1 \0evil", 9), QStringLiteral("1")},
        {QByteArray("x=\0evil", 7), QString()},
        {QByteArray("x=a\0b\0c", 7), QStringLiteral("a")},
        {QByteArray("x=geen nul"), QStringLiteral("geen nul")},
    };
    TempDir dir;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.regel.toHex().toStdString());
        const QString pad = dir.Write(QStringLiteral("a.ini"), QByteArray("[s]\n") + g.regel + "\ny=2\n");
        IniFile ini(pad);
        EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("standaard")),
                  g.waarde);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("y"), 0), 2);
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("s"), QStringLiteral("x")));
        ini.WriteString(QStringLiteral("s"), QStringLiteral("y"), QStringLiteral("3"));
        ini.UpdateFile();
        IniFile terug(pad);
        EXPECT_EQ(terug.ReadString(QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("standaard")),
                  g.waarde);
    }
}

} // namespace
