#pragma once
// A NodeStore as a QAbstractItemModel: one row per node (hidden nodes included: views hide their rows),
// columns as set. Texts and icons come from providers, in the manner of the tree component's events.
#include "platform/tree/NodeStore.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

#include <functional>

namespace platform {

// Which image of a node is asked for.
enum class ImageKind { Normal, Selected, State, Overlay };

class NodeStoreModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit NodeStoreModel(NodeStore* store, QObject* parent = nullptr);

    NodeStore* store() const { return m_store; }

    // Cell text (main column 0); asking marks the node initialized, as showing it does.
    std::function<QString(TreeNode* node, int column)> textProvider;
    // Image index into the image list; -1 (or an index outside the list) shows no image.
    std::function<int(TreeNode* node, int column, ImageKind kind)> imageProvider;
    // The text typed into an in-place editor; the handler decides what becomes of it.
    std::function<void(TreeNode* node, int column, const QString& text)> newTextHandler;
    // setData's role for a text the user typed in the editor: it goes to the handler even when it equals
    // the cell's text (a title typed again is the user's retry). Under Qt::EditRole an unchanged text does not.
    static constexpr int TypedTextRole = Qt::UserRole + 1;

    void setImageList(const QList<QIcon>& images) { m_images = images; }
    const QList<QIcon>& imageList() const { return m_images; }
    // Number of columns (at least 1) and their header titles.
    void setColumnCount(int columns);
    void setHeaderTitles(const QStringList& titles);
    // Whether the main column can be edited in place.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    // Whether rows can be dragged (within the same view).
    void setDragEnabled(bool enabled) { m_drag = enabled; }

    QModelIndex indexOf(const TreeNode* node, int column = 0) const;
    TreeNode* nodeAt(const QModelIndex& index) const;
    QString textOf(TreeNode* node, int column) const;

    // Mime type of a drag out of a view over this model (the payload names the source view).
    static QString dragMimeType();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;

private:
    void connectStore();

    NodeStore* m_store;
    QList<QIcon> m_images;
    QStringList m_titles;
    int m_columns = 1;
    bool m_editable = false;
    bool m_drag = false;
};

} // namespace platform
