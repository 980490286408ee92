#include "platform/core/IniFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/Text.h"

#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

QString folded(const QString& name) { return name.toCaseFolded(); }

// What one line of the file is to the reader.
struct Line {
    enum Kind { Ignored, SectionName, KeyValue } kind = Ignored;
    QStringView name;
    QStringView value;
};

Line parseLine(QStringView raw)
{
    const QStringView line = trimBlanks(raw);
    if (line.isEmpty() || line.front() == u';')
        return {};
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2)
        return {Line::SectionName, trimBlanks(line.mid(1, line.size() - 2)), {}};
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return {};
    const QStringView key = trimBlanks(line.left(eq));
    if (key.isEmpty())
        return {};
    return {Line::KeyValue, key, trimBlanks(line.mid(eq + 1))};
}

// Line breaks would split the entry; a NUL makes the reader take the whole file as not understood.
bool holdsUnstorable(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

// Calls take(line) for every line; lines end at CR LF, LF or CR.
template <class F>
void forEachLine(QStringView text, F take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            take(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        take(text.mid(start));
}

bool holdsZeroByte(const QByteArray& bytes) { return bytes.contains('\0'); }

QString fromUtf16Be(const QByteArray& bytes)
{
    const qsizetype units = bytes.size() / 2; // a trailing odd byte is dropped
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromBigEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

// How the file's bytes are taken.
struct Decoded {
    QString text;
    // Without a mark and holding zero bytes: UTF-16 little-endian is the only reading that can be text,
    // and it counts only when it gives entries.
    bool utf16Guess = false;
};

// The file's text; nullopt when its bytes are no text in the encoding they show. UTF-16 is read code unit
// by code unit, as it stands: a trailing odd byte is dropped and a lone surrogate stays in its value.
// Bytes without a mark that hold no zero byte are 8-bit text (no UTF-16 text of an INI file lacks them).
std::optional<Decoded> decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Decoded{fromUtf16Le(bytes)};
    if (bytes.startsWith("\xFE\xFF"))
        return Decoded{fromUtf16Be(bytes.sliced(2))};
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        std::optional<QString> text = fromAnsiIfText(bytes.mid(3));
        return text ? std::optional(Decoded{*text}) : std::nullopt;
    }
    // An 8-bit reading of bytes with a zero byte holds a NUL: it is never text.
    if (holdsZeroByte(bytes))
        return Decoded{fromUtf16Le(bytes), true};
    std::optional<QString> text = fromAnsiIfText(bytes);
    return text ? std::optional(Decoded{*text}) : std::nullopt;
}

// True when the text's last line holds more than blanks: the file ends inside a line.
bool lastLineUnended(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] != u'\r' && text[end - 1] != u'\n')
        --end;
    return !trimBlanks(QStringView(text).mid(end)).isEmpty();
}

std::atomic<quint64> g_parses{0};

} // namespace

quint64 IniFile::parseCount() { return g_parses.load(); }

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    ++g_parses;
    IniFile ini;
    Section* current = nullptr;
    const std::optional<Decoded> decoded = decodeText(bytes);
    // NUL characters come from a file decoded with the wrong encoding or from damage, never from a
    // settings file.
    if (!decoded || decoded->text.contains(QChar(u'\0')))
        return notUnderstood();
    const QString& text = decoded->text;
    ini.m_endsInsideALine = lastLineUnended(text);
    forEachLine(text, [&](QStringView raw) {
        const Line line = parseLine(raw);
        if (line.kind == Line::SectionName) {
            // A repeated section continues the first one of that name.
            current = &ini.sectionForWrite(line.name.toString());
            return;
        }
        // Keys before the first section are ignored like comments.
        if (line.kind != Line::KeyValue || !current)
            return;
        // The first of repeated keys is the one that counts.
        const QString name = line.name.toString();
        const QString key = folded(name);
        if (current->index.contains(key))
            return;
        current->index.insert(key, current->keys.size());
        current->keys.append(Key{name, line.value.toString()});
    });
    // A guess that gives no entry is disproved: such bytes (8-bit text with a stray zero byte, UTF-16
    // big-endian without its mark, binary) are no text of this file.
    if (decoded->utf16Guess && ini.m_sections.isEmpty())
        return notUnderstood();
    return ini;
}

