/*
 * Presents a NodeStore to Qt views as a QAbstractItemModel. Each index carries its TreeNode as the
 * internal pointer and the node's row in its parent as the index row. The store's paired signals
 * are forwarded one to one to the begin and end calls for insert, remove, move and reset. Node and
 * state changes repaint the whole row across m_columns. Texts and images come from the
 * textProvider and imageProvider callbacks, and edited text goes to newTextHandler.
 */
#include "platform/tree/NodeStoreModel.h"

namespace platform {

NodeStoreModel::NodeStoreModel(NodeStore* store, QObject* parent) : QAbstractItemModel(parent), m_store(store)
{
    connectStore();
}

void NodeStoreModel::connectStore()
{
    // Each before-change signal arrives while the store is unchanged, so indexOf still finds nodes
    // at their old places.
    connect(m_store, &NodeStore::nodeAboutToBeInserted, this, [this](TreeNode* parent, int row) {
        beginInsertRows(indexOf(parent), row, row);
    });
    connect(m_store, &NodeStore::nodeInserted, this, [this] { endInsertRows(); });
    connect(m_store, &NodeStore::nodeAboutToBeRemoved, this, [this](TreeNode* node) {
        // The node is still attached here, so its parent and row are the ones being removed.
        beginRemoveRows(indexOf(node->parent()), node->index(), node->index());
    });
    connect(m_store, &NodeStore::nodeRemoved, this, [this] { endRemoveRows(); });
    connect(m_store, &NodeStore::nodeAboutToBeMoved, this, [this](TreeNode* node, TreeNode* newParent, int newRow) {
        beginMoveRows(indexOf(node->parent()), node->index(), node->index(), indexOf(newParent), newRow);
    });
    connect(m_store, &NodeStore::nodeMoved, this, [this] { endMoveRows(); });
    auto changed = [this](TreeNode* node) {
        // Covers every column of the row: with 3 columns, from column 0 to column 2.
        emit dataChanged(indexOf(node, 0), indexOf(node, m_columns - 1));
    };
    connect(m_store, &NodeStore::nodeChanged, this, changed);
    connect(m_store, &NodeStore::statesChanged, this, changed);
    connect(m_store, &NodeStore::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(m_store, &NodeStore::wasReset, this, [this] { endResetModel(); });
}

void NodeStoreModel::setColumnCount(int columns)
{
    // There is at least one column, so 0 or a negative count gives 1. A change resets the model,
    // since every index's column range changes.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void NodeStoreModel::setHeaderTitles(const QStringList& titles)
{
    m_titles = titles;
    // The whole header range is announced even when the title list is shorter; headerData gives
    // nothing for sections past the titles.
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

QString NodeStoreModel::dragMimeType() { return QStringLiteral("application/x-quillory-tree-nodes"); }

QModelIndex NodeStoreModel::indexOf(const TreeNode* node, int column) const
{
    // A detached node (row -1), a node of another store, or a column outside 0 to m_columns-1
    // gives the invalid index, which also stands for the root.
    if (!node || node->index() < 0 || node->store() != m_store || column < 0 || column >= m_columns)
        return {};
    return createIndex(node->index(), column, const_cast<TreeNode*>(node));
}

TreeNode* NodeStoreModel::nodeAt(const QModelIndex& index) const
{
    // Indexes of other models are rejected, since their internal pointers are not this model's
    // TreeNodes.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeNode*>(index.internalPointer());
}

QString NodeStoreModel::textOf(TreeNode* node, int column) const
{
    if (!node)
        return {};
    // Marking goes through markInitialized, so no statesChanged is emitted from inside data().
    m_store->markInitialized(node);
    return textProvider ? textProvider(node, column) : QString();
}

QModelIndex NodeStoreModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 has children, so a parent index in another column gives no child.
    if (column < 0 || column >= m_columns || (parent.isValid() && parent.column() != 0))
        return {};
    TreeNode* p = nodeAt(parent);
    if (parent.isValid() && !p)
        return {};
    TreeNode* c = m_store->child(p, row);
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex NodeStoreModel::parent(const QModelIndex& child) const
{
    TreeNode* n = nodeAt(child);
    if (!n)
        return {};
    // Parents are always in column 0. A top-level node has a null parent, which indexOf turns into
    // the invalid root index.
    return indexOf(n->parent(), 0);
}

int NodeStoreModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    TreeNode* p = nodeAt(parent);
    if (parent.isValid() && !p)
        return 0;
    return m_store->childCount(p);
}

int NodeStoreModel::columnCount(const QModelIndex&) const { return m_columns; }

bool NodeStoreModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant NodeStoreModel::data(const QModelIndex& index, int role) const
{
    TreeNode* n = nodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return textOf(n, index.column());
    case Qt::DecorationRole: {
        if (!imageProvider)
            return {};
        // The provider gives a position in m_images; a negative or too large position shows no
        // image.
        const int i = imageProvider(n, index.column(), ImageKind::Normal);
        if (i < 0 || i >= m_images.size())
            return {};
        return m_images.at(i);
    }
    default:
        return {};
    }
}

bool NodeStoreModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TreeNode* n = nodeAt(index);
    if (!n || (role != Qt::EditRole && role != TypedTextRole))
        return false;
    const QString text = value.toString();
    // An unchanged Qt::EditRole text is accepted without calling newTextHandler, while
    // TypedTextRole always reaches it, even when the text is the same.
    if (role == Qt::EditRole && text == textOf(n, index.column()))
        return true; // unchanged: no new text
    if (newTextHandler)
        newTextHandler(n, index.column(), text);
    emit dataChanged(indexOf(n, 0), indexOf(n, m_columns - 1));
    return true;
}

QVariant NodeStoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return {};
}

Qt::ItemFlags NodeStoreModel::flags(const QModelIndex& index) const
{
    // The invalid index is the root, and drops on it are accepted only while dragging is on.
    if (!index.isValid())
        return m_drag ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the main column can be edited.
    if (m_editable && index.column() == 0)
        f |= Qt::ItemIsEditable;
    if (m_drag)
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

Qt::DropActions NodeStoreModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }
Qt::DropActions NodeStoreModel::supportedDragActions() const { return Qt::MoveAction | Qt::CopyAction; }
QStringList NodeStoreModel::mimeTypes() const { return {dragMimeType()}; }

} // namespace platform
