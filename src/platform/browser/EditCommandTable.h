#pragma once
// The system's editing command numbers and the engine command each stands for.
#include <QString>

namespace platform {

// Numbers passed to NoteBrowser::execCommand.
namespace EditCommand {
constexpr int ParagraphWithId = 0; // argument: the new paragraph's id
constexpr int AlignLeft = 10;
constexpr int AlignCenter = 11;
constexpr int AlignRight = 12;
constexpr int Superscript = 13;
constexpr int Subscript = 14;
constexpr int Bold = 15;
constexpr int Italic = 16;
constexpr int Underline = 17;
constexpr int Indent = 18;
constexpr int Outdent = 19;
constexpr int Copy = 20;
constexpr int Cut = 21;
constexpr int Paste = 22;
constexpr int Delete = 23;
constexpr int SelectAll = 24;
constexpr int Undo = 30;
constexpr int Redo = 31;
constexpr int ForeColor = 32;     // argument: a class-library colour as decimal text (TColor.h), default 0
constexpr int BackColor = 33;     // the same
constexpr int EraseBackColor = 34;
constexpr int SetFontSize = 35;   // argument: 1 to 7 as decimal text, default 3
constexpr int QueryFontSize = 36; // result: the size as decimal text, "0" when mixed or none
constexpr int FontDialog = 41;
constexpr int FindDialog = 42;
constexpr int PrintPreview = 44;
constexpr int LineBreak = 47;
constexpr int NewParagraph = 48;
constexpr int LastNumber = 300;   // numbers above never reach the page
} // namespace EditCommand

// The engine's execCommand name for numbers that map onto one directly; empty for the others.
QString engineCommandName(int number);

} // namespace platform
