/*
 * These tests check the start-up sweep of the staged Upgrade folder on the real file system. Plant
 * writes a described tree of folders, links and files under a temporary root,
 * InstallStagedUpgrades runs on its "prog/" folder, and snapshot reads the whole root back into
 * the same map form, so before and after compare as text from show. A table of cases covers where
 * each kind of staged file ends up. An inode check shows the updater is moved by rename. A
 * file-ops subclass that refuses the rename onto the old updater checks the fallback to the parent
 * folder and the report's moved list.
 */
#include "shell/UpgradeInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Everything under a root whose "prog/" is the program folder; names without "prog/" lie in its parent.
// A value "<dir>" is a folder, "-> x" a link to x, anything else a file's bytes.
using Tree = QMap<QString, QByteArray>;

const QByteArray kDir = "<dir>";

// Parent folders are made first, so entries work in any key order. A link is created with its
// target as given, even if that target does not exist. A failed ASSERT here returns only from
// plant, not from the calling test.
void plant(const QString& root, const Tree& tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = root + "/" + it.key();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        if (it.value() == kDir) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (it.value().startsWith("-> ")) {
            ASSERT_TRUE(QFile::link(QString::fromUtf8(it.value().mid(3)), path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
            f.write(it.value());
        }
    }
}

// The walk includes hidden and system entries and keys each one by its path relative to the root,
// so "prog" itself and the emptied "prog/Upgrade" appear as folders in every result.
Tree snapshot(const QString& root)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(fi.filePath());
        // Links are tested before isDir, which follows links, so a link to a folder is recorded as
        // a link.
        if (fi.isSymLink()) {
            tree[name] = "-> " + fi.symLinkTarget().toUtf8();
        } else if (fi.isDir()) {
            tree[name] = kDir;
        } else {
            QFile f(fi.filePath());
            // An unreadable file is recorded with a marker instead of being skipped, so it still
            // shows up as a difference.
            tree[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

// One indented "key = value" line per entry, in the map's key order, so a failed comparison prints
// both trees line by line.
std::string show(const Tree& tree)
{
    std::string s;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        s += "  " + it.key().toStdString() + " = " + it.value().toStdString() + "\n";
    return s;
}

// The start's sweep of the Upgrade folder on the real file system: what stands where afterwards.
TEST(UpgradeFolder, EachFileGoesWhereItBelongsAndTheFolderIsEmptiedOfFiles)
{
    // updaterInstalled defaults to false; only the case that replaces the old updater expects
    // true.
    struct Case {
        const char* what;
        Tree before;
        Tree after;
        bool updaterInstalled = false;
    };
    const QList<Case> cases = {
        {"a staged updater replaces the old one beside the note-book",
         {{"prog/OrvaneSoftUp", "old"}, {"prog/Upgrade/OrvaneSoftUp", "new"}},
         {{"prog", kDir}, {"prog/OrvaneSoftUp", "new"}, {"prog/Upgrade", kDir}},
         true},
        {"without an old updater the staged one goes to the parent folder",
         {{"prog/Upgrade/OrvaneSoftUp", "new"}, {"OrvaneSoftUp", "parent's"}},
         {{"prog", kDir}, {"prog/Upgrade", kDir}, {"OrvaneSoftUp", "new"}}},
        {"an old updater that cannot be replaced stays, the staged one goes to the parent folder",
         {{"prog/OrvaneSoftUp/inside", "old"}, {"prog/Upgrade/OrvaneSoftUp", "new"}},
         {{"prog", kDir}, {"prog/OrvaneSoftUp", kDir}, {"prog/OrvaneSoftUp/inside", "old"}, {"prog/Upgrade", kDir},
          {"OrvaneSoftUp", "new"}}},
        {"the updater's work files and its records of refused packages go to the parent folder",
         {{"prog/Upgrade/UPVer.ini", "ini"}, {"prog/Upgrade/UPVer.pif", "pif"}, {"prog/Upgrade/ZVUP.PKQ", "pkq"},
          {"prog/Upgrade/ZVUP.PKQ.sig", "sig"}, {"prog/Upgrade/QY20.pkq.rejected", "refused"},
          {"prog/Upgrade/QY20.pkq.rejected.txt", "why"}, {"UPVer.ini", "parent's"}},
         {{"prog", kDir}, {"prog/Upgrade", kDir}, {"UPVer.ini", "ini"}, {"UPVer.pif", "pif"}, {"ZVUP.PKQ", "pkq"},
          {"ZVUP.PKQ.sig", "sig"}, {"QY20.pkq.rejected", "refused"}, {"QY20.pkq.rejected.txt", "why"}}},
        {"the stale package and its signature are deleted, a read-me replaces its namesake",
         {{"prog/Upgrade/QY20.pkq", "stale"}, {"prog/Upgrade/QY20.pkq.sig", "stale sig"},
          {"prog/Upgrade/Readme GB.txt", "new read-me"}, {"Readme GB.txt", "old read-me"}},
         {{"prog", kDir}, {"prog/Upgrade", kDir}, {"Readme GB.txt", "new read-me"}}},
        {"folders with their contents and links stay",
         {{"prog/Upgrade/sub/inner.txt", "inner"}, {"prog/Upgrade/link.txt", "-> /nonexistent/target"},
          {"prog/Upgrade/a.txt", "a"}},
         {{"prog", kDir}, {"prog/Upgrade", kDir}, {"prog/Upgrade/sub", kDir}, {"prog/Upgrade/sub/inner.txt", "inner"},
          {"prog/Upgrade/link.txt", "-> /nonexistent/target"}, {"a.txt", "a"}}},
        {"a file whose namesake in the parent is a folder stays where it is",
         {{"prog/Upgrade/notes", "file"}, {"notes/kept.txt", "kept"}},
         {{"prog", kDir}, {"prog/Upgrade", kDir}, {"prog/Upgrade/notes", "file"}, {"notes", kDir},
          {"notes/kept.txt", "kept"}}},
        {"without an Upgrade folder nothing changes",
         {{"prog/OrvaneSoftUp", "old"}, {"QY20.pkq", "parent's"}},
         {{"prog", kDir}, {"prog/OrvaneSoftUp", "old"}, {"QY20.pkq", "parent's"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        plant(root.path(), c.before);
        // The program folder must exist even when a case plants nothing under "prog".
        ASSERT_TRUE(QDir(root.path()).mkpath("prog"));
        shell::SystemUpgradeFileOps ops;
        // The program folder is passed with a trailing slash.
        const shell::UpgradeReport report = shell::InstallStagedUpgrades(root.path() + "/prog/", ops);
        EXPECT_EQ(show(snapshot(root.path())), show(c.after));
        EXPECT_EQ(report.updaterInstalled, c.updaterInstalled);
    }
}

// Returns 0 when stat fails, so a missing file never matches the inode of a file that exists.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(UpgradeFolder, TheStagedUpdaterReplacesTheOldOneByOneRename)
{
    QTemporaryDir root;
    plant(root.path(), {{"prog/OrvaneSoftUp", "old"}, {"prog/Upgrade/OrvaneSoftUp", "new"}});
    // The inode is taken before the install; the same inode at the destination afterwards means
    // the file was moved, not copied.
    const ino_t staged = inode(root.path() + "/prog/Upgrade/OrvaneSoftUp");
    shell::SystemUpgradeFileOps ops;
    EXPECT_TRUE(shell::InstallStagedUpgrades(root.path() + "/prog/", ops).updaterInstalled);
    EXPECT_EQ(inode(root.path() + "/prog/OrvaneSoftUp"), staged); // renamed, not copied
}

// Replacing the old updater fails (say, another file system and no room): the old updater stays where it
// was, nothing is deleted first, and the staged one goes to the parent folder like every other file.
class FailingUpdaterRename : public shell::SystemUpgradeFileOps {
public:
    explicit FailingUpdaterRename(QString target) : m_target(std::move(target)) {}
    // Refuses only a rename whose destination is the old updater's path; the base call is skipped
    // for that path and runs for every other path.
    bool replaceByRename(const QString& from, const QString& to) override
    {
        return to != m_target && SystemUpgradeFileOps::replaceByRename(from, to);
    }

private:
    QString m_target;
};

TEST(UpgradeFolder, AFailedUpdaterInstallKeepsTheOldOne)
{
    QTemporaryDir root;
    plant(root.path(), {{"prog/OrvaneSoftUp", "old"}, {"prog/Upgrade/OrvaneSoftUp", "new"}});
    FailingUpdaterRename ops(root.path() + "/prog/OrvaneSoftUp");
    const shell::UpgradeReport report = shell::InstallStagedUpgrades(root.path() + "/prog/", ops);
    EXPECT_FALSE(report.updaterInstalled);
    // The old updater keeps its bytes, and the staged one lands in the parent folder like any
    // other staged file.
    const Tree wanted = {{"prog", kDir}, {"prog/OrvaneSoftUp", "old"}, {"prog/Upgrade", kDir}, {"OrvaneSoftUp", "new"}};
    EXPECT_EQ(show(snapshot(root.path())), show(wanted));
    // The report lists the updater by its bare name as the only moved file.
    EXPECT_EQ(report.moved, QStringList{"OrvaneSoftUp"});
}

} // namespace
