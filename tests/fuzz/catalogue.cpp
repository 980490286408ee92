// The library catalogue: any bytes decode or fail with the format error; a decoded catalogue survives
// every operation on every library (slices stay inside the text) and encodes to bytes that decode equal.
// An operation may refuse a damaged catalogue with the format error, and then changes nothing.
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
    const auto refusedOrDone = [&c](const auto& operation) {
        const storage::Catalogue before = c;
        try {
            operation();
        } catch (const storage::FormatError&) {
            if (!(c == before))
                std::abort();
            return false;
        }
        return true;
    };
    for (const QString& id : ids) {
        if (!refusedOrDone([&] { c.storeSlice(id, QStringLiteral("x|1|")); }))
            return 0;
        c.retitle(id, QStringLiteral("t"));
    }
    if (!refusedOrDone([&] { c.addLibrary(QStringLiteral("100000000000000009"), QStringLiteral("new")); }))
        return 0;
    for (const QString& id : ids)
        if (!refusedOrDone([&] { c.removeLibrary(id); }))
            return 0;
    try {
        if (!(storage::CatalogueFile::decode(storage::CatalogueFile::encode(c)) == c))
            std::abort();
    } catch (const storage::StorageError&) {
        std::abort();
    }
    return 0;
}
