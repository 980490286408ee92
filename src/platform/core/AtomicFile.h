#pragma once
// Whole-file writes that leave either the old file or the new one, never a torn one:
// the bytes go to a temporary file in the same folder, which is then renamed over the target.
#include <QByteArray>
#include <QString>

namespace platform {

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Reads a whole file. Missing is told apart from unreadable.
enum class ReadStatus { Ok, Missing, Unreadable };
ReadStatus readWholeFile(const QString& path, QByteArray& out, QString* error = nullptr);

} // namespace platform
