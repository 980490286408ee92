/*
 * Translates the program's editing command numbers into the engine's execCommand names, where one
 * command stands for a number directly.
 */
#include "platform/browser/EditCommandTable.h"

namespace platform {

// Numbers with no direct engine command, such as Copy, ForeColor or SetFontSize, and any unknown
// number get an empty string, which sets them apart from the mapped ones.
QString engineCommandName(int number)
{
    switch (number) {
    case EditCommand::AlignLeft: return QStringLiteral("justifyLeft");
    case EditCommand::AlignCenter: return QStringLiteral("justifyCenter");
    case EditCommand::AlignRight: return QStringLiteral("justifyRight");
    case EditCommand::Superscript: return QStringLiteral("superscript");
    case EditCommand::Subscript: return QStringLiteral("subscript");
    case EditCommand::Bold: return QStringLiteral("bold");
    case EditCommand::Italic: return QStringLiteral("italic");
    case EditCommand::Underline: return QStringLiteral("underline");
    case EditCommand::Indent: return QStringLiteral("indent");
    case EditCommand::Outdent: return QStringLiteral("outdent");
    case EditCommand::Delete: return QStringLiteral("forwardDelete");
    case EditCommand::Undo: return QStringLiteral("undo");
    case EditCommand::Redo: return QStringLiteral("redo");
    case EditCommand::LineBreak: return QStringLiteral("insertLineBreak");
    case EditCommand::NewParagraph: return QStringLiteral("insertParagraph");
    default: return {};
    }
}

} // namespace platform
