#include "trees/NodeSaving.h"

#include "storage/LibraryIndexLine.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"

#include <charconv>

namespace trees {

namespace {

void appendDecimal(QString& out, std::int32_t v)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out += QLatin1StringView(digits, end - digits);
}

} // namespace

void appendLibraryIndexLine(QString& out, const NoteNodeData& r)
{
    using storage::LibraryIndexLine;
    static const QString sep = LibraryIndexLine::fieldSeparator();
    static const QString head = LibraryIndexLine::titleMarker();
    // The separator after ImgIn, five empty fields, the end marker and the line end.
    static const QString tail = sep.repeated(6) + LibraryIndexLine::endMarker() + QChar(LibraryIndexLine::kLineEnd);
    out += r.Cap;
    out += head;
    out += r.ID;
    out += sep;
    appendDecimal(out, r.LX);
    out += sep;
    appendDecimal(out, r.ImgIn);
    out += tail;
}

void saveNodeEvent(const QString& treeName, const platform::TreeNode* node, QByteArray& stream,
                   QString& libraryIndexText)
{
    const NoteNodeData* found = findRecord(node);
    const NoteNodeData empty;
    const NoteNodeData& r = found ? *found : empty;
    writeNodePayload(r, stream);
    if (treeName == u"TreeBJ")
        appendLibraryIndexLine(libraryIndexText, r);
}

} // namespace trees
