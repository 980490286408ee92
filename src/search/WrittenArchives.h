#pragma once
// The text archives this process wrote with every piece known to stand on its own (built here, or checked
// before it was kept). A later read that finds such a file as it was written, by its stamp, change time
// and piece table, need not inflate the pieces again to check them. Thread-safe.
#include "search/FileStamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace search {

// The file as it stands now, remembered as written with these pieces.
void rememberWrittenArchive(const QString& archivePath, const QByteArray& pieceTable);

// Taken before an archive is read: afterwards tells whether the file read is one remembered, unchanged
// from before the read to after it.
class WrittenArchiveCheck {
public:
    struct Identity {
        FileStamp stamp;
        qint64 ctimeNs = 0; // unlike the modification time, no program can set it back
        bool operator==(const Identity&) const = default;
    };

    explicit WrittenArchiveCheck(QString archivePath);
    bool holds(const QByteArray& pieceTable) const;

private:
    QString m_path;
    std::optional<Identity> m_before;
};

} // namespace search
