/*
 * Checks a raw archive member name and turns it into a relative, '/'-separated path with a folder
 * flag, giving the first refusal through the optional reason. The byte length is checked before
 * decoding, and backslashes become '/' before the absolute-path, drive and component checks, so
 * "\\etc" and "a\\..\\b" are refused like "/etc" and "a/../b". memberNameKey gives the case-folded
 * key under which normalised paths are compared.
 */
#include "PackageMemberName.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace platform {

namespace {
constexpr int kMaxNameBytes = 1024;

bool isDrivePrefix(const QString& component)
{
    // Only an ASCII letter followed by ':' counts, so "C:" and "c:x" are refused while "é:x"
    // passes.
    return component.size() >= 2 && component.at(1) == u':' && component.at(0).isLetter()
           && component.at(0).unicode() < 128;
}
} // namespace

std::optional<MemberName> checkMemberName(const QByteArray& rawUtf8, QString* reason)
{
    auto refuse = [&](const QString& why) -> std::optional<MemberName> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (rawUtf8.isEmpty())
        return refuse(QStringLiteral("成员名为空"));
    // The limit is on raw bytes, not characters: 1025 bytes are refused.
    if (rawUtf8.size() > kMaxNameBytes)
        return refuse(QStringLiteral("成员名过长"));
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString name = decode(rawUtf8);
    if (decode.hasError())
        return refuse(QStringLiteral("成员名不是 UTF-8 文本"));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("成员名含有控制字符"));
    }
    // Done before the leading-separator check, so a name starting with "\\" is refused as
    // absolute.
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/'))
        return refuse(QStringLiteral("成员名“%1”是绝对路径").arg(name));
    MemberName out;
    // Only one trailing separator is removed: "a//" leaves "a/", whose empty last component is
    // refused below.
    if (name.endsWith(u'/')) {
        out.directory = true;
        name.chop(1);
    }
    const QStringList parts = name.split(u'/');
    if (isDrivePrefix(parts.first()))
        return refuse(QStringLiteral("成员名“%1”带有盘符").arg(name));
    for (const QString& p : parts) {
        if (p.isEmpty() || p == u"." || p == u"..")
            return refuse(QStringLiteral("成员名“%1”超出了文件夹").arg(name));
    }
    out.path = name;
    return out;
}

QString memberNameKey(const QString& normalisedPath)
{
    // Case folding makes "Readme.TXT" and "readme.txt" one key.
    return normalisedPath.toCaseFolded();
}

} // namespace platform
