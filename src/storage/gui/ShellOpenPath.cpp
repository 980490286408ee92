/*
 * Opens a path or address through an installable launcher that defaults to the desktop. Web and
 * mail addresses pass as URLs. An existing local path becomes a file URL, or a program start with
 * split arguments when it is an executable given parameters. The busy cursor covers only the
 * lookup and the launch. A missing file or a failed launch is then reported with ShowInfo and
 * mapped to a shell-style result code.
 */
#include "storage/gui/ShellOpenPath.h"

#include "platform/browser/NoteBrowser.h"
#include "platform/ipc/Process.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/Dialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace storage {

namespace {

const SettingKey kNoOpener{lang::kMsg, "NoOpener"};

// An empty program means the request carries a URL; a program is started directly with its
// argument list.
bool desktopLaunch(const ShellOpenRequest& request)
{
    if (!request.program.isEmpty())
        return platform::startProgram(request.program, request.arguments);
    return QDesktopServices::openUrl(request.url);
}

// Function-local static, so the launcher exists on first use; setShellLauncher replaces it, and
// while it is empty ShellOpenPath falls back to desktopLaunch.
ShellLauncher& launcher()
{
    static ShellLauncher l;
    return l;
}

bool isAddress(const QUrl& url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

} // namespace

void setShellLauncher(ShellLauncher l) { launcher() = std::move(l); }

int ShellOpenPath(const QString& path, const QString& params)
{
    if (path.trimmed().isEmpty())
        return 0;

    // Addresses skip the existence check, so found stays true for them.
    bool found = true;
    bool opened = false;
    {
        const BusyCursor busy;
        ShellOpenRequest request;
        const QUrl url(path);
        if (isAddress(url)) {
            request.url = url;
        } else {
            // A file: URL is read as its local path; anything else is taken as a path just as
            // given.
            const QString local = url.isLocalFile() ? url.toLocalFile() : path;
            const QFileInfo info(local);
            found = info.exists();
            if (found && info.isFile() && info.isExecutable() && !params.trimmed().isEmpty()) {
                request.program = info.absoluteFilePath();
                request.arguments = QProcess::splitCommand(params);
            } else {
                request.url = QUrl::fromLocalFile(info.absoluteFilePath());
            }
        }
        if (found) {
            const ShellLauncher& custom = launcher();
            opened = custom ? custom(request) : desktopLaunch(request);
        }
    }
    if (!found) {
        ShowInfo(languageText(lang::FILE_NOT_FOUND) + QStringLiteral("\r\r") + path);
        return kShellFileNotFound;
    }
    if (!opened) {
        // The desktop has no opener for it (and no open-with dialog to offer): say so.
        ShowInfo(languageText(kNoOpener) + QStringLiteral("\r\r") + path);
        return kShellNoAssociation;
    }
    return kShellOk;
}

void FocusWebDocument(platform::NoteBrowser* browser)
{
    if (browser)
        browser->focusDocument();
}

} // namespace storage
