/*
 * Tests reading signed, password-encrypted update packages with UpdatePackage and installing them
 * into a program folder through StagedInstall. Fixture helpers build the packages. open() checks
 * the package's .sig signature against the test publisher key and uses the member password;
 * extractAll writes the members into a staging area, checkTargets compares them with the installed
 * folder, and commit moves them in. Refusals come as a PackageError with a kind, and folder
 * snapshots show that a refused or failed install leaves the folder unchanged. Journal recovery
 * after a crash and member-name checks are tested on their own.
 */
#include "platform/net/PackageMemberName.h"
#include "platform/net/StagedInstall.h"
#include "platform/net/UpdatePackage.h"
#include "updater_support/PackageFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>

using platform::PackageCompression;
using platform::PackageError;
using platform::UpdatePackage;
using qytest::packageFile;

namespace {

// Every package here is encrypted with this password, except the wrong-password case.
const QByteArray kPassword = "test-archive-password";
// A member's salt and password check, ahead of its data (AES-256).
constexpr qint64 kSaltAndVerifier = 16 + 2;

// Returns the permission bits (mode & 07777) via stat, which follows links, or -1 when stat fails.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every file below a folder with its content, for "nothing changed" checks.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // Keys are paths relative to root. Folders get a trailing "/" and empty content, so an added
    // or removed empty folder also changes the snapshot.
    QMap<QString, QByteArray> out;
    QDir base(root);
    // A std::function is needed so the lambda can call itself for subfolders.
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A link is recorded as an entry rather than walked, so the walk stays inside root.
            if (fi.isDir() && !fi.isSymLink()) {
                out.insert(base.relativeFilePath(fi.filePath()) + "/", {});
                walk(fi.filePath());
            } else {
                out.insert(base.relativeFilePath(fi.filePath()), qytest::readAll(fi.filePath()));
            }
        }
    };
    walk(root);
    return out;
}

class PackageTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Each test starts with a program folder holding a program file and QYSystem/keep.txt,
        // which no package touches and which must stay intact.
        base = dir.filePath("prog");
        QDir().mkpath(base + "/QYSystem");
        qytest::writeAll(base + "/quillory", "old program");
        qytest::writeAll(base + "/QYSystem/keep.txt", "untouched");
        pkg = dir.filePath("pkg.pkq");
    }
    UpdatePackage open() const
    {
        return UpdatePackage::open(pkg, qytest::testPublisherKey().publicPem, kPassword);
    }
    // The package good with byte at changed and signed again: opening it must refuse a damaged member.
    // The refusal's message, or nothing when it opened or was refused otherwise.
    std::optional<QString> damagedMemberWithByteChanged(const QByteArray& good, qint64 at) const
    {
        // Flips the lowest bit of the byte at the given offset, then re-signs the package. The
        // signature therefore passes, and only the member's own authentication can catch the
        // change.
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x01);
        qytest::writeAll(pkg, bad);
        qytest::resign(pkg);
        try {
            open();
            ADD_FAILURE() << "byte " << at << " changed, yet the package opened";
        } catch (const PackageError& e) {
            // Any other kind of error records a failure here and makes the function return
            // nothing; an opened package is recorded by ADD_FAILURE above.
            EXPECT_EQ(int(e.kind()), int(PackageError::Kind::DamagedMember)) << e.message().toStdString();
            if (e.kind() == PackageError::Kind::DamagedMember)
                return e.message();
        }
        return std::nullopt;
    }
    void install() const
    {
        // The full install order: open and verify, extract every member into staging, then commit
        // into base.
        UpdatePackage p = open();
        platform::StagedInstall staging(base);
        p.extractAll(staging);
        staging.commit();
    }
    QList<platform::PackageSource> goodMembers() const
    {
        // Modes are full st_mode values including the type bits: 0100755 is an executable file,
        // 040755 a folder. "Upgrade/" is a folder entry with no content.
        return {packageFile("quillory", "new program", 0100755),
                packageFile("QYSystem/Language/CN.LNN", QByteArray(50000, 'L')),
                packageFile("xx.txt", "release notes"),
                packageFile("Upgrade/", {}, 040755)};
    }

    QTemporaryDir dir;
    QString base;
    QString pkg;
};

