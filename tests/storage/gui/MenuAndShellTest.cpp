// Radio items of the popup menus, and opening files and addresses with the desktop.
#include "StandInMainWindow.h"
#include "platform/core/Text.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/ApplyLanguage.h"
#include "storage/gui/ShellOpenPath.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace storage;
using qytest::kLib1;
using qytest::kLib2;
using qytest::MainWindowFixture;

class AddMenuItemTest : public MainWindowFixture {};

TEST_F(AddMenuItemTest, LibraryItemsCarryTheirDescriptorAndOpenTheLibrary)
{
    // Library items are numbered from 2 because the menu already holds two actions; each hint is
    // that number, the separator and the library id.
    QAction* first = AddMenuItem('k', window->libraryMenu, "one", kLib1);
    QAction* second = AddMenuItem('k', window->libraryMenu, "two", kLib2);
    const QString sep = QString::fromLatin1(kRecordSeparator);
    EXPECT_EQ(platform::hint(first), "2" + sep + kLib1);
    EXPECT_EQ(platform::hint(second), "3" + sep + kLib2);
    EXPECT_EQ(first->parent(), window->libraryMenu);
    EXPECT_EQ(window->libraryMenu->actions().size(), 4);
    EXPECT_EQ(componentClass(first), "TMenuItem");

    // Triggering a library item runs the KuCK handler with the menu item's descriptor copied into
    // kuOP's hint.
    second->trigger();
    EXPECT_EQ(window->clicks, QStringList({"KuCK"}));
    EXPECT_EQ(platform::hint(window->kuOP), "3" + sep + kLib2);
    EXPECT_TRUE(second->isChecked());
    first->trigger();
    EXPECT_TRUE(first->isChecked());
    // Library items share one exclusive group, so checking one item unchecks the other.
    EXPECT_FALSE(second->isChecked()); // one radio group
}

TEST_F(AddMenuItemTest, KindsBindTheirHandlers)
{
    QMenu schemes(window.get());
    QAction* j = AddMenuItem('J', &schemes, "green", "/skins/CuiLv1.see");
    QAction* x = AddMenuItem('X', &schemes, "letter", "/skins/01.hss");
    // An unknown kind binds no handler, so its trigger adds no click, yet the item is still
    // checkable.
    QAction* none = AddMenuItem('?', &schemes, "plain", "h");
    EXPECT_EQ(platform::hint(j), "/skins/CuiLv1.see");
    j->trigger();
    x->trigger();
    none->trigger();
    EXPECT_EQ(window->clicks, QStringList({"JMFN1Click", "XCFN1Click"}));
    EXPECT_TRUE(none->isCheckable());
}

// Scheme and template items are radio items whose mark no click sets, picked from the shown menu.
TEST_F(AddMenuItemTest, AClickMarksNoSchemeOrTemplateItem)
{
    for (const char kind : {'J', 'X'}) {
        SCOPED_TRACE(kind);
        QMenu menu(window.get());
        QAction* first = AddMenuItem(kind, &menu, "first", "a");
        QAction* second = AddMenuItem(kind, &menu, "second", "b");
        ASSERT_TRUE(second->isCheckable());
        // The second item once and the first twice, so a mark set by an earlier click would show
        // up in a later check.
        for (QAction* item : {second, first, first}) {
            menu.popup(window->mapToGlobal(QPoint(10, 10)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            menu.setActiveAction(item);
            QTest::keyClick(&menu, Qt::Key_Return);
            EXPECT_FALSE(menu.isVisible());
            EXPECT_FALSE(first->isChecked());
            EXPECT_FALSE(second->isChecked());
        }
    }
    // Two kinds times three clicks each; every click reached its handler even though no mark was
    // set.
    EXPECT_EQ(window->clicks.size(), 6);
}

class ShellOpenPathTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The fake launcher records each request, notes whether the wait cursor is showing at that
        // moment, and returns the answer the test sets.
        setShellLauncher([this](const ShellOpenRequest& r) {
            requests.append(r);
            cursorBusy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            return launcherAnswer;
        });
    }
    void TearDown() override
    {
        // Removes the fake launcher so it cannot capture requests from other tests.
        setShellLauncher({});
        MainWindowFixture::TearDown();
    }
    QList<ShellOpenRequest> requests;
    bool launcherAnswer = true;
    bool cursorBusy = false;
};

