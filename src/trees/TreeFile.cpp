/*
 * Converts between a NodeStore and the tree stream format through two adapters. StoreSource feeds
 * writeTreeStream: it walks the store and writes each node's payload either through the store's
 * save-node handler or directly, optionally appending index lines. StoreSink receives
 * readTreeStream's callbacks: it adds nodes, sets their base fields, and decodes each payload
 * against the record read before it. LoadTreeFile stores the path of a file that failed to load as
 * a store property, and TreeFileBytes refuses to save that store over the same path.
 */
#include "trees/TreeFile.h"

#include "platform/core/AtomicFile.h"
#include "storage/FileHelpers.h"
#include "storage/StorageError.h"
#include "trees/NodePayload.h"
#include "trees/NodeSaving.h"
#include "trees/NodeRecord.h"
#include "trees/TreeTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace trees {

using platform::NodeStore;
using platform::TreeNode;

namespace {

// This property is set on the store when a load fails and cleared at the start of every
// LoadTreeFile.
constexpr char kFailedFileProperty[] = "qyTreeLoadFailedFile";

// Chunk headers, base record, payload and caption of a note with a short title.
constexpr qsizetype kBytesPerNodeGuess = 256;
// Code units of a LibraryIndexLine with a short title.
constexpr qsizetype kIndexLineGuess = 72;

// An absolute path lets a relative and an absolute spelling of the same file compare equal in
// TreeFileBytes.
QString normalPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

class StoreSource final : public TreeStreamSource {
public:
    // saveEvent false bypasses the store's onSaveNode handler, as TreeStreamOfRecords does.
    StoreSource(const NodeStore& store, QString* indexText, bool saveEvent = true)
        : m_store(store)
        , m_indexText(indexText)
        , m_saveEvent(saveEvent)
    {
    }
    Node firstChild(Node parent) const override
    {
        // A null parent stands for the top level, which starts at the store's first node.
        return parent ? node(parent)->firstChild() : m_store.firstNode();
    }
    Node nextSibling(Node n) const override { return node(n)->nextSibling(); }
    std::uint32_t childCount(Node parent) const override
    {
        return std::uint32_t(parent ? node(parent)->childCount() : m_store.topLevelCount());
    }
    NodeBase base(Node n) const override
    {
        const TreeNode* t = node(n);
        return NodeBase{t->states(), t->height, t->align, t->checkState, t->checkType};
    }
    void writePayload(Node n, QByteArray& stream) override
    {
        // A node without a record is written as an empty record.
        static const NoteNodeData noRecord;
        const TreeNode* t = node(n);
        const NoteNodeData* found = findRecord(t);
        const NoteNodeData& r = found ? *found : noRecord;
        // The index line below is appended whichever path writes the payload.
        if (m_saveEvent && m_store.onSaveNode)
            m_store.onSaveNode(t, stream);
        else
            writeNodePayload(r, stream);
        if (m_indexText)
            appendLibraryIndexLine(*m_indexText, r);
    }
    QString caption(Node n) const override
    {
        const TreeNode* t = node(n);
        const NoteNodeData* r = findRecord(t);
        // Uninitialized nodes and nodes without a record give an empty caption.
        return t->isInitialized() && r ? r->Cap : QString();
    }

private:
    static const TreeNode* node(Node n) { return static_cast<const TreeNode*>(n); }
    const NodeStore& m_store;
    QString* m_indexText;
    bool m_saveEvent;
};

class StoreSink final : public TreeStreamSink {
public:
    StoreSink(NodeStore& store, bool takeCaptions)
        : m_store(store)
        , m_takeCaptions(takeCaptions)
    {
    }
    Node addNode(Node parent) override
    {
        TreeNode* n = m_store.appendLoadedChild(static_cast<TreeNode*>(parent));
        m_added = n;
        // The record is created once here, so the node's later chunks reach it through
        // m_addedRecord without another lookup.
        m_addedRecord = &nodeRecord(n);
        return n;
    }
    void setBase(Node n, const NodeBase& b) override
    {
        TreeNode* t = static_cast<TreeNode*>(n);
        t->height = std::uint16_t(b.height);
        t->align = b.align;
        t->checkState = b.checkState;
        t->checkType = b.checkType;
        m_store.setStates(t, b.states);
    }
    void expectChildren(Node n, std::uint32_t count) override
    {
        // reserveChildren takes an int, so a count of 4294967295 is clamped to 2147483647.
        m_store.reserveChildren(static_cast<TreeNode*>(n), int(std::min<std::uint32_t>(count, INT_MAX)));
    }
    void loadPayload(Node n, QByteArrayView payload) override
    {
        static const NoteNodeData none;
        NoteNodeData& r = record(n);
        // The previous record serves as the base for shared texts. The first node decodes against
        // an empty record.
        decodeNodePayload(payload, r, m_previous ? *m_previous : none);
        m_previous = &r; // nodes stay while the tree loads
    }
    void newText(Node n, const QString& caption) override
    {
        // Captions are taken only for trees that take them, and an empty caption never overwrites
        // the record.
        if (!m_takeCaptions || caption.isEmpty())
            return;
        NoteNodeData& r = record(n);
        if (r.Cap != caption)
            r.Cap = caption;
    }

private:
    // The node's record; the one added last is at hand (a node's chunks follow its addition).
    NoteNodeData& record(Node n)
    {
        return n == m_added ? *m_addedRecord : nodeRecord(static_cast<TreeNode*>(n));
    }
    NodeStore& m_store;
    bool m_takeCaptions;
    Node m_added = nullptr;
    NoteNodeData* m_addedRecord = nullptr;
    const NoteNodeData* m_previous = nullptr; // the record read last, whose repeated texts the next shares
};

// Ends a bulk load whatever happens inside it.
class LoadScope {
public:
    // Loading and update mode are switched on together. The destructor undoes them in reverse
    // order, even when reading throws.
    explicit LoadScope(NodeStore& store)
        : m_store(store)
    {
        m_store.setLoading(true);
        m_store.beginUpdate();
    }
    ~LoadScope()
    {
        m_store.endUpdate();
        m_store.setLoading(false);
    }

private:
    NodeStore& m_store;
};

} // namespace

