/*
 * Encodes a tree into the version-3 chunk stream and decodes it back, using only the source and
 * sink interfaces. A stream starts with 12 bytes of magic and version and a 32-bit count of
 * top-level nodes, followed by node chunks. Each node chunk holds a base chunk header, the 19-byte
 * base record, the child node chunks, then an optional user chunk and caption chunk. Both
 * directions walk the tree with an explicit stack of frames, so deep nesting uses heap memory
 * rather than the call stack. The writer leaves chunk sizes at 0 and patches them when a node
 * closes, and the reader checks every size against the end of the enclosing chunk.
 */
#include "trees/TreeStream.h"

#include "trees/StreamBytes.h"
#include "trees/TreeTexts.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace trees {

namespace {

// Six UTF-16 code units: U+2045 "V" "T" <version> " " U+2046.
constexpr char16_t kMagic[6] = {0x2045, u'V', u'T', char16_t(kTreeStreamVersion), u' ', 0x2046};

enum ChunkType : std::int32_t { NodeChunk = 1, BaseChunk = 2, CaptionChunk = 3, UserChunk = 4 };

// Every chunk header is a 32-bit type followed by a 32-bit size that counts the bytes after the
// header.
constexpr qsizetype kHeaderSize = 8;
// Child count, height and states take 4 bytes each, align, check state and check type take 1 byte
// each, and 4 bytes are reserved: 4+4+4+1+1+1+4 = 19.
constexpr qsizetype kBaseRecordSize = 19;

[[noreturn]] void fail(const TreeTextKey& text) { throw TreeStreamError(treeText(text)); }

// A cursor over the stream: u32 and u8 fail with StreamCutShort instead of reading past the end,
// while u16At and slice take positions the caller has already checked.
class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_bytes.size(); }
    void skipTo(qsizetype p) { m_pos = p; }

    std::uint32_t u32()
    {
        need(4);
        const auto v = qFromLittleEndian<std::uint32_t>(m_bytes.data() + m_pos);
        m_pos += 4;
        return v;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    std::uint8_t u8()
    {
        need(1);
        return std::uint8_t(m_bytes[m_pos++]);
    }
    char16_t u16At(qsizetype at) const { return qFromLittleEndian<char16_t>(m_bytes.data() + at); }
    QByteArrayView slice(qsizetype at, qsizetype n) const { return m_bytes.sliced(at, n); }

private:
    void need(qsizetype n) const
    {
        if (m_bytes.size() - m_pos < n)
            fail(TreeText::StreamCutShort);
    }
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

struct ReadFrame {
    TreeStreamSink::Node node;
    qsizetype end;               // position right after the node chunk
    std::uint32_t childrenLeft;  // children of the base record still to read
};

// Reads the header of the node chunk of node and pushes its frame. limit is the end of the enclosing
// node chunk, or of the stream for a top-level node.
void beginNode(Reader& r, std::vector<ReadFrame>& stack, TreeStreamSink::Node node, qsizetype limit, bool topLevel)
{
    // A child must leave room for its own header inside its parent's chunk; for a top-level node
    // the reader's u32 calls do this check.
    if (!topLevel && limit - r.pos() < kHeaderSize)
        fail(TreeText::StreamDataAfterNodeEnd);
    const std::int32_t type = r.i32();
    const std::int32_t size = r.i32();
    if (type != NodeChunk)
        fail(TreeText::StreamAnchorMissing);
    // For example, with the header ending at 24 and a size of 100, the end is 124, so an enclosing
    // limit of 120 fails.
    const qsizetype end = r.pos() + size;
    if (size >= 0 && end > limit)
        fail(topLevel ? TreeText::StreamCutShort : TreeText::StreamDataAfterNodeEnd);
    // childrenLeft starts at 0 and only the node's base chunk sets it, so children are read only
    // after the base record.
    stack.push_back({node, end, 0});
}

// Fills text with the caption's code units, reusing its storage unless a sink kept a copy.
void readCaption(const Reader& r, qsizetype at, qsizetype bytes, QString& text)
{
    // An odd byte count loses its last byte here (7 bytes give 3 code units), while the caller
    // still skips all 7.
    text.resize(bytes / 2);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = r.u16At(at + 2 * i);
}

// Reads one node chunk with all its descendants, iteratively.
void readNode(Reader& r, TreeStreamSink& sink, TreeStreamSink::Node top)
{
    std::vector<ReadFrame> stack;
    QString caption;
    beginNode(r, stack, top, r.size(), true);
    while (!stack.empty()) {
        // This reference is used only until beginNode pushes a frame, because push_back may move
        // the vector's frames; each branch that pushes therefore ends with continue.
        ReadFrame& f = stack.back();
        if (f.childrenLeft > 0) {
            --f.childrenLeft;
            const qsizetype end = f.end;
            TreeStreamSink::Node child = sink.addNode(f.node);
            beginNode(r, stack, child, end, false);
            continue;
        }
        // Reaching the chunk's end closes the node, and only an exact landing on it is accepted.
        if (r.pos() >= f.end) {
            if (r.pos() != f.end)
                fail(TreeText::StreamDataAfterNodeEnd);
            stack.pop_back();
            continue;
        }
        // Fewer than 8 bytes left cannot hold another chunk header.
        if (f.end - r.pos() < kHeaderSize)
            fail(TreeText::StreamDataAfterNodeEnd);
        const std::int32_t type = r.i32();
        const std::int32_t size = r.i32();
        const qsizetype left = f.end - r.pos();
        switch (type) {
        case BaseChunk: {
            // The base chunk's size also covers the children; only the record is checked here.
            if (left < kBaseRecordSize)
                fail(TreeText::StreamDataAfterNodeEnd);
            // The base chunk's own size is not used: the record is read field by field, and the
            // children follow it inside the node chunk.
            const std::uint32_t childCount = r.u32();
            NodeBase base;
            // Only the low 16 bits of the stored height are kept.
            base.height = r.u32() & 0xFFFFu;
            base.states = r.u32();
            base.align = r.u8();
            base.checkState = r.u8();
            base.checkType = r.u8();
            r.u32(); // reserved
            sink.setBase(f.node, base);
            // Every child takes a node header, a base chunk header and a base record.
            const qsizetype room = std::max<qsizetype>(f.end - r.pos(), 0) / (2 * kHeaderSize + kBaseRecordSize);
            // The hint is capped by how many minimal children fit. With 700 bytes left, 700 / 35 =
            // 20, so a declared 1000 is hinted as 20, while childrenLeft still counts down from
            // 1000 and a missing child fails in beginNode.
            if (childCount > 0)
                sink.expectChildren(f.node, std::uint32_t(std::min<qsizetype>(childCount, room)));
            stack.back().childrenLeft = childCount;
            break;
        }
        case UserChunk:
            // An empty user chunk never reaches loadPayload, so the load-node event runs only for
            // nodes that have payload bytes.
            if (size <= 0)
                break;
            if (size > left)
                fail(TreeText::StreamDataAfterNodeEnd);
            sink.loadPayload(f.node, r.slice(r.pos(), size));
            r.skipTo(r.pos() + size);
            break;
        case CaptionChunk: {
            if (size < 0)
                fail(TreeText::StreamBadChunkSize);
            if (size > left)
                fail(TreeText::StreamDataAfterNodeEnd);
            // One QString serves every caption of this walk; a sink that kept a copy makes the
            // next readCaption detach rather than overwrite it.
            readCaption(r, r.pos(), size, caption);
            r.skipTo(r.pos() + size);
            sink.newText(f.node, caption);
            break;
        }
        // Chunks of any other type are skipped whole, after the same size checks.
        default:
            if (size < 0)
                fail(TreeText::StreamBadChunkSize);
            if (size > left)
                fail(TreeText::StreamDataAfterNodeEnd);
            r.skipTo(r.pos() + size);
            break;
        }
    }
}

struct WriteFrame {
    TreeStreamSource::Node node;
    qsizetype nodeHeader;
    qsizetype baseHeader;
    TreeStreamSource::Node nextChild;
};

} // namespace

