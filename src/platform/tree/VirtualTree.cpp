/*
 * A QTreeView that shows a NodeStore through a NodeStoreModel and keeps the two in step in both
 * directions: store signals drive row visibility, expansion, selection and focus in the view, and
 * changes made in the view are written back into the store. The m_syncing flag, set for the span
 * of each sync by SyncGuard, stops a change from echoing back to where it came from. Texts,
 * images, edits, mouse clicks and drag and drop go to optional on... callbacks, each given the
 * tree as its first argument. Drops are only decided and reported; the callbacks do any moving.
 */
#include "platform/tree/VirtualTree.h"

#include "platform/tree/NodeEditDelegate.h"
#include "platform/tree/TreeLineStyle.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {
// How long the pointer rests on a closed node during a drag before it opens.
constexpr int kDropExpandDelayMs = 1000;

// Restores a flag on every exit.
class SyncGuard {
public:
    // Saves the flag's previous value before setting it, so a nested guard restores the outer
    // state instead of clearing the flag.
    explicit SyncGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~SyncGuard() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};
} // namespace

VirtualTree::VirtualTree(QWidget* parent)
    : QTreeView(parent), m_store(new NodeStore(this)), m_model(new NodeStoreModel(m_store, this)),
      m_delegate(new NodeEditDelegate(this))
{
    // The model gets texts and images through these lambdas; an unset callback yields an empty
    // text, or image index -1, which shows no image.
    m_model->textProvider = [this](TreeNode* node, int column) {
        return onGetText ? onGetText(this, node, column) : QString();
    };
    m_model->imageProvider = [this](TreeNode* node, int column, ImageKind kind) {
        return onGetImageIndex ? onGetImageIndex(this, node, column, kind) : -1;
    };
    m_model->newTextHandler = [this](TreeNode* node, int column, const QString& text) {
        if (onNewText)
            onNewText(this, node, column, text);
    };
    // The destructor leaves onFreeNode connected, so handlers still hear of each node the store
    // frees as it is deleted.
    m_store->onFreeNode = [this](TreeNode* node) {
        if (onFreeNode)
            onFreeNode(this, node);
    };

    setProperty("qyVirtualTree", true); // lets code without this library recognise a tree
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    // Editing stays off until setEditable turns the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // Qt's auto-expand toggles (it would close an open node) and its drop mark disagrees with where a
    // drop lands: the tree opens nodes and draws the mark itself.
    setAutoExpandDelay(-1);
    setDropIndicatorShown(false);
    // Single shot: hoverDuringDrag restarts it on each new node. On timeout the hovered node opens
    // only if its persistent index is still valid, the node has children and it is closed.
    m_expandTimer.setSingleShot(true);
    m_expandTimer.setInterval(kDropExpandDelayMs);
    connect(&m_expandTimer, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_hoverIndex;
        if (index.isValid() && m_model->hasChildren(index) && !isExpanded(index))
            expand(index);
    });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setExpandsOnDoubleClick(false);

    // nodeMoved is handled like an insertion, because both need visibility, expansion and
    // selection applied again under the node.
    connect(m_store, &NodeStore::statesChanged, this, &VirtualTree::onStoreStates);
    connect(m_store, &NodeStore::wasReset, this, &VirtualTree::onStoreReset);
    connect(m_store, &NodeStore::nodeInserted, this, &VirtualTree::onStoreInserted);
    connect(m_store, &NodeStore::nodeMoved, this, &VirtualTree::onStoreInserted);
    // Skipped while m_syncing is set, so a selection change the view itself pushed into the store
    // is not pushed back into the view.
    connect(m_store, &NodeStore::selectionChanged, this, [this] {
        if (!m_syncing)
            syncSelectionFromStore();
    });
    connect(m_store, &NodeStore::focusChanged, this, [this](TreeNode* node) {
        if (!m_syncing)
            syncFocusFromStore();
        // onFocusChanged fires on every focus change, whichever side started it.
        if (onFocusChanged)
            onFocusChanged(this, node);
    });
    // The view opened a node, so the store is told, unless the store's own change is being
    // applied. A node at kMaxOpenLevels or deeper is closed again instead; the guard keeps that
    // collapse from reaching the collapsed handler.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_syncing)
            return;
        SyncGuard g(m_syncing);
        TreeNode* node = m_model->nodeAt(index);
        if (node && node->level() >= kMaxOpenLevels) {
            collapse(index); // deeper than the view can lay out
            return;
        }
        m_store->setExpanded(node, true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_syncing) {
            SyncGuard g(m_syncing);
            m_store->setExpanded(m_model->nodeAt(index), false);
        }
    });
}

