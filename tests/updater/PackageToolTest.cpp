// The publisher's tool qypack: a key pair, a package built and signed from a folder, and its check.
#include "platform/net/UpdatePackage.h"
#include "support/ProgramFolder.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tool is taken from a "tools" folder one level above the built programs folder, and every
// test below launches it by this path.
QString tool() { return qytest::builtProgramsDir() + "/../tools/qypack"; }

// Runs the tool with standard output and error merged, so a failing assertion can print everything
// it wrote. Returns -1 when the tool does not finish within 30 seconds, otherwise its exit code.
int runTool(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(), args);
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

TEST(PackageTool, BuildsASignedPackageTheUpdaterAccepts)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("publisher.key"), pub = dir.filePath("OrvaneSoftUp.pub");
    ASSERT_EQ(runTool({"keygen", key, pub}), 0);
    // Masking with the group and other read bits must leave an empty permission set, so only the
    // owner can read the private key.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    const QString release = dir.filePath("release");
    // The empty "Upgrade" folder must still come out as a directory member ("Upgrade/" in the list
    // below).
    QDir().mkpath(release + "/QYSystem/Language");
    QDir().mkpath(release + "/Upgrade");
    qytest::writeAll(release + "/quillory", "program");
    // The owner-execute bit set here is the one checked on member 4 further down.
    QFile::setPermissions(release + "/quillory", QFile::permissions(release + "/quillory") | QFile::ExeOwner);
    qytest::writeAll(release + "/QYSystem/Language/CN.LNN", "language");
    qytest::writeAll(release + "/xx.txt", "notes");

    // Three builds: bzip2, stored, and an empty entry that passes no method flag and so uses the
    // tool's default. Each build overwrites the same out.pkq.
    for (const QString& method : {QString("--bzip2"), QString("--store"), QString()}) {
        SCOPED_TRACE(method.toStdString());
        const QString pkg = dir.filePath("out.pkq");
        QStringList args{"build", "--version", "1.3.0", "--key", key};
        if (!method.isEmpty())
            args << method;
        QString out;
        ASSERT_EQ(runTool(args << release << pkg, &out), 0) << out.toStdString();
        // The signature is written beside the package under the ".sig" suffix and must be exactly
        // 64 bytes.
        ASSERT_EQ(qytest::readAll(pkg + ".sig").size(), 64);
        EXPECT_EQ(runTool({"verify", "--pubkey", pub, pkg}, &out), 0) << out.toStdString();

        // Opened the way the updater opens it: with the public key's bytes and the default
        // password.
        const auto package = platform::UpdatePackage::open(pkg, qytest::readAll(pub), "Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F");
        QStringList names;
        for (const auto& m : package.members())
            names << m.path + (m.directory ? "/" : "");
        // Directories are listed with the "/" that the loop above appends. The folder has no
        // version file, so the tool adds QYSystem/PackageVersion.txt, and it comes last.
        EXPECT_EQ(names, (QStringList{"QYSystem/", "QYSystem/Language/", "QYSystem/Language/CN.LNN", "Upgrade/", "quillory",
                                      "xx.txt", "QYSystem/PackageVersion.txt"}));
        EXPECT_EQ(package.versionText(), std::optional<QString>("1.3.0"));
        EXPECT_TRUE(out.contains("version 1.3.0 (130)")) << out.toStdString();
        EXPECT_TRUE(package.releaseNotes().has_value());
        // In the expected order, index 4 is the program file. 0100 is the owner-execute bit set on
        // it before the build.
        EXPECT_EQ(package.members()[4].mode & 0100, 0100);
    }
    // Another password on the command line gives a package the default password does not open.
    ASSERT_EQ(runTool({"build", "--version", "1.3.0", "--password", "other", "--key", key, release, dir.filePath("other.pkq")}), 0);
    // The password is needed to verify as well as to open. With the default password the check
    // fails; with the same --password it passes.
    EXPECT_NE(runTool({"verify", "--pubkey", pub, dir.filePath("other.pkq")}), 0);
    EXPECT_EQ(runTool({"verify", "--pubkey", pub, "--password", "other", dir.filePath("other.pkq")}), 0);
}

// A relative folder, as the publishing guide writes it, gives member names relative to that folder; the
// version comes from --version or from the folder's own version file, and must be a version number.
TEST(PackageTool, RelativeFolderAndTheVersion)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("release/QYSystem"));
    qytest::writeAll(dir.filePath("release/quillory"), "program");
    // Runs the tool with the temporary folder as working directory and passes "release/" with a
    // trailing slash plus a relative output name. This lambda does not check for a timeout.
    const auto build = [&](const QStringList& extra, QString* out) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir.path());
        p.start(tool(), QStringList{"build"} << extra << "release/" << "out.pkq");
        p.waitForFinished(30000);
        *out = QString::fromUtf8(p.readAll());
        return p.exitCode();
    };
    QString out;
    // Built without --key. The next steps make a key pair and add the signature afterwards with
    // "sign", so that UpdatePackage::open can check it.
    ASSERT_EQ(build({"--version", "2.0"}, &out), 0) << out.toStdString();
    const QString key = dir.filePath("k.key");
    ASSERT_EQ(runTool({"keygen", key, dir.filePath("k.pub")}), 0);
    ASSERT_EQ(runTool({"sign", "--key", key, dir.filePath("out.pkq")}), 0);
    const auto package = platform::UpdatePackage::open(dir.filePath("out.pkq"), qytest::readAll(dir.filePath("k.pub")),
                                                       "Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F");
    QStringList paths;
    for (const auto& m : package.members())
        paths << m.path;
    // No "release/" prefix appears, so names are relative to the given folder. Unlike the first
    // test, this loop adds no "/" to directories.
    EXPECT_EQ(paths, (QStringList{"QYSystem", "quillory", "QYSystem/PackageVersion.txt"}));

    // With no --version and no version file in the folder, the build is refused.
    EXPECT_NE(build({}, &out), 0);
    EXPECT_TRUE(out.contains("must name its version")) << out.toStdString();
    // A --version that is not a version number is refused.
    EXPECT_NE(build({"--version", "next"}, &out), 0);
    // Once the folder has its own version file, --version may be left out, but a different value
    // passed with it is refused.
    qytest::writeAll(dir.filePath("release/QYSystem/PackageVersion.txt"), "2.1\n");
    EXPECT_EQ(build({}, &out), 0) << out.toStdString();
    EXPECT_NE(build({"--version", "2.0"}, &out), 0); // differs from the folder's own
}

TEST(PackageTool, RefusesLinksAndBadArguments)
{
    QTemporaryDir dir;
    const QString release = dir.filePath("release");
    QDir().mkpath(release);
    qytest::writeAll(release + "/a.txt", "a");
    // A link to a folder outside the release must make the build fail, not be followed or packed.
    QFile::link("/etc", release + "/etc-link");
    QString out;
    EXPECT_NE(runTool({"build", release, dir.filePath("x.pkq")}, &out), 0);
    EXPECT_TRUE(out.contains("no plain file")) << out.toStdString();
    // A refused build leaves no partial package behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pkq")));
    // An unknown command and an unknown option both exit with 2, which keeps usage errors apart
    // from other failures.
    EXPECT_EQ(runTool({"frobnicate"}), 2);
    EXPECT_EQ(runTool({"build", "--nonsense", release, dir.filePath("x.pkq")}), 2);
}

} // namespace
