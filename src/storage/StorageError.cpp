/*
 * Keeps the message as UTF-8 bytes, which message() decodes back.
 */
#include "storage/StorageError.h"

namespace storage {

StorageError::StorageError(const QString& message) : std::runtime_error(message.toStdString()) {}

} // namespace storage
