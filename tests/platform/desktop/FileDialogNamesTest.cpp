// Qt's file dialog gives back every file chosen, by the list or typed into its name box, however many,
// and stays live while thousands of names are pasted there.
#include "platform/desktop/FileDialogFormats.h"
#include "platform/desktop/FileDialogNames.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kFiles = 5000;

// Equal lists, or where they part.
testing::AssertionResult same(const QStringList& got, const QStringList& wanted)
{
    for (qsizetype i = 0; i < std::max(got.size(), wanted.size()); ++i)
        if (i >= got.size() || i >= wanted.size() || got.at(i) != wanted.at(i))
            return testing::AssertionFailure() << got.size() << " names, " << wanted.size() << " wanted; at " << i << ": "
                                               << got.value(i).toStdString() << " for " << wanted.value(i).toStdString();
    return testing::AssertionSuccess();
}

QString fileName(int i) { return QString::fromUtf8("批量%1.txt").arg(i, 4, 10, QChar(u'0')); }

// Types into the box: Chinese through an input method, the rest key by key.
void type(QLineEdit* box, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, ch.toLatin1());
            continue;
        }
        QInputMethodEvent event;
        event.setCommitString(QString(ch));
        QApplication::sendEvent(box, &event);
    }
}

class FileDialogNames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::FileDialogFormats::install(QCoreApplication::instance());
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        for (int i = 0; i < kFiles; ++i) {
            QFile file(folder->filePath(fileName(i)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // The program's kind of open dialog on the folder, shown, active and with every file listed.
    void SetUp() override
    {
        dialog = std::make_unique<QFileDialog>();
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setDirectory(folder->path());
        dialog->open();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(box && list);
        for (int waited = 0; waited < 60000 && list->model()->rowCount(list->rootIndex()) < kFiles; waited += 50)
            QTest::qWait(50); // the dialog reads the folder on a thread of its own
        ASSERT_EQ(list->model()->rowCount(list->rootIndex()), kFiles);
    }

    // Ctrl+A in the file view the dialog shows (a list or a detail view, on one selection).
    void selectAllInTheView()
    {
        QAbstractItemView* view = list;
        if (!view->isVisible())
            view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view && view->isVisible());
        view->setFocus();
        ASSERT_TRUE(view->hasFocus());
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    }

    // True once the event loop has run a timer posted now.
    static bool eventLoopRuns()
    {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        for (int i = 0; i < 100 && !ran; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return ran;
    }

    QStringList paths(const QList<int>& files) const
    {
        QStringList result;
        for (int i : files)
            result << QDir(folder->path()).filePath(fileName(i));
        return result;
    }
    static QList<int> range(int count, int step = 1)
    {
        QList<int> result;
        for (int i = 0; i < count * step; i += step)
            result << i;
        return result;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    static QTemporaryDir* folder;
    std::unique_ptr<QFileDialog> dialog;
    QLineEdit* box = nullptr;
    QListView* list = nullptr;
};

QTemporaryDir* FileDialogNames::folder = nullptr;

TEST_F(FileDialogNames, EveryFileSelectedInTheListComesBack)
{
    selectAllInTheView();
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Open));
    buttons->button(QDialogButtonBox::Open)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QStringList all = paths(range(kFiles));
    EXPECT_TRUE(same(sorted(platform::chosenFiles(*dialog)), all));
    // The box shows all of them, not the first 32,767 characters.
    EXPECT_EQ(box->text().count(u'"'), 2 * kFiles) << box->text().right(40).toStdString();
}

TEST_F(FileDialogNames, PastedNamesKeepTheDialogLiveAndAllComeBack)
{
    // Half of the files, each away from the next (the most ranges in the list's selection), then all.
    const QList<int> cases[] = {range(kFiles / 2, 2), range(kFiles)};
    for (const QList<int>& files : cases) {
        SCOPED_TRACE(files.size());
        QStringList quoted;
        for (int i : files)
            quoted << u'"' + fileName(i) + u'"';
        QGuiApplication::clipboard()->setText(quoted.join(u' '));
        box->setFocus();
        box->clear();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(eventLoopRuns());
        EXPECT_EQ(box->text().size(), quoted.join(u' ').size());
        // The list shows the names pasted, and the dialog's answer is them, in the order pasted.
        EXPECT_TRUE(same(sorted(dialog->selectedFiles()), paths(files)));
        EXPECT_TRUE(same(platform::chosenFiles(*dialog), paths(files)));
    }
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(same(platform::chosenFiles(*dialog), paths(range(kFiles))));
}

TEST_F(FileDialogNames, TypedNamesComeBackAsTypedUntilTheListIsUsed)
{
    const QString missing = QDir(folder->path()).filePath(QString::fromUtf8("没有这个.txt"));
    box->setFocus();
    type(box, u'"' + fileName(7) + QString::fromUtf8("\" \"没有这个.txt\" \"") + fileName(3) + u'"');
    // The names that exist are selected; the answer keeps the one that does not, where it was typed.
    EXPECT_TRUE(same(sorted(dialog->selectedFiles()), paths({3, 7})));
    EXPECT_TRUE(same(platform::chosenFiles(*dialog), {paths({7}).at(0), missing, paths({3}).at(0)}));

    box->clear();
    type(box, fileName(12));
    EXPECT_TRUE(same(platform::chosenFiles(*dialog), paths({12})));

    // A choice in the list writes its names into the box: those are the answer then.
    selectAllInTheView();
    EXPECT_TRUE(same(sorted(platform::chosenFiles(*dialog)), paths(range(kFiles))));
}

} // namespace
