#pragma once
// ZIP entries of the system's archives deflated by libdeflate at the archives' level (platform::kDeflateLevel),
// in about half of zlib's time and as small; an entry that cannot be so (or is empty) is left to the writer.
#include "platform/core/ZipArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace storage {

class QuickDeflate {
public:
    void add(const QString& name, const QByteArray& data);
    // For platform::writeZipEntries, while this object lives.
    const QList<platform::ZipWriteEntry>& entries() const { return m_entries; }

private:
    QList<platform::ZipWriteEntry> m_entries;
    QList<QByteArray> m_deflated; // what the entries' views point into
};

} // namespace storage
