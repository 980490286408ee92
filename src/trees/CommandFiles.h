#pragma once
// The files a command replaces, kept before it first writes each one, so that a command that fails puts
// every one of them back before it reports the failure: whatever it reports, the files agree with it.
#include "platform/core/FileRestorePoint.h"
#include "platform/tree/NodeStore.h"
#include "storage/StorageError.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace trees {

// A command failed and some of the files it had replaced could not be put back: the message gives the
// fault, then every such file with its reason, so that no report claims the files are as they were.
class FilesNotPutBack : public storage::FileError {
public:
    FilesNotPutBack(const QString& fault, const QStringList& notPutBack);
    const QString& fault() const { return m_fault; }
    const QStringList& notPutBack() const { return m_notPutBack; }

private:
    QString m_fault;
    QStringList m_notPutBack;
};

// The text that names the files that could not be put back, one reason a line.
QString notPutBackText(const QStringList& notPutBack);

class CommandFiles {
public:
    // Keeps path as it is now (a path kept already stays as first kept). Throws storage::FileError when the
    // file exists but cannot be read: a command must not replace what it could not put back.
    void keep(const QString& path);
    // Keeps a check the command writes (NoteChecks.h): it is put back only once every other kept file is
    // back as it was, and stays otherwise, so that the next start settles the command by what the files hold.
    void keepCheck(const QString& path);
    // Puts every kept file back, the checks last; empty when all are as they were (a check left on
    // purpose is not counted), else the reason of each that is not.
    QStringList restore() const;
    // Runs step; when it throws, every kept file is put back and the fault goes on (as FilesNotPutBack,
    // naming every file that could not be put back, if one could not).
    void allOrNone(const std::function<void()>& step) const;

private:
    using Points = std::vector<platform::FileRestorePoint>;
    void keepIn(Points& points, qsizetype& count, const QString& path);
    static QStringList restore(const Points& points);

    // Small restore points, so that keeping thousands of files (one check per deleted note) stays linear.
    Points m_points;
    Points m_checks;
    qsizetype m_fileCount = 0;
    qsizetype m_checkCount = 0;
    QSet<QString> m_kept;
};

// Saves the trees to their files in the given order, as one: each file is kept first, and when a save
// fails (also after its rename), every file already replaced gets back what it held. Throws the fault.
void SaveTreeFilesTogether(const std::vector<std::pair<const platform::NodeStore*, QString>>& trees);

} // namespace trees