// A node's frame closes only after all of its children have closed, so writePayload runs children
// first, in post-order.
QByteArray writeTreeStream(TreeStreamSource& source, qsizetype reserveBytes)
{
    using namespace bytes;
    QByteArray out;
    // 16 bytes hold the magic and the top-level count, the least any stream contains.
    out.reserve(std::max<qsizetype>(reserveBytes, 16));
    // Each magic unit is written low byte first, as u16At reads it back.
    for (char16_t u : kMagic) {
        char* p = appendSpace(out, 2);
        p[0] = char(u & 0xFF);
        p[1] = char(u >> 8);
    }
    putU32(out, source.childCount(nullptr));

    std::vector<WriteFrame> stack;
    auto open = [&](TreeStreamSource::Node n) {
        WriteFrame f{n, out.size(), out.size() + kHeaderSize, source.firstChild(n)};
        const NodeBase b = source.base(n);
        // A single 35-byte block holds the node header, the base header and the base record, with
        // both sizes left at 0 until close patches them.
        char* p = appendSpace(out, 2 * kHeaderSize + kBaseRecordSize);
        qToLittleEndian(std::int32_t(NodeChunk), p);
        qToLittleEndian(std::int32_t(0), p + 4);
        qToLittleEndian(std::int32_t(BaseChunk), p + 8);
        qToLittleEndian(std::int32_t(0), p + 12);
        qToLittleEndian(source.childCount(n), p + 16);
        qToLittleEndian(b.height, p + 20);
        qToLittleEndian(b.states & kStreamStateMask, p + 24);
        p[28] = char(b.align);
        p[29] = char(b.checkState);
        p[30] = char(b.checkType);
        qToLittleEndian(std::uint32_t(0), p + 31);
        stack.push_back(f);
    };
    auto close = [&](const WriteFrame& f) {
        // The base chunk's size covers the record and every child chunk, all of which are already
        // written when the node closes.
        patchI32(out, f.baseHeader + 4, std::int32_t(out.size() - (f.baseHeader + kHeaderSize)));
        const qsizetype user = out.size();
        // The user chunk header is written in advance and dropped again when writePayload appends
        // nothing.
        qToLittleEndian(std::int32_t(UserChunk), appendSpace(out, kHeaderSize));
        source.writePayload(f.node, out);
        if (out.size() == user + kHeaderSize)
            out.truncate(user); // nothing written: no user chunk
        else
            patchI32(out, user + 4, std::int32_t(out.size() - (user + kHeaderSize)));
        const QString caption = source.caption(f.node);
        if (!caption.isEmpty()) {
            char* p = appendSpace(out, kHeaderSize + caption.size() * 2);
            qToLittleEndian(std::int32_t(CaptionChunk), p);
            // The size is counted in bytes, two per UTF-16 unit, so a 5-unit title gives 10.
            qToLittleEndian(std::int32_t(caption.size() * 2), p + 4);
            qToLittleEndian<char16_t>(caption.constData(), caption.size(), p + kHeaderSize);
        }
        // This size is patched last so that it includes the base, children, user and caption
        // chunks.
        patchI32(out, f.nodeHeader + 4, std::int32_t(out.size() - (f.nodeHeader + kHeaderSize)));
    };

    for (auto top = source.firstChild(nullptr); top; top = source.nextSibling(top)) {
        open(top);
        while (!stack.empty()) {
            WriteFrame& f = stack.back();
            // nextChild is advanced before open, because open pushes a frame and may move f.
            if (f.nextChild) {
                const auto child = f.nextChild;
                f.nextChild = source.nextSibling(child);
                open(child);
            } else {
                // The frame is copied before pop_back removes the frame f refers to.
                const WriteFrame done = f;
                stack.pop_back();
                close(done);
            }
        }
    }
    return out;
}