TEST_F(PackageTest, InstallsEveryCompressionWithPathsAndModes)
{
    // The same members are installed with each of the three compressions in turn.
    for (auto c : {PackageCompression::Deflate, PackageCompression::Bzip2, PackageCompression::Store}) {
        SCOPED_TRACE(int(c));
        ASSERT_TRUE(qytest::makePackage(pkg, goodMembers(), kPassword, c));
        install();
        EXPECT_EQ(qytest::readAll(base + "/quillory"), "new program");
        // Only the owner execute bit is checked: the member's 0100755 must leave the program
        // runnable.
        EXPECT_EQ(modeOf(base + "/quillory") & 0100, 0100);
        EXPECT_EQ(qytest::readAll(base + "/QYSystem/Language/CN.LNN"), QByteArray(50000, 'L'));
        EXPECT_EQ(qytest::readAll(base + "/QYSystem/keep.txt"), "untouched");
        EXPECT_TRUE(QFileInfo(base + "/Upgrade").isDir());
        // Nothing of the staging is left behind.
        for (const QString& name : QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.contains("OrvaneSoftUp-staging") || name.contains(".old-") || name.contains(".new-"))
                << name.toStdString();
        // Restores the old content so the next pass again replaces a file instead of rewriting the
        // same content.
        qytest::writeAll(base + "/quillory", "old program");
    }
}

TEST_F(PackageTest, ReleaseNotesAreFoundAtTheRootOnly)
{
    // A deeper "docs/xx.txt" and a root "XX.TXT" in capitals: only the root entry counts as the
    // release notes, whatever its letter case.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("docs/xx.txt", "deep"), packageFile("XX.TXT", "notes")}, kPassword));
    const auto notes = open().releaseNotes();
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ(notes->path, "XX.TXT");
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("docs/xx.txt", "deep")}, kPassword));
    EXPECT_FALSE(open().releaseNotes().has_value());
}

TEST_F(PackageTest, ReadOnlyTargetIsReplacedAndTheModeKept)
{
    // The target is read-only for its owner; replacing it must still work.
    QFile::setPermissions(base + "/quillory", QFileDevice::ReadOwner);
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("quillory", "new", 0100444)}, kPassword));
    install();
    EXPECT_EQ(qytest::readAll(base + "/quillory"), "new");
    // The member's 0444 mode is kept: no write bit on the installed file.
    EXPECT_EQ(modeOf(base + "/quillory") & 0222, 0);
}

TEST_F(PackageTest, ProgressRunsFromZeroToHundredPerMember)
{
    // A 600000-byte member, so that progress reports more than its start and end.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("big.bin", QByteArray(600000, 'b'))}, kPassword));
    UpdatePackage p = open();
    platform::StagedInstall staging(base);
    QList<int> seen;
    p.extractAll(staging, [&](const QString& name, int percent) {
        EXPECT_EQ(name, "big.bin");
        seen.append(percent);
    });
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), 100);
    // Percentages never go back within a member.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// One refusal case: the error kind expected, and a function that builds the bad package in the
// fixture's pkg path.
struct Refusal {
    const char* what;
    PackageError::Kind kind;
    std::function<void(PackageTest*)> make;
};