bool IniFile::load(const QString& path, IniFile& out, QString* error, QByteArray* read)
{
    QByteArray bytes;
    switch (readWholeFile(path, bytes, error)) {
    case ReadStatus::Missing:
        out = IniFile();
        if (read)
            read->clear();
        if (error)
            error->clear();
        return true;
    case ReadStatus::Unreadable:
        return false;
    case ReadStatus::Ok:
        break;
    }
    if (read)
        *read = bytes;
    try {
        out = fromBytes(bytes);
    } catch (const std::runtime_error& e) {
        if (error)
            *error = fileErrorText(FileAction::Read, path, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QByteArray IniFile::toBytes() const
{
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1Char(']') + crlf;
        for (const Key& k : s.keys)
            text += k.name + QLatin1Char('=') + k.value + crlf;
        text += crlf;
    }
    return toUtf16LeWithBom(text);
}

bool IniFile::save(const QString& path, QString* error) const
{
    if (!m_understood) {
        if (error)
            *error = fileErrorText(FileAction::Write, path,
                                   QStringLiteral("文件的内容不是文字 (含有空字符或无效的编码)，程序不会覆盖它"));
        return false;
    }
    if (isReadOnlyFile(path)) {
        if (error)
            *error = fileErrorText(FileAction::Write, path, EACCES);
        return false;
    }
    return writeFileAtomic(path, toBytes(), error);
}

bool IniFile::canStore(const QString& section, const QString& key, const QString& value)
{
    if (holdsUnstorable(section) || holdsUnstorable(key) || holdsUnstorable(value))
        return false;
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    const Line s = parseLine(header);
    if (s.kind != Line::SectionName || s.name != section)
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    const Line k = parseLine(entry);
    return k.kind == Line::KeyValue && k.name == key && k.value == value;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    const auto it = m_sectionIndex.constFind(folded(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const auto it = m_sectionIndex.constFind(folded(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section& IniFile::sectionForWrite(const QString& name)
{
    if (Section* s = findSection(name))
        return *s;
    m_sectionIndex.insert(folded(name), m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section)) {
        const auto it = s->index.constFind(folded(key));
        if (it != s->index.cend()) {
            const QString& value = s->keys.at(*it).value;
            return value.isEmpty() ? defaultValue : value;
        }
    }
    return defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key);
    return text.isEmpty() ? defaultValue : strToIntDef(text, defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = readString(section, key);
    if (text.isEmpty())
        return defaultValue;
    int value = 0;
    try {
        value = strToInt(text);
    } catch (const ConvertError&) {
        return defaultValue;
    }
    return value != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (!canStore(section, key, value))
        return false;
    Section& s = sectionForWrite(section);
    const QString name = folded(key);
    const auto it = s.index.constFind(name);
    if (it != s.index.cend()) {
        s.keys[*it].value = value;
        return true;
    }
    s.index.insert(name, s.keys.size());
    s.keys.append(Key{key, value});
    return true;
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const auto it = s->index.constFind(folded(key));
    if (it == s->index.cend())
        return;
    s->keys.removeAt(*it);
    s->index.clear();
    for (qsizetype i = 0; i < s->keys.size(); ++i)
        s->index.insert(folded(s->keys.at(i).name), i);
}

void IniFile::eraseSection(const QString& section)
{
    const QString name = folded(section);
    m_sections.removeIf([&](const Section& s) { return folded(s.name) == name; });
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(folded(m_sections.at(i).name), i);
}

QStringList IniFile::keyNames(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Key& k : s->keys)
            names.append(k.name);
    return names;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

} // namespace platform
