#include "storage/gui/NoteContent.h"

#include "editor/document/BrowserDocument.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"

namespace storage {

namespace {

thread_local QString t_lastSaveError;
const SettingKey kPageNotReadForSave{lang::kMsg, "PageNotReadForSave"}; // %1: the note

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
    const NoteArchive::Page stored = NoteArchive::load(noteArchivePath(noteId), noteId);
    if (!stored.stored)
        return 0;
    if (!page.loadHtml(stored.html))
        throw StorageError(QStringLiteral("The page of note %1 could not be shown in its window.").arg(noteId));
    return int(stored.uncompressedSize);
}

int savePage(NotePageAccess& page, const QString& libraryId, const QString& noteId)
{
    t_lastSaveError.clear();
    const QString archivePath = noteArchivePath(noteId);
    const QString pendingPath = pendingTextPath(libraryId, noteId);

    const std::optional<QByteArray> html = page.documentHtml();
    if (!html || html->isEmpty()) {
        t_lastSaveError = languageText(kPageNotReadForSave).arg(noteId);
        return 0;
    }
    try {
        NoteArchive::save(archivePath, noteId, *html);
    } catch (const StorageError& e) {
        t_lastSaveError = e.message();
        return 0;
    }
    const std::optional<QByteArray> body = page.bodyText();
    if (!body)
        throw StorageError(QStringLiteral("The page of note %1 was saved, but its text could not be read for the "
                                          "search.")
                               .arg(noteId));
    PendingTextFile::write(pendingPath, PendingTextFile::savedContent(*body));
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
