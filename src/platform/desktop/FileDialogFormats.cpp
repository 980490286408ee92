#include "platform/desktop/FileDialogFormats.h"

#include "platform/desktop/FileDialogNames.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace platform {

namespace {

// The dialog's file list with the size and date columns written in the program's locale.
class ProgramFormats : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

} // namespace

void useProgramFormats(QFileDialog& dialog)
{
    if (!dialog.proxyModel())
        dialog.setProxyModel(new ProgramFormats(&dialog));
}

void FileDialogFormats::install(QObject* application)
{
    if (application)
        application->installEventFilter(new FileDialogFormats(application));
}

bool FileDialogFormats::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            useProgramFormats(*dialog);
            useFileNameBox(*dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
