/*
 * Records the one open editor and its row when Qt creates an editor, and forgets them when that
 * same editor is destroyed. Text the user changed goes to the model under
 * NodeStoreModel::TypedTextRole.
 */
#include "platform/tree/NodeEditDelegate.h"

#include "platform/tree/NodeStoreModel.h"

#include <QLineEdit>

namespace platform {

QWidget* NodeEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_editor = editor;
    m_index = index;
    return editor;
}

void NodeEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Only the recorded editor clears the record, so destroying an older editor leaves a newer one
    // tracked.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_index = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void NodeEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->isModified())
        model->setData(index, line->text(), NodeStoreModel::TypedTextRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace platform
