/*
 * Drives one run of the updater. FormCreate recovers interrupted installs, then either finishes
 * the notice fetch or plain download at once, or sets the captions and starts the single-shot
 * Timer1, whose tick runs install-and-launch or the update check. Both phases go through
 * runGuarded, which sets m_busy so that requestClose only records the close, and which shows any
 * escaping error in a box. runGuarded calls end afterwards when a close was asked for or the step
 * must end the run. The cancel check handed to the steps reads the same flags, so a pending close
 * also stops transfers.
 */
#include "UpdaterController.h"

#include "NoticeText.h"
#include "UpdaterSettings.h"
#include "UpdaterView.h"
#include "VersionRule.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"
#include "platform/net/PackageError.h"

#include <exception>

namespace updater {

// m_steps, m_install and m_check keep references to m_context and m_view, so they depend on those
// members being declared, and therefore built, before them.
UpdaterController::UpdaterController(UpdaterContext context, UpdaterView& view, QObject* parent)
    : QObject(parent),
      m_context(std::move(context)),
      m_view(view),
      m_steps(m_context, m_view),
      m_install(m_context, m_view, m_steps),
      m_check(m_context, m_view, m_steps, m_install, [this] { end(); })
{
    m_steps.setCancelCheck([this] { return m_closeRequested || m_ended; });
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(m_context.timings.firstTickMs);
    connect(&m_timer1, &QTimer::timeout, this, &UpdaterController::Timer1Timer);
}

void UpdaterController::end()
{
    // A second call, from a nested close or from a step that already ended the run, does nothing,
    // so closeWindow runs at most once.
    if (m_ended)
        return;
    m_ended = true;
    m_timer1.stop();
    m_view.closeWindow();
}

void UpdaterController::requestClose()
{
    // During a step the close is only recorded; runGuarded calls end once the step returns, so
    // nothing is closed under a running step.
    if (m_busy) {
        m_closeRequested = true;
        return;
    }
    end();
}

void UpdaterController::FormClose()
{
    m_timer1.stop();
}

void UpdaterController::runGuarded(const std::function<void()>& step)
{
    m_busy = true;
    QString error;
    try {
        step();
    } catch (const VersionError& e) {
        error = e.message();
    } catch (const platform::PackageError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Only these three kinds are turned into a box; any other exception leaves runGuarded, and
    // m_busy stays set.
    m_busy = false;
    if (!error.isEmpty()) {
        m_view.errorBox(m_view.applicationTitle(), error);
        // A hidden updater has nothing left to wait for: it ends rather than keep its lock.
        if (!m_view.windowShown())
            m_closeRequested = true;
    }
    // The install form sets m_endAfterStep before its step runs, so even an install that throws
    // ends the run here.
    if (m_closeRequested || m_endAfterStep)
        end();
}

void UpdaterController::recoverInterruptedInstalls()
{
    // The updater's own folder, and the note-book's where the form names it.
    QStringList folders{m_context.updaterDir};
    const UpdaterCommandLine& args = m_context.commandLine;
    const auto form = args.form();
    // Only these two forms have the note-book program as argument 3; its folder is checked
    // alongside the updater's own.
    if ((form == UpdaterCommandLine::Form::InstallAndLaunch || form == UpdaterCommandLine::Form::UpdateCheck)
        && !args.arg(3).isEmpty())
        folders.append(PackageInstall::baseFolderOf(args.arg(3)));
    QStringList notices;
    try {
        notices = m_install.recoverInterrupted(folders);
    } catch (const platform::PackageError& e) {
        // A recovery that fails is reported like its notices and does not stop the start.
        notices = {e.message()};
    }
    if (notices.isEmpty())
        return;
    // Before the window's caption is set: the box takes the same title as the updater's other boxes.
    const QString caption = languageText(m_context, kCaptionKey);
    m_view.errorBox(caption.isEmpty() ? m_view.applicationTitle() : caption, notices.join(u'\n'));
}

void UpdaterController::FormCreate()
{
    // An install that a crash cut short is finished or undone before anything else looks at the folder.
    recoverInterruptedInstalls();
    // A notice fetch that was not handled falls through to the captions and Timer1, just like the
    // update-check form.
    runGuarded([this] {
        const auto form = m_context.commandLine.form();
        if (form == UpdaterCommandLine::Form::NoticeFetch) {
            bool handled = false;
            fetchNotice(handled);
            if (handled)
                return;
        } else if (form == UpdaterCommandLine::Form::PlainDownload) {
            plainDownload();
            return;
        }
        const QString caption = languageText(m_context, kCaptionKey);
        if (!caption.isEmpty())
            m_view.setCaption(caption);
        const QString close = languageText(m_context, kCloseKey);
        if (!close.isEmpty())
            m_view.setCloseCaption(close);
        // Started last, so the first tick comes firstTickMs (800 ms by default) after the window
        // is made.
        m_timer1.start();
    });
}

void UpdaterController::fetchNotice(bool& handled)
{
    const QString work = m_context.workDir();
    if (!m_steps.EnsureDirectory(work))
        return;
    const QString file = m_context.inWorkDir(kNoticeFile);
    // Removed first so that a file left by an earlier run never counts as fetched.
    removeFile(file);
    m_steps.DownloadToFile(m_context.commandLine.arg(2), work, kNoticeFile, Transfer::Text);
    QByteArray bytes;
    if (!platform::fileExists(file) || platform::readWholeFile(file, bytes) != platform::ReadStatus::Ok)
        return;
    const QByteArray notice = noticeText(bytes);
    // Whether or not the notice is sent, the file is removed and the run ends.
    if (noticeWorthSending(notice))
        m_steps.SendNotice(m_context.commandLine.arg(3), notice);
    removeFile(file);
    handled = true;
    end();
}

void UpdaterController::plainDownload()
{
    const QString target = m_context.commandLine.arg(3);
    const qsizetype slash = target.lastIndexOf(u'/');
    // Splits at the last slash: "a/b.zip" gives folder "a" and name "b.zip"; "/x" gives "/" and
    // "x"; "x" gives slash -1, folder "." and name "x".
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : target.left(slash));
    m_steps.DownloadToFile(m_context.commandLine.arg(2), folder, target.mid(slash + 1), Transfer::File);
    // The run ends whatever the download gave; its error text is dropped.
    end();
}

void UpdaterController::Timer1Timer()
{
    m_timer1.stop();
    // Pumping first lets a close that arrived before the tick call end, which the check below then
    // sees.
    m_view.pump();
    if (m_ended)
        return;
    runGuarded([this] {
        const UpdaterCommandLine& args = m_context.commandLine;
        if (args.isInstallForm()) {
            // Ends once the note-book is started, whatever became of the package.
            m_endAfterStep = true;
            m_install.InstallAndLaunch(args.arg(3), args.arg(4));
        } else {
            m_check.CheckForUpdate(args.arg(2), args.arg(3), args.arg(4));
        }
    });
}

} // namespace updater
