#include "storage/gui/CreateNote.h"

#include "platform/core/Component.h"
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
    static NoteHtmlBuilder b;
    return b;
}

QByteArray firstPage(const QByteArray& body)
{
    const NoteHtmlBuilder& b = builder();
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
    body.replace(u'\r', QStringLiteral("<BR>"));
    return body;
}

platform::TreeNode* CreateNote(int mode, const QString& title, const QString& text, NoteBatch* batch)
{
    const QString descriptor = platform::hint(mainComponent<QObject>("KuOP"));
    if (descriptor.isEmpty())
        return nullptr;
    auto* tree = mainComponent<platform::VirtualTree>("TreeBJ");
    if (!tree)
        return nullptr;
    const QString libraryId = RecordField(recordSeparator(), descriptor, 2, QStringLiteral("NULL"));
    requireFileId(libraryId, "library id");

    const QString id = batch ? batch->newId() : NewFileId(1);
    const platform::Durability durability = batch ? NoteBatch::kDurability : platform::Durability::Synced;
    const QByteArray page = firstPage(noteBodyFromText(text).toUtf8());
    // Both files before the node: a note whose page or text cannot be written is not made at all.
    const QString archive = noteArchivePath(id);
    NoteArchive::save(archive, id, page, durability);
    if (!text.isEmpty()) {
        const QString pending = pendingTextPath(libraryId, id);
        try {
            PendingTextFile::write(pending, PendingTextFile::createdContent(text), durability);
        } catch (const StorageError&) {
            DeleteFileForced(archive);
            throw;
        }
        if (batch)
            batch->written(pending);
    }
    if (batch)
        batch->written(archive);

    platform::NodeStore& store = tree->store();
    platform::TreeNode* parent = mode == 0 ? store.firstSelected() : nullptr;
    platform::TreeNode* node = store.addChild(parent);
    trees::NoteNodeData& record = trees::nodeRecord(node);
    record.Cap = title;
    record.ID = id;
    record.XID = libraryId;
    record.LX = 1;
    record.Ver = 1;
    record.ImgIn = 0;
    record.mm.clear();
    record.Size = int(page.size());
    record.ModifyTime = trees::NodeTimeStamp();
    record.CreateTime = record.ModifyTime;
    store.notifyChanged(node);
    return node;
}

} // namespace storage
