#pragma once
// Closes the running note-book before a package is installed over it: the "close" notice, then a close
// request to its main window (its close path saves every modified note), a bounded wait for its processes
// to end, and only then termination of the current user's note-book processes that are still running.
#include <QList>
#include <QString>
#include <functional>

namespace updater {

class UpdaterSteps;

class NoteBookCloser {
public:
    // pump runs while waiting, so the updater's window stays responsive.
    NoteBookCloser(const UpdaterSteps& steps, std::function<void()> pump) : m_steps(steps), m_pump(std::move(pump)) {}

    // Does nothing when no window of windowClass exists (nothing is then known to be running).
    // programPath is the note-book's program file: when it exists, only processes running that very file
    // count as the note-book; otherwise every process with the note-book's file name does.
    void close(const QString& windowClass, const QString& programPath, int waitMs) const;

    // The current user's processes that count as the note-book of programPath.
    static QList<qint64> noteBookProcesses(const QString& programPath);

private:
    const UpdaterSteps& m_steps;
    std::function<void()> m_pump;
};

} // namespace updater
