/*
 * Changes one key of an INI file by editing its raw lines. load reads the file and splitLines cuts
 * it into lines that keep their own line ends, with any leading mark held apart. find decodes each
 * line only to compare names, and the caller then replaces, inserts or removes a single raw line.
 * save writes the mark and the lines back atomically, so every untouched line keeps its bytes.
 */
#include "ProfileWriter.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Text.h"

#include <QList>
#include <optional>

namespace updater {

namespace {

// The file as lines of raw bytes, each with its line end, and the encoding to write new lines in.
struct ProfileLines {
    // Set only by the UTF-16 LE mark; without it lines are 8-bit text.
    bool utf16 = false;
    // Removed from the lines by splitLines and written back first by save.
    QByteArray mark;
    QList<QByteArray> lines; // raw bytes including the line end

    QString decode(const QByteArray& raw) const
    {
        return platform::trimBlanks(utf16 ? platform::fromUtf16Le(raw) : platform::fromAnsi(raw));
    }
    QByteArray encode(const QString& text) const
    {
        // The two-byte mark that the conversion adds is dropped, so a new line carries no mark of
        // its own.
        return utf16 ? platform::toUtf16LeWithBom(text).mid(2) : platform::toAnsi(text);
    }
    QByteArray lineEnd() const { return encode(QStringLiteral("\r\n")); }
    bool endsWithLineEnd(const QByteArray& raw) const
    {
        // In UTF-16 LE a CR or LF is its byte followed by a zero byte.
        return utf16 ? raw.endsWith(QByteArray("\n\0", 2)) || raw.endsWith(QByteArray("\r\0", 2))
                     : raw.endsWith('\n') || raw.endsWith('\r');
    }
};

// Example in 8-bit text: "a\r\nb\rc" gives the lines "a\r\n", "b\r" and "c".
ProfileLines splitLines(const QByteArray& bytes)
{
    ProfileLines p;
    QByteArray body = bytes;
    if (body.startsWith("\xFF\xFE")) {
        p.utf16 = true;
        p.mark = body.left(2);
    } else if (body.startsWith("\xEF\xBB\xBF")) {
        p.mark = body.left(3);
    }
    body.remove(0, p.mark.size());
    const int unit = p.utf16 ? 2 : 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i + unit <= body.size(); i += unit) {
        const char c = body[i];
        // A UTF-16 unit whose second byte is not zero is some other character whose low byte only
        // looks like CR or LF.
        const bool high = unit == 2 && body[i + 1] != 0;
        if (high || (c != '\r' && c != '\n'))
            continue;
        qsizetype end = i + unit;
        // A CR followed by LF makes one line end, not two lines.
        if (c == '\r' && end + unit <= body.size() && body[end] == '\n' && (unit == 1 || body[end + 1] == 0))
            end += unit;
        p.lines.append(body.mid(start, end - start));
        start = end;
        // The loop adds unit again, so the scan resumes at end.
        i = end - unit;
    }
    // Trailing text with no line end is still a line.
    if (start < body.size())
        p.lines.append(body.mid(start));
    return p;
}

QString stripLineEnd(const QString& s)
{
    QString t = s;
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

// Tab, CR and LF count as control characters too.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

void checkNames(const QString& section, const QString& key)
{
    const QString s = platform::trimBlanks(section), k = platform::trimBlanks(key);
    if (s.isEmpty() || hasControl(section) || section.contains(u']'))
        throw SettingsError(QStringLiteral("无法写入节名“%1”。").arg(section));
    // A key starting with ";" would read back as a comment, and one starting with "[" as a section
    // header.
    if (k.isEmpty() || hasControl(key) || key.contains(u'=') || k.startsWith(u';') || k.startsWith(u'['))
        throw SettingsError(QStringLiteral("无法写入键名“%1”。").arg(key));
}

struct Place {
    std::optional<qsizetype> header;  // the section's line
    std::optional<qsizetype> key;     // the key's line within it
    qsizetype insertAt = 0;           // after the section's last key or value line
};

// Only the first section with the name is searched: the next header after it ends the scan.
// insertAt follows the section's last non-empty line, comments included, so blank lines between
// sections stay below a new key. Example: "[a]", "x=1", "", "[b]" gives header 0 and insertAt 2.
Place find(const ProfileLines& p, const QString& section, const QString& key)
{
    Place place;
    bool inSection = false;
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        const QString line = stripLineEnd(p.decode(p.lines[i]));
        if (line.startsWith(u'[')) {
            if (inSection)
                break;
            const qsizetype close = line.indexOf(u']');
            // A header with no "]" takes the rest of the line as its name.
            const QString name = platform::trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            if (name.compare(platform::trimBlanks(section), Qt::CaseInsensitive) == 0) {
                inSection = true;
                place.header = i;
                place.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection || line.isEmpty())
            continue;
        place.insertAt = i + 1;
        const qsizetype eq = line.indexOf(u'=');
        if (!place.key && !line.startsWith(u';') && eq >= 0
            && platform::trimBlanks(line.left(eq)).compare(platform::trimBlanks(key), Qt::CaseInsensitive) == 0)
            place.key = i;
    }
    return place;
}

// Any status other than Ok or Unreadable counts as no file, which gives no lines.
ProfileLines load(const QString& path, bool* exists)
{
    QByteArray bytes;
    QString error;
    const platform::ReadStatus status = platform::readWholeFile(path, bytes, &error);
    if (status == platform::ReadStatus::Unreadable)
        throw SettingsError(QStringLiteral("无法读取设置文件“%1”：%2").arg(path, error));
    *exists = status == platform::ReadStatus::Ok;
    return splitLines(bytes);
}

void save(const QString& path, const ProfileLines& p)
{
    QString error;
    // Lines are joined with nothing between them because each one carries its own line end.
    if (!platform::writeFileAtomic(path, p.mark + p.lines.join(), &error))
        throw SettingsError(QStringLiteral("无法写入设置文件“%1”：%2").arg(path, error));
}

} // namespace

void writeProfileString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    checkNames(section, key);
    if (hasControl(value))
        throw SettingsError(QStringLiteral("“%1”的值含有换行符或控制字符。").arg(key));
    bool exists = false;
    ProfileLines p = load(path, &exists);
    // The key is written trimmed, the value as given.
    const QByteArray line = p.encode(platform::trimBlanks(key) + u'=' + value) + p.lineEnd();
    const Place place = find(p, section, key);
    if (place.key) {
        p.lines[*place.key] = line;
    } else {
        const qsizetype at = place.header ? place.insertAt : p.lines.size();
        // When appending after a last line with no line end, one is added first so the two lines
        // stay apart.
        if (at == p.lines.size() && !p.lines.isEmpty() && !p.endsWithLineEnd(p.lines.last()))
            p.lines.last() += p.lineEnd();
        if (place.header) {
            p.lines.insert(place.insertAt, line);
        } else {
            // A missing section is added at the end of the file, with the key below it.
            p.lines.append(p.encode(u'[' + platform::trimBlanks(section) + u']') + p.lineEnd());
            p.lines.append(line);
        }
    }
    save(path, p);
}

void deleteProfileKey(const QString& path, const QString& section, const QString& key)
{
    checkNames(section, key);
    bool exists = false;
    ProfileLines p = load(path, &exists);
    // A missing file is not created just to delete from it.
    if (!exists)
        return;
    const Place place = find(p, section, key);
    if (!place.key)
        return;
    p.lines.removeAt(*place.key);
    save(path, p);
}

} // namespace updater
