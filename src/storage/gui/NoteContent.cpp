#include "storage/gui/NoteContent.h"

#include "editor/document/BrowserDocument.h"
#include "platform/core/FileRestorePoint.h"
#include "platform/core/WhileEventsTurn.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"

namespace storage {

namespace {

thread_local QString t_lastSaveError;

class BrowserPageAccess : public NotePageAccess {
public:
    explicit BrowserPageAccess(platform::NoteBrowser* browser) : m_browser(browser) {}
    std::optional<QByteArray> documentHtml() override
    {
        return m_browser ? editor::GetDocumentHtmlUtf8(m_browser) : std::nullopt;
    }
    std::optional<QByteArray> bodyText() override
    {
        return m_browser ? editor::GetBodyTextUtf8(m_browser) : std::nullopt;
    }
    bool loadHtml(const QByteArray& utf8Html) override
    {
        return m_browser && editor::LoadHtmlIntoBrowser(m_browser, utf8Html);
    }

private:
    platform::NoteBrowser* m_browser;
};

int loadPage(NotePageAccess& page, const QString& noteId)
{
    // A note holding pictures takes long to read and unpack: the window paints meanwhile.
    const QString path = noteArchivePath(noteId);
    const NoteArchive::Page stored = platform::whileEventsTurn([&path, &noteId] { return NoteArchive::load(path, noteId); });
    if (!stored.stored)
        return 0;
    if (!page.loadHtml(stored.html))
        throw StorageError(storageText(StorageText::PageNotShown, {noteId}));
    return int(stored.uncompressedSize);
}

int savePage(NotePageAccess& page, const QString& libraryId, const QString& noteId)
{
    t_lastSaveError.clear();
    const QString archivePath = noteArchivePath(noteId);
    const QString pendingPath = pendingTextPath(libraryId, noteId);

    const std::optional<QByteArray> html = page.documentHtml();
    if (!html || html->isEmpty()) {
        t_lastSaveError = storageText(StorageText::PageUnreadable, {noteId});
        return 0;
    }
    // Both answers before any file is written: a save stores the page and its text, or neither.
    const std::optional<QByteArray> body = page.bodyText();
    if (!body) {
        t_lastSaveError = storageText(StorageText::PageTextUnreadable, {noteId});
        return 0;
    }
    // The archive's bytes from before the save, put back when the pending text cannot follow (or when
    // the archive itself failed after its rename): a failed save leaves both files as they were.
    platform::FileRestorePoint before;
    QString error;
    if (!before.keep(archivePath, &error) || !before.keep(pendingPath, &error)) {
        t_lastSaveError = error;
        return 0;
    }
    try {
        NoteArchive::save(archivePath, noteId, *html);
        PendingTextFile::write(pendingPath, PendingTextFile::savedContent(*body));
    } catch (const StorageError& e) {
        t_lastSaveError = e.message();
        QString undoError;
        if (!before.restore(&undoError))
            t_lastSaveError += u'\r' + storageText(StorageText::NotPutBack, {undoError});
        return 0;
    }
    return int(html->size());
}

} // namespace

int NoteContent(int mode, NotePageAccess& page, const QString& libraryId, const QString& noteId)
{
    if (mode == 1)
        return loadPage(page, noteId);
    if (mode == 0)
        return savePage(page, libraryId, noteId);
    return 0;
}

int NoteContent(int mode, platform::NoteBrowser* browser, const QString& libraryId, const QString& noteId)
{
    BrowserPageAccess page(browser);
    return NoteContent(mode, page, libraryId, noteId);
}

QString lastNoteSaveError() { return t_lastSaveError; }

} // namespace storage
