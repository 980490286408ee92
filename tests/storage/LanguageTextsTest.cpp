// The shipped language texts write Chinese punctuation between Chinese clauses.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(LanguageTexts, ChineseClausesAreJoinedByChinesePunctuation)
{
    // An ASCII comma, colon, semicolon, question or exclamation mark right after a Chinese character.
    const QRegularExpression ascii(QStringLiteral("[\\x{4e00}-\\x{9fff}][,:;?!]"));
    const QDir folder(QStringLiteral(QY_SOURCE_DIR "/data/lang"));
    const QStringList files = folder.entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QStringList found;
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(u';') || !line.contains(u'='))
                continue;
            if (line.section(u'=', 1).contains(ascii))
                found << name + ": " + line.trimmed();
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
}

} // namespace
