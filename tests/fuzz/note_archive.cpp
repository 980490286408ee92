// Note archives and the in-memory ZIP reader: any bytes, decode or fail with the
// format error; never a crash, a hang or a read out of bounds.
#include "platform/core/ZipArchive.h"
#include "storage/NoteArchive.h"
#include "storage/StorageError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString id = QStringLiteral("200000000000000001");
    try {
        const storage::NoteArchive::Page page = storage::NoteArchive::decode(id, bytes);
        if (page.stored && page.html.size() > 512 * 1024 * 1024)
            std::abort();
    } catch (const storage::StorageError&) {
    }
    const platform::ZipReadResult all = platform::readZip(bytes);
    if (all.ok() != (all.error == platform::ZipError::None))
        std::abort();
    return 0;
}
