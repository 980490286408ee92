/*
 * Watches every object's events through one application-wide filter and acts only on file dialogs.
 * On Polish, before a dialog is first shown, it puts a proxy over the dialog's file model that
 * writes sizes and dates in the default QLocale, and gives the name box its handler. On each Show
 * it widens the detail view's columns, and the dialog, to fit sample texts, only ever growing
 * them.
 */
#include "platform/desktop/FileDialogFormats.h"

#include "platform/desktop/FileDialogNames.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// The dialog's file list with the size and date columns written in the program's locale.
class ProgramFormats : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of the size column for files and of the date column is rewritten;
    // folder sizes, other columns and every other role come from the file model unchanged.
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

// The patterns of a name filter: "Text (*.txt *.text)" gives *.txt and *.text.
QStringList filterPatterns(const QString& filter)
{
    // The last parenthesised part holds the patterns; a filter without one is split whole, so
    // "*.txt *.text" also gives both.
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(u' ', Qt::SkipEmptyParts);
}

// The widest texts each column of the detail view shows: name, size, type, date modified.
QList<QStringList> sampleTexts(const QFileDialog& dialog)
{
    const QLocale locale;
    QStringList types;
    if (const QAbstractFileIconProvider* icons = dialog.iconProvider())
        types << icons->type(QFileInfo(QDir::tempPath())); // a folder
    const QMimeDatabase mimes;
    for (const QString& filter : dialog.nameFilters())
        for (const QString& pattern : filterPatterns(filter))
            if (const QList<QMimeType> found = mimes.mimeTypesForFileName(pattern); !found.isEmpty())
                types << found.first().comment();
    QStringList sizes;
    // One size just under each next unit, the widest number in that unit: for unit 1024 it is
    // 1,048,566 bytes, still below 1 MiB, so it shows as 1023.99 KiB in an English locale.
    for (const qint64 unit : {Q_INT64_C(1) << 10, Q_INT64_C(1) << 20, Q_INT64_C(1) << 30})
        sizes << locale.formattedDataSize(1024 * unit - unit / 100);
    const QString date = locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    // Sixteen of one wide character plus an extension stand for a long Chinese file name.
    return {{QString(16, QChar(0x6587)) + QStringLiteral(".txt")}, sizes, types, {date}};
}

// The width a cell needs for the text, with the file icon in the first column.
int cellWidth(const QTreeView& view, int column, const QString& text)
{
    // The option is built as the view builds it for an item, so the style's sizeFromContents adds
    // its own margins and, in the name column, room for the icon.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (column == 0) {
        const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    }
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

} // namespace

void fitDetailColumns(QFileDialog& dialog)
{
    // A dialog without this view (native) or with it hidden (list mode) is left as it is.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->isVisible())
        return;
    QHeaderView* header = view->header();
    const QList<QStringList> samples = sampleTexts(dialog);
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        // Each column grows to the larger of its size hint and its widest sample, and only grows,
        // so a width the user set larger stays.
        int needed = header->sectionSizeHint(column);
        for (const QString& text : samples.value(column))
            needed = std::max(needed, cellWidth(*view, column, text));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
        if (!header->isSectionHidden(column))
            total += header->sectionSize(column);
    }
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // For example, visible columns of 700, a 15-pixel scroll bar and a 1-pixel frame in a 600-wide
    // view give 117 more pixels.
    const int grow = total + scrollBar + 2 * view->frameWidth() - view->width();
    if (grow <= 0)
        return;
    // The dialog widens by that much, but not past the screen's free width, and never narrows.
    int width = dialog.width() + grow;
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    dialog.resize(std::max(width, dialog.width()), dialog.height());
}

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
    // Polish reaches a widget before its first show, so the proxy and the name handler are in
    // place before the dialog paints; the event always goes on to its target.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            if (event->type() == QEvent::Polish) {
                useProgramFormats(*dialog);
                useFileNameBox(*dialog);
            } else {
                fitDetailColumns(*dialog);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
