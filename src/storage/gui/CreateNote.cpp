/*
 * Makes a new note in the current library. beginNote takes the library id from KuOP's hint and
 * gets an id; buildPage and encodeNote produce the page, the scrambled archive bytes and the
 * pending text; writeNoteFiles puts them on disk; addNoteNode then adds the tree node. The page
 * comes from a replaceable builder or from the default HTML wrapper. currentPageFrame lets batch
 * callers learn once whether the builder only wraps the body, so that each page can then be framed
 * without calling it.
 */
#include "storage/gui/CreateNote.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Component.h"
#include "platform/core/ScrambledFile.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileHelpers.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/NoteArchive.h"
#include "storage/NoteBatch.h"
#include "storage/PendingTextFile.h"
#include "storage/RecordField.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/NodeTimeStamp.h"

namespace storage {

namespace {

NoteHtmlBuilder& builder()
{
    // A function-local static, so the builder exists before any setter call and lasts for the
    // whole run.
    static NoteHtmlBuilder b;
    return b;
}

QByteArray firstPage(const QByteArray& body)
{
    const NoteHtmlBuilder& b = builder();
    // An empty builder falls back to the default HTML.
    return b ? b(body) : defaultNoteHtml(body);
}

} // namespace

void setNoteHtmlBuilder(NoteHtmlBuilder b) { builder() = std::move(b); }

QByteArray defaultNoteHtml(const QByteArray& bodyUtf8)
{
    const QString head = QStringLiteral("<HTML><BODY style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000; "
                                        "LINE-HEIGHT: 150%; MARGIN: 2% 5% 2% 5%\" bgcolor=#ffffff>");
    return head.toUtf8() + bodyUtf8 + QByteArrayLiteral("</BODY></HTML>");
}

QString noteBodyFromText(const QString& text)
{
    QString body = text.toHtmlEscaped();
    // Escaping runs first so that the inserted <BR> tags are not escaped; only CR becomes a break,
    // and LF stays in the text.
    body.replace(u'\r', QStringLiteral("<BR>"));
    return body;
}

QByteArray PageFrame::page(const QByteArray& bodyUtf8) const { return head + bodyUtf8 + tail; }

PageFrame currentPageFrame()
{
    // A builder that only wraps the body gives the same frame around two bodies of different bytes and
    // lengths.
    static const QByteArray kMarks[] = {QByteArrayLiteral("\x01qy-body\x01"), QByteArrayLiteral("\x02qy-page-body\x02")};
    PageFrame frames[2];
    // Two different marks go through the builder; a frame is returned only when each mark appears
    // exactly once and both give the same head and tail, otherwise an empty frame whose wraps is
    // false.
    for (int i = 0; i < 2; ++i) {
        const QByteArray built = firstPage(kMarks[i]);
        const qsizetype at = built.indexOf(kMarks[i]);
        if (at < 0 || built.indexOf(kMarks[i], at + 1) >= 0)
            return {};
        frames[i].head = built.left(at);
        frames[i].tail = built.mid(at + kMarks[i].size());
    }
    if (frames[0].head != frames[1].head || frames[0].tail != frames[1].tail)
        return {};
    frames[0].wraps = true;
    return frames[0];
}

bool beginNote(NewNote& note, NoteBatch* batch)
{
    const QString descriptor = platform::hint(mainComponent<QObject>("KuOP"));
    if (descriptor.isEmpty() || !mainComponent<platform::VirtualTree>("TreeBJ"))
        return false;
    // Field 2 of the library descriptor, or "NULL" when it has none; the next line checks it as a
    // library id.
    note.libraryId = RecordField(recordSeparator(), descriptor, 2, QStringLiteral("NULL"));
    requireFileId(note.libraryId, IdOf::Library);
    note.id = batch ? batch->newId() : NewFileId(1);
    return true;
}

void buildPage(NewNote& note) { note.page = firstPage(noteBodyFromText(note.text).toUtf8()); }

void encodeNote(NewNote& note, const PageFrame& frame)
{
    // With a wrapping frame the page is rebuilt from it, replacing what buildPage made.
    if (frame.wraps)
        note.page = frame.page(noteBodyFromText(note.text).toUtf8());
    note.archiveFile = platform::scramble(NoteArchive::encode(note.id, note.page));
    // Empty text gets no pending file, and writeNoteFiles then writes only the archive.
    note.pendingFile = note.text.isEmpty() ? QByteArray() : PendingTextFile::createdContent(note.text);
}

QStringList writeNoteFiles(const NewNote& note, platform::Durability durability)
{
    // Both files before the node: a note whose page or text cannot be written is not made at all.
    const QString archive = noteArchivePath(note.id);
    QString error;
    if (!platform::writeFileAtomic(archive, note.archiveFile, &error, durability))
        throw FileError(error);
    if (note.text.isEmpty())
        return {archive};
    const QString pending = pendingTextPath(note.libraryId, note.id);
    try {
        PendingTextFile::write(pending, note.pendingFile, durability);
    } catch (const StorageError&) {
        // The archive just written is deleted, so a failed text write leaves no half-made note.
        DeleteFileForced(archive);
        throw;
    }
    return {pending, archive};
}

platform::TreeNode* addNoteNode(int mode, const NewNote& note)
{
    auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (!tree)
        return nullptr;
    platform::NodeStore& store = tree->store();
    // Mode 0 adds under the first selected node; any other mode passes no parent.
    platform::TreeNode* parent = mode == 0 ? store.firstSelected() : nullptr;
    platform::TreeNode* node = store.addChild(parent);
    trees::NoteNodeData& record = trees::nodeRecord(node);
    record.Cap = note.title;
    record.ID = note.id;
    record.XID = note.libraryId;
    record.LX = 1;
    record.Ver = 1;
    record.ImgIn = 0;
    record.mm.clear();
    record.Size = int(note.page.size());
    record.ModifyTime = trees::NodeTimeStamp();
    record.CreateTime = record.ModifyTime;
    store.notifyChanged(node);
    return node;
}

platform::TreeNode* addNote(int mode, const NewNote& note, NoteBatch* batch)
{
    if (!mainComponent<platform::VirtualTree>("TreeBJ"))
        return nullptr;
    // Inside a batch the files use the batch's durability and each written path is reported to it;
    // a single note is written synced.
    const QStringList written = writeNoteFiles(note, batch ? NoteBatch::kDurability : platform::Durability::Synced);
    if (batch)
        for (const QString& path : written)
            batch->written(path);
    return addNoteNode(mode, note);
}

platform::TreeNode* CreateNote(int mode, const QString& title, const QString& text, NoteBatch* batch)
{
    NewNote note;
    note.title = title;
    note.text = text;
    // Returns null before writing anything when there is no library descriptor or no tree.
    if (!beginNote(note, batch))
        return nullptr;
    buildPage(note);
    // An empty frame, so the page that buildPage made is kept.
    encodeNote(note, PageFrame{});
    return addNote(mode, note, batch);
}

} // namespace storage
