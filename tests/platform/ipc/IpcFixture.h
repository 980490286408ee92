#pragma once
// Shared pieces of the ipc tests: a private runtime folder and the peer process.
#include "support/ProgramRun.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <memory>

namespace ipctest {

// Points QUILLORY_RUNTIME_DIR at a fresh folder for the object's life.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

QString peerProgram();

// Starts the peer (or a copy of it) with that runtime folder and waits until it has printed `expect`;
// the run is returned in any case, so that a failing test still shows what the peer said.
std::unique_ptr<qytest::ProgramRun> startPeer(const QStringList& args, const QString& runtimeDir,
                                              const QString& expect, const QString& program = peerProgram());

bool waitForOutput(qytest::ProgramRun& run, const QString& text, int timeoutMs = 10000);

// Lets the event loop run until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace ipctest
