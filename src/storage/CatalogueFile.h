#pragma once
// CatalogueFile "<data>/206914691112923006.KUU": a scrambled ZIP with three deflated UTF-8 entries, in this
// order: "SETKUCp.SET" (captions, CR LF after each), "SETKUId.SET" (reserved lines and records, CR LF after
// each) and "TxtKU1.SET" (the index text, whole). Always read whole and written whole.
#include "storage/Catalogue.h"
#include "storage/StorageError.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace storage {

class CatalogueFile {
public:
    static constexpr char kFileName[] = "206914691112923006.KUU";
    static constexpr char kCaptionsEntry[] = "SETKUCp.SET";
    static constexpr char kRecordsEntry[] = "SETKUId.SET";
    static constexpr char kIndexEntry[] = "TxtKU1.SET";

    // The unscrambled archive. Throws FormatError when it cannot be built.
    static QByteArray encode(const Catalogue& catalogue);
    // Entries are found without ASCII letter case; a missing "TxtKU1.SET" gives an empty index text.
    // Throws FormatError for bytes that are no ZIP, lack the captions or the records, or hold an entry
    // that is no UTF-8 text.
    static Catalogue decode(const QByteArray& zipBytes);

    // nullopt when the file is missing or zero-length (no catalogue). Throws FileError when a file is
    // there that cannot be read, FormatError naming the file when it is damaged: both end the caller
    // without writing.
    static std::optional<Catalogue> load(const QString& path);
    // The fault of the catalogue at path, found damaged, with the file named.
    static FormatError damaged(const QString& path, const QString& fault);
    // Writes the whole catalogue atomically; FileError / FormatError leave the old file as it was.
    static void save(const QString& path, const Catalogue& catalogue);
};

} // namespace storage
