#pragma once
// The system's reason for a failed file or system call (an errno value), in Chinese: the program's other
// texts are Chinese, and the C library speaks the user's language only under a locale it was set up for.
#include <QString>

namespace platform {

// Chinese for the reasons a file operation meets; any other value gives the C library's own text.
QString systemReason(int err);

} // namespace platform
