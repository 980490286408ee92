#include "shell/UpgradeInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// <root>/prog/ with its Upgrade folder; the parent folder is <root>.
class UpgradeFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath("prog/Upgrade"));
    }
    QString prog() const { return root.path() + "/prog/"; }
    QString upgrade(const QString& name = {}) const { return prog() + "Upgrade/" + name; }
    QString parent(const QString& name) const { return root.path() + "/" + name; }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static ino_t inode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    QTemporaryDir root;
};

TEST_F(UpgradeFolder, TheStagedUpdaterReplacesTheOldOneByOneRename)
{
    write(prog() + "OrvaneSoftUp", "old");
    write(upgrade("OrvaneSoftUp"), "new");
    const ino_t staged = inode(upgrade("OrvaneSoftUp"));
    shell::SystemUpgradeFileOps ops;
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(prog(), ops);
    EXPECT_TRUE(report.updaterInstalled);
    EXPECT_EQ(read(prog() + "OrvaneSoftUp"), "new");
    EXPECT_EQ(inode(prog() + "OrvaneSoftUp"), staged); // renamed, not copied
    EXPECT_FALSE(QFileInfo::exists(upgrade("OrvaneSoftUp")));
    EXPECT_FALSE(QFileInfo::exists(parent("OrvaneSoftUp")));
}

TEST_F(UpgradeFolder, TheStagedUpdaterIsInstalledAlsoWithoutAnOldOne)
{
    write(upgrade("OrvaneSoftUp"), "new");
    shell::SystemUpgradeFileOps ops;
    EXPECT_TRUE(shell::InstallStagedUpgrades(prog(), ops).updaterInstalled);
    EXPECT_EQ(read(prog() + "OrvaneSoftUp"), "new");
    EXPECT_FALSE(QFileInfo::exists(parent("OrvaneSoftUp")));
}

// The rename of the updater fails (say, another file system and no room): the old updater stays where it
// was and the staged one waits in Upgrade; nothing is deleted first, nothing goes to the parent folder.
class FailingUpdaterRename : public shell::SystemUpgradeFileOps {
public:
    bool replaceByRename(const QString& from, const QString& to) override
    {
        if (QFileInfo(from).fileName() == "OrvaneSoftUp")
            return false;
        return SystemUpgradeFileOps::replaceByRename(from, to);
    }
};

TEST_F(UpgradeFolder, AFailedUpdaterInstallLeavesBothFiles)
{
    write(prog() + "OrvaneSoftUp", "old");
    write(upgrade("OrvaneSoftUp"), "new");
    FailingUpdaterRename ops;
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(prog(), ops);
    EXPECT_FALSE(report.updaterInstalled);
    EXPECT_EQ(read(prog() + "OrvaneSoftUp"), "old");
    EXPECT_EQ(read(upgrade("OrvaneSoftUp")), "new");
    EXPECT_FALSE(QFileInfo::exists(parent("OrvaneSoftUp")));
    EXPECT_TRUE(report.kept.contains("OrvaneSoftUp"));
}

TEST_F(UpgradeFolder, OtherFilesReplaceTheirNamesakesInTheParentFolder)
{
    write(upgrade("Readme GB.txt"), "new read-me");
    write(parent("Readme GB.txt"), "old read-me");
    write(upgrade("QY20.pkq"), "stale package");
    shell::SystemUpgradeFileOps ops;
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(prog(), ops);
    EXPECT_EQ(read(parent("Readme GB.txt")), "new read-me");
    EXPECT_FALSE(QFileInfo::exists(upgrade("Readme GB.txt")));
    EXPECT_FALSE(QFileInfo::exists(upgrade("QY20.pkq")));
    EXPECT_FALSE(QFileInfo::exists(parent("QY20.pkq")));
    EXPECT_EQ(report.moved, QStringList{"Readme GB.txt"});
}

TEST_F(UpgradeFolder, TheUpdatersWorkFilesLinksAndFoldersStay)
{
    const QStringList work = {"UPVer.ini", "upver.pif", "ZVUP.PKQ", "ZVUP.PKQ.sig", "ZVUP.PKQ.part", "UPVer.ini.tmp"};
    for (const QString& name : work)
        write(upgrade(name), name.toUtf8());
    ASSERT_TRUE(QDir(upgrade()).mkdir("sub"));
    write(parent("target.txt"), "keep me");
    ASSERT_TRUE(QFile::link(parent("target.txt"), upgrade("link.txt")));
    shell::SystemUpgradeFileOps ops;
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(prog(), ops);
    for (const QString& name : work) {
        EXPECT_EQ(read(upgrade(name)), name.toUtf8()) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(parent(name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(upgrade("sub")).isDir());
    EXPECT_TRUE(QFileInfo(upgrade("link.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(parent("link.txt")));
    EXPECT_EQ(read(parent("target.txt")), "keep me");
    EXPECT_TRUE(report.moved.isEmpty());
}

TEST_F(UpgradeFolder, AMissingUpgradeFolderDoesNothing)
{
    ASSERT_TRUE(QDir(upgrade()).removeRecursively());
    shell::SystemUpgradeFileOps ops;
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(prog(), ops);
    EXPECT_FALSE(report.updaterInstalled);
    EXPECT_TRUE(report.moved.isEmpty());
}

TEST(UpdaterWorkFiles, AreToldApartWithoutLetterCase)
{
    EXPECT_TRUE(shell::isUpdaterWorkFile("upver.INI"));
    EXPECT_TRUE(shell::isUpdaterWorkFile("ZVUP.PKQ.sig"));
    EXPECT_FALSE(shell::isUpdaterWorkFile("Readme GB.txt"));
    EXPECT_FALSE(shell::isUpdaterWorkFile("QY20.pkq"));
    EXPECT_TRUE(shell::isUpdaterWorkFile("QY20.pkq.sig"));
    EXPECT_TRUE(shell::isUpdaterWorkFile("qy20.PKQ.rejected"));
}

} // namespace
