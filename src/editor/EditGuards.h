#pragma once
// The guard in front of every command that changes a note, and the end of in-place title edits.
namespace editor {

// False while the global read-only action WBOlRed or the active note's action WB_OlRedO1 is checked.
bool NoteIsEditable();

// Ends (accepting the typed text) any in-place title edit in TreeBJ, TreeShouCang, TreeBQ and
// TreeHuiShouZhan, in that order. Always true.
bool EndTreeEdits();

} // namespace editor
