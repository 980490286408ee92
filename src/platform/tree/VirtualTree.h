#pragma once
// The tree component: a QTreeView over its own NodeStore, with the component's events as handlers
// (each gets the sending tree, so that shared handlers can tell trees apart by objectName), in-place
// editing of the main column, and drag and drop of nodes within the same tree. A tree carries the dynamic
// property "qyVirtualTree" (true), so that code that does not link this library can recognise one.
#include "platform/tree/NodeStore.h"
#include "platform/tree/NodeStoreModel.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace platform {

// Where a drop lands, relative to the node under the pointer.
enum class DropMode { Nowhere, Above, On, Below };

struct TreeColumn {
    QString title;
    int width = 100;
};

class NodeEditDelegate;
class TreeLineStyle;

class VirtualTree : public QTreeView {
    Q_OBJECT
public:
    explicit VirtualTree(QWidget* parent = nullptr);
    ~VirtualTree() override;

    // The view lays out open rows one call deeper per level, so an open chain of tens of thousands of
    // levels would overflow the stack: only nodes above this level (0 = top) open in the view. Deeper
    // nodes stay closed on screen and keep their state in the store, and so in files; expand-all ("*")
    // stops there too.
    static constexpr int kMaxOpenLevels = 1000;

    // The tree a widget belongs to (the tree itself, its viewport, an in-place editor); nullptr otherwise.
    static VirtualTree* fromWidget(const QObject* widget);

    NodeStore& store() { return *m_store; }
    const NodeStore& store() const { return *m_store; }
    NodeStoreModel* nodeModel() const { return m_model; }

    // --- events ---
    std::function<QString(VirtualTree*, TreeNode*, int column)> onGetText;
    std::function<int(VirtualTree*, TreeNode*, int column, ImageKind)> onGetImageIndex;
    std::function<void(VirtualTree*, TreeNode*)> onFreeNode;
    // An in-place edit ended with a changed text, or with a text the user typed (the same one again too).
    std::function<void(VirtualTree*, TreeNode*, int column, const QString& text)> onNewText;
    // Whether a drag may start from this node (no handler: no drags).
    std::function<bool(VirtualTree*, TreeNode*, int column)> onDragAllowed;
    // Whether a drag from `source` may drop here (no handler: refused).
    std::function<bool(VirtualTree*, VirtualTree* source, TreeNode* target, DropMode)> onDragOver;
    // A drop was made (the tree moves nothing itself).
    std::function<void(VirtualTree*, VirtualTree* source, TreeNode* target, DropMode)> onDragDrop;
    std::function<void(VirtualTree*, TreeNode* focused)> onFocusChanged;
    std::function<void(VirtualTree*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)> onMouseDown;
    std::function<void(VirtualTree*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)> onMouseUp;
    std::function<void(VirtualTree*)> onClick;
    std::function<void(VirtualTree*)> onDblClick;
    // A click on a cell of a row: the column clicked.
    std::function<void(VirtualTree*, int column, Qt::MouseButton)> onColumnClick;

    // --- options ---
    void setMultiSelect(bool on);
    void setFullRowSelect(bool on);
    void setRightClickSelect(bool on);            // right and middle button presses select too
    void setEditable(bool on);                    // click on the selected node / double click edits
    void setDragWithinTree(bool on);              // drags start here; onDragOver decides drops
    void setColumns(const QList<TreeColumn>& columns, int autoSizeColumn = -1);
    void setHeaderShown(bool shown);
    void setTreeLines(bool on); // root lines and tree lines, with plus and minus buttons
    void setImageList(const QList<QIcon>& images);
    void setBackgroundColor(const QColor& color);
    void setBackgroundPicture(const QPixmap& picture); // tiled behind the rows; null for none
    void setFontColor(const QColor& color);

    // --- nodes on screen ---
    TreeNode* nodeAt(const QPoint& viewportPos) const;
    // The drop mode at a viewport point and the node it refers to: on the title or icon as painted it is
    // On, in the upper or lower half of the rest of the row Above or Below, with no node Nowhere. The drop
    // mark drawn during a drag and every drop follow it.
    DropMode dropModeAt(const QPoint& viewportPos, TreeNode** target) const;
    QRect nodeRect(const TreeNode* node, int column = 0) const; // viewport coordinates; empty when not shown
    void scrollIntoView(const TreeNode* node);                   // expands its ancestors first
    void repaintNode(TreeNode* node);

    // --- in-place editing ---
    bool editNode(TreeNode* node, int column = 0);
    bool endEditNode();    // accepts the typed text (onNewText when it changed or was typed)
    bool cancelEditNode();
    bool isEditing() const;
    TreeNode* editedNode() const;

    // Drops what a drag from `source` carries at a viewport point, as a real drop does; false when
    // onDragOver refused it.
    bool performDrop(VirtualTree* source, const QPoint& viewportPos);

    // Selects every node the user can see: hidden nodes and nodes under a hidden ancestor stay out.
    void selectAll() override;
    // Takes hidden nodes (and nodes under a hidden ancestor) out of the selection, so that a command on
    // the selection acts on what the user sees.
    void deselectHiddenNodes();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A click on empty space keeps the selection.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void applyRowVisibility(TreeNode* under);
    void syncExpansionFromStore(TreeNode* under);
    void syncSelectionFromStore();
    void syncFocusFromStore();
    void onStoreStates(TreeNode* node, quint32 oldStates);
    void onStoreReset();
    void onStoreInserted(TreeNode* node);
    VirtualTree* dragSource(const QDropEvent* event) const;
    struct DropPlace {
        TreeNode* node = nullptr;
        DropMode mode = DropMode::Nowhere;
        QRect mark; // the frame (On) or the line (Above, Below) that shows it; null for Nowhere
    };
    DropPlace dropPlaceAt(const QPoint& viewportPos) const;
    QRect titleRect(const QModelIndex& index) const;
    void setDropMark(const QRect& mark);
    void hoverDuringDrag(const QModelIndex& index);
    void endDragHover();

    NodeStore* m_store;
    NodeStoreModel* m_model;
    NodeEditDelegate* m_delegate;
    TreeLineStyle* m_lineStyle = nullptr;
    QPixmap m_background;
    bool m_rightClickSelect = true;
    bool m_syncing = false;
    bool m_editable = false;
    int m_pressColumn = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // During a drag: the row the pointer rests on and the pause after which a closed one opens.
    QPersistentModelIndex m_hoverIndex;
    QTimer m_expandTimer;
    QRect m_dropMark;
};

} // namespace platform