VirtualTree::~VirtualTree()
{
    // Only the free handler hears of the end; the store goes first, while it can still see the tree.
    m_syncing = true;
    m_expandTimer.stop();
    disconnect(m_store, nullptr, this, nullptr);
    onFocusChanged = nullptr;
    onNewText = nullptr;
    if (m_lineStyle)
        setStyle(nullptr); // the tree's own style goes with its children
    // The model is detached from the view before the model and the store are deleted, so the view
    // holds no index into freed nodes.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_store;
    m_store = nullptr;
}

VirtualTree* VirtualTree::fromWidget(const QObject* widget)
{
    // Walks up the QObject parent chain, so a viewport or editor child finds the tree it belongs
    // to; returns nullptr when no object on the chain is a VirtualTree.
    for (const QObject* o = widget; o; o = o->parent()) {
        if (auto* t = qobject_cast<VirtualTree*>(const_cast<QObject*>(o)))
            return t;
    }
    return nullptr;
}

// --- options ---

void VirtualTree::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void VirtualTree::setFullRowSelect(bool on)
{
    // Whole-row selection also draws the focus across all columns.
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(on);
}

void VirtualTree::setRightClickSelect(bool on) { m_rightClickSelect = on; }

void VirtualTree::setEditable(bool on)
{
    // Three gates: the tree's flag is checked by editNode, the model's flag makes the main
    // column's cells editable, and the triggers choose which user actions open the editor.
    m_editable = on;
    m_model->setEditable(on);
    setEditTriggers(on ? (QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                          | QAbstractItemView::EditKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
}

void VirtualTree::setDragWithinTree(bool on)
{
    // Drag and drop is switched at each layer: the model's flags, the view's drag start, and drop
    // acceptance on both the widget and its viewport, where drops arrive.
    m_model->setDragEnabled(on);
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void VirtualTree::setColumns(const QList<TreeColumn>& columns, int autoSizeColumn)
{
    // An empty list still leaves one column, because the model keeps at least one.
    m_model->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const TreeColumn& c : columns)
        titles << c.title;
    m_model->setHeaderTitles(titles);
    // A negative autoSizeColumn makes the last section stretch. Otherwise only the chosen column
    // stretches, and the others start at their given widths and can be resized by the user.
    header()->setStretchLastSection(autoSizeColumn < 0);
    for (int i = 0; i < columns.size(); ++i) {
        header()->setSectionResizeMode(i, i == autoSizeColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
        header()->resizeSection(i, columns.at(i).width);
    }
    // The store's visibility, expansion, selection and focus are applied to the view again after
    // the column change.
    onStoreReset();
}

void VirtualTree::setHeaderShown(bool shown) { setHeaderHidden(!shown); }

void VirtualTree::setTreeLines(bool on)
{
    // Nothing happens when the lines are already in the requested state, so the style is never
    // created twice.
    if (on == (m_lineStyle != nullptr))
        return;
    if (on) {
        // setStyle does not take ownership of the style, so turning lines off first puts the tree
        // back on the application style and then deletes this one.
        m_lineStyle = new TreeLineStyle(this);
        setStyle(m_lineStyle);
    } else {
        setStyle(nullptr);
        delete m_lineStyle;
        m_lineStyle = nullptr;
    }
}

void VirtualTree::setImageList(const QList<QIcon>& images)
{
    m_model->setImageList(images);
    // Icons are looked up when rows are painted, so a repaint shows the new list.
    viewport()->update();
}

void VirtualTree::setBackgroundColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void VirtualTree::setBackgroundPicture(const QPixmap& picture)
{
    m_background = picture;
    QPalette p = palette();
    // A null picture replaces the texture brush with a plain brush of the base colour.
    if (picture.isNull())
        p.setBrush(QPalette::Base, p.color(QPalette::Base));
    else
        p.setBrush(QPalette::Base, QBrush(picture));
    setPalette(p);
}

void VirtualTree::setFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// --- keeping the view in line with the store ---

void VirtualTree::applyRowVisibility(TreeNode* under)
{
    // Shows or hides a row from the node's Visible bit; the row is addressed by its position under
    // the parent's model index, which is invalid for top-level nodes.
    auto apply = [this](TreeNode* n) {
        setRowHidden(n->index(), m_model->indexOf(n->parent()), !n->isVisible());
    };
    // The starting node is applied on its own, then the nodes that nodes(under) yields, which is
    // every node of the store when under is nullptr.
    if (under)
        apply(under);
    for (TreeNode* n : m_store->nodes(under))
        apply(n);
}

void VirtualTree::syncExpansionFromStore(TreeNode* under)
{
    // Guarded so the expanded and collapsed signals this raises are not written back to the store.
    SyncGuard g(m_syncing);
    auto apply = [this](TreeNode* n, int level) {
        const QModelIndex i = m_model->indexOf(n);
        // A node at kMaxOpenLevels or deeper stays closed, whatever its Expanded bit says.
        const bool open = n->isExpanded() && level < kMaxOpenLevels;
        if (isExpanded(i) != open)
            setExpanded(i, open);
    };
    const int underLevel = under ? under->level() : -1;
    if (under)
        apply(under, underLevel);
    // The open ancestors of the node being walked (pre-order), so that each node's level costs no walk.
    std::vector<const TreeNode*> path;
    for (TreeNode* n : m_store->nodes(under)) {
        // Pops entries until the top of the path is this node's parent; in pre-order the parent is
        // still on the path. Example with under null (level -1): A, then A/B, then A/B/C find path
        // sizes 0, 1 and 2, so their levels are 0, 1 and 2; a following top-level D pops the path
        // empty and gets level 0.
        while (!path.empty() && path.back() != n->parent())
            path.pop_back();
        const int level = underLevel + 1 + int(path.size());
        // Only nodes with children are pushed, since only they can parent later nodes; a childless
        // node is applied only when its Expanded bit is set.
        if (n->childCount() > 0) {
            path.push_back(n);
            apply(n, level);
        } else if (n->isExpanded()) {
            apply(n, level);
        }
    }
}

void VirtualTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Asterisk) {
        // Expand-all of the current node, down to the deepest level the view opens.
        const QModelIndex current = currentIndex();
        const TreeNode* node = m_model->nodeAt(current);
        // Example: if kMaxOpenLevels were 5, a node at level 2 gets depth 2, so levels 2, 3 and 4
        // open and level 5 does not. The key is consumed even when there is no current node.
        if (node && node->level() < kMaxOpenLevels)
            expandRecursively(current.siblingAtColumn(0), kMaxOpenLevels - 1 - node->level());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void VirtualTree::syncSelectionFromStore()
{
    SyncGuard g(m_syncing);
    // Builds one full-row range per selected node and replaces the view's whole selection in a
    // single call.
    QItemSelection selection;
    for (TreeNode* n : m_store->selectedNodes())
        selection.select(m_model->indexOf(n, 0), m_model->indexOf(n, m_model->columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void VirtualTree::syncFocusFromStore()
{
    SyncGuard g(m_syncing);
    TreeNode* n = m_store->focusedNode();
    const QModelIndex i = m_model->indexOf(n);
    // The current index moves without touching the selection, and only when it differs, so no
    // needless currentChanged follows.
    if (selectionModel()->currentIndex() != i)
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    // For a focused node, expansion is applied again for the whole tree before the view scrolls to
    // it.
    if (n) {
        syncExpansionFromStore(nullptr);
        scrollTo(i);
    }
}

void VirtualTree::onStoreStates(TreeNode* node, quint32 oldStates)
{
    const quint32 now = node->states();
    // XOR of the old and new states gives the changed bits, and each kind of change is applied on
    // its own.
    const quint32 changed = now ^ oldStates;
    // Visibility is applied even while syncing, since the view never changes it.
    if (changed & NodeState::Visible)
        setRowHidden(node->index(), m_model->indexOf(node->parent()), !node->isVisible());
    // Skipped while syncing, because the change then came from the view's own expanded, collapsed
    // or selection handling.
    if ((changed & NodeState::Expanded) && !m_syncing) {
        SyncGuard g(m_syncing);
        setExpanded(m_model->indexOf(node), node->isExpanded() && node->level() < kMaxOpenLevels);
    }
    if ((changed & NodeState::Selected) && !m_syncing) {
        SyncGuard g(m_syncing);
        // The range spans all columns, so a full-row selection stays whole.
        const QItemSelection row(m_model->indexOf(node, 0), m_model->indexOf(node, m_model->columnCount() - 1));
        selectionModel()->select(row, node->isSelected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
}

void VirtualTree::onStoreReset()
{
    // Every kind of state is applied again for the whole tree, with focus last, so the scroll to
    // the focused node comes after expansion is in place.
    applyRowVisibility(nullptr);
    syncExpansionFromStore(nullptr);
    syncSelectionFromStore();
    syncFocusFromStore();
}

void VirtualTree::onStoreInserted(TreeNode* node)
{
    applyRowVisibility(node);
    syncExpansionFromStore(node);
    // Selection is synced again only when the inserted node is selected or has nodes under it that
    // may be.
    if (node->isSelected() || !m_store->nodes(node).empty())
        syncSelectionFromStore();
}

void VirtualTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class updates the view first; the store then receives the change, unless it came
    // from the store.
    QTreeView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    SyncGuard g(m_syncing);
    // Only column-0 indexes are used, so each row counts once; deselections are applied before
    // selections.
    for (const QModelIndex& i : deselected.indexes()) {
        if (i.column() == 0)
            m_store->setSelected(m_model->nodeAt(i), false);
    }
    for (const QModelIndex& i : selected.indexes()) {
        if (i.column() == 0)
            m_store->setSelected(m_model->nodeAt(i), true);
    }
}

void VirtualTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_syncing)
        return;
    SyncGuard g(m_syncing);
    // Passes the view's current row to the store as the focused node. The guard stops the
    // resulting focusChanged from being synced back, though onFocusChanged still fires.
    m_store->setFocusedNode(m_model->nodeAt(current), false);
}

void VirtualTree::selectAll()
{
    // Selection goes through the store, whose selectionChanged signal then rebuilds the view's
    // selection.
    m_store->selectAll(false);
}

void VirtualTree::deselectHiddenNodes()
{
    // A node stays selected only if the store reports it as effectively visible.
    for (TreeNode* n : m_store->selectedNodes())
        if (!m_store->isEffectivelyVisible(n))
            m_store->setSelected(n, false);
}

QItemSelectionModel::SelectionFlags VirtualTree::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A mouse press or release over empty space leaves the selection as it is instead of clearing
    // it; other events keep Qt's behaviour.
    if (!index.isValid() && event
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

// --- nodes on screen ---

TreeNode* VirtualTree::nodeAt(const QPoint& viewportPos) const { return m_model->nodeAt(indexAt(viewportPos)); }

DropMode VirtualTree::dropModeAt(const QPoint& viewportPos, TreeNode** target) const
{
    // target may be nullptr when only the mode is wanted.
    const DropPlace place = dropPlaceAt(viewportPos);
    if (target)
        *target = place.node;
    return place.mode;
}

VirtualTree::DropPlace VirtualTree::dropPlaceAt(const QPoint& viewportPos) const
{
    DropPlace place;
    const QModelIndex index = indexAt(viewportPos);
    place.node = m_model->nodeAt(index);
    // Over empty space there is no node, and the place keeps its default mode and mark.
    if (!place.node)
        return place;
    const QModelIndex main = index.siblingAtColumn(0);
    const QRect title = titleRect(main);
    // Over the icon or text the drop goes onto the node and the title rect is the mark. Elsewhere
    // in the row, the upper half means above and the lower half below, each marked by a
    // zero-height line from the main cell's left edge to the last column's right edge. Example: a
    // row from y 40 to 57 has its centre at 48, so a point at y 50 is Below, marked at y 58.
    if (title.contains(viewportPos)) {
        place.mode = DropMode::On;
        place.mark = title;
        return place;
    }
    const QRect cell = visualRect(main);
    const int rowRight = visualRect(index.siblingAtColumn(m_model->columnCount() - 1)).right();
    if (viewportPos.y() < cell.center().y()) {
        place.mode = DropMode::Above;
        place.mark = QRect(cell.left(), cell.top(), rowRight - cell.left() + 1, 0);
    } else {
        place.mode = DropMode::Below;
        place.mark = QRect(cell.left(), cell.bottom() + 1, rowRight - cell.left() + 1, 0);
    }
    return place;
}

// The main cell from its left edge to the end of the icon and the text as the delegate paints them,
// over the row's height.
QRect VirtualTree::titleRect(const QModelIndex& index) const
{
    // A row that is not laid out gives an invalid rect, and so an empty title.
    const QRect cell = visualRect(index);
    if (!cell.isValid())
        return {};
    QStyleOptionViewItem option;
    // The option is filled as the delegate fills it for painting, so the decoration and text rects
    // match the screen.
    initViewItemOption(&option);
    option.rect = cell;
    m_delegate->initItemOption(&option, index);
    const QWidget* widget = option.widget ? option.widget : this;
    QStyle* st = widget->style();
    int right = cell.left();
    if (option.features & QStyleOptionViewItem::HasDecoration)
        right = std::max(right, st->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget).right());
    if (!option.text.isEmpty()) {
        // The text is painted from the text rect's left edge and a margin on, cut at its right edge.
        const QRect text = st->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        // Example: a text 60 pixels wide with a margin of 3 gives a width of 66; in a text rect 50
        // wide starting at x 100, the title ends at x 149, because the text is cut at the rect's
        // edge.
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int width = QFontMetrics(option.font).horizontalAdvance(option.text) + 2 * margin;
        right = std::max(right, text.left() + std::min(width, text.width()) - 1);
    }
    // The title never extends past the cell's right edge.
    return QRect(QPoint(cell.left(), cell.top()), QPoint(std::min(right, cell.right()), cell.bottom()));
}

QRect VirtualTree::nodeRect(const TreeNode* node, int column) const
{
    return visualRect(m_model->indexOf(node, column));
}

void VirtualTree::scrollIntoView(const TreeNode* node)
{
    if (!node)
        return;
    // Ancestors are opened through the store, whose statesChanged signal opens them in the view,
    // so the node's row is laid out when scrollTo runs.
    for (TreeNode* p = node->parent(); p; p = p->parent())
        m_store->setExpanded(p, true);
    scrollTo(m_model->indexOf(node));
}

void VirtualTree::repaintNode(TreeNode* node) { m_store->notifyChanged(node); }

// --- in-place editing ---

bool VirtualTree::editNode(TreeNode* node, int column)
{
    // Returns false unless the tree is editable and the model marks the cell editable. The node is
    // scrolled into view first, and the result tells whether an editor actually opened.
    if (!m_editable || !node)
        return false;
    const QModelIndex i = m_model->indexOf(node, column);
    if (!i.isValid() || !(m_model->flags(i) & Qt::ItemIsEditable))
        return false;
    scrollIntoView(node);
    edit(i);
    return isEditing();
}

bool VirtualTree::endEditNode()
{
    QWidget* editor = m_delegate->currentEditor();
    if (!editor)
        return false;
    // The typed text is committed before the editor closes; cancelEditNode only closes, so its
    // text is dropped.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool VirtualTree::cancelEditNode()
{
    QWidget* editor = m_delegate->currentEditor();
    if (!editor)
        return false;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return true;
}

bool VirtualTree::isEditing() const { return m_delegate->currentEditor() != nullptr; }

TreeNode* VirtualTree::editedNode() const
{
    return isEditing() ? m_model->nodeAt(m_delegate->editedIndex()) : nullptr;
}

// --- mouse ---

void VirtualTree::mousePressEvent(QMouseEvent* event)
{
    // The button and column of the press are kept, so the release counts as a click only on the
    // same button and column.
    m_pressButton = event->button();
    m_pressColumn = indexAt(event->position().toPoint()).column();
    // Without right-click select, buttons other than the left one skip Qt's press handling, so
    // they neither select nor move the current row; onMouseDown is still called.
    if (event->button() != Qt::LeftButton && !m_rightClickSelect) {
        if (onMouseDown)
            onMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
    if (onMouseDown)
        onMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
}

void VirtualTree::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The index is taken from the release point before the base class handles the release.
    const QModelIndex index = indexAt(pos);
    QTreeView::mouseReleaseEvent(event);
    if (onMouseUp)
        onMouseUp(this, event->button(), event->modifiers(), pos);
    // A click needs the same button and a valid index in the pressed column, so a press in column
    // 0 released in column 1 or on empty space is no click. onClick and onColumnClick fire for the
    // left button only.
    if (event->button() == m_pressButton && index.isValid() && index.column() == m_pressColumn) {
        if (onClick && event->button() == Qt::LeftButton)
            onClick(this);
        if (onColumnClick && event->button() == Qt::LeftButton)
            onColumnClick(this, index.column(), event->button());
    }
    // Reset so that a release without a matching press in this view never counts as a click.
    m_pressButton = Qt::NoButton;
    m_pressColumn = -1;
}

void VirtualTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (onDblClick)
        onDblClick(this);
}

// --- drag and drop ---

void VirtualTree::startDrag(Qt::DropActions)
{
    // The dragged node is the focused one, or else the first selected one; onDragAllowed must be
    // set and return true, or no drag starts.
    TreeNode* node = m_store->focusedNode();
    if (!node)
        node = m_store->firstSelected();
    if (!node || !onDragAllowed || !onDragAllowed(this, node, 0))
        return;
    auto* data = new QMimeData;
    // The payload is the tree's address as text; dragSource does not read it, but checks the mime
    // type and takes event->source().
    data->setData(NodeStoreModel::dragMimeType(), QByteArray::number(reinterpret_cast<quintptr>(this)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction); // the tree moves nothing itself
}

VirtualTree* VirtualTree::dragSource(const QDropEvent* event) const
{
    // Only drags carrying the tree mime type have a source tree; event->source() is a VirtualTree
    // only when the drag began in this application.
    if (!event->mimeData() || !event->mimeData()->hasFormat(NodeStoreModel::dragMimeType()))
        return nullptr;
    return qobject_cast<VirtualTree*>(event->source());
}

void VirtualTree::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeView::dragEnterEvent(event);
    // Drags without the tree mime type are refused on entry, after the base class has handled the
    // event.
    if (!event->mimeData() || !event->mimeData()->hasFormat(NodeStoreModel::dragMimeType()))
        event->ignore();
}

void VirtualTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event); // scrolling near the edges
    const QPoint pos = event->position().toPoint();
    hoverDuringDrag(indexAt(pos));
    const DropPlace place = dropPlaceAt(pos);
    VirtualTree* source = dragSource(event);
    // A drop is allowed only when onDragOver is set and returns true for this place; the mark is
    // shown for accepted places and cleared otherwise.
    if (onDragOver && onDragOver(this, source, place.node, place.mode)) {
        setDropMark(place.mark);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        setDropMark({});
        event->ignore();
    }
}

void VirtualTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    endDragHover();
    QTreeView::dragLeaveEvent(event);
}

void VirtualTree::dropEvent(QDropEvent* event)
{
    // onDragOver is asked again for the exact drop point before onDragDrop is called. Auto-scroll
    // and the drag state are reset here by hand, because the base dropEvent is not called.
    endDragHover();
    const bool done = performDrop(dragSource(event), event->position().toPoint());
    event->setDropAction(done ? Qt::MoveAction : Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

// A closed node opens once the pointer has rested on it for the pause; moving to another node starts
// the pause again, moving within the node does not.
void VirtualTree::hoverDuringDrag(const QModelIndex& index)
{
    const QModelIndex main = index.siblingAtColumn(0);
    // Comparing column-0 indexes means moving between the cells of one row does not restart the
    // pause.
    if (main == m_hoverIndex)
        return;
    m_hoverIndex = main;
    if (main.isValid())
        m_expandTimer.start();
    else
        m_expandTimer.stop();
}

void VirtualTree::endDragHover()
{
    m_expandTimer.stop();
    // Clearing the hover makes the next drag move count as a new node, which restarts the pause.
    m_hoverIndex = QPersistentModelIndex();
    setDropMark({});
}

void VirtualTree::setDropMark(const QRect& mark)
{
    // dragMoveEvent calls this on every move, so an unchanged mark causes no repaint.
    if (mark == m_dropMark)
        return;
    m_dropMark = mark;
    viewport()->update();
}

void VirtualTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // The mark is drawn only during a drag, with the style's drop indicator; a null rect draws
    // nothing.
    if (m_dropMark.isNull() || state() != QAbstractItemView::DraggingState)
        return;
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    option.rect = m_dropMark;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}

bool VirtualTree::performDrop(VirtualTree* source, const QPoint& viewportPos)
{
    TreeNode* target = nullptr;
    const DropMode mode = dropModeAt(viewportPos, &target);
    // target is nullptr over empty space, and onDragOver decides whether such a drop is accepted.
    if (!onDragOver || !onDragOver(this, source, target, mode))
        return false;
    if (onDragDrop)
        onDragDrop(this, source, target, mode);
    // true means onDragOver accepted the drop, whether or not onDragDrop is set, and dropEvent
    // reports it as a move.
    return true;
}

} // namespace platform
