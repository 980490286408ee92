#pragma once
// The INI file model of the note-book: UTF-16 little-endian, read with or without its byte-order mark,
// written whole with it. Sections and keys keep file order; names compare without letter case.
// Lines are trimmed; empty lines and lines starting with ';' are ignored and not written back.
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
    };

    IniFile() = default;

    // Parses UTF-16 LE text (mark optional). Never fails: lines that are not sections or keys are ignored.
    static IniFile fromBytes(const QByteArray& bytes);
    // Loads a file; a missing file gives an empty model. Returns false (with error text) only when
    // the file exists but cannot be read.
    static bool load(const QString& path, IniFile& out, QString* error = nullptr);

    // The whole file as written: mark FF FE, "[name]" CR LF, "key=value" CR LF ..., one empty line per section.
    QByteArray toBytes() const;
    // Atomic rewrite of the whole file; false with error text when it cannot be written (old file kept).
    bool save(const QString& path, QString* error = nullptr) const;

    bool hasSection(const QString& section) const;
    // The stored value, or defaultValue when the key is missing or its value empty.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Whole number; the default when the key is missing, empty or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any whole number other than 0 is true; missing or not a number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    QStringList keyNames(const QString& section) const; // in file order
    QStringList sectionNames() const;                   // in file order
    const QList<Section>& sections() const { return m_sections; }

private:
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    QList<Section> m_sections;
};

} // namespace platform
