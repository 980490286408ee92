#pragma once
// Making a new note in the open library: id, node in TreeBJ, first page and files. GUI thread only.
#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class TreeNode;
}

namespace storage {

class NoteBatch;

// The first page of a note from its body (UTF-8 HTML). The note editor installs the one built from the
// main window's page set-up panel; without it the page carries the built-in page settings.
using NoteHtmlBuilder = std::function<QByteArray(const QByteArray& bodyUtf8)>;
void setNoteHtmlBuilder(NoteHtmlBuilder builder); // an empty function restores the built-in page
// "<HTML><BODY style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000; LINE-HEIGHT: 150%;
//  MARGIN: 2% 5% 2% 5%\" bgcolor=#ffffff>" + body + "</BODY></HTML>"
QByteArray defaultNoteHtml(const QByteArray& bodyUtf8);

// Plain text as a page body: HTML-escaped (& < > "), then every CR turned into "<BR>" (LF kept).
QString noteBodyFromText(const QString& text);

// No node (nullptr) when no library is open (KuOP's hint is "") or there is no TreeBJ; nothing is made.
// Otherwise draws an id (NewFileId mode 1), builds the page from the text and writes the NoteArchive and,
// for a non-empty text, the pending text (byte-order mark, each line + CR LF); when either cannot be
// written it throws FileError and leaves no node and no file of the note. Then adds the node (mode 0:
// last child of the first selected node, or top level when none; other modes: last top-level node) with
// its record (Cap, ID, XID = the open library's id, LX 1, Ver 1, ImgIn 0, Size = the page's byte length,
// ModifyTime = CreateTime = NodeTimeStamp). The tree is not saved, nothing is selected or opened.
// With a batch, the id comes from the batch's ids in use and the files are written for the batch, to be
// made durable by its sync() before the tree is saved.
platform::TreeNode* CreateNote(int mode, const QString& title, const QString& text, NoteBatch* batch = nullptr);

// CreateNote in steps, so that a batch can build many notes' files on several threads.
struct NewNote {
    QString title;
    QString text;
    QString libraryId;      // beginNote
    QString id;             // beginNote
    QByteArray page;        // buildPage, or encodeNote with a frame: the first page (UTF-8 HTML)
    QByteArray archiveFile; // encodeNote: the NoteArchive's bytes as stored (scrambled)
    QByteArray pendingFile; // encodeNote: the pending text's bytes ("" for an empty text: none written)
};
// The first page around a body, taken from the page builder on the GUI thread so that pages can be built
// on any thread. wraps is false when the builder does more than put the body between a head and a tail:
// pages are then built with buildPage on the GUI thread.
struct PageFrame {
    QByteArray head;
    QByteArray tail;
    bool wraps = false;
    QByteArray page(const QByteArray& bodyUtf8) const;
};
PageFrame currentPageFrame();
// GUI thread: the open library and the id. False (nothing drawn) when CreateNote makes nothing.
bool beginNote(NewNote& note, NoteBatch* batch);
// GUI thread: the page from the text.
void buildPage(NewNote& note);
// Any thread: the page (with a frame that wraps) and the files' bytes. Throws FormatError when the
// archive cannot be built.
void encodeNote(NewNote& note, const PageFrame& frame);
// GUI thread: writes the files and adds the node, as CreateNote does after drawing the id.
platform::TreeNode* addNote(int mode, const NewNote& note, NoteBatch* batch);
// Any thread: addNote's files, the archive and then the pending text (a batch's: NoteBatch::kDurability).
// Returns their paths; throws FileError and leaves neither when one cannot be written.
QStringList writeNoteFiles(const NewNote& note, platform::Durability durability);
// GUI thread: addNote's node for a note whose files are written; nullptr without TreeBJ.
platform::TreeNode* addNoteNode(int mode, const NewNote& note);

} // namespace storage