TEST_F(PackageTest, RefusedPackagesChangeNothing)
{
    const auto good = [](PackageTest* t) { return t->goodMembers(); };
    const QList<Refusal> cases = {
        {"flipped byte", PackageError::Kind::BadSignature,
         [&](PackageTest* t) {
             ASSERT_TRUE(qytest::makePackage(t->pkg, good(t), kPassword));
             QByteArray b = qytest::readAll(t->pkg);
             // Flips a bit in the middle after signing, so the signature no longer matches the
             // bytes.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 1);
             qytest::writeAll(t->pkg, b);
         }},
        {"signed by another key", PackageError::Kind::BadSignature,
         [&](PackageTest* t) {
             ASSERT_TRUE(qytest::makePackage(t->pkg, good(t), kPassword, PackageCompression::Deflate,
                                             qytest::otherPublisherKey().privatePem));
         }},
        {"no signature", PackageError::Kind::NoSignature,
         [&](PackageTest* t) {
             // Built without a signing key, and any .sig file is removed, so no signature exists
             // at all.
             ASSERT_TRUE(qytest::makePackage(t->pkg, good(t), kPassword, PackageCompression::Deflate, {}));
             QFile::remove(t->pkg + ".sig");
         }},
        {"not a zip", PackageError::Kind::NotPackage,
         [&](PackageTest* t) {
             qytest::writeAll(t->pkg, "this is no archive at all");
             // Re-signed so the signature passes and the archive format itself is what gets
             // refused.
             qytest::resign(t->pkg);
         }},
        {"wrong password", PackageError::Kind::WrongPassword,
         [&](PackageTest* t) { ASSERT_TRUE(qytest::makePackage(t->pkg, good(t), "another password")); }},
        {"member without encryption", PackageError::Kind::WrongPassword,
         [&](PackageTest* t) {
             auto m = good(t);
             // The second member is stored without encryption; this is refused as a password
             // problem.
             m[1].encrypt = false;
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"parent folder", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             auto m = good(t);
             m.append(packageFile("../escaped.txt", "x"));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"parent inside", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             ASSERT_TRUE(qytest::makePackage(t->pkg, {packageFile("QYSystem/../../escaped.txt", "x")}, kPassword));
         }},
        {"backslash parent", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             ASSERT_TRUE(qytest::makePackage(t->pkg, {packageFile("..\\escaped.txt", "x")}, kPassword));
         }},
        {"absolute", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             ASSERT_TRUE(qytest::makePackage(t->pkg, {packageFile("/tmp/escaped.txt", "x")}, kPassword));
         }},
        {"drive", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) { ASSERT_TRUE(qytest::makePackage(t->pkg, {packageFile("C:escaped.txt", "x")}, kPassword)); }},
        {"link", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             auto m = good(t);
             // Mode 0120777 makes this member a symbolic link, here to /etc.
             m.append(packageFile("QYSystem/link", "/etc", 0120777));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"case duplicate", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             auto m = good(t);
             // Differs from the program file only in letter case.
             m.append(packageFile("QUILLORY", "other"));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"a file and a folder of one name", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             auto m = good(t);
             // CN.LNN would have to be both a file and a folder.
             m.append(packageFile("QYSystem/Language/CN.LNN/inner.txt", "x"));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"a file and a folder differing in case", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             auto m = good(t);
             // A folder "Quillory" beside the file of the same name in lower case.
             m.append(packageFile("Quillory/inner.txt", "x"));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword));
         }},
        {"exact duplicate", PackageError::Kind::UnsafeMember,
         [&](PackageTest* t) {
             // The second member's name is patched in the built bytes to equal the first. The
             // package is then re-signed, so only the duplicate check can refuse it.
             auto m = good(t);
             m.append(packageFile("quillorz", "second"));
             ASSERT_TRUE(qytest::makePackage(t->pkg, m, kPassword, PackageCompression::Deflate, {}));
             ASSERT_TRUE(qytest::patchBytes(t->pkg, "quillorz", "quillory"));
             qytest::resign(t->pkg);
         }},
    };
    // Taken once before all cases; every refusal must leave base exactly like this.
    const auto before = snapshot(base);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a package or signature from the previous one.
        QFile::remove(pkg);
        QFile::remove(pkg + ".sig");
        c.make(this);
        try {
            install();
            ADD_FAILURE() << "installed";
        } catch (const PackageError& e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << e.message().toStdString();
            // Every refusal here is blamed on the package, unlike a write failure in the target
            // folder.
            EXPECT_TRUE(e.packageAtFault());
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(snapshot(base), before);
        // No path escaped the program folder into the temporary root.
        EXPECT_FALSE(QFile::exists(dir.filePath("escaped.txt")));
    }
}

