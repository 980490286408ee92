#pragma once
// The text merge worker. Every start of a merge pass goes through StartMThread().
//
// Passes run on the worker thread MThread ("Thread1"), one at a time. A start while a pass runs is folded
// into a rerun: the worker lists the folder again once the running pass ends, so every pending file that
// exists when a start is asked for is merged by that pass or a later one. The worker reads BackupDir as
// copied at the start (storage::mainPaths().backupDir) and the closing flag, which stops a running pass
// before its next pending file.
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>

class QObject;

namespace search {

// Asks for one merge pass over the pending texts of storage::mainPaths().backupDir.
void StartMThread();
// The same for a given folder (ending with "/").
void StartMThread(const QString& backupDir);

// The thread that runs the passes (made on first use): its started() signal marks the start of a pass.
QThread* mThread();

// Waits for a running pass, and the reruns folded into it, to end. The main window calls this before it
// frees what the pass reads; with the closing flag set the wait lasts at most one archive write.
void JoinMThread();

// Asks a running pass to stop before its next pending file (the worker's thread is interrupted, no rerun
// follows) and waits at most limit for the worker to end. False when it still runs then: a pass held up
// inside one file operation (a disk that stalls) cannot be stopped. Such a pass holds nothing of the main
// window; it writes every archive under a temporary name that it renames at the end, so a process that
// ends while it runs leaves the old archive and its pending texts for the next start.
bool StopMThread(std::chrono::milliseconds limit);

// The closing flag as the worker reads it (thread-safe). The main window's close query sets it; it is
// also set and cleared with the Tag of a watched EXEClose action (see watchClosingFlag).
void SetClosing(bool closing);
bool IsClosing();
// Mirrors the Tag of the main window's action EXEClose (100 = closing) into the worker's flag from now on.
void watchClosingFlag(QObject* exeClose);

// Whether a pass is running or about to run.
bool MThreadBusy();
// Passes run since the program started.
int MThreadPassCount();

// Work done on the worker thread once, by the next pass to begin, before it lists the folder (the start's
// settling of what the last run left).
void setFirstPassStep(std::function<void()> step);

// For tests: called on the worker thread after each pass has listed its pending files, and after each
// pending file a pass has merged in memory.
void setMThreadListedHook(std::function<void(const QStringList& pendingFiles)> hook);
void setMThreadMergedHook(std::function<void(const QString& pendingFile)> hook);

// The worker thread: runs passes while starts are pending, then ends; the next start runs it again.
class MThread : public QThread {
    Q_OBJECT
public:
    explicit MThread(QObject* parent = nullptr);
    ~MThread() override;

protected:
    void run() override;
};

} // namespace search
