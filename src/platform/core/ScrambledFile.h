#pragma once
// Whole files stored with every byte XOR-combined with one key byte (the archives' light obfuscation).
#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

inline constexpr std::uint8_t kScrambleKey = 0x5A;

QByteArray scramble(QByteArray bytes); // the same call unscrambles

enum class FileReadStatus { Ok, Missing, Unreadable };

// Reads and unscrambles a whole file. An empty file reads as Ok with empty bytes.
FileReadStatus readScrambledFile(const QString& path, QByteArray& out, QString* error = nullptr);
// Scrambles and writes a whole file atomically.
bool writeScrambledFile(const QString& path, const QByteArray& plain, QString* error = nullptr);
// The same for plain bytes that `produce` puts part by part (as writeFileAtomicStreamed takes them): each
// part is scrambled on its way through a small buffer, so the file is never held whole. beforeReplace as
// writeFileAtomicStreamed asks it.
bool writeScrambledFileStreamed(const QString& path,
                                const std::function<bool(const PutBytes& put, QString* why)>& produce,
                                QString* error = nullptr, const ReplaceGate& beforeReplace = {});

} // namespace platform