TEST_F(PackageTest, DamagedMemberIsFoundBeforeAnythingIsInstalled)
{
    // A package signed as it is, but with a member whose encrypted bytes were changed before signing.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("a.txt", "first"), packageFile("b.bin", QByteArray(20000, 'z'))},
                                    kPassword, PackageCompression::Store, {}));
    QByteArray b = qytest::readAll(pkg);
    // The first match of the name is in the member's local header, which comes before its data.
    // With Store and 20000 bytes of data, 200 bytes further on lands inside the encrypted content.
    const qsizetype at = b.indexOf("b.bin") + 200; // inside the second member's data
    b[at] = char(b[at] ^ 0x55);
    qytest::writeAll(pkg, b);
    // Re-signing hides the change from the signature check, so the member check must find it.
    qytest::resign(pkg);
    const auto before = snapshot(base);
    try {
        install();
        ADD_FAILURE() << "installed";
    } catch (const PackageError& e) {
        EXPECT_EQ(int(e.kind()), int(PackageError::Kind::DamagedMember)) << e.message().toStdString();
    }
    // The damage is found before the commit, so nothing in base changed, not even the first
    // member.
    EXPECT_EQ(snapshot(base), before);
}

TEST_F(PackageTest, FailedCommitPutsEverythingBack)
{
    // "zz" is a folder in the target, so the last member cannot be written; the earlier ones are undone.
    QDir().mkpath(base + "/zz");
    // The third member cannot be written over the folder "zz", while the first two could be.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("quillory", "new"), packageFile("new/dir/file.txt", "n"),
                                          packageFile("zz", "a file over a folder")},
                                    kPassword));
    const auto before = snapshot(base);
    try {
        install();
        ADD_FAILURE() << "installed";
    } catch (const PackageError& e) {
        EXPECT_EQ(int(e.kind()), int(PackageError::Kind::WriteFailed));
        // A write failure is caused by the target folder, not the package.
        EXPECT_FALSE(e.packageAtFault());
    }
    // The snapshot includes the old program content, so replaced files must be restored, and
    // new/dir must not remain.
    EXPECT_EQ(snapshot(base), before);
}

// Write bits for group and others are cleared from the package's modes: 0777 & ~022 = 0755 and
// 0664 & ~022 = 0644.
TEST_F(PackageTest, NothingIsInstalledWritableByOthers)
{
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("open/", {}, 040777), packageFile("open/all.txt", "x", 0100777),
                                          packageFile("group.txt", "g", 0100664)},
                                    kPassword));
    install();
    EXPECT_EQ(modeOf(base + "/open"), 0755);
    EXPECT_EQ(modeOf(base + "/open/all.txt"), 0755);
    EXPECT_EQ(modeOf(base + "/group.txt"), 0644);
}

// The staged files are checked against the installed folder before anything moves.
TEST_F(PackageTest, ClashesWithTheInstalledFolderAreFoundBeforeTheCommit)
{
    struct Case {
        const char* what;
        QList<platform::PackageSource> members;
    };
    // An existing folder, so that a file member of the same name clashes with it.
    QDir().mkpath(base + "/afolder");
    const QList<Case> cases = {
        {"a file over a folder", {packageFile("afolder", "x")}},
        {"a folder over a file", {packageFile("quillory/", {}, 040755)}},
        {"a file below a file", {packageFile("quillory/inner.txt", "x")}},
    };
    const auto before = snapshot(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qytest::makePackage(pkg, c.members, kPassword));
        UpdatePackage p = open();
        // extractAll accepts these members; only checkTargets compares them with what is already
        // in base.
        platform::StagedInstall staging(base);
        p.extractAll(staging);
        try {
            staging.checkTargets();
            ADD_FAILURE() << "accepted";
        } catch (const PackageError& e) {
            EXPECT_EQ(int(e.kind()), int(PackageError::Kind::UnsafeMember)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(snapshot(base), before);
    // A package that fits passes.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("afolder/new.txt", "n"), packageFile("quillory", "new")}, kPassword));
    UpdatePackage p = open();
    platform::StagedInstall staging(base);
    p.extractAll(staging);
    EXPECT_NO_THROW(staging.checkTargets());
}

TEST_F(PackageTest, VersionTextIsTheFirstLineOfItsMember)
{
    // Only the first line counts, with spaces trimmed and a "\r\n" ending accepted; a single line
    // without a newline also works.
    const QList<QPair<QByteArray, QString>> cases = {{"1.3.0\n", "1.3.0"}, {" v2.0 \r\nmore", "v2.0"}, {"7", "7"}};
    for (const auto& [content, text] : cases) {
        ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("QYSystem/PackageVersion.txt", content)}, kPassword));
        EXPECT_EQ(open().versionText(), std::optional<QString>(text));
    }
    // No version member gives no value, not an error.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("other.txt", "1.3.0")}, kPassword));
    EXPECT_FALSE(open().versionText().has_value());
    // A single 1000-character line is refused as a version instead of being returned.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("QYSystem/PackageVersion.txt", QByteArray(1000, '1'))}, kPassword));
    EXPECT_THROW(open().versionText(), PackageError);
}

