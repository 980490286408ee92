#pragma once
// FileId: the 18-digit id of notes and libraries and the base name of their files. Digits 1-14 are the local
// time as seconds, month, hour, year, minutes, day ("ssmmhhyyyynndd"); digits 15-18 a number 0001-9998.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <random>

namespace storage {

// True for exactly 18 ASCII digits. Ids read from files are checked with this before any path is built.
bool isFileId(const QString& id);
enum class IdOf { Note, Library };
// Throws InvalidIdError, naming what the id is of, unless isFileId(id).
void requireFileId(const QString& id, IdOf of);

// The id made of a time and a number (1-9998), with no check.
QString formatFileId(const QDateTime& localTime, int number);

// Draws ids: the four digits come from a generator seeded once, and no id is handed out twice by one
// generator. The clock is injectable for tests.
class FileIdGenerator {
public:
    using Clock = std::function<QDateTime()>;
    using InUse = std::function<bool(const QString& id)>;

    explicit FileIdGenerator(Clock clock = {}, std::uint64_t seed = 0); // seed 0 = a random seed
    // A new id; ids for which inUse answers true are skipped (nullptr: none is).
    QString draw(const InUse& inUse = {});
    bool issued(const QString& id) const { return m_issued.contains(id); }

private:
    Clock m_clock;
    std::mt19937_64 m_random;
    QSet<QString> m_issued;
};

// Whether an id is taken in the data folder: a "<id>.KUU" file exists (whatever its size) or the catalogue
// lists a library of that id (a new library has no file until its first save). Reads the catalogue once.
FileIdGenerator::InUse fileIdsInUse();

// The program's ids. Mode 0: a fresh id. Mode 1 (new notes and libraries): also skips every id with a
// ".KUU" file in the data folder and every library id of the catalogue. Never returns an id twice per run.
QString NewFileId(int mode);
// Mode 1 against ids in use that the caller took once (fileIdsInUse) for a batch of new notes.
QString NewFileId(const FileIdGenerator::InUse& inUse);

} // namespace storage
