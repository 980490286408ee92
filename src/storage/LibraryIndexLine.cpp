/*
 * Builds and parses the per-note lines of a library's index slice. build writes the caption, the
 * title marker, then the note id, LX and ImgIn, and five empty fields, with each of the eight
 * fields followed by the separator, and closes with the end marker and CR. parse cuts the line at
 * the first title marker and splits what remains with recordFields.
 */
#include "storage/LibraryIndexLine.h"

#include "storage/RecordField.h"

namespace storage {

QString LibraryIndexLine::titleMarker() { return QStringLiteral("%&#="); }
QString LibraryIndexLine::fieldSeparator() { return QStringLiteral("@|$"); }
QString LibraryIndexLine::endMarker() { return QStringLiteral("=#&%"); }

QString LibraryIndexLine::build(const QString& cap, const QString& noteId, int lx, int imgIn)
{
    const QString sep = fieldSeparator();
    // Example: build("Cap", "N1", 2, 0) gives "Cap%&#=N1@|$2@|$0" and then six "@|$", "=#&%" and
    // CR. Parsing that line gives the title "Cap" and the fields N1, 2, 0 and five empty ones.
    QString line = cap + titleMarker() + noteId + sep + QString::number(lx) + sep + QString::number(imgIn);
    for (int i = 0; i < 6; ++i)
        line += sep;
    return line + endMarker() + QChar(kLineEnd);
}

std::optional<LibraryIndexLine::Parsed> LibraryIndexLine::parse(const QString& line)
{
    const qsizetype marker = line.indexOf(titleMarker());
    if (marker < 0)
        return std::nullopt;
    Parsed parsed;
    parsed.title = line.left(marker);
    QString rest = line.mid(marker + titleMarker().size());
    if (rest.endsWith(QChar(kLineEnd)))
        rest.chop(1);
    rest.chop(endMarker().size());
    parsed.fields = recordFields(fieldSeparator(), rest);
    return parsed;
}

QStringList LibraryIndexLine::splitSlice(const QString& slice) { return splitLines(slice); }

} // namespace storage
