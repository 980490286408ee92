// The install-and-launch form, run in this process against the fake note-book.
#include "UpdaterFixture.h"
#include "platform/core/LaunchTimeCode.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using qytest::packageFile;

namespace updatertest {
namespace {

class InstallAndLaunchTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        qputenv("FAKE_NOTEBOOK_TIMEOUT_MS", "4000"); // the launched note-books end by themselves soon
    }
    QString package() const { return inProg("Upgrade/QY20.pkq"); }
    QStringList args() const { return {kLanguageArg, "1", noteBook(), package()}; }
    // The launch code the fake note-book was started with (empty when it was not started).
    QString launchedWith(int waitMs = 5000)
    {
        if (!qytest::waitForFakeRecord(fakeLog(), "argv", waitMs))
            return {};
        return qytest::fakeRecords(fakeLog(), "argv").value(0).value(1);
    }
    bool launchedWithTheCode()
    {
        const QString code = launchedWith();
        // The code of the launch day (a run across midnight may see the day before).
        return code == platform::LaunchTimeCode() || code == platform::LaunchTimeCode(QDate::currentDate().addDays(-1));
    }
    QList<platform::PackageSource> goodMembers() const
    {
        return {packageFile("quillory.new", "the new program", 0100755), packageFile("xx.txt", "What is new: 新功能"),
                packageFile("QYSystem/Skinlist/New.see", "scheme"), packageFile("Upgrade/OrvaneSoftUp", "staged", 0100755),
                qytest::versionMember("1.3.0")};
    }
};

TEST_F(InstallAndLaunchTest, WithoutAPackageItOnlyLaunches)
{
    run(args());
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_TRUE(launchedWithTheCode());
    ASSERT_EQ(qytest::fakeRecords(fakeLog(), "argv").value(0).size(), 2); // the code is the only argument
}

TEST_F(InstallAndLaunchTest, InstallsAPackageShowingItsNotesThenLaunches)
{
    qytest::writeAll(inProg("QYSystem/Skinlist/New.see"), "old scheme");
    ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword));
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_EQ(qytest::readAll(inProg("quillory.new")), "the new program");
    EXPECT_TRUE(QFileInfo(inProg("quillory.new")).isExecutable());
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/Skinlist/New.see")), "scheme");
    EXPECT_EQ(qytest::readAll(inProg("Upgrade/OrvaneSoftUp")), "staged");
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/keep.txt")), "installed data");
    // The notes were there while they were shown, and are gone afterwards.
    EXPECT_EQ(view.notesShownContent, QStringLiteral("What is new: 新功能"));
    EXPECT_FALSE(QFile::exists(inProg("xx.txt")));
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.caption, QStringLiteral("升级完成"));
    EXPECT_EQ(view.extractPos, 100);
    EXPECT_TRUE(view.events.contains("download-full"));
    EXPECT_TRUE(view.events.contains("beep"));
    EXPECT_LT(view.events.indexOf("show"), view.events.indexOf("notes"));
    EXPECT_LT(view.events.indexOf("beep"), view.events.indexOf("end"));
    EXPECT_TRUE(launchedWithTheCode());
    // The installed folder now records the version it holds.
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/PackageVersion.txt")), "1.3.0\n");
    // Nothing of the staging is left in the note-book's folder.
    for (const QString& name : QDir(prog()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(".OrvaneSoftUp")) << name.toStdString();
}

TEST_F(InstallAndLaunchTest, EmptyDoneTextEmptiesTheCaption)
{
    writeLanguage(QStringLiteral("升级程序"), QStringLiteral("关闭"), QString());
    ASSERT_TRUE(qytest::makePackage(package(), {packageFile("a.txt", "a"), qytest::versionMember("2")}, kPassword));
    run(args());
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.caption, QString());
    EXPECT_EQ(view.notesShownContent, QStringLiteral("<none>")); // no notes in this package
}

TEST_F(InstallAndLaunchTest, AnUnrelatedNotesFileStaysWhenThePackageHasNone)
{
    qytest::writeAll(inProg("xx.txt"), "the user's own file");
    ASSERT_TRUE(qytest::makePackage(package(), {packageFile("a.txt", "a"), qytest::versionMember("2")}, kPassword));
    run(args());
    EXPECT_EQ(qytest::readAll(inProg("a.txt")), "a");
    EXPECT_EQ(qytest::readAll(inProg("xx.txt")), "the user's own file");
}

