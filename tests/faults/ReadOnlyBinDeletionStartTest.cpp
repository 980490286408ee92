// A deletion for good from the recycle bin on a disk that turns read-only part-way (at the third open, or
// at the third rename), so that the library's tree file cannot be put back: the deletion reports the
// failure and keeps its checks, and the real note-book's next start settles the note by what the tree
// file holds: the note it no longer names loses its bin entry, its page and its search text, and no check
// is left.
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using qytest::waitFor;

namespace {

constexpr char kWindowClass[] = "TZI2020Main";
constexpr int kStartMs = 60000;
constexpr int kCloseMs = 90000;

struct SaverRun {
    int exitCode = -1;
    QString output;
};

// The fault-injection saver's bindelete kind on the folder; with call, that call's nth use turns the disk
// read-only (every later write and rename fails with EROFS).
SaverRun saver(const QString& folder, const QString& phase, const QString& call = {}, long nth = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!call.isEmpty()) {
        env.insert("LD_PRELOAD", QY_FAULT_SHIM);
        env.insert("QY_FAULT_DIR", folder);
        env.insert("QY_FAULT_CALL", call);
        env.insert("QY_FAULT_NTH", QString::number(nth));
        env.insert("QY_FAULT_ERRNO", QString::number(EROFS));
        env.insert("QY_FAULT_THEN", "write,rename");
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QY_FAULT_SAVER, {"bindelete", folder, phase});
    SaverRun run;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return run;
}

std::map<QString, QString> states(const QString& folder)
{
    std::map<QString, QString> out;
    for (const QString& line : saver(folder, "check").output.split(u'\n')) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2)
            out[parts[0]] = parts[1];
    }
    return out;
}

QStringList leftOver(const QString& backupDir)
{
    QStringList names = QDir(backupDir).entryList({"*.check"}, QDir::Files);
    for (const QFileInfo& f : QDir(backupDir).entryInfoList({"*.BUN"}, QDir::Files))
        if (f.size() == 0)
            names << f.fileName(); // a deletion marker the first pass has not merged yet
    return names;
}

class ReadOnlyBinDeletionStart : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("QUILLORY_RUNTIME_DIR", runtime.path().toLocal8Bit());
        env = qytest::testEnvironment(runtime.path());
        const QString program = folder.file("quillory");
        ASSERT_TRUE(QFile::copy(qytest::builtProgramsDir() + "/quillory", program));
        QFile::setPermissions(program, QFile::permissions(qytest::builtProgramsDir() + "/quillory"));
    }
    void TearDown() override { qunsetenv("QUILLORY_RUNTIME_DIR"); }

    QTemporaryDir runtime;
    QProcessEnvironment env;
    qytest::ProgramFolder folder;
};

TEST_P(ReadOnlyBinDeletionStart, TheNextStartFinishesWhatTheTreeFileDecided)
{
    const QString call = QString::fromLatin1(GetParam());
    ASSERT_EQ(saver(folder.path(), "old").exitCode, 0);
    const SaverRun failed = saver(folder.path(), "new", call, 3);
    ASSERT_EQ(failed.exitCode, 1) << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(QString::fromUtf8("未能恢复原样"))) << failed.output.toStdString();
    const auto before = states(folder.path());
    ASSERT_EQ(before.at("tree").toStdString(), "new"); // the tree file no longer names the note
    for (const char* file : {"bin", "page", "text"})
        ASSERT_EQ(before.at(file).toStdString(), "old") << file;
    const QString backupDir = folder.file("QYSystem/KuData/BuData");
    EXPECT_FALSE(QDir(backupDir).entryList({"*.check"}, QDir::Files).isEmpty()) << "the checks went";

    {
        qytest::ProgramRun next(folder.file("quillory"), {platform::LaunchTimeCode()}, folder.path(), env);
        ASSERT_TRUE(waitFor([&] { return platform::findWindow(kWindowClass); }, kStartMs)) << next.output().toStdString();
        EXPECT_TRUE(waitFor([&] { return leftOver(backupDir).isEmpty(); }, kStartMs))
            << leftOver(backupDir).join(' ').toStdString();
        next.process().terminate();
        ASSERT_TRUE(next.waitForExit(kCloseMs)) << next.output().toStdString();
        EXPECT_EQ(next.exitCode(), 0) << next.output().toStdString();
    }
    const auto after = states(folder.path());
    for (const char* file : {"tree", "bin", "page", "text"})
        EXPECT_EQ(after.at(file).toStdString(), "new") << file;
    EXPECT_EQ(leftOver(backupDir), QStringList());
}

INSTANTIATE_TEST_SUITE_P(ThirdOpenOrRename, ReadOnlyBinDeletionStart, testing::Values("open", "rename"));

} // namespace
