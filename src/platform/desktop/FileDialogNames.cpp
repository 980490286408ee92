#include "platform/desktop/FileDialogNames.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelection>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace platform {

namespace {

const QString kHandlerName = QStringLiteral("qy_fileNameBox");

QLineEdit* nameBox(const QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The names in the box: those between quotes ("a" "b"), else the whole text as one name.
QStringList typedNames(const QString& text)
{
    if (!text.contains(u'"'))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    const QStringList parts = text.split(u'"');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts.at(i).isEmpty())
            names << parts.at(i);
    return names;
}

// A typed name as the dialog reads it: a name in its folder, else a path ("~" for the home folder).
QString typedPath(const QFileDialog& dialog, const QString& name)
{
    const QDir folder = dialog.directory();
    QString path = name;
    if (!QFileInfo::exists(folder.filePath(name)) && (name == u'~' || name.startsWith(QStringLiteral("~/"))))
        path = QDir::homePath() + name.mid(1);
    if (QFileInfo(path).suffix().isEmpty() && !dialog.defaultSuffix().isEmpty())
        path += u'.' + dialog.defaultSuffix();
    return QDir::cleanPath(folder.absoluteFilePath(path));
}

QStringList typedPaths(const QFileDialog& dialog, const QString& text)
{
    QStringList paths;
    for (const QString& name : typedNames(text))
        paths << typedPath(dialog, name);
    return paths;
}

// Follows the name box of one dialog: whether the user typed its text, and the list's selection of it.
class NameBoxHandler : public QObject {
public:
    // `selects`: the handler selects the typed names in the list, in place of the dialog.
    NameBoxHandler(QFileDialog& dialog, QLineEdit& box, QListView& list, bool selects)
        : QObject(&dialog), m_dialog(dialog), m_box(box), m_list(list), m_selects(selects)
    {
        setObjectName(kHandlerName);
        // textEdited comes just before the textChanged of the same edit; the dialog's own writes of the
        // list's selection, and the program's, come with textChanged alone.
        connect(&box, &QLineEdit::textEdited, this, [this] { m_editing = true; });
        connect(&box, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_typed = m_editing;
            m_editing = false;
            if (m_selects && !m_selecting)
                select(text);
        });
    }

    bool typed() const { return m_typed; }

private:
    // The typed names that name entries of the dialog's model, selected in one step: a run of
    // neighbouring rows is one range, so the selection stays small however many names there are.
    void select(const QString& text)
    {
        QItemSelectionModel* selection = m_list.selectionModel();
        QAbstractItemModel* shown = m_list.model();
        auto* proxy = qobject_cast<QAbstractProxyModel*>(shown);
        auto* files = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : shown);
        if (!selection || !files)
            return;
        if (text.startsWith(QStringLiteral("//")) || text.startsWith(u'\\')) { // a network path
            selection->clearSelection();
            return;
        }
        std::map<QModelIndex, std::vector<int>> rows; // by parent
        for (const QString& path : typedPaths(m_dialog, text)) {
            QModelIndex index = files->index(path);
            if (proxy)
                index = proxy->mapFromSource(index);
            if (index.isValid())
                rows[index.parent()].push_back(index.row());
        }
        QItemSelection chosen;
        for (auto& [parent, list] : rows) {
            std::sort(list.begin(), list.end());
            for (size_t first = 0; first < list.size();) {
                size_t last = first;
                while (last + 1 < list.size() && list[last + 1] <= list[last] + 1)
                    ++last;
                chosen.append(QItemSelectionRange(shown->index(list[first], 0, parent), shown->index(list[last], 0, parent)));
                first = last + 1;
            }
        }
        // With the focus in the box the selection is what it names; a name written by the program adds.
        const bool exact = m_box.hasFocus();
        if (chosen.isEmpty() && !exact)
            return;
        m_selecting = true;
        selection->select(chosen, (exact ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                                      | QItemSelectionModel::Rows);
        m_selecting = false;
    }

    QFileDialog& m_dialog;
    QLineEdit& m_box;
    QListView& m_list;
    const bool m_selects;
    bool m_editing = false;
    bool m_typed = false;
    bool m_selecting = false; // the dialog writes the selection back into the box meanwhile
};

NameBoxHandler* handlerOf(const QFileDialog& dialog)
{
    return dynamic_cast<NameBoxHandler*>(dialog.findChild<QObject*>(kHandlerName, Qt::FindDirectChildrenOnly));
}

} // namespace

void useFileNameBox(QFileDialog& dialog)
{
    QLineEdit* box = nameBox(dialog);
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!box || !list || handlerOf(dialog))
        return;
    box->setMaxLength(std::numeric_limits<int>::max());
    // Qt's own selection of the typed names, replaced by the handler's where Qt lets it go.
    const bool replaced =
        QObject::disconnect(box, SIGNAL(textChanged(QString)), &dialog, SLOT(_q_autoCompleteFileName(QString)));
    new NameBoxHandler(dialog, *box, *list, replaced);
}

QStringList chosenFiles(const QFileDialog& dialog)
{
    if (const NameBoxHandler* handler = handlerOf(dialog); handler && handler->typed()) {
        const QStringList typed = typedPaths(dialog, nameBox(dialog)->text());
        if (!typed.isEmpty())
            return typed;
    }
    return dialog.selectedFiles();
}

} // namespace platform
