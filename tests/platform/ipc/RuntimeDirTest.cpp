// Where the runtime folder lies, which folders are refused, and how object names become file names.
#include "platform/ipc/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::runtimeDir;
using platform::runtimeEntryName;

namespace {

// Sets or clears an environment variable for the object's life.
class EnvVar {
public:
    // A null QString unsets the variable, while an empty one sets it to an empty value. The old
    // value and whether it existed are saved first so that the destructor can restore them.
    EnvVar(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// lstat does not follow a symbolic link, so a link reports its own mode. On failure the result is
// 0, which matches no file type and makes every mode check fail.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

} // namespace

// The override folder does not exist yet: runtimeDir creates it and returns it.
TEST(RuntimeDir, OverrideIsCreatedPrivate)
{
    QTemporaryDir base;
    const QString dir = base.filePath("rt");
    EnvVar env("QUILLORY_RUNTIME_DIR", dir);
    EXPECT_EQ(runtimeDir(), dir);
    EXPECT_TRUE(S_ISDIR(modeOf(dir)));
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits. Exactly 0700 must remain.
    EXPECT_EQ(modeOf(dir) & 07777, 0700u);
}

TEST(RuntimeDir, OpenFolderOfOursIsMadePrivate)
{
    QTemporaryDir base;
    const QString dir = base.filePath("rt");
    // The mode is set again with chmod after mkdir because the umask can narrow mkdir's mode. The
    // folder really starts open to everyone.
    ASSERT_EQ(::mkdir(QFile::encodeName(dir).constData(), 0777), 0);
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    EnvVar env("QUILLORY_RUNTIME_DIR", dir);
    // Accepted, and its mode is tightened to 0700.
    EXPECT_EQ(runtimeDir(), dir);
    EXPECT_EQ(modeOf(dir) & 07777, 0700u);
}

// A symbolic link to a real folder and a plain file are both refused with an empty path.
TEST(RuntimeDir, LinkAndPlainFileAreRefused)
{
    QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkdir("real"));
    ASSERT_TRUE(QFile::link(base.filePath("real"), base.filePath("link")));
    {
        EnvVar env("QUILLORY_RUNTIME_DIR", base.filePath("link"));
        EXPECT_TRUE(runtimeDir().isEmpty());
    }
    QFile plain(base.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EnvVar env("QUILLORY_RUNTIME_DIR", base.filePath("plain"));
    EXPECT_TRUE(runtimeDir().isEmpty());
}

TEST(RuntimeDir, FolderOfAnotherUserIsRefused)
{
    // Giving a folder to another owner needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the right to give a folder away";
    QTemporaryDir base;
    const QString dir = base.filePath("theirs");
    ASSERT_TRUE(QDir(base.path()).mkdir("theirs"));
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 54321, 54321), 0);
    EnvVar env("QUILLORY_RUNTIME_DIR", dir);
    EXPECT_TRUE(runtimeDir().isEmpty());
}

TEST(RuntimeDir, XdgFolderFirstThenTmpWhenItIsUnusable)
{
    QTemporaryDir xdg;
    // The override is cleared so that XDG_RUNTIME_DIR decides.
    EnvVar noOverride("QUILLORY_RUNTIME_DIR", QString());
    EnvVar env("XDG_RUNTIME_DIR", xdg.path());
    EXPECT_EQ(runtimeDir(), xdg.filePath("quillory"));

    ASSERT_TRUE(QDir(xdg.filePath("quillory")).removeRecursively());
    QTemporaryDir elsewhere;
    // The quillory entry is replaced by a link. runtimeDir falls back to /tmp/quillory-<effective
    // uid> and writes nothing into the link's target.
    ASSERT_TRUE(QFile::link(elsewhere.path(), xdg.filePath("quillory")));
    EXPECT_EQ(runtimeDir(), QStringLiteral("/tmp/quillory-%1").arg(::geteuid()));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(RuntimeDir, EntryNamesAreSafeAndDistinct)
{
    struct Case {
        QString name;
        QString expected;
    };
    // The prefix stays as given. Letters and digits are kept, while dots, slashes, brackets,
    // spaces, tildes and every UTF-8 byte are percent-encoded, so no name can climb out or hit
    // another name's entry. An empty name leaves the prefix alone.
    const Case cases[] = {
        {"QuilloryAMAM2020E", "mutex-QuilloryAMAM2020E"},
        {"[OrvaneSoftUp32]", "mutex-%5BOrvaneSoftUp32%5D"},
        {"..", "mutex-%2E%2E"},
        {"../../etc/passwd", "mutex-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"a b~c", "mutex-a%20b%7Ec"},
        {QString::fromUtf8("笔记"), "mutex-%E7%AC%94%E8%AE%B0"},
        {"", "mutex-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runtimeEntryName("mutex-", c.name), c.expected) << c.name.toStdString();

    // A 200-character name is replaced by the prefix, "~" and 64 characters: 4 + 1 + 64 = 69. One
    // more character gives a different result, and no slash appears.
    const QString longName(200, QLatin1Char('x'));
    const QString hashed = runtimeEntryName("win-", longName);
    EXPECT_TRUE(hashed.startsWith("win-~"));
    EXPECT_EQ(hashed.size(), 4 + 1 + 64);
    EXPECT_NE(hashed, runtimeEntryName("win-", longName + 'y'));
    EXPECT_FALSE(hashed.contains('/'));
}
