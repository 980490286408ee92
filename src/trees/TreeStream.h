#pragma once
// The byte stream of a tree file (stream version 3): chunks that hold the tree's shape and each node's
// display states, with each node's record carried as an opaque payload.
//
// The codec knows no tree class: the writer walks a TreeStreamSource, the reader builds through a
// TreeStreamSink, both by opaque node handles. Trees of the program use the adapters of TreeFile.h.
#include "platform/tree/TreeNode.h"
#include "storage/StorageError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace trees {

inline constexpr int kTreeStreamVersion = 3;

// Bits of a node's states that a stream keeps: all but those never kept in files and the unused 17-31.
inline constexpr std::uint32_t kStreamStateMask = ~platform::NodeState::NotInFiles & 0x1FFFFu;

// The 19-byte base record of a node, without its child count.
struct NodeBase {
    std::uint32_t states = platform::NodeState::NewNode;
    std::uint32_t height = 18;
    std::uint8_t align = 50;
    std::uint8_t checkState = 0;
    std::uint8_t checkType = 0;

    bool operator==(const NodeBase&) const = default;
};

// A stream that does not read as a tree; message() is shown to the user.
class TreeStreamError : public storage::FormatError {
public:
    using storage::FormatError::FormatError;
};

// The reader's messages are among the trees' texts (TreeTexts.h, the "Stream..." keys), for the user.

// The tree being written. nullptr as parent stands for the top level.
class TreeStreamSource {
public:
    using Node = const void*;
    virtual ~TreeStreamSource() = default;
    virtual Node firstChild(Node parent) const = 0;
    virtual Node nextSibling(Node node) const = 0;
    virtual std::uint32_t childCount(Node parent) const = 0;
    virtual NodeBase base(Node node) const = 0;
    // Writes the node's payload at the end of stream (the save-node event), asked after all its
    // descendants; nothing written = no user chunk.
    virtual void writePayload(Node node, QByteArray& stream) = 0;
    // The caption chunk's title; empty = no caption chunk (an uninitialized node or an empty title).
    virtual QString caption(Node node) const = 0;
};

// The tree being read. Every call may throw TreeStreamError; the nodes attached so far stay.
class TreeStreamSink {
public:
    using Node = void*;
    virtual ~TreeStreamSink() = default;
    // Makes a node and attaches it as the last child of parent (nullptr: the last top-level node).
    virtual Node addNode(Node parent) = 0;
    virtual void setBase(Node node, const NodeBase& base) = 0;
    // At most this many children follow for node (nullptr: top-level nodes); a hint, already bounded
    // by the bytes left.
    virtual void expectChildren(Node /*node*/, std::uint32_t /*count*/) {}
    // The bytes of the node's user chunk (the load-node event).
    virtual void loadPayload(Node node, QByteArrayView payload) = 0;
    // The caption chunk's title, handed over as an in-place edit of the main column would be.
    virtual void newText(Node node, const QString& caption) = 0;
};

// The whole stream of a tree, written in one pass into a buffer reserved for reserveBytes (a guess of
// the stream's size; it grows past it as needed). Walks the tree without recursion.
QByteArray writeTreeStream(TreeStreamSource& source, qsizetype reserveBytes = 0);

// Reads a stream into the sink (which the caller has cleared). Every size and count is checked against
// the bytes left in its chunk or the stream; nesting depth is bounded only by the stream's length.
// A stream that ends before the declared number of top-level nodes is damaged (StreamNodesMissing), the
// nodes before its end attached; so is one with bytes after its last declared node (StreamDataAfterLast),
// the declared nodes attached. Throws TreeStreamError with one of the trees' "Stream..." texts, one of the
// stream texts of TreeTexts.h, or the payload reader's message.
void readTreeStream(QByteArrayView bytes, TreeStreamSink& sink);

} // namespace trees
