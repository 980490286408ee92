// lnnbuild OUT.LNN FRAGMENT.ini...
// Merges INI fragments (UTF-8) into one language file: sections in order of first appearance, keys in
// fragment order, written in UTF-16LE with a byte-order mark and CR LF line ends.
#include <QFile>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

// Fragments are merged in argument order: argv[1] is the output and argv[2] onward are the inputs.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: lnnbuild OUT FRAGMENT...\n");
        return 2;
    }
    QList<QPair<QString, QStringList>> sections;
    // Finds a section by case-insensitive name, keeping the spelling of its first appearance, or
    // appends a new one at the end.
    auto sectionLines = [&](const QString& name) -> QStringList& {
        for (auto& s : sections)
            if (s.first.compare(name, Qt::CaseInsensitive) == 0)
                return s.second;
        sections.append({name, {}});
        return sections.last().second;
    };
    for (int i = 2; i < argc; ++i) {
        QFile in(QString::fromLocal8Bit(argv[i]));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "lnnbuild: cannot read %s\n", argv[i]);
            return 1;
        }
        // Each fragment starts outside any section, so a key cannot continue the last section of
        // the previous fragment.
        QStringList* current = nullptr;
        const QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
        for (QString line : lines) {
            // Trimming also removes the CR of input lines that end in CR LF.
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(';'))
                continue;
            // A header like [Menu] selects section Menu; keys are kept as written, so a key
            // repeated across fragments appears twice.
            if (line.startsWith('[') && line.endsWith(']')) {
                current = &sectionLines(line.mid(1, line.size() - 2));
                continue;
            }
            if (!current) {
                std::fprintf(stderr, "lnnbuild: %s: key outside a section: %s\n", argv[i], qPrintable(line));
                return 1;
            }
            current->append(line);
        }
    }
    QString text;
    for (const auto& s : sections) {
        text += "[" + s.first + "]\r\n";
        for (const QString& l : s.second)
            text += l + "\r\n";
        text += "\r\n";
    }
    // Writes FF FE, then each UTF-16 code unit low byte first, so é (U+00E9) becomes E9 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    // QSaveFile writes to a temporary file and replaces the output only on commit, so a failed run
    // leaves the previous file unchanged.
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "lnnbuild: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
