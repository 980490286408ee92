#pragma once
// The steps that every form of the updater shares: the work folder, one download, a notice to another
// program's window, and a pause that keeps the window responsive.
#include "UpdaterContext.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace updater {

class UpdaterView;

// What is fetched: its size limit and its deadline follow from it.
enum class Transfer { Text, Signature, File };

class UpdaterSteps {
public:
    UpdaterSteps(const UpdaterContext& context, UpdaterView& view) : m_context(context), m_view(view) {}

    // A close asked for: a running transfer ends at once and no new one starts.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool cancelled() const { return m_cancelled && m_cancelled(); }

    // True when the folder exists or could be made (one level; the parent must exist).
    bool EnsureDirectory(const QString& path) const;
    // Fetches address anew into folder/fileName. The file appears only when the whole body arrived with a
    // 2xx status within its deadline; the caller tests whether it exists. Progress goes to ProgressBar1;
    // the window is pumped. Returns why the file did not arrive ("" when it did).
    QString DownloadToFile(const QString& address, const QString& folder, const QString& fileName,
                           Transfer kind = Transfer::File) const;
    // Sends text (with its terminating zero) as copy data tagged 12345 to the first window of that class,
    // waiting at most five seconds for the answer; nothing when there is no such window.
    void SendNotice(const QString& windowClass, const QByteArray& text) const;
    // Waits while the window keeps handling messages.
    void pause(int ms) const;

    // WebCopy1CopyProgress: pump once, ProgressBar1 maximum = total (0 when none), position = received.
    void WebCopy1CopyProgress(int fileIndex, qint64 received, qint64 total) const;

private:
    const UpdaterContext& m_context;
    UpdaterView& m_view;
    std::function<bool()> m_cancelled;
};

// Removes a file if it is there; true when it is gone afterwards.
bool removeFile(const QString& path);

} // namespace updater