// checkMemberName turns backslashes into slashes and a trailing slash into a folder flag, and
// refuses every other case with a reason. "ab:c/d" is accepted while "a:b/c" is refused: only a
// single character before the colon reads as a drive.
TEST(PackageMemberName, NormalisesAndRefuses)
{
    struct Case {
        const char* raw;
        const char* path; // nullptr: refused
        bool directory;
    } cases[] = {
        {"quillory", "quillory", false},
        {"QYSystem/Language/CN.LNN", "QYSystem/Language/CN.LNN", false},
        {"QYSystem\\Skinlist\\a.see", "QYSystem/Skinlist/a.see", false},
        {"Upgrade/", "Upgrade", true},
        {"ab:c/d", "ab:c/d", false},
        {"a:b/c", nullptr, false},
        {"", nullptr, false},
        {"/abs", nullptr, false},
        {"\\abs", nullptr, false},
        {"C:/x", nullptr, false},
        {"c:x", nullptr, false},
        {"..", nullptr, false},
        {"a/../b", nullptr, false},
        {"./a", nullptr, false},
        {"a//b", nullptr, false},
        {"a/./b", nullptr, false},
        {"a\nb", nullptr, false},
        {"\xff\xfe", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        QString why;
        const auto n = platform::checkMemberName(QByteArray(c.raw), &why);
        if (!c.path) {
            EXPECT_FALSE(n.has_value());
            EXPECT_FALSE(why.isEmpty());
        } else {
            ASSERT_TRUE(n.has_value()) << why.toStdString();
            EXPECT_EQ(n->path, QString::fromUtf8(c.path));
            EXPECT_EQ(n->directory, c.directory);
        }
    }
    // A 1100-character name is refused for its length alone.
    EXPECT_FALSE(platform::checkMemberName(QByteArray(1100, 'a')).has_value());
}

} // namespace

namespace {

// A changed byte anywhere in a member's encrypted data or in its authentication code is found when the
// package is opened, however small the member and however it is compressed (a member under 20 bytes
// carries no CRC, and a compressed stream can end before the code is read).
TEST_F(PackageTest, EveryMemberIsAuthenticated)
{
    struct Case {
        const char* what;
        QByteArray content;
        PackageCompression compression;
    } cases[] = {
        {"5 bytes deflated", "small", PackageCompression::Deflate},
        {"19 bytes deflated", "nineteen bytes long", PackageCompression::Deflate},
        {"19 bytes stored", "nineteen bytes long", PackageCompression::Store},
        {"19 bytes bzip2", "nineteen bytes long", PackageCompression::Bzip2},
        {"5000 bytes deflated", QByteArray(5000, 'd'), PackageCompression::Deflate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built without a signing key; the helper re-signs each damaged copy.
        ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("a.txt", c.content)}, kPassword, c.compression, {}));
        const QByteArray good = qytest::readAll(pkg);
        // The offset and length of a member's stored data, starting with its salt and password
        // check.
        const auto [start, length] = qytest::memberDataSpan(good, "a.txt");
        ASSERT_GT(start, 0);
        int refused = 0;
        // Every byte after the salt and password check, up to the end of the data, is flipped in
        // its own copy of the package.
        for (qint64 at = start + kSaltAndVerifier; at < start + length; ++at) {
            SCOPED_TRACE("byte " + std::to_string(at - start) + " of " + std::to_string(length));
            if (damagedMemberWithByteChanged(good, at))
                ++refused;
        }
        // Each of those bytes must be refused as a damaged member. For example, a 5-byte member's
        // data has length − 18 bytes, and every one of them counts.
        EXPECT_EQ(refused, length - kSaltAndVerifier);
        // Puts the untouched package back to show the good package still opens.
        qytest::writeAll(pkg, good);
        qytest::resign(pkg);
        EXPECT_NO_THROW(open());
    }
}