void readTreeStream(QByteArrayView bytes, TreeStreamSink& sink)
{
    Reader r(bytes);
    if (r.size() < 12)
        fail(TreeText::StreamNotEnoughData);
    // The version unit is compared on its own, so another version reports StreamUnknownVersion
    // rather than StreamWrongFormat.
    if (r.u16At(0) != kMagic[0] || r.u16At(2) != kMagic[1] || r.u16At(4) != kMagic[2] || r.u16At(10) != kMagic[5])
        fail(TreeText::StreamWrongFormat);
    // Only version 3 is read; the older layouts are never written by this program.
    if (r.u16At(6) != kTreeStreamVersion)
        fail(TreeText::StreamUnknownVersion);
    r.skipTo(12);
    std::uint32_t count = r.u32();
    // The hint assumes at least 8 bytes per top-level node.
    if (count > 0)
        sink.expectChildren(nullptr, std::uint32_t(std::min<qsizetype>(count, (r.size() - r.pos()) / kHeaderSize)));
    // The loop stops when the bytes run out, and any count still left then reports
    // StreamNodesMissing.
    while (r.pos() < r.size() && count > 0) {
        --count;
        TreeStreamSink::Node node = sink.addNode(nullptr);
        readNode(r, sink, node);
    }
    if (count > 0)
        fail(TreeText::StreamNodesMissing);
    // A node the header does not count would be dropped by the next save.
    if (r.pos() < r.size())
        fail(TreeText::StreamDataAfterLast);
}

} // namespace trees