TEST_F(ShellOpenPathTest, BlankPathDoesNothing)
{
    // A path of blanks returns 0 and never reaches the launcher.
    EXPECT_EQ(ShellOpenPath("   ", ""), 0);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(ShellOpenPathTest, MissingFileShowsNotFoundWithThePath)
{
    ASSERT_TRUE(writeAll(paths().languageFile,
                         platform::toUtf16LeWithBom(QStringLiteral("[MSG]\r\nFILE_NOT_FOUND=找不到文件:\r\n"))));
    QStringList shown;
    setDialogScript([&](QDialog* box, const DialogRequest& r) {
        shown.append(r.text);
        box->accept();
    });
    const QString path = folder.file("Readme GB.txt");
    EXPECT_EQ(ShellOpenPath(path, ""), kShellFileNotFound);
    // The message is the language text, two CR characters, and then the path exactly as given.
    EXPECT_EQ(shown, QStringList({QStringLiteral("找不到文件:") + "\r\r" + path}));
    EXPECT_TRUE(requests.isEmpty());
    // No override cursor is left set after the call returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ShellOpenPathTest, FilesAndAddressesGoToTheDesktopOpener)
{
    const QString file = folder.file("note.txt");
    ASSERT_TRUE(writeAll(file, "x"));
    EXPECT_EQ(ShellOpenPath(file, ""), kShellOk);
    EXPECT_EQ(ShellOpenPath("https://example.org/a b?x=1", ""), kShellOk);
    ASSERT_EQ(requests.size(), 2);
    // A local file is passed as a file URL with no program, so the desktop decides how to open it.
    EXPECT_EQ(requests[0].url, QUrl::fromLocalFile(file));
    EXPECT_TRUE(requests[0].program.isEmpty());
    EXPECT_EQ(requests[1].url.scheme(), "https");
    // The wait cursor was showing while the launcher ran and is gone after the call.
    EXPECT_TRUE(cursorBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ShellOpenPathTest, ProgramWithParametersGetsAnArgumentList)
{
    const QString program = folder.file("tool");
    ASSERT_TRUE(writeAll(program, "#!/bin/sh\n"));
    // The file is made executable by its owner, so it is run as a program with the parameters
    // rather than opened as a document.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ShellOpenPath(program, "a \"b c\"; rm -rf /"), kShellOk);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].program, program);
    // Quotes group "b c", the semicolon stays attached to its word, and no shell interprets
    // anything; every word reaches the program as a separate argument.
    EXPECT_EQ(requests[0].arguments, QStringList({"a", "b c;", "rm", "-rf", "/"}));
}

TEST_F(ShellOpenPathTest, NothingToOpenWithIsToldWithThePath)
{
    ASSERT_TRUE(writeAll(paths().languageFile,
                         platform::toUtf16LeWithBom(QStringLiteral("[MSG]\r\nNoOpener=没有程序:\r\n"))));
    QStringList shown;
    setDialogScript([&](QDialog* box, const DialogRequest& r) {
        shown.append(r.text);
        box->accept();
    });
    launcherAnswer = false;
    const QString file = folder.file("x.unknown");
    ASSERT_TRUE(writeAll(file, "x"));
    // When the launcher refuses, both files and addresses return kShellNoAssociation and show the
    // message followed by what was to be opened.
    EXPECT_EQ(ShellOpenPath(file, ""), kShellNoAssociation);
    EXPECT_EQ(ShellOpenPath("https://example.org/", ""), kShellNoAssociation);
    EXPECT_EQ(shown, QStringList({QStringLiteral("没有程序:\r\r") + file,
                                  QStringLiteral("没有程序:\r\rhttps://example.org/")}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