// The salt and password check of one member changed, while the other members open with the password:
// the member is damaged, the password is right.
TEST_F(PackageTest, ChangedSaltOrPasswordCheckIsADamagedMember)
{
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("a.txt", "first member"), packageFile("b.txt", "second member")},
                                    kPassword, PackageCompression::Deflate, {}));
    const QByteArray good = qytest::readAll(pkg);
    for (const char* member : {"a.txt", "b.txt"}) {
        const auto [start, length] = qytest::memberDataSpan(good, member);
        ASSERT_GT(start, 0);
        // Only the first 18 bytes: the salt and the password check.
        for (qint64 at = start; at < start + kSaltAndVerifier; ++at) {
            SCOPED_TRACE(QString("%1, byte %2").arg(member).arg(at - start).toStdString());
            // Every flipped byte must be refused as DamagedMember, since the helper records a
            // failure otherwise. The message must name the member it found.
            const std::optional<QString> message = damagedMemberWithByteChanged(good, at);
            if (message) {
                EXPECT_TRUE(message->contains(QString::fromUtf8(member))) << message->toStdString();
            }
        }
    }
}

// The journal as this build writes it, by hand: a committed install replacing one file and adding a
// folder with a file in it is finished, and nothing is left beside the files.
TEST_F(PackageTest, CommittedJournalIsFinishedByTheNextStart)
{
    // The staging folder name and the ".new-" files share one suffix; the new files already sit
    // beside their targets, as a commit cut short would leave them.
    const QString staging = base + "/.OrvaneSoftUp-staging-Ab12Cd";
    QDir().mkpath(staging);
    QDir().mkpath(base + "/fresh");
    qytest::writeAll(base + "/quillory.new-Ab12Cd", "new program");
    qytest::writeAll(base + "/fresh/notes.txt.new-Ab12Cd", "notes");
    struct stat program;
    struct stat folder;
    // lstat gives the device and inode of the file being replaced and of the new folder, so
    // recovery can tell whether they are still the same objects.
    ASSERT_EQ(::lstat(QFile::encodeName(base + "/quillory").constData(), &program), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(base + "/fresh").constData(), &folder), 0);
    const auto sha = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); };
    // Format: a header, a folder line with dev:ino and path, a file line with the old file's
    // dev:ino:size:mtime in ns and the new size:SHA-256, and "-" for a file that did not exist
    // before. "old program" and "new program" are both 11 bytes, and "notes" is 5.
    const QByteArray journal = "OrvaneSoftUp commit 2\n"
                               "folder " + QByteArray::number(folder.st_dev) + ':' + QByteArray::number(folder.st_ino) + " fresh\n"
                               "file " + QByteArray::number(program.st_dev) + ':' + QByteArray::number(program.st_ino) + ":11:"
                               + QByteArray::number(qint64(program.st_mtim.tv_sec) * 1000000000 + program.st_mtim.tv_nsec)
                               + " 11:" + sha("new program") + " quillory\n"
                               "file - 5:" + sha("notes") + " fresh/notes.txt\n";
    qytest::writeAll(staging + "/journal", journal);
    // An empty "committed" marker beside the journal says the commit had started.
    qytest::writeAll(staging + "/committed", {});
    QStringList notices;
    // recover is expected to report 1 here and to give no notices.
    EXPECT_EQ(platform::StagedInstall::recover(base, &notices), 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join("\n").toStdString();
    auto expected = QMap<QString, QByteArray>{{"quillory", "new program"}, {"QYSystem/", {}}, {"QYSystem/keep.txt", "untouched"},
                                              {"fresh/", {}}, {"fresh/notes.txt", "notes"}};
    // Exactly these entries: the ".new-" files were moved into place, and neither they nor the
    // staging folder remain.
    EXPECT_EQ(snapshot(base), expected);
}

