#pragma once
// One pending text as the merge pass sees it: "<library id>-<note id>.BUN" in BackupDir (18 ASCII digits
// each, the extension in any letter case), read once together with a stamp of the file, and removed after
// its archive was written only while the file is still the one that was read. Writers put pending files
// in place by renaming a finished temporary file over them, so a text written after the pass read the
// file is a different file and stays for the next pass.
#include "search/FileStamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace search {

class PendingFile {
public:
    static constexpr char kMask[] = "*.BUN";
    // The name a merged file is moved to just before it is removed (matched by no pending mask).
    static constexpr char kAsideSuffix[] = ".merged";

    struct Name {
        QString libraryId;
        QString noteId;
    };
    // nullopt unless the file name has the form <18 digits>-<18 digits>.BUN (extension without case).
    static std::optional<Name> parseName(const QString& fileName);

    // What identifies the file read: a rewrite (a new file renamed over it, or a write in place) changes it.
    using Stamp = FileStamp;

    enum class ReadStatus { Ok, Gone, Unreadable };
    struct Read {
        ReadStatus status = ReadStatus::Gone;
        QByteArray bytes;
        Stamp stamp;
        QString message;
    };
    static Read read(const QString& path);

    enum class RemoveResult {
        Removed,   // the file read is gone
        Kept,      // a newer text stands at the path; it stays for the next pass
        Failed,    // the file could not be moved aside (it stays; merging it again changes nothing)
    };
    // Removes the file at path when it is still the one with this stamp.
    static RemoveResult removeIfUnchanged(const QString& path, const Stamp& stamp);

    // Puts back the files a pass moved aside and could not finish with (a crash between the move and the
    // removal): each goes back under its pending name unless a newer text stands there, in which case
    // the old one is removed. Run at the start of a pass.
    static void recoverAsideFiles(const QString& folder);
};

} // namespace search
