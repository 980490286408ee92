// The main window over a settings file it cannot use as it stands: one without any section starts as
// an empty one and is rewritten at the first write; one whose bytes are no text is set aside, named once
// in a box, and the program goes on with a new file.
#include "ShellFixture.h"

#include "platform/core/Text.h"
#include "storage/MainPaths.h"

#include <QDir>
#include <QFile>

namespace shtest {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SettingsFileStart : public ShellFixture {};

TEST_F(SettingsFileStart, AFileWithoutASectionStartsEmptyAndIsRewrittenAtTheFirstWrite)
{
    const QByteArray cases[] = {platform::toUtf16LeWithBom(QStringLiteral("W=300\r\nH=200\r\n")),
                                platform::toUtf16LeWithBom(QStringLiteral("; only a comment")),
                                QByteArray("LeftListW=100\r\n")};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString settings = storage::mainPaths().settingsFile;
        writeAll(settings, bytes);
        TZI2020Main& w = open();
        EXPECT_TRUE(w.startProblems.isEmpty());
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(setting("SET", "VeskVer"), "V21.03");
        EXPECT_EQ(setting("SET", "W"), "<missing>"); // the key outside a section was not kept
        EXPECT_FALSE(QFile::exists(settings + ".damaged"));
        w.reportStartProblems();
        EXPECT_TRUE(boxes.isEmpty());
        window.reset();
    }
}

TEST_F(SettingsFileStart, AFileThatIsNoTextIsSetAsideAndNamedInOneBox)
{
    const QByteArray cases[] = {QByteArray("[SET]\r\nW=300\0\r\n", 15), QByteArray::fromHex("504b03041400000008000000"),
                                QByteArray("[SET]\r\nW=\x80\xFF\r\n")};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString settings = storage::mainPaths().settingsFile;
        const QString aside = settings + ".damaged";
        QFile::remove(aside);
        writeAll(settings, bytes);
        boxes.clear();
        TZI2020Main& w = open();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(readAll(aside), bytes);
        EXPECT_EQ(setting("SET", "VeskVer"), "V21.03"); // a new file
        w.reportStartProblems();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().text.contains(QDir::toNativeSeparators(settings)));
        EXPECT_TRUE(boxes.first().text.contains(QDir::toNativeSeparators(aside)));
        w.reportStartProblems(); // said once
        EXPECT_EQ(boxes.size(), 1);
        window.reset();
    }
}

} // namespace
} // namespace shtest
