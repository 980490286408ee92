#pragma once
// Errors raised by the storage layer where the caller's command has to end: a file that cannot be read or
// written, stored content that is damaged, an id that is not an id. Each carries a message for the user.
#include <QString>
#include <stdexcept>

namespace storage {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A file that exists but cannot be read, or that cannot be created or written.
class FileError : public StorageError {
public:
    using StorageError::StorageError;
};

// Stored content that does not decode: not an archive, a missing entry, data that does not inflate,
// records out of step.
class FormatError : public StorageError {
public:
    using StorageError::StorageError;
};

// A value that a stored format cannot hold exactly (it would read back otherwise); refused before any file
// is touched.
class RefusedValueError : public StorageError {
public:
    using StorageError::StorageError;
};

// A note or library id that is not 18 ASCII digits; no path is built from it.
class InvalidIdError : public StorageError {
public:
    using StorageError::StorageError;
};

} // namespace storage
