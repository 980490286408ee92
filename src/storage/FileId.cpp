#include "storage/FileId.h"

#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

namespace storage {

namespace {

constexpr int kNumberModulus = 9999;
// Draws per clock reading before waiting for the clock to move on (the number space is 9998 per second).
constexpr int kDrawsPerReading = 4 * kNumberModulus;

} // namespace

bool isFileId(const QString& id)
{
    if (id.size() != 18)
        return false;
    for (QChar c : id) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

void requireFileId(const QString& id, IdOf of)
{
    if (!isFileId(id))
        throw InvalidIdError(
            storageText(of == IdOf::Note ? StorageText::InvalidNoteId : StorageText::InvalidLibraryId, {id}));
}

QString formatFileId(const QDateTime& localTime, int number)
{
    return localTime.toString(QStringLiteral("ssMMHHyyyymmdd")) + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

FileIdGenerator::FileIdGenerator(Clock clock, std::uint64_t seed)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_random(seed ? seed : QRandomGenerator::system()->generate64())
{
}

QString FileIdGenerator::draw(const InUse& inUse)
{
    for (;;) {
        const QDateTime now = m_clock();
        for (int attempt = 0; attempt < kDrawsPerReading; ++attempt) {
            int number = 0;
            while (number == 0)
                number = int(m_random() % kNumberModulus);
            const QString id = formatFileId(now, number);
            if (m_issued.contains(id) || (inUse && inUse(id)))
                continue;
            m_issued.insert(id);
            return id;
        }
        // Every number of this second is taken: wait for the clock's next second.
        QThread::msleep(50);
    }
}

FileIdGenerator::InUse fileIdsInUse()
{
    const MainPaths& paths = mainPaths();
    QSet<QString> libraries;
    try {
        if (const auto catalogue = CatalogueFile::load(paths.catalogueFile))
            for (const QString& id : catalogue->libraryIds())
                libraries.insert(id);
    } catch (const StorageError&) {
        // A catalogue that cannot be read is reported by the catalogue operations themselves; the id is
        // still unique among the files of the data folder and the ids of this run.
    }
    const QString dataDir = paths.dataDir;
    return [libraries, dataDir](const QString& id) {
        return libraries.contains(id) || QFileInfo::exists(dataDir + id + QLatin1String(kArchiveSuffix));
    };
}

namespace {

FileIdGenerator& programGenerator()
{
    static FileIdGenerator generator;
    return generator;
}

} // namespace

QString NewFileId(int mode)
{
    return mode == 1 ? programGenerator().draw(fileIdsInUse()) : programGenerator().draw();
}

QString NewFileId(const FileIdGenerator::InUse& inUse) { return programGenerator().draw(inUse); }

} // namespace storage
