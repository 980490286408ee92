// The library catalogue: any bytes decode or fail with the format error; a decoded catalogue survives
// every operation on every library (slices stay inside the text) and encodes to bytes that decode equal.
#include "storage/CatalogueFile.h"
#include "storage/StorageError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    storage::Catalogue c;
    try {
        c = storage::CatalogueFile::decode(bytes);
        c.requireInStep();
    } catch (const storage::StorageError&) {
        return 0;
    }
    const QStringList ids = c.libraryIds();
    for (int i = 0; i < c.libraryCount(); ++i)
        (void)c.slice(i);
    for (const QString& id : ids) {
        c.storeSlice(id, QStringLiteral("x|1|"));
        c.retitle(id, QStringLiteral("t"));
    }
    c.addLibrary(QStringLiteral("100000000000000009"), QStringLiteral("new"));
    for (const QString& id : ids)
        c.removeLibrary(id);
    try {
        if (!(storage::CatalogueFile::decode(storage::CatalogueFile::encode(c)) == c))
            std::abort();
    } catch (const storage::StorageError&) {
        std::abort();
    }
    return 0;
}