// Whatever makes a package fail, the note-book starts as usual, and the package is set aside with its
// reason, so the next start is a normal one.
TEST_F(InstallAndLaunchTest, FailedPackagesAreSetAsideWithTheirReasonAndTheNoteBookStarts)
{
    struct Case {
        const char* what;
        const char* reason; // part of the reason given
        std::function<void()> make;
    };
    const auto withMembers = [&](QList<platform::PackageSource> extra, bool keepVersion = true) {
        auto m = goodMembers();
        if (!keepVersion)
            m.removeLast();
        m.append(extra);
        ASSERT_TRUE(qytest::makePackage(package(), m, kPassword));
    };
    const QList<Case> cases = {
        {"bad signature", "签名",
         [&] {
             ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword));
             QByteArray b = qytest::readAll(package());
             b[40] = char(b[40] ^ 0x20);
             qytest::writeAll(package(), b);
         }},
        {"signed by someone else", "签名",
         [&] {
             ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword, platform::PackageCompression::Deflate,
                                             qytest::otherPublisherKey().privatePem));
         }},
        {"no signature", "签名",
         [&] {
             ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword, platform::PackageCompression::Deflate, {}));
         }},
        {"wrong password", "密码", [&] { ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), "not the password")); }},
        {"member escaping the folder", "超出了文件夹", [&] { withMembers({packageFile("../outside.txt", "escaped")}); }},
        {"not a package", "不是升级包",
         [&] {
             QDir().mkpath(inProg("Upgrade"));
             qytest::writeAll(package(), "garbage");
             qytest::resign(package());
         }},
        {"names no version", "没有注明版本", [&] { withMembers({}, false); }},
        {"version member in another letter case", "大小写",
         [&] { withMembers({packageFile("qysystem/packageversion.txt", "1.3.0\n")}, false); }},
        {"not newer than the installed version", "不比已安装的",
         [&] {
             qytest::writeAll(inProg("QYSystem/PackageVersion.txt"), "1.4.0\n");
             withMembers({});
         }},
        {"a file and a folder of one name", "既是文件又是文件夹",
         [&] { withMembers({packageFile("QYSystem/Skinlist/New.see/inner.txt", "x")}); }},
        {"a file over an installed folder", "是文件夹，不是文件",
         [&] {
             QDir().mkpath(inProg("QYSystem/Skinlist/New.see"));
             withMembers({});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = RecordingView();
        QFile::remove(fakeLog());
        QDir(inProg("Upgrade")).removeRecursively();
        QFile::remove(inProg("QYSystem/PackageVersion.txt"));
        QDir(inProg("QYSystem/Skinlist")).removeRecursively();
        c.make();
        const auto before = installedFiles(prog());
        run(args());
        ASSERT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(view.errors[0].contains(c.reason, Qt::CaseInsensitive)) << view.errors[0].toStdString();
        // Told before the note-book starts; the updater then ends.
        EXPECT_EQ(view.events.mid(view.events.size() - 2), (QStringList{"busy", "end"})) << view.events.join("\n").toStdString();
        EXPECT_TRUE(view.events.value(view.events.size() - 3).startsWith("error:")) << view.events.join("\n").toStdString();
        EXPECT_TRUE(view.endedFlag);
        EXPECT_EQ(installedFiles(prog()), before);
        EXPECT_FALSE(QFile::exists(prog() + "/../outside.txt"));
        EXPECT_FALSE(QFile::exists(inProg("xx.txt")));
        // Set aside with its reason, and the note-book started all the same.
        EXPECT_FALSE(QFile::exists(package()));
        EXPECT_TRUE(QFile::exists(package() + ".rejected"));
        EXPECT_EQ(QString::fromUtf8(qytest::readAll(package() + ".rejected.txt")).trimmed(), view.errors[0]);
        EXPECT_TRUE(launchedWithTheCode());
        // The next start is a normal one.
        view = RecordingView();
        QFile::remove(fakeLog());
        run(args());
        EXPECT_TRUE(view.errors.isEmpty());
        EXPECT_TRUE(launchedWithTheCode());
    }
}

// A bare program name means the program in the current folder, never one found through PATH.
TEST_F(InstallAndLaunchTest, BareProgramNameIsTheOneInTheCurrentFolder)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(prog()));
    run({kLanguageArg, "1", "quillory", package()});
    QDir::setCurrent(old);
    EXPECT_TRUE(launchedWithTheCode());
}

// What an install cut short left is dealt with at the start, before any package is looked at: a staging
// folder that never committed goes; one whose journal cannot be read (or comes from the previous build) is
// set aside with its reason, told once in a box with the updater's title, and the package goes in.
TEST_F(InstallAndLaunchTest, InterruptedInstallIsDealtWithBeforeAnyPackage)
{
    const QString leftover = inProg(".OrvaneSoftUp-staging-Ab12Cd");
    QDir().mkpath(leftover + "/QYSystem");
    qytest::writeAll(leftover + "/QYSystem/half.txt", "half written");
    ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword));
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/PackageVersion.txt")), "1.3.0\n");
    EXPECT_TRUE(launchedWithTheCode());

    for (const QByteArray& journal : {QByteArray("not a journal"), QByteArray("OrvaneSoftUp commit 1\nfile 0 quillory\n")}) {
        SCOPED_TRACE(journal.toStdString());
        view = RecordingView();
        QFile::remove(fakeLog());
        QFile::remove(inProg("QYSystem/PackageVersion.txt"));
        QDir().mkpath(leftover);
        qytest::writeAll(leftover + "/journal", journal);
        ASSERT_TRUE(qytest::makePackage(package(), goodMembers(), kPassword));
        run(args());
        ASSERT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(view.events.contains(QStringLiteral("error:升级程序|") + view.errors[0])) << view.events.join("\n").toStdString();
        EXPECT_TRUE(view.errors[0].contains(QStringLiteral("上次中断的安装"))) << view.errors[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(leftover));
        EXPECT_EQ(qytest::readAll(leftover + ".rejected/journal"), journal);
        EXPECT_FALSE(qytest::readAll(leftover + ".rejected.txt").isEmpty());
        EXPECT_EQ(qytest::readAll(inProg("QYSystem/PackageVersion.txt")), "1.3.0\n"); // the package went in
        EXPECT_TRUE(launchedWithTheCode());

        // The next start finds nothing to tell.
        QFile::remove(package());
        view = RecordingView();
        run(args());
        EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
        QDir(leftover + ".rejected").removeRecursively();
    }
}

} // namespace
} // namespace updatertest
