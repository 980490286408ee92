#include "platform/core/IniFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Text.h"

namespace platform {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lines end at CR LF, LF or CR.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    IniFile ini;
    const QString text = fromUtf16Le(bytes);
    Section* current = nullptr;
    for (QStringView raw : splitLines(text)) {
        const QStringView line = trimBlanks(raw);
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
            const QString name = trimBlanks(line.mid(1, line.size() - 2)).toString();
            // A repeated section continues the first one of that name.
            current = ini.findSection(name);
            if (!current) {
                ini.m_sections.append(Section{name, {}});
                current = &ini.m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = trimBlanks(line.left(eq)).toString();
        if (key.isEmpty())
            continue;
        // The first of repeated keys is the one that counts.
        bool known = false;
        for (const Key& k : current->keys) {
            if (sameName(k.name, key)) {
                known = true;
                break;
            }
        }
        if (!known)
            current->keys.append(Key{key, trimBlanks(line.mid(eq + 1)).toString()});
    }
    return ini;
}

bool IniFile::load(const QString& path, IniFile& out, QString* error)
{
    QByteArray bytes;
    switch (readWholeFile(path, bytes, error)) {
    case ReadStatus::Missing:
        out = IniFile();
        if (error)
            error->clear();
        return true;
    case ReadStatus::Unreadable:
        return false;
    case ReadStatus::Ok:
        break;
    }
    out = fromBytes(bytes);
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
    return writeFileAtomic(path, toBytes(), error);
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section)) {
        for (const Key& k : s->keys) {
            if (sameName(k.name, key))
                return k.value.isEmpty() ? defaultValue : k.value;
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

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Key& k : s->keys) {
        if (sameName(k.name, key)) {
            k.value = value;
            return;
        }
    }
    s->keys.append(Key{key, value});
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    if (Section* s = findSection(section))
        s->keys.removeIf([&](const Key& k) { return sameName(k.name, key); });
}

void IniFile::eraseSection(const QString& section)
{
    m_sections.removeIf([&](const Section& s) { return sameName(s.name, section); });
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
