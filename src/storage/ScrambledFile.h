#pragma once
// Whole files through memory with every byte XOR-combined with the program's key byte
// (platform::kScrambleKey): note archives, the catalogue and the text archives. The scramble is the
// format's obfuscation, not protection.
#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace storage {

// Mode 1 (load): false when FileSizeText gives "0" (missing or empty) or the file cannot be read, the
// stream then left as it was; else the stream holds the unscrambled file and the result is true.
// Mode 2 (save): scrambles the stream in place (it stays scrambled), writes it whole, atomically;
// true when written. Other modes do nothing and give false.
bool ScrambledFile(int mode, const QString& path, QByteArray& stream);

// The same with "nothing stored" told apart from "cannot be read":
// false when the file is missing or empty; true with the unscrambled bytes; FileError when a file is
// there that cannot be read.
bool readScrambled(const QString& path, QByteArray& plain);
// Scrambles a copy of plain and writes it atomically; FileError when it cannot be written (old file kept).
// Deferred: the data reaches the disk with a later platform::syncFiles.
void writeScrambled(const QString& path, const QByteArray& plain,
                    platform::Durability durability = platform::Durability::Synced);

} // namespace storage
