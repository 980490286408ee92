#pragma once
// Loading a note's page from its NoteArchive into the note's browser, and saving the browser's page into
// the archive together with the note's PendingTextFile. GUI thread only.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {
class NoteBrowser;
}

namespace storage {

// The three page operations NoteContent needs; over a NoteBrowser by default, faked in tests.
// A reader gives nullopt when the browser could not answer; an empty value is a real empty answer.
class NotePageAccess {
public:
    virtual ~NotePageAccess() = default;
    virtual std::optional<QByteArray> documentHtml() = 0; // outer HTML of the page, UTF-8
    virtual std::optional<QByteArray> bodyText() = 0;     // trimmed body text, UTF-8
    virtual bool loadHtml(const QByteArray& utf8Html) = 0;
};

// Mode 1 (load): writes the stored page into the browser and returns the entry's uncompressed size;
//   0 when nothing is stored (no archive, or a zero-length one) and the browser is left untouched.
//   An archive that exists but cannot be read or is damaged (no ZIP, no entry of this note, data that
//   does not inflate) throws FileError / FormatError, the browser untouched: a damaged page is never
//   shown as an empty note that a later save would write over.
// Mode 0 (save): writes the archive, then the pending text <backup>/<lib>-<note>.BUN (zero-length for an
//   empty text), and returns the byte length of the saved HTML. 0 when nothing was saved: the browser
//   gave no page or no body text (no answer in time, or an empty page), or either file could not be
//   written; both files are then as before the save (an archive already replaced is written back).
//   Ids that are not 18 digits throw InvalidIdError before any file is touched.
int NoteContent(int mode, platform::NoteBrowser* browser, const QString& libraryId, const QString& noteId);
int NoteContent(int mode, NotePageAccess& page, const QString& libraryId, const QString& noteId);

// Why the last save of this thread returned 0 (empty after a successful save).
QString lastNoteSaveError();

} // namespace storage
