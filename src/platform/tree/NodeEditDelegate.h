#pragma once
// The in-place editor of a VirtualTree's main column: a single-line edit that remembers which editor
// and which row are open, so that the tree can end or cancel the edit from code, and tells a typed text
// from an untouched one.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace platform {

class NodeEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* currentEditor() const { return m_editor; }
    QModelIndex editedIndex() const { return m_index; }

    // The style option a row is painted with, for hit-testing what is drawn.
    void initItemOption(QStyleOptionViewItem* option, const QModelIndex& index) const
    {
        initStyleOption(option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // A text the user typed goes to the model as typed (NodeStoreModel::TypedTextRole), also when it is the
    // cell's text again; an edit left untouched goes as Qt::EditRole.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
};

} // namespace platform
