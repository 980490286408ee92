#pragma once
// Version texts as numbers: every "." and every "v" or "V" removed, the rest read as a signed 32-bit
// decimal whole number. The points carry no weight: "1.10" is 110 and "2.0" is 20.
#include <QString>
#include <optional>
#include <stdexcept>

namespace updater {

// A text cut to a readable length for a message (an ellipsis marks the cut).
QString shortText(const QString& text, int maxChars = 40);

// The text with every ".", "v" and "V" removed.
QString stripVersionText(const QString& text);
// The number of a version text; nullopt when the rest is no decimal number of 32 bits.
std::optional<qint32> versionNumber(const QString& text);
// The installed version: 0 when it is no number.
qint32 installedVersionNumber(const QString& text);

// The newest version must be a number; otherwise this error reads "'<rest>' is not a valid integer value."
// with the whole rest, but for one longer than a box can show (kWholeVersionChars), which is cut.
constexpr int kWholeVersionChars = 1000;
class VersionError : public std::runtime_error {
public:
    explicit VersionError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
qint32 newestVersionNumber(const QString& text); // throws VersionError

// True when the server's version is strictly greater than the installed one.
bool isNewerVersion(const QString& newestText, const QString& installedText); // throws VersionError

} // namespace updater
