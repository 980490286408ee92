// qypack: makes and checks update packages for the updater (see docs/publishing.md).
//   qypack keygen PRIVATE.pem PUBLIC.pem
//   qypack build [--version TEXT] [--password TEXT] [--bzip2 | --store] [--key PRIVATE.pem] FOLDER PACKAGE
//   qypack sign --key PRIVATE.pem PACKAGE
//   qypack verify --pubkey PUBLIC.pem [--password TEXT] PACKAGE
// A package holds the files of FOLDER with their paths relative to it, AES-256 encrypted with the archive
// password (the updater's default unless given) and deflated (or bzip2-compressed, or stored), and names
// its version in the member "QYSystem/PackageVersion.txt" (from --version, or the folder's own file).
#include "platform/net/Ed25519.h"
#include "platform/net/PackageMemberName.h"
#include "platform/net/PackageWriter.h"
#include "platform/net/UpdatePackage.h"
#include "updater/UpdaterNames.h"
#include "updater/VersionRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Prints the command summary to stderr and returns exit code 2, which sets usage errors apart from
// failures (1) and success (0).
int usage()
{
    std::fprintf(stderr,
                 "usage:\n"
                 "  qypack keygen PRIVATE.pem PUBLIC.pem\n"
                 "  qypack build [--version TEXT] [--password TEXT] [--bzip2 | --store] [--key PRIVATE.pem] FOLDER PACKAGE\n"
                 "  qypack sign --key PRIVATE.pem PACKAGE\n"
                 "  qypack verify --pubkey PUBLIC.pem [--password TEXT] PACKAGE\n");
    return 2;
}

// Reports a failure on stderr with the tool's prefix and returns exit code 1, so callers can write
// "return fail(...)".
int fail(const QString& message)
{
    std::fprintf(stderr, "qypack: %s\n", qPrintable(message));
    return 1;
}

// Reads the whole file into out. It returns false when the file cannot be opened, or when the read
// leaves an error on the device.
bool readFile(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Writes through QSaveFile, so the target only takes the new bytes when commit succeeds. A short
// write returns false before commit and leaves any existing file unchanged.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.setPermissions(perms);
    return f.commit();
}

// Every command is parsed into the same struct. Options a command does not use are accepted and
// ignored.
struct Options {
    QString password = updater::kDefaultArchivePassword;
    QString key;
    QString pubkey;
    QString version;
    platform::PackageCompression compression = platform::PackageCompression::Deflate;
    QStringList positional;
    // Cleared by parse on an unknown "--" option or on an option that lacks its value. main then
    // prints usage.
    bool ok = true;
};

Options parse(const QStringList& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the option's value and moves i past it. For example,
        // ["--key", "k.pem", "pkg"] gives key "k.pem" and positional ["pkg"]. A trailing "--key"
        // clears ok and yields an empty value.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                o.ok = false;
                return {};
            }
            return args[++i];
        };
        // A repeated option keeps its last value. Of --bzip2 and --store, the later one wins.
        if (a == u"--password")
            o.password = value();
        else if (a == u"--key")
            o.key = value();
        else if (a == u"--pubkey")
            o.pubkey = value();
        else if (a == u"--version")
            o.version = value();
        else if (a == u"--bzip2")
            o.compression = platform::PackageCompression::Bzip2;
        else if (a == u"--store")
            o.compression = platform::PackageCompression::Store;
        else if (a.startsWith(u"--"))
            o.ok = false;
        else
            o.positional.append(a);
    }
    return o;
}

// The members for every file and folder below root, in name order. Links are refused.
bool collect(const QString& folder, QList<platform::PackageSource>& out, QString& error)
{
    // Absolute, so that member names are relative to the folder itself, however it was named.
    const QString root = QFileInfo(folder).absoluteFilePath();
    QDir base(root);
    QStringList paths;
    // Hidden and system entries are included so the package matches the folder exactly.
    // Subdirectories makes the walk recursive.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    // Every path shares the root prefix, so sorting full paths orders them by relative name. A
    // folder sorts before its contents, because its path is a prefix of theirs.
    paths.sort();
    for (const QString& path : std::as_const(paths)) {
        const QFileInfo fi(path);
        QString name = base.relativeFilePath(path);
        struct stat st;
        // lstat rather than QFileInfo, so a link is seen as a link and not as its target.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        if (S_ISLNK(st.st_mode) || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            error = QStringLiteral("%1 is no plain file or folder").arg(path);
            return false;
        }
        // Folder members are told apart by a trailing slash, and the name check sees them in that
        // form.
        if (S_ISDIR(st.st_mode))
            name += u'/';
        QString why;
        if (!platform::checkMemberName(name.toUtf8(), &why)) {
            error = QStringLiteral("%1: %2").arg(path, why);
            return false;
        }
        platform::PackageSource s;
        s.name = name;
        // Keeps the file-type bits and the rwx bits and drops setuid, setgid and sticky. For
        // example, 0104755 becomes 0100755.
        s.unixMode = quint32(st.st_mode) & (S_IFMT | 0777);
        // Only regular files get a source path. Folders carry no content.
        if (S_ISREG(st.st_mode))
            s.sourceFile = path;
        out.append(s);
    }
    return true;
}

