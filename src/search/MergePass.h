#pragma once
// One merge pass over BackupDir: every pending text ("*.BUN", sorted by name without letter case, so that
// the files of one library come together) is merged into its library's text archive; each library's
// archive is read once, merged in memory and written once, and only then are that library's pending files
// removed. Runs on the worker thread; makes no GUI call and never throws.
//
// Stopping (the closing flag, a stop asked of the thread) is tested before every pending file and before
// the last write: the library being merged is then not written and its pending files, and all later ones,
// stay for a later pass.
//
// A library whose archive cannot be read (it exists but the read fails), whose pending file cannot be read
// or whose archive cannot be written or deleted is left as it is with all of its pending files, and the
// pass goes on with the next library. An archive that is no ZIP, whose entries do not inflate, one of
// whose pieces does not inflate to what its table says, whose index has a line that runs past the bundle's
// end, or where a text merged does not come out where its line points, is kept beside the new one under a
// name of its own (platform::damagedFileName) and the texts that can still be verified in it (salvageTextArchive)
// take the pending texts of this pass. A pending file is removed only once its text stands where the index
// says. Files whose names are not <18 digits>-<18 digits>.BUN are left alone.
//
// Archives are read with their bundle in deflated pieces (StoredTextArchive): a pass inflates and deflates
// again only the pieces that hold a text it changes, and checks the others unless it finds the file as
// this process wrote it (WrittenArchives.h). Every archive written or deleted bumps its generation
// (ArchiveGeneration.h).
#include <QString>
#include <QStringList>

#include <functional>

namespace search {

class MergePass {
public:
    using StopCheck = std::function<bool()>;

    // Points where tests look in (called on the pass's thread).
    struct Hooks {
        std::function<void(const QStringList& pendingFiles)> listed; // after the folder was listed
        std::function<void(const QString& pendingFile)> merged;      // after a file was merged in memory
    };

    struct Report {
        int archivesWritten = 0; // written or deleted
        int filesRemoved = 0;
        int filesKept = 0;       // merged, but a newer text came meanwhile
        bool stopped = false;
        QStringList problems;    // libraries left as they were, and why; an error that ended the pass
    };

    // backupDir ends with "/".
    MergePass(QString backupDir, StopCheck stop, Hooks hooks = {});

    Report run() noexcept;

private:
    void runPass(Report& report);

    QString m_dir;
    StopCheck m_stop;
    Hooks m_hooks;
};

} // namespace search
