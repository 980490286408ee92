#pragma once
// Opening files and addresses with the desktop's opener, and focusing a note's page.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {
class NoteBrowser;
}

namespace storage {

// Result codes in the shell's manner: above 32 success.
inline constexpr int kShellOk = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellNoAssociation = 31;

// A path empty after trimming: 0, nothing done. An address (scheme "http", "https", "ftp", "mailto",
// "file") or an existing file: opened by the desktop's opener (a program file given parameters is started
// with them as an argument list, never through a shell). A missing file: ShowInfo of [MSG] FILE_NOT_FOUND,
// "\r\r" and the path; result 2. Nothing to open it with: ShowInfo of [MSG] NoOpener, "\r\r" and the
// path; result 31. The hourglass cursor shows meanwhile. The path is used untrimmed.
int ShellOpenPath(const QString& path, const QString& params);

// What ShellOpenPath asks the desktop to do: open url, or (program not empty) start program with arguments.
struct ShellOpenRequest {
    QUrl url;
    QString program;
    QStringList arguments;
};
using ShellLauncher = std::function<bool(const ShellOpenRequest&)>;
// Tests install a launcher that records the request; an empty function restores the desktop's.
void setShellLauncher(ShellLauncher launcher);

// Gives the keyboard focus to the browser's page; nothing without a browser.
void FocusWebDocument(platform::NoteBrowser* browser);

} // namespace storage
