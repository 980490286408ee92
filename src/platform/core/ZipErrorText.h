#pragma once
// Why libzip could not read or write an archive, as the user reads it: in Chinese, with the system's
// reason where libzip met a failed system call.
#include <QString>

#include <zip.h>

namespace platform {

QString zipReason(zip_error_t* error);
inline QString zipReason(zip_t* archive) { return zipReason(zip_get_error(archive)); }
inline QString zipReason(zip_file_t* file) { return zipReason(zip_file_get_error(file)); }

} // namespace platform
