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

QString tool() { return qytest::builtProgramsDir() + "/../tools/qypack"; }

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
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    const QString release = dir.filePath("release");
    QDir().mkpath(release + "/QYSystem/Language");
    QDir().mkpath(release + "/Upgrade");
    qytest::writeAll(release + "/quillory", "program");
    QFile::setPermissions(release + "/quillory", QFile::permissions(release + "/quillory") | QFile::ExeOwner);
    qytest::writeAll(release + "/QYSystem/Language/CN.LNN", "language");
    qytest::writeAll(release + "/xx.txt", "notes");

    for (const QString& method : {QString("--bzip2"), QString("--store"), QString()}) {
        SCOPED_TRACE(method.toStdString());
        const QString pkg = dir.filePath("out.pkq");
        QStringList args{"build", "--key", key};
        if (!method.isEmpty())
            args << method;
        QString out;
        ASSERT_EQ(runTool(args << release << pkg, &out), 0) << out.toStdString();
        ASSERT_EQ(qytest::readAll(pkg + ".sig").size(), 64);
        EXPECT_EQ(runTool({"verify", "--pubkey", pub, pkg}, &out), 0) << out.toStdString();

        const auto package = platform::UpdatePackage::open(pkg, qytest::readAll(pub), "Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F");
        QStringList names;
        for (const auto& m : package.members())
            names << m.path + (m.directory ? "/" : "");
        EXPECT_EQ(names, (QStringList{"QYSystem/", "QYSystem/Language/", "QYSystem/Language/CN.LNN", "Upgrade/", "quillory", "xx.txt"}));
        EXPECT_TRUE(package.releaseNotes().has_value());
        EXPECT_EQ(package.members()[4].mode & 0100, 0100);
    }
    // Another password on the command line gives a package the default password does not open.
    ASSERT_EQ(runTool({"build", "--password", "other", "--key", key, release, dir.filePath("other.pkq")}), 0);
    EXPECT_NE(runTool({"verify", "--pubkey", pub, dir.filePath("other.pkq")}), 0);
    EXPECT_EQ(runTool({"verify", "--pubkey", pub, "--password", "other", dir.filePath("other.pkq")}), 0);
}

TEST(PackageTool, RefusesLinksAndBadArguments)
{
    QTemporaryDir dir;
    const QString release = dir.filePath("release");
    QDir().mkpath(release);
    qytest::writeAll(release + "/a.txt", "a");
    QFile::link("/etc", release + "/etc-link");
    QString out;
    EXPECT_NE(runTool({"build", release, dir.filePath("x.pkq")}, &out), 0);
    EXPECT_TRUE(out.contains("no plain file")) << out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pkq")));
    EXPECT_EQ(runTool({"frobnicate"}), 2);
    EXPECT_EQ(runTool({"build", "--nonsense", release, dir.filePath("x.pkq")}), 2);
}

} // namespace
