// Qt's file dialog lists sizes, dates and folders the Chinese way whatever the machine's locale.
#include "platform/desktop/ChineseDesktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The texts of the dialog's detail view for the entry named `name`; empty until the folder is read.
QStringList row(QFileDialog& dialog, const QString& name)
{
    // The detail view is found by its object name; it only exists as a child widget because the
    // tests turn off the native dialog.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // With no view or no model yet, the row reads as empty, which the callers' polling treats as
    // "not listed yet".
    if (!view || !view->model())
        return {};
    // Rows are looked up under the view's root index, the folder being shown, not at the model's
    // top level.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
        if (view->model()->index(r, 0, root).data().toString() != name)
            continue;
        QStringList texts;
        // Four columns are read: name, size, type and date, which the tests check as indexes 1, 2
        // and 3.
        for (int c = 0; c < 4; ++c)
            texts << view->model()->index(r, c, root).data().toString();
        return texts;
    }
    return {};
}

TEST(FileDialogFormats, SizesDatesAndFoldersReadChineseUnderAnyLocale)
{
    // The Chinese desktop is applied before any dialog is built; the default locale must then be
    // zh_CN whatever the machine had.
    platform::applyChineseDesktop(*QCoreApplication::instance());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(QLocale().name(), chinese.name());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("子文件夹")));
    QFile file(folder.filePath(QStringLiteral("笔记.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 61 bytes written here are what the size column must show as
    // chinese.formattedDataSize(61).
    file.write(QByteArray(61, 'x'));
    file.close();

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder.path());
    dialog.show();
    const auto listed = [&] {
        return row(dialog, QStringLiteral("笔记.txt")).size() == 4 && row(dialog, QStringLiteral("子文件夹")).size() == 4;
    };
    // Polls for up to 20 seconds in 50 ms steps until both entries show all four columns.
    for (int waited = 0; waited < 20000 && !listed(); waited += 50)
        QTest::qWait(50); // the dialog reads the folder on a thread of its own
    ASSERT_TRUE(listed());
    const QStringList entry = row(dialog, QStringLiteral("笔记.txt"));
    EXPECT_EQ(entry.at(1), chinese.formattedDataSize(61)) << entry.join(" | ").toStdString();
    EXPECT_EQ(entry.at(3), chinese.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat))
        << entry.join(" | ").toStdString();
    // A folder's type column must read 文件夹.
    EXPECT_EQ(row(dialog, QStringLiteral("子文件夹")).at(2), QString::fromUtf8("文件夹"));
}

TEST(FileDialogFormats, TheDetailColumnsHoldAChineseNameTypeAndDate)
{
    platform::applyChineseDesktop(*QCoreApplication::instance());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("这是一个有点长的中文文本文件名称.txt");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("子文件夹")));
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1500, 'x'));
    file.close();

    // The *.txt filter still leaves the subfolder listed, which is why the wait below can require
    // it.
    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("*.txt (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const auto listed = [&] { return row(dialog, name).size() == 4 && row(dialog, QStringLiteral("子文件夹")).size() == 4; };
    for (int waited = 0; waited < 20000 && !listed(); waited += 50)
        QTest::qWait(50);
    ASSERT_TRUE(listed());
    // One more turn of the event loop after the rows appear, before the column widths are
    // measured.
    QTest::qWait(50);

    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // sizeHintForColumn is called through the QAbstractItemView pointer because QTreeView declares
    // its override protected.
    const QAbstractItemView* items = view; // the width its cells need
    int right = 0;
    for (int c = 0; c < 4; ++c) {
        // Each column must be at least as wide as its widest cell asks for, so that no cell text
        // is cut short.
        EXPECT_GE(view->header()->sectionSize(c), items->sizeHintForColumn(c))
            << c << ": " << row(dialog, name).join(" | ").toStdString();
        // A column's right edge is its position in the viewport plus its width; the largest edge
        // over the four columns is kept.
        right = std::max(right, view->header()->sectionViewportPosition(c) + view->header()->sectionSize(c));
    }
    EXPECT_LE(right, view->viewport()->width()); // every column in sight
}

} // namespace
