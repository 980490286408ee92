#pragma once
// What a run of the updater works with: its command line, its folder and the pauses of its steps
// (tests shorten the pauses; the program uses the defaults).
#include "UpdaterCommandLine.h"
#include "UpdaterNames.h"

#include <QString>

namespace updater {

struct UpdaterTimings {
    int firstTickMs = 800;      // Timer1
    int installPauseMs = 500;   // before an installation
    int settleMs = 100;         // the two pauses before the beep
    int closeWaitMs = 10000;    // how long the note-book may take to close before it is ended
    int pageWaitMs = 2000;      // how long release notes may take to show before their file goes
    int downloadStallSeconds = 60;
    // Overall deadlines of the transfers: the version file and the notice, a signature, and files of any
    // size (packages, plain downloads), whose allowance grows by the bytes that arrived at the minimum rate;
    // a file transfer whose average rate over the last window stays below that rate (after a first
    // window) is ended.
    int textDeadlineMs = 60000;
    int signatureDeadlineMs = 30000;
    int fileDeadlineMs = 120000;
    qint64 fileMinBytesPerSecond = 16 * 1024;
    int fileRateWindowMs = 30000;
};

struct UpdaterContext {
    UpdaterCommandLine commandLine;
    QString updaterDir; // the folder of the updater's program file, no trailing separator
    UpdaterTimings timings;

    QString inUpdaterDir(const QString& relative) const { return updaterDir + u'/' + relative; }
    QString workDir() const { return inUpdaterDir(kWorkFolder); }
    QString inWorkDir(const QString& name) const { return workDir() + u'/' + name; }
    // The updater's folder with argument 1 appended unchanged.
    QString languageFile() const { return updaterDir + u'/' + commandLine.arg(1); }
    QString settingsFile() const { return inUpdaterDir(kSettingsFile); }
    QString publicKeyFile() const { return inUpdaterDir(kPublicKeyFile); }
};

} // namespace updater