// The package an install came from goes once the install is in: after the commit, or when the next start
// finishes a commit a crash cut short; a file that is no longer the one named (replaced meanwhile) stays.
TEST_F(PackageTest, TheFilesNamedToGoOnceInstalledGoOnlyAsTheFilesTheyWere)
{
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("a.txt", "a")}, kPassword));
    {
        UpdatePackage p = open();
        platform::StagedInstall staging(base);
        p.extractAll(staging);
        // A path that does not exist, passed next, is accepted and causes no error.
        staging.removeOnceInstalled(pkg);
        staging.removeOnceInstalled(pkg + ".missing");
        staging.commit();
    }
    EXPECT_EQ(qytest::readAll(base + "/a.txt"), "a");
    // The package file is gone once the commit is in.
    EXPECT_FALSE(QFile::exists(pkg));

    // Recovery of a committed journal: the file as named goes, the one replaced since stays.
    const QString staging = base + "/.OrvaneSoftUp-staging-Ab12Cd";
    QDir().mkpath(staging);
    const QString spent = dir.filePath("spent.pkq");
    const QString replaced = dir.filePath("replaced.pkq");
    qytest::writeAll(spent, "spent");
    qytest::writeAll(replaced, "replaced");
    // Builds a removal line of dev:ino:size:mtime in ns, followed by the path in hex, so any name
    // can be written on one line.
    const auto removal = [](const QString& path) {
        struct stat st;
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        return "remove " + QByteArray::number(st.st_dev) + ':' + QByteArray::number(st.st_ino) + ':'
               + QByteArray::number(qint64(st.st_size)) + ':'
               + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + ' '
               + path.toUtf8().toHex() + '\n';
    };
    const QByteArray journal = "OrvaneSoftUp commit 2\n" + removal(spent) + removal(replaced);
    // Rewriting the file after its line is made changes its identity: the size goes from 8 to 12
    // bytes, and the inode may change too.
    QFile::remove(replaced);
    qytest::writeAll(replaced, "another file");
    qytest::writeAll(staging + "/journal", journal);
    qytest::writeAll(staging + "/committed", {});
    QStringList notices;
    EXPECT_EQ(platform::StagedInstall::recover(base, &notices), 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(spent));
    EXPECT_EQ(qytest::readAll(replaced), "another file");
    // Recovery also removes the staging folder once it is done.
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// Only the exact name is the version member: another letter case would install as another file.
TEST_F(PackageTest, VersionMemberInAnotherCaseIsRefused)
{
    // Letter case differs from the exact name; each variant is refused as a wrong version instead
    // of being installed as a separate file.
    for (const char* name : {"qysystem/packageversion.txt", "QYSystem/packageVersion.txt", "QYSYSTEM/PACKAGEVERSION.TXT"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(qytest::makePackage(pkg, {packageFile(name, "1.3.0\n")}, kPassword));
        try {
            open().versionText();
            ADD_FAILURE() << "taken as the version";
        } catch (const PackageError& e) {
            EXPECT_EQ(int(e.kind()), int(PackageError::Kind::WrongVersion)) << e.message().toStdString();
        }
    }
}

// The version member moves into place after every other file, so the folder records a version only
// once all of its files are in.
TEST_F(PackageTest, VersionMemberIsCommittedLast)
{
    // The version member sits between two ordinary members in the package.
    ASSERT_TRUE(qytest::makePackage(pkg, {packageFile("a.txt", "a"), qytest::versionMember("1.3.0"), packageFile("z.txt", "z")},
                                    kPassword));
    UpdatePackage p = open();
    platform::StagedInstall staging(base);
    p.extractAll(staging);
    // files() gives the order of the commit: the version member comes after both others,
    // regardless of its place in the package.
    EXPECT_EQ(staging.files(), QStringList({"a.txt", "z.txt", "QYSystem/PackageVersion.txt"}));
    staging.commit();
    EXPECT_EQ(qytest::readAll(base + "/QYSystem/PackageVersion.txt"), "1.3.0\n");
}

} // namespace