// These three trees' loaded captions replace the captions in their records.
bool takesLoadedCaptions(const QString& treeName)
{
    return treeName == u"TreeBJ" || treeName == u"TreeBQ" || treeName == u"TreeShouCang";
}

QByteArray TreeStreamOf(const NodeStore& store, QString* libraryIndexText)
{
    if (libraryIndexText)
        libraryIndexText->reserve(libraryIndexText->size() + qsizetype(store.totalCount()) * kIndexLineGuess);
    StoreSource source(store, libraryIndexText);
    // The initial capacity is 16 bytes plus 256 per node, so 1000 nodes start at 256016 bytes.
    return writeTreeStream(source, 16 + qsizetype(store.totalCount()) * kBytesPerNodeGuess);
}

QByteArray TreeStreamOfRecords(const NodeStore& store)
{
    // Bare records are written, with no save event and no index text.
    StoreSource source(store, nullptr, false);
    return writeTreeStream(source, 16 + qsizetype(store.totalCount()) * kBytesPerNodeGuess);
}

void LoadTreeStream(NodeStore& store, QByteArrayView bytes, bool takeCaptions)
{
    LoadScope scope(store);
    // The store is cleared inside the scope, so the clear and the reading count as one bulk
    // update.
    store.clear();
    StoreSink sink(store, takeCaptions);
    readTreeStream(bytes, sink);
}

QString failedTreeFile(const NodeStore& store) { return store.property(kFailedFileProperty).toString(); }

QByteArray TreeFileBytes(const NodeStore& store, const QString& path, QString* libraryIndexText)
{
    const QString failed = failedTreeFile(store);
    // A file that failed to load is never overwritten by the store's partial or empty content. The
    // check runs before any stream is built.
    if (!failed.isEmpty() && failed == normalPath(path))
        throw storage::FileError(treeMessage(TreeText::NotSavedOverUnread, {QDir::toNativeSeparators(path)}));
    return TreeStreamOf(store, libraryIndexText);
}

void WriteTreeFileBytes(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!platform::writeFileAtomic(path, bytes, &error))
        throw storage::FileError(error);
}

void SaveTreeFile(const NodeStore& store, const QString& path, QString* libraryIndexText)
{
    // The bytes are built, including the refusal check, before anything is written to disk.
    WriteTreeFileBytes(path, TreeFileBytes(store, path, libraryIndexText));
}

void LoadTreeFile(NodeStore& store, const QString& path, bool takeCaptions)
{
    // Clearing the mark first means a later successful load lifts the save block.
    store.setProperty(kFailedFileProperty, QVariant());
    QByteArray bytes;
    QString error;
    platform::ReadStatus status = platform::ReadStatus::Missing;
    switch (storage::storedFileState(path)) {
    case storage::StoredFileState::Absent:
        break;
    case storage::StoredFileState::Present:
        status = platform::readWholeFile(path, bytes, &error);
        break;
    case storage::StoredFileState::Unreadable:
        status = platform::ReadStatus::Unreadable;
        error = treeMessage(TreeText::FileUnreadable, {QDir::toNativeSeparators(path)});
        break;
    }
    // A missing or empty file simply empties the store. Only an unreadable file also marks the
    // path and throws.
    if (status != platform::ReadStatus::Ok || bytes.isEmpty()) {
        LoadScope scope(store);
        store.clear();
        if (status == platform::ReadStatus::Unreadable) {
            store.setProperty(kFailedFileProperty, normalPath(path));
            throw storage::FileError(error);
        }
        return;
    }
    try {
        LoadTreeStream(store, bytes, takeCaptions);
    } catch (const TreeStreamError& fault) {
        store.setProperty(kFailedFileProperty, normalPath(path));
        throw TreeStreamError(fault.message() + u'\r' + treeText(TreeText::FaultyTreeFile) + QDir::toNativeSeparators(path));
    } catch (...) {
        store.setProperty(kFailedFileProperty, normalPath(path));
        throw;
    }
}

} // namespace trees
