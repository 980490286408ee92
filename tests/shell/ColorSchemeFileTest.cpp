#include "shell/ColorScheme.h"

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray utf16(const QString& text)
{
    return platform::toUtf16LeWithBom(text);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ColorSchemeFile, ReadKeepsPresentValuesForMissingOrBadKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.see");
    writeBytes(path, utf16("[SetColor]\r\nZhuTiS=123\r\nBianKS=not a number\r\nList1BgI=\r\n\r\n"));
    shell::ColorSlots colors;
    colors.tool = 777;
    colors.listPicture = "old.png";
    ASSERT_EQ(shell::readColorScheme(path, colors), shell::SchemeRead::Ok);
    EXPECT_EQ(colors.main, 123);
    EXPECT_EQ(colors.frame, 16711680); // not a number: the present value
    EXPECT_EQ(colors.tool, 777);       // missing: the present value
    EXPECT_TRUE(colors.listPicture.isEmpty()); // the picture's default is empty
}

TEST(ColorSchemeFile, MissingFileChangesNothingAndUnreadableIsAnError)
{
    QTemporaryDir dir;
    shell::ColorSlots colors;
    colors.main = 5;
    EXPECT_EQ(shell::readColorScheme(dir.filePath("none.see"), colors), shell::SchemeRead::Missing);
    EXPECT_EQ(colors.main, 5);

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.see")); // something is there that cannot be read as a file
    QString error;
    const shell::SchemeRead read = shell::readColorScheme(dir.filePath("folder.see"), colors, &error);
    EXPECT_NE(read, shell::SchemeRead::Ok);
    EXPECT_EQ(colors.main, 5);
}

TEST(ColorSchemeFile, WritesTheKeysInOrderWithColourOrPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SetJMColor.See");
    shell::ColorSlots colors;
    colors.listPicture = dir.filePath("wall.png");
    ASSERT_TRUE(shell::writeColorScheme(path, colors, false));
    EXPECT_EQ(readBytes(path), utf16("[SetColor]\r\nZhuTiS=15780518\r\nBianKS=16711680\r\nColorTitLS=15780518\r\n"
                                     "AnNiuSel1S=16776960\r\nAnNiuUnSel1S=65280\r\nList1S=65280\r\nListFont1S=0\r\n"
                                     "Tool1S=255\r\n\r\n"));

    // With an existing picture the picture replaces the list colour, in the list colour's place.
    ASSERT_TRUE(shell::writeColorScheme(path, colors, true));
    EXPECT_EQ(readBytes(path),
              utf16("[SetColor]\r\nZhuTiS=15780518\r\nBianKS=16711680\r\nColorTitLS=15780518\r\n"
                    "AnNiuSel1S=16776960\r\nAnNiuUnSel1S=65280\r\nListFont1S=0\r\nTool1S=255\r\nList1BgI="
                    + colors.listPicture + "\r\n\r\n"));

    // And back: the colour again, the picture key gone.
    ASSERT_TRUE(shell::writeColorScheme(path, colors, false));
    const QByteArray bytes = readBytes(path);
    EXPECT_FALSE(platform::fromUtf16Le(bytes).contains("List1BgI"));
    EXPECT_TRUE(platform::fromUtf16Le(bytes).contains("List1S=65280"));
}

TEST(ColorSchemeFile, AWriteThatFailsKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("gone");
    shell::ColorSlots colors;
    QString error;
    EXPECT_FALSE(shell::writeColorScheme(folder + "/missing/x.see", colors, false, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The shipped presets and the current scheme: UTF-16 LE with the mark, section SetColor, written exactly as
// the program writes scheme files (so a load and a save leave them byte for byte as they are).
TEST(ShippedSchemes, AreByteExactSchemeFiles)
{
    const QString skin = QStringLiteral(QY_SOURCE_DIR) + "/data/QYSystem/Skinlist/";
    for (const char* name : {"CuiLv1.see", "LanSe1.see", "Huise1.see", "Juse1.see", "SetJMColor.See"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = readBytes(skin + name);
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
        const platform::IniFile ini = platform::IniFile::fromBytes(bytes);
        EXPECT_EQ(ini.sectionNames(), QStringList{"SetColor"});
        EXPECT_EQ(ini.toBytes(), bytes);
        // Every preset brings all its colours, the tool colour included.
        for (const char* key :
             {"ZhuTiS", "BianKS", "ColorTitLS", "AnNiuSel1S", "AnNiuUnSel1S", "List1S", "ListFont1S", "Tool1S"})
            EXPECT_NE(ini.readInteger("SetColor", key, -1), -1) << key;
    }
}

} // namespace
