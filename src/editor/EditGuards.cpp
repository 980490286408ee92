/*
 * Implements the edit guard and the end of title edits by reading main-window components looked up
 * by name. A component that is not found counts as unchecked, and a missing tree is skipped.
 */
#include "editor/EditGuards.h"

#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"

#include <QAction>

namespace editor {

namespace {
bool checked(const char* actionName)
{
    const QAction* action = storage::mainComponent<QAction>(actionName);
    return action && action->isChecked();
}
} // namespace

bool NoteIsEditable() { return !checked("WBOlRed") && !checked("WB_OlRedO1"); }

bool EndTreeEdits()
{
    for (const char* name : {"TreeBJ", "TreeShouCang", "TreeBQ", "TreeHuiShouZhan"}) {
        auto* tree = storage::mainComponent<platform::VirtualTree>(name);
        if (tree && tree->isEditing())
            tree->endEditNode();
    }
    return true;
}

} // namespace editor
