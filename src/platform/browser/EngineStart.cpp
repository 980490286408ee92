/*
 * Before the application object exists, turns the engine's sandbox off when the process runs as
 * root, and checks that the engine's helper program exists and can run, giving the user a message
 * otherwise.
 */
#include "platform/browser/EngineStart.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

bool sandboxOff()
{
    // The sandbox counts as off when the variable is set at all, whatever its value, or when the
    // flags hold --no-sandbox as a space-separated word.
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

QString helperProgram()
{
    const QString given = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // A helper path given in the environment takes precedence over Qt's executables directory.
    if (!given.isEmpty())
        return given;
    return QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
}

} // namespace

void prepareBrowserEngine()
{
    if (::geteuid() != 0 || sandboxOff())
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("以 root 身份运行，浏览器引擎的沙盒已关闭。\n", stderr);
}

QString browserEngineProblem()
{
    const QString helper = helperProgram();
    const QFileInfo info(helper);
    if (!info.exists())
        return QStringLiteral("浏览器引擎无法启动：找不到它的程序 %1。").arg(QDir::toNativeSeparators(helper));
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("浏览器引擎无法启动：它的程序 %1 不能运行。").arg(QDir::toNativeSeparators(helper));
    return {};
}

} // namespace platform
