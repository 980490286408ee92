#pragma once
// The one error type of the update-package components, with the kind of failure it reports.
#include <QString>
#include <stdexcept>

namespace platform {

class PackageError : public std::runtime_error {
public:
    enum class Kind {
        NoSignature,   // the detached signature or the public key is missing or unreadable
        BadSignature,  // the signature does not verify with the public key
        NotPackage,    // not a ZIP archive of this format
        WrongPassword, // the members do not open with the archive password
        UnsafeMember,  // a member name escapes the folder, is a duplicate or a link, or its kind is refused
        DamagedMember, // a member does not decrypt, decompress or check whole
        WrongVersion,  // the package names no version, or not the one it must have
        WriteFailed,   // the installed folder could not be written (the package itself is sound)
    };

    PackageError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // True for every kind that blames the package file rather than the target folder.
    bool packageAtFault() const { return m_kind != Kind::WriteFailed; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace platform
