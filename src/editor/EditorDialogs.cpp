#include "editor/EditorDialogs.h"

#include "editor/PageFontDialog.h"
#include "editor/PrintPreview.h"
#include "platform/browser/TColor.h"
#include "storage/MainForm.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QWidget>

namespace editor {

namespace {

QWidget* dialogParent() { return qobject_cast<QWidget*>(storage::ZI2020Main()); }

int g_lastColour = 0;

std::optional<int> qtPickColour(std::optional<int> initial)
{
    // The dialog is full open: the custom colour part is always shown in Qt's dialog.
    const QColor chosen = QColorDialog::getColor(platform::colorFromTColor(initial.value_or(g_lastColour)),
                                                 dialogParent());
    if (!chosen.isValid())
        return std::nullopt;
    g_lastColour = platform::tcolorFromColor(chosen);
    return g_lastColour;
}

// The folder itself, or the nearest one above it that exists: Qt's dialog takes the last part of a
// missing folder for a file name and puts it in the name box.
QString existingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            return QString();
        path = up;
    }
    return path;
}

QStringList qtOpenFiles(const OpenFileRequest& r)
{
    QFileDialog dialog(dialogParent(), r.title, existingFolder(r.folder), r.filter);
    dialog.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

EditorDialogs qtDialogs()
{
    EditorDialogs d;
    d.pickColour = qtPickColour;
    d.pickFont = [](const FontChoice& initial) { return PageFontDialog::getFont(initial, dialogParent()); };
    d.openFiles = qtOpenFiles;
    d.printPreview = [](platform::NoteBrowser* browser) { showPrintPreview(browser, dialogParent()); };
    return d;
}

EditorDialogs& instance()
{
    static EditorDialogs dialogs = qtDialogs();
    return dialogs;
}

} // namespace

EditorDialogs& editorDialogs() { return instance(); }

void resetEditorDialogs() { instance() = qtDialogs(); }

QString pictureFileFilter()
{
    return QStringLiteral("*.JPG,*.GIF,*.PNG,*.BMP,*.ICO (*.jpg *.jpe *.jpeg *.jfif *.gif *.png *.bmp *.dib *.ico)");
}

} // namespace editor
