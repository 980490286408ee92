/*
 * Switches, creates, renames, deletes and shows the libraries of the library menu and of the tab
 * set TabSetBiJiKU. Each menu item's hint is a descriptor: field 1 holds its menu index and field
 * 2 its library id. Triggering an item runs KuCK, which loads that library into TreeBJ and selects
 * tab index - kFirstLibraryItem. Two flags keep these paths apart: one stops the tab change that a
 * switch makes from switching again, and the other sends a switch's failure back to
 * clickLibraryItem.
 */
#include "trees/gui/LibraryCommands.h"

#include "editor/HandlerGuard.h"
#include "editor/TabSetAccess.h"
#include "platform/core/Component.h"
#include "platform/core/Text.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileHelpers.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/NoteIds.h"
#include "trees/TitleText.h"
#include "trees/TreeFile.h"
#include "trees/gui/MainTrees.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

#include <exception>

namespace trees {

namespace {

// Set while the switch selects its own tab, so that the tab's change event does not switch again.
bool g_selectingTab = false;

// Set while code clicks a library item for a command: the switch's failure then goes back to that command
// instead of being shown here.
bool g_switchForCommand = false;
// Holds the exception thrown by the switch that clickLibraryItem ran; it is cleared before and
// after each such click.
std::exception_ptr g_switchFailure;

QString actionCaption(const char* name)
{
    auto* action = storage::mainComponent<QAction>(name);
    return action ? action->text() : QString();
}

void clearNotesTree()
{
    if (platform::VirtualTree* tree = TreeBJ()) {
        // The edit is ended before the store it belongs to is emptied.
        tree->cancelEditNode();
        tree->store().clear();
    }
}

// The open library's menu index (the conversion fails for an empty hint) and its item.
QAction* openLibraryItem(int* index)
{
    *index = platform::strToInt(storage::RecordField(storage::recordSeparator(), openLibraryDescriptor(), 1,
                                                     QStringLiteral("NULL")));
    return libraryMenuItems().value(*index);
}

void switchLibrary(QAction* item)
{
    // The descriptor is copied to KuOP's hint before the tree loads. A load that throws leaves the
    // tab and the left page as they were.
    item->setChecked(true);
    const QString descriptor = platform::hint(item);
    platform::setHint(storage::mainComponent<QObject>("KuOP"), descriptor);
    const QString libraryId = storage::RecordField(storage::recordSeparator(), descriptor, 2, QStringLiteral("NULL"));
    bool ok = false;
    const int index = storage::RecordField(storage::recordSeparator(), descriptor, 1, QStringLiteral("NULL")).toInt(&ok);

    platform::VirtualTree* tree = TreeBJ();
    if (tree) {
        tree->cancelEditNode();
        // The path refuses an id that is not 18 digits; the tree is emptied first either way.
        tree->store().clear();
        LoadTreeFile(tree->store(), storage::libraryTreePath(libraryId), true);
    }
    if (QObject* tabs = storage::mainComponent<QObject>("TabSetBiJiKU")) {
        g_selectingTab = true;
        // A descriptor whose field 1 is not a number selects tab -1. Because g_selectingTab is
        // set, TabSetBiJiKUClick ignores the change event this causes.
        editor::setTabIndex(tabs, ok ? index - kFirstLibraryItem : -1);
        g_selectingTab = false;
    }
    showLeftPage(LeftPage::Notes);
}

} // namespace

QString LibraryCommands::openLibraryTitle()
{
    bool ok = false;
    const int index = storage::RecordField(storage::recordSeparator(), openLibraryDescriptor(), 1,
                                           QStringLiteral("NULL"))
                          .toInt(&ok);
    QAction* item = ok ? libraryMenuItems().value(index) : nullptr;
    return item ? item->text() : QString();
}

void LibraryCommands::KuNewExecute(QObject*)
{
    const QString id = storage::NewFileId(1);
    const QString caption = TitleText(actionCaption("KuNew"));
    // A catalogue made where there was none does not hold the libraries a killed deletion kept either:
    // it must never count as proof that such a deletion let its library go.
    if (storage::storedFileState(storage::mainPaths().catalogueFile) == storage::StoredFileState::Absent)
        NoteChecks::keepLibraryDeletionsUndecided();
    // The catalogue first: a menu item never shows a library that no catalogue holds.
    storage::LibraryCatalogue(1, id, caption);
    // Triggering the menu's last item then switches libraries through KuCK, the same way a click
    // would.
    storage::AddMenuItem(u'k', libraryMenu(), caption, id);
    const QList<QAction*> items = libraryMenuItems();
    if (!items.isEmpty())
        items.last()->trigger();
}

void LibraryCommands::KuCK(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    // Outside clickLibraryItem, the switch runs under editor::runGuarded. Inside it, any exception
    // is stored so that clickLibraryItem can rethrow it.
    if (!g_switchForCommand) {
        editor::runGuarded([item] { switchLibrary(item); });
        return;
    }
    try {
        switchLibrary(item);
    } catch (...) {
        g_switchFailure = std::current_exception();
    }
}

void LibraryCommands::clickLibraryItem(QAction* item)
{
    if (!item)
        return;
    // The outer flag is saved and restored so that clicks can nest. Both globals are reset before
    // a failure is rethrown.
    const bool outer = g_switchForCommand;
    g_switchForCommand = true;
    g_switchFailure = nullptr;
    item->trigger();
    std::exception_ptr failure = g_switchFailure;
    g_switchFailure = nullptr;
    g_switchForCommand = outer;
    if (failure)
        std::rethrow_exception(failure);
}

void LibraryCommands::TabSetBiJiKUClick(QObject*)
{
    if (g_selectingTab)
        return;
    const int index = editor::tabIndex(storage::mainComponent<QObject>("TabSetBiJiKU"));
    if (index < 0)
        return;
    // The tree is emptied before the item for that tab is triggered. For example, tab 0 triggers
    // menu item kFirstLibraryItem.
    clearNotesTree();
    if (QAction* item = libraryMenuItems().value(index + kFirstLibraryItem))
        item->trigger();
}

void LibraryCommands::KuUpClick(QObject*)
{
    storage::LibraryCatalogue(10, QString(), QString());
    clearNotesTree();
    const QList<QAction*> items = libraryMenuItems();
    // When a library item remains, the first one is opened. Otherwise a new library is made and
    // opened, and a first note is created in it.
    if (items.size() > kFirstLibraryItem) {
        items[kFirstLibraryItem]->trigger();
        return;
    }
    KuNewExecute(nullptr);
    const QList<QAction*> after = libraryMenuItems();
    // The new library's tree is saved only when its item ended up checked.
    if (!after.isEmpty() && after.last()->isChecked())
        storage::SaveLibraryTree(1, openLibraryId());
    platform::TreeNode* node = storage::CreateNote(1, TitleText(actionCaption("BJnew")), QString());
    if (!node)
        return;
    const NoteNodeData& r = nodeRecord(node);
    // The library id comes from the new note's XID. That library's tree is saved, and setting L1
    // records the library id and the note id joined by the record separator.
    const QString libraryId = libraryIdOf(r.XID);
    const QString noteId = r.ID;
    storage::SaveLibraryTree(0, libraryId);
    storage::writeSetting(storage::settings::L1, libraryId + storage::recordSeparator() + noteId);
}

void LibraryCommands::SpeedButtonKuMouseUp(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&)
{
    if (button != Qt::LeftButton)
        return;
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    auto* panel = storage::mainComponent<QWidget>("PanelTopT");
    auto* speedButton = storage::mainComponent<QWidget>("SpeedButtonKu");
    QMenu* menu = libraryMenu();
    if (!main || !panel || !speedButton || !menu)
        return;
    // The menu opens just below the button. x is the panel's left edge in the main window plus the
    // button's x, and y is the button's height. For example, a panel at 120, a button at 30 and a
    // height of 24 give (150, 24), which is then mapped to the screen.
    const QPoint client(panel->mapTo(main, QPoint(0, 0)).x() + speedButton->x(), speedButton->height());
    menu->popup(main->mapToGlobal(client));
}

void LibraryCommands::KuDelClick(QObject*)
{
    int index = -1;
    QAction* item = openLibraryItem(&index);
    const QString title = item ? item->text() : QString();
    // An open library that has no menu item shows empty brackets in the question.
    const QString question = storage::languageText(storage::lang::KuDel) + QStringLiteral("\r[") + title + u']';
    if (!storage::AskYesNo(question))
        return;
    // KuUpClick, which opens another library or makes a new one, runs only when the catalogue
    // answers "YES".
    if (storage::LibraryCatalogue(12, openLibraryId(), QString()) == u"YES")
        KuUpClick(nullptr);
}

void LibraryCommands::KuChMMClick(QObject*)
{
    int index = -1;
    QAction* item = openLibraryItem(&index);
    const QString title = item ? item->text() : QString();
    const QString entry = storage::AskText(u's', storage::languageText(storage::lang::KuChMM), title);
    if (entry == storage::kAskTextCancelled)
        return;
    const QString answer = TitleText(entry);
    if (answer.isEmpty() || answer == title)
        return;
    // The catalogue is changed first, then the menu item's text, then the tab's text, but only
    // when the index falls inside the tab set.
    storage::LibraryCatalogue(11, openLibraryId(), answer);
    if (item)
        item->setText(answer);
    if (auto* tabs = storage::mainComponent<QTabBar>("TabSetBiJiKU"))
        if (index - kFirstLibraryItem >= 0 && index - kFirstLibraryItem < tabs->count())
            tabs->setTabText(index - kFirstLibraryItem, answer);
}

void LibraryCommands::KuShowToolClick(QObject*)
{
    auto* toggle = storage::mainComponent<QAction>("KuShowTool");
    const bool shown = toggle && toggle->isChecked();
    if (auto* tabs = storage::mainComponent<QWidget>("TabSetBiJiKU"))
        tabs->setVisible(shown);
    auto* line = storage::mainComponent<QWidget>("TabSetTopLin");
    auto* panel = storage::mainComponent<QWidget>("PanelTopL");
    // While the tabs are hidden, the line's width is the panel's width minus 4, never below 0; for
    // example, a 200-pixel panel gives 196. While the tabs are shown, the width is 0.
    if (line)
        line->setFixedWidth(shown ? 0 : std::max(0, (panel ? panel->width() : 0) - 4));
    if (shown)
        storage::writeSetting(storage::settings::KuShowTool, QStringLiteral("1"));
    else
        storage::deleteSetting(storage::settings::KuShowTool);
}

} // namespace trees
