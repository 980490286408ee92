/*
 * Picks the form: either exact argument-1 word wins first; otherwise argument 2 alone decides
 * install-and-launch against update check.
 */
#include "UpdaterCommandLine.h"

#include "UpdaterNames.h"

namespace updater {

UpdaterCommandLine::Form UpdaterCommandLine::form() const
{
    if (arg(1) == kNoticeFetchArg)
        return Form::NoticeFetch;
    if (arg(1) == kPlainDownloadArg)
        return Form::PlainDownload;
    return arg(2) == kInstallArg ? Form::InstallAndLaunch : Form::UpdateCheck;
}

} // namespace updater
