/*
 * Checks that profileString finds a key's value in an INI-style file, given a section, a key and a
 * default. Each case is written to the same temporary file and read back. The cases cover line
 * endings, letter case, a UTF-8 or UTF-16 byte order mark, blanks and quotes, repeated keys and
 * sections, comments, and missing sections, keys or files. The default comes back only when the
 * key is absent; a key that is present but empty gives an empty value.
 */
#include "platform/core/ProfileIni.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes the bytes under the one fixture name in the directory. Truncate matters because every
// case reuses that file, and a shorter fixture would otherwise keep the tail of a longer one.
// ADD_FAILURE is used because gtest's ASSERT macros only work in functions that return void.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("UPVer.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write the fixture";
    return path;
}

} // namespace

TEST(ProfileIni, Reads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray file;
        const char* section;
        const char* key;
        const char* expected; // with the default "dflt"
    } cases[] = {
        {"[Ver]\r\nVer=2103\r\n", "Ver", "Ver", "2103"},
        {"[Ver]\nVer=2103\n", "ver", "VER", "2103"},                      // LF, letter case
        {"[Ver]\rVer=2103", "Ver", "Ver", "2103"},                        // CR, no final line end
        {"\xEF\xBB\xBF[Ver]\r\nVer=2103\r\n", "Ver", "Ver", "2103"},      // UTF-8 mark skipped
        {"[Ver]\r\n  Ver  =  \" 2103 \"  \r\n", "Ver", "Ver", " 2103 "},  // blanks, then one pair of quotes
        {"[Ver]\r\nVer=\"\"x\"\"\r\n", "Ver", "Ver", "\"x\""},
        {"[Ver]\r\nVer=\"open\r\n", "Ver", "Ver", "\"open"},
        {"[Ver]\r\nVer=\"\r\n", "Ver", "Ver", "\""},
        {"[Ver]\r\nVer=\r\n", "Ver", "Ver", ""},                          // present but empty: empty, not the default
        {"[Ver]\r\nVer=1\r\nVer=2\r\n", "Ver", "Ver", "1"},               // first key wins
        {"[Ver]\r\nA=1\r\n[Ver]\r\nVer=2\r\n", "Ver", "Ver", "2"},
        {"[Ver]\r\n;Ver=1\r\nVer=2\r\n", "Ver", "Ver", "2"},              // comment
        {"Ver=1\r\n[Ver]\r\n", "Ver", "Ver", "dflt"},                     // outside every section
        {"[Other]\r\nVer=1\r\n", "Ver", "Ver", "dflt"},
        {"[Ver]\r\nVerMsg=x\r\n", "Ver", "Ver", "dflt"},
        {"[ Ver ] trailing\r\nVer=3\r\n", "Ver", "Ver", "3"},
        {"[UP]\r\nCap=更新程序\r\n", "UP", "Cap", "更新程序"},
        {"", "Ver", "Ver", "dflt"},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(dir, c.file);
        // Worked case: the line with Ver = " 2103 " and blanks all round first loses the blanks
        // around key and value, which leaves the quoted text. It then loses one enclosing pair of
        // quotes, giving 2103 with its inner blanks kept. An unmatched quote, as in the "open
        // case, stays in the value.
        EXPECT_EQ(profileString(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected))
            << c.file.constData();
    }
}

TEST(ProfileIni, ReadsTheNoteBooksUtf16LanguageFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, toUtf16LeWithBom(QStringLiteral("[CAP]\r\nOk=好\r\n\r\n[UP]\r\nCap=升级\r\nClose=关闭\r\n\r\n")));
    EXPECT_EQ(profileString(path, QStringLiteral("up"), QStringLiteral("cap")), QStringLiteral("升级"));
    EXPECT_EQ(profileString(path, QStringLiteral("UP"), QStringLiteral("Close")), QStringLiteral("关闭"));
    // A key missing from a section that exists still gives the default.
    EXPECT_EQ(profileString(path, QStringLiteral("UP"), QStringLiteral("UpDon"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(ProfileIni, MissingOrUnreadableFileGivesTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(profileString(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Ver"), QStringLiteral("Ver"),
                            QStringLiteral("d")),
              QStringLiteral("d"));
    // A directory path cannot be read as a file and is treated like a missing one. Without a
    // default argument the result is an empty QString.
    EXPECT_EQ(profileString(dir.path(), QStringLiteral("Ver"), QStringLiteral("Ver"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(profileString(dir.path(), QStringLiteral("Ver"), QStringLiteral("Ver")), QString());
}
