#pragma once
// TextArchive: the plain texts of one library's notes, "<BackupDir><library id>.BUU". On disk a scrambled
// ZIP with two deflated entries, in this order: "titx.sss" (the index: one TextIndexLine per note, UTF-8,
// CR LF after every line) and "txbu.sss" (the bundle: the stored texts back to back, in index order).
// A missing or zero-length file is an empty archive; a missing entry is an empty part.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace search {

struct TextArchiveLoad;

class TextArchive {
public:
    static constexpr char kSuffix[] = ".BUU";
    static constexpr char kIndexEntry[] = "titx.sss";
    static constexpr char kBundleEntry[] = "txbu.sss";
    // An index text shorter than this holds no line: the archive file is deleted instead of written.
    static constexpr int kMinIndexText = 11;

    QStringList indexLines;
    QByteArray bundle;

    // backupDir ends with "/"; the library id is not checked here.
    static QString path(const QString& backupDir, const QString& libraryId);

    // Every index line followed by CR LF.
    QString indexText() const;
    bool isEmpty() const { return indexLines.isEmpty() && bundle.isEmpty(); }

    enum class Status {
        Absent,       // no file, or a zero-length one: an empty archive
        Loaded,
        NotZip,       // the unscrambled bytes are no ZIP archive
        DamagedEntry, // an entry does not inflate
        Unreadable,   // a file is there that cannot be read
    };
    using LoadResult = TextArchiveLoad;
    // Reads the file whole (never writes).
    static LoadResult load(const QString& path);
    // Decodes unscrambled ZIP bytes. A bundle whose piece table holds is inflated piece by piece on several
    // threads; any piece that does not come out as the table says has the entry read whole instead.
    static LoadResult fromZip(const QByteArray& zipBytes);
    // The unscrambled ZIP, its bundle in pieces (StoredTextArchive); empty with the reason in error when
    // it cannot be built.
    QByteArray toZip(QString* error = nullptr) const;

    // Writes the archive whole and atomically, or deletes the file when the index text is shorter than
    // kMinIndexText. False, with the reason, when the file could not be written or deleted: the old file
    // is then unchanged.
    bool save(const QString& path, QString* error = nullptr) const;

    bool operator==(const TextArchive&) const = default;
};

// The unscrambled bytes of an archive file; nullopt when there is nothing to decode, with the status
// (Absent for a missing or zero-length file, Unreadable) and the reason.
std::optional<QByteArray> readArchiveFile(const QString& path, TextArchive::Status& status, QString& message);

struct TextArchiveLoad {
    TextArchive::Status status = TextArchive::Status::Absent;
    QString message;     // why, for every status but Absent and Loaded
    TextArchive archive; // empty unless Loaded
};

} // namespace search
