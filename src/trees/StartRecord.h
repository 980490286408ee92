#pragma once
// What a start reads of the data folder before anything of the run writes there: the catalogue, the checks
// a killed run left, and the tree files of the libraries those checks belong to. Every judgement of the start
// that removes or sets aside a file or an entry rests on this record, so that what the run writes itself (a
// new catalogue when there was none, a first library's tree) is never taken for what the last run left.
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace trees {

class StartRecord {
public:
    // Reads the folder as it is now.
    static StartRecord read();

    // The libraries the catalogue held; nullopt when there was none or it could not be read.
    const std::optional<QStringList>& catalogued() const { return m_catalogued; }
    // The notes with checks, by library.
    const QMap<QString, QStringList>& noteChecks() const { return m_noteChecks; }
    // The libraries whose deletion left its check.
    const QStringList& deletionChecks() const { return m_deletionChecks; }
    // The libraries with checks of either kind, each once.
    const QStringList& checkedLibraries() const { return m_checkedLibraries; }

    // The ids a library's tree file named, hidden ones too, for the libraries with checks of either kind: a
    // missing or zero-length file names none; nullopt when the file could not be read (or was not read).
    std::optional<QSet<QString>> named(const QString& libraryId) const;
    // Whether that tree file was there with content and was read: a missing or empty one tells nothing of
    // its notes.
    bool treeFileHeld(const QString& libraryId) const;
    // The library's deletion had committed: the catalogue read does not hold it and its deletion's check is
    // there (written, with every note's check, before the catalogue let the library go), not marked by a
    // catalogue made anew since (which would not hold it either way).
    bool libraryDeleted(const QString& libraryId) const;

private:
    struct TreeRead {
        bool held = false;
        std::optional<QSet<QString>> ids;
    };
    std::optional<QStringList> m_catalogued;
    QMap<QString, QStringList> m_noteChecks;
    QStringList m_deletionChecks;
    QSet<QString> m_undecidedDeletions;
    QStringList m_checkedLibraries;
    QHash<QString, TreeRead> m_trees;
};

} // namespace trees
