#pragma once
// The INI file model of the note-book: UTF-16 little-endian, read with or without its byte-order mark,
// written whole with it. Sections and keys keep file order; names compare without letter case.
// Lines are trimmed; empty lines and lines starting with ';' are ignored and not written back.
//
// Text with the mark FE FF is UTF-16 big-endian. Text without a mark is taken by the whole file: bytes
// holding a zero byte are UTF-16 little-endian when that reading gives entries (a section), whatever
// single characters it holds; bytes without one are read by the ANSI rule (fromAnsi), after a UTF-8 mark
// if there is one.
//
// Lines that are neither a section nor a key of one (keys before the first section, comments, others)
// are ignored; a file of such lines only is an empty model, written anew from it at the next save (but
// not when its encoding is a guess that such lines do not prove, see above).
//
// UTF-16, with its mark or without, is taken code unit by code unit: a trailing odd byte is dropped, and
// a surrogate without its partner stays in its value, which is written back as it was read.
//
// Every entry written reads back exactly: writeString refuses what the reader would take otherwise
// (line breaks, NUL, surrounding blanks, a key holding "=" or starting with ";", a line that would open a
// section). Bytes that are no text are not understood: decoded text holding a NUL character (damage, or
// binary), bytes without a mark holding a zero byte whose UTF-16 reading gives no entry (8-bit text with
// a stray zero byte, UTF-16 big-endian without its mark, binary), or bytes without a mark that are
// neither UTF-8 nor GB18030. Such a model holds nothing, so every read gives its default, and it is never
// saved over its file.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class IniFile {
public:
    struct Key {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QList<Key> keys;
        QHash<QString, qsizetype> index; // case-folded name -> position in keys
    };

    IniFile() = default;

    // Parses the text (encoding as above): lines that are not sections or keys are ignored. Linear in the
    // size of the text. Throws std::runtime_error only where fromAnsi does (no GB18030 codec).
    static IniFile fromBytes(const QByteArray& bytes);
    // How many texts fromBytes has parsed in this process, for tests and benchmarks.
    static quint64 parseCount();
    // Loads a file; a missing file gives an empty model. Returns false (with error text) only when
    // the file exists but cannot be read or decoded. bytes, when given, receives what was read.
    static bool load(const QString& path, IniFile& out, QString* error = nullptr, QByteArray* bytes = nullptr);

    // The whole file as written: mark FF FE, "[name]" CR LF, "key=value" CR LF ..., one empty line per section.
    QByteArray toBytes() const;
    // Atomic rewrite of the whole file; false with error text when it cannot be written, when it is
    // read-only (isReadOnlyFile), or when the model was not understood (the old file kept each time).
    bool save(const QString& path, QString* error = nullptr) const;
    // False when the model was parsed from bytes that are no text (see above).
    bool understood() const { return m_understood; }
    // True when the parsed text ended inside a line (its last line not ended by a line break): a file cut
    // short in the middle of an entry.
    bool endsInsideALine() const { return m_endsInsideALine; }

    // True when the entry would read back from the file exactly as given.
    static bool canStore(const QString& section, const QString& key, const QString& value);

    bool hasSection(const QString& section) const;
    // The stored value, or defaultValue when the key is missing or its value empty.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Whole number; the default when the key is missing, empty or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any whole number other than 0 is true; missing or not a number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // Sets the key; false, changing nothing, when the entry could not be stored (canStore).
    bool writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    QStringList keyNames(const QString& section) const; // in file order
    QStringList sectionNames() const;                   // in file order
    const QList<Section>& sections() const { return m_sections; }

private:
    static IniFile notUnderstood()
    {
        IniFile ini;
        ini.m_understood = false;
        return ini;
    }
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    Section& sectionForWrite(const QString& name);
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> first section of that name
    bool m_understood = true;
    bool m_endsInsideALine = false;
};

} // namespace platform
