#include "trees/NodeSaving.h"

#include "storage/LibraryIndexLine.h"
#include "trees/NodePayload.h"
#include "trees/NodeRecord.h"

#include <algorithm>
#include <charconv>

namespace trees {

namespace {

// Appends the code units of text at p; returns the end.
QChar* put(QChar* p, QStringView text)
{
    std::copy(text.begin(), text.end(), p);
    return p + text.size();
}

QChar* putDecimal(QChar* p, const char* digits, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        *p++ = QLatin1Char(digits[i]);
    return p;
}

} // namespace

void appendLibraryIndexLine(QString& out, const NoteNodeData& r)
{
    using storage::LibraryIndexLine;
    static const QString sep = LibraryIndexLine::fieldSeparator();
    static const QString head = LibraryIndexLine::titleMarker();
    // The separator after ImgIn, five empty fields, the end marker and the line end.
    static const QString tail = sep.repeated(6) + LibraryIndexLine::endMarker() + QChar(LibraryIndexLine::kLineEnd);
    char lx[12];
    char imgIn[12];
    const qsizetype lxSize = std::to_chars(lx, lx + sizeof lx, r.LX).ptr - lx;
    const qsizetype imgInSize = std::to_chars(imgIn, imgIn + sizeof imgIn, r.ImgIn).ptr - imgIn;
    // The line is filled in place after one growth of out.
    const qsizetype at = out.size();
    out.resize(at + r.Cap.size() + head.size() + r.ID.size() + 2 * sep.size() + lxSize + imgInSize + tail.size());
    QChar* p = out.data() + at;
    p = put(p, r.Cap);
    p = put(p, head);
    p = put(p, r.ID);
    p = put(p, sep);
    p = putDecimal(p, lx, lxSize);
    p = put(p, sep);
    p = putDecimal(p, imgIn, imgInSize);
    put(p, tail);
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
