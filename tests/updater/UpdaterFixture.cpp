/*
 * Gives each updater test a throwaway program folder, a fake note-book and a local HTTP server, so
 * the updater controller can run in-process. SetUp lays out the folder and the environment, and
 * TearDown undoes both. run drives the controller with zeroed delays. startNoteBook launches fake
 * note-books that TearDown kills, servePackage publishes signed packages, and installedFiles
 * snapshots the folder.
 */
#include "UpdaterFixture.h"

#include "platform/core/Text.h"
#include "updater/UpdaterController.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QDirIterator>
#include <QFile>

namespace updatertest {

void UpdaterFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(inProg("QYSystem/Language"));
    QDir().mkpath(runtime());
    ASSERT_TRUE(QFile::copy(qytest::fakeNoteBookProgram(), noteBook())) << qytest::fakeNoteBookProgram().toStdString();
    QFile::setPermissions(noteBook(), QFile::permissions(qytest::fakeNoteBookProgram()));
    ASSERT_TRUE(qytest::writeAll(inProg("QYSystem/OrvaneSoftUp.pub"), qytest::testPublisherKey().publicPem));
    qytest::writeAll(inProg("QYSystem/keep.txt"), "installed data");
    writeLanguage(QStringLiteral("升级程序"), QStringLiteral("关闭"), QStringLiteral("升级完成"));
    // The earlier value is saved because TearDown restores only this variable.
    m_oldRuntime = qgetenv("QUILLORY_RUNTIME_DIR");
    qputenv("QUILLORY_RUNTIME_DIR", QFile::encodeName(runtime()));
    qputenv("NO_PROXY", "127.0.0.1,localhost");
    qputenv("FAKE_NOTEBOOK_LOG", QFile::encodeName(fakeLog()));
    qputenv("FAKE_NOTEBOOK_TIMEOUT_MS", "20000");
    // Cleared so a value from an earlier test cannot leak in; startNoteBook sets it per process
    // instead.
    qunsetenv("FAKE_NOTEBOOK_IGNORE_CLOSE");
}

void UpdaterFixture::TearDown()
{
    for (QProcess* p : noteBooks) {
        // Kills and waits up to 3 s before deleting, so no QProcess object is destroyed while its
        // child still runs.
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
        delete p;
    }
    noteBooks.clear();
    qputenv("QUILLORY_RUNTIME_DIR", m_oldRuntime);
}

void UpdaterFixture::writeLanguage(const QString& cap, const QString& close, const QString& done)
{
    // Writes a CRLF INI whose UP section gets Cap, Close and UpDon from cap, close and done, in
    // that order.
    const QString text = QStringLiteral("[CAP]\r\nOk=确定\r\n[UP]\r\nCap=%1\r\nClose=%2\r\nUpDon=%3\r\n").arg(cap, close, done);
    qytest::writeAll(inProg(kLanguageArg), platform::toUtf16LeWithBom(text));
}

updater::UpdaterContext UpdaterFixture::context(const QStringList& args) const
{
    updater::UpdaterContext c;
    c.commandLine = updater::UpdaterCommandLine(args);
    c.updaterDir = prog();
    // Zero delays let a run proceed without sleeping, while the limits below still bound close
    // waits and download stalls.
    c.timings.firstTickMs = 0;
    c.timings.installPauseMs = 0;
    c.timings.settleMs = 0;
    c.timings.pageWaitMs = 0;
    c.timings.closeWaitMs = 3000;
    c.timings.downloadStallSeconds = 5;
    return c;
}

void UpdaterFixture::run(const QStringList& args)
{
    updater::UpdaterController controller(context(args), view);
    controller.FormCreate();
    // Only one tick is driven, so a run needing more ticks stops after it.
    if (!controller.ended() && controller.timer().isActive())
        controller.Timer1Timer();
}

QProcess* UpdaterFixture::startNoteBook(const QString& program, bool ignoreClose)
{
    auto* p = new QProcess;
    noteBooks.append(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (ignoreClose)
        env.insert("FAKE_NOTEBOOK_IGNORE_CLOSE", "1");
    p->setProcessEnvironment(env);
    // Counts earlier "ready" records so the wait below needs a new one, not one left by a previous
    // note-book.
    const qsizetype readyBefore = qytest::fakeRecords(fakeLog(), "ready").size();
    p->start(program.isEmpty() ? noteBook() : program, {QStringLiteral("started-by-test")});
    EXPECT_TRUE(p->waitForStarted(5000));
    QDeadlineTimer deadline(10000);
    // Polls every 20 ms for up to 10 s; on timeout the check below fails, but the process is still
    // returned.
    while (qytest::fakeRecords(fakeLog(), "ready").size() == readyBefore && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_GT(qytest::fakeRecords(fakeLog(), "ready").size(), readyBefore);
    return p;
}

void UpdaterFixture::servePackage(const QString& path, const QList<platform::PackageSource>& members,
                                  const QByteArray& password, const QString& version)
{
    // For example, "/pkg/a.zip" becomes "served_pkg_a.zip", which keeps every served file flat in
    // the temporary folder.
    const QString file = m_dir.filePath("served" + QString(path).replace('/', '_'));
    QList<platform::PackageSource> all = members;
    // Only a null version skips the version member; an empty string still adds one.
    if (!version.isNull())
        all.append(qytest::versionMember(version));
    ASSERT_TRUE(qytest::makePackage(file, all, password));
    server.setRoute(path, qytest::HttpRoute::ok(qytest::readAll(file)));
    server.setRoute(path + ".sig", qytest::HttpRoute::ok(qytest::readAll(file + ".sig")));
}

QMap<QString, QByteArray> installedFiles(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        // Skips every entry whose relative path begins with "Upgrade", including files like
        // "UpgradeLog.txt", not just a folder of that name.
        if (rel.startsWith("Upgrade"))
            continue;
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : qytest::readAll(path));
    }
    return out;
}

} // namespace updatertest