int keygen(const Options& o)
{
    if (o.positional.size() != 2)
        return usage();
    const platform::Ed25519KeyPair pair = platform::generateEd25519KeyPair();
    // An empty private key is taken as failure of key generation.
    if (pair.privatePem.isEmpty())
        return fail(QStringLiteral("cannot make a key pair"));
    // The private key is written owner-only (0600) and the public key world-readable (0644).
    if (!writeFile(o.positional[0], pair.privatePem, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write %1").arg(o.positional[0]));
    if (!writeFile(o.positional[1], pair.publicPem,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return fail(QStringLiteral("cannot write %1").arg(o.positional[1]));
    return 0;
}

int sign(const QString& keyFile, const QString& package)
{
    QByteArray key;
    if (!readFile(keyFile, key))
        return fail(QStringLiteral("cannot read the key %1").arg(keyFile));
    QString error;
    if (!platform::signPackageFile(package, key, &error))
        return fail(error);
    // On success, prints the package path followed by the signature suffix.
    std::printf("%s\n", qPrintable(package + platform::UpdatePackage::kSignatureSuffix));
    return 0;
}

// The first line of a version text, blanks trimmed.
QString versionLine(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // When there is no line break, indexOf returns -1 and left(-1) keeps the whole text. For
    // example, "1.2.3\r\n" gives "1.2.3", and " 4.0 " gives "4.0".
    return text.left(text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")))).trimmed();
}

// Makes sure the package names its version: the folder's own version file, or one made from --version.
bool addVersion(const Options& o, const QString& folder, QList<platform::PackageSource>& members, QString& error)
{
    // If the folder has its own version member, collect has already added it. It is only read
    // here, to check it.
    const QString own = QDir(folder).filePath(platform::UpdatePackage::kVersionMember);
    QString text = o.version.trimmed();
    if (QFileInfo::exists(own)) {
        QByteArray bytes;
        if (!readFile(own, bytes)) {
            error = QStringLiteral("cannot read %1").arg(own);
            return false;
        }
        // Giving --version as well is allowed only when it equals the first line of the folder's
        // file.
        if (!text.isEmpty() && versionLine(bytes) != text) {
            error = QStringLiteral("%1 names version \"%2\", not \"%3\"").arg(own, versionLine(bytes), text);
            return false;
        }
        text = versionLine(bytes);
    } else if (!text.isEmpty()) {
        // With no version file in the folder, a member is made from --version, ending in a
        // newline. It is appended after the sorted members.
        members.append({platform::UpdatePackage::kVersionMember, text.toUtf8() + "\n"});
    } else {
        error = QStringLiteral("a package must name its version: give --version or put it in %1")
                    .arg(platform::UpdatePackage::kVersionMember);
        return false;
    }
    // The check applies whichever way the version text was found.
    if (!updater::versionNumber(text)) {
        error = QStringLiteral("\"%1\" is no version number (points and letters v removed, a whole number must remain)")
                    .arg(text);
        return false;
    }
    return true;
}

int build(const Options& o)
{
    if (o.positional.size() != 2)
        return usage();
    const QString folder = o.positional[0];
    const QString package = o.positional[1];
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is no folder").arg(folder));
    QList<platform::PackageSource> members;
    QString error;
    // The order matters: collect runs first, so addVersion appends its generated member after the
    // folder's members. Both report through the same error string.
    if (!collect(folder, members, error) || !addVersion(o, folder, members, error))
        return fail(error);
    if (!platform::writePackage(package, members, o.password.toUtf8(), o.compression, &error))
        return fail(error);
    std::printf("%s: %lld members\n", qPrintable(package), static_cast<long long>(members.size()));
    // Signing happens only with --key. Its exit code becomes build's result, so a failed signature
    // fails the build even though the package was written.
    return o.key.isEmpty() ? 0 : sign(o.key, package);
}

int verify(const Options& o)
{
    if (o.positional.size() != 1 || o.pubkey.isEmpty())
        return usage();
    QByteArray pub;
    if (!readFile(o.pubkey, pub))
        return fail(QStringLiteral("cannot read the key %1").arg(o.pubkey));
    // UpdatePackage::open reports failures by throwing PackageError, which is turned into exit
    // code 1 below.
    try {
        const auto package = platform::UpdatePackage::open(o.positional[0], pub, o.password.toUtf8());
        // Lists each member as its path (with a slash for folders), its mode in octal and its
        // size.
        for (const platform::PackageMember& m : package.members())
            std::printf("%s%s %llo %lld\n", qPrintable(m.path), m.directory ? "/" : "",
                        static_cast<unsigned long long>(m.mode), static_cast<long long>(m.size));
        const std::optional<QString> version = package.versionText();
        // A package whose signature and password check out still fails when it names no usable
        // version.
        if (!version)
            return fail(QStringLiteral("the package names no version (%1 is missing)").arg(platform::UpdatePackage::kVersionMember));
        const std::optional<qint32> number = updater::versionNumber(*version);
        if (!number)
            return fail(QStringLiteral("the package's version \"%1\" is no version number").arg(*version));
        std::printf("version %s (%d)\n", qPrintable(*version), int(*number));
        std::printf("signature and password good\n");
        return 0;
    } catch (const platform::PackageError& e) {
        return fail(e.message());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name. The first remaining argument is the command, and the rest go to
    // parse.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    const Options o = parse(args);
    if (!o.ok)
        return usage();
    if (command == u"keygen")
        return keygen(o);
    if (command == u"build")
        return build(o);
    if (command == u"sign")
        return o.positional.size() == 1 && !o.key.isEmpty() ? sign(o.key, o.positional[0]) : usage();
    if (command == u"verify")
        return verify(o);
    return usage();
}
