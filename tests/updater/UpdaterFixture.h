#pragma once
// A program folder for one updater run in this process: the updater's folder with the test publisher's
// public key, a UTF-16 language file, a copy of the fake note-book as "quillory", a private runtime folder,
// and an HTTP server on 127.0.0.1.
#include "RecordingView.h"
#include "updater/UpdaterContext.h"
#include "platform/net/PackageWriter.h"
#include "updater_support/TestHttpServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace updatertest {

inline const QByteArray kPassword = updater::kDefaultArchivePassword.toUtf8();
inline const QString kLanguageArg = QStringLiteral("QYSystem/Language/CN.LNN");

class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString prog() const { return m_dir.filePath("prog"); }
    QString inProg(const QString& rel) const { return prog() + "/" + rel; }
    QString noteBook() const { return inProg("quillory"); }
    QString fakeLog() const { return m_dir.filePath("fake.log"); }
    QString runtime() const { return m_dir.filePath("rt"); }

    updater::UpdaterContext context(const QStringList& args) const;
    // FormCreate, then the first tick when the run did not end there.
    void run(const QStringList& args);

    // Starts the fake note-book from noteBook() (or program) and waits until its window listens.
    QProcess* startNoteBook(const QString& program = {}, bool ignoreClose = false);
    // A signed package in the server's routes at path, with path + ".sig" beside it, naming version
    // (none when it is null).
    void servePackage(const QString& path, const QList<platform::PackageSource>& members,
                      const QByteArray& password = kPassword, const QString& version = QStringLiteral("1.3.0"));
    void serveVersionFile(const QString& path, const QByteArray& ini) { server.setRoute(path, qytest::HttpRoute::ok(ini)); }

    // Writes the language file (UTF-16 with its mark) with the given "UP" texts.
    void writeLanguage(const QString& cap, const QString& close, const QString& done);

    RecordingView view;
    qytest::TestHttpServer server;
    QList<QProcess*> noteBooks;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRuntime;
};

// True once the process has ended (waiting for it a while).
inline bool finished(QProcess* p)
{
    return p->state() == QProcess::NotRunning || p->waitForFinished(5000);
}

// Installed files of the fixture's program folder for "nothing changed" checks (the work folder left out).
QMap<QString, QByteArray> installedFiles(const QString& root);

} // namespace updatertest
