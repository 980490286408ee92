#pragma once
// The rule for member names of update packages: relative paths below the installed folder only.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

struct MemberName {
    QString path;       // normalised: components joined by '/', no trailing separator
    bool directory = false; // the raw name ended with a separator
};

// Normalises "\" to "/" and refuses empty names, absolute names, drive prefixes ("C:"), empty, "." and ".."
// components, control characters, invalid UTF-8 and names over 1024 bytes. nullopt with the reason on refusal.
std::optional<MemberName> checkMemberName(const QByteArray& rawUtf8, QString* reason = nullptr);

// The key under which two member names count as the same file (the installed tree ignores letter case).
QString memberNameKey(const QString& normalisedPath);

} // namespace platform
