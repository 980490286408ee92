// Tree streams: any bytes load into a store (or fail with the format error) and the store is freed;
// a stream that loads whole writes back to a stream that loads to the same shape.
#include "trees/TreeFile.h"
#include "trees/TreeStream.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::NodeStore store;
    try {
        trees::LoadTreeStream(store, bytes, size % 2 == 0);
    } catch (const storage::StorageError&) {
        return 0;
    }
    const QByteArray again = trees::TreeStreamOf(store);
    platform::NodeStore reread;
    trees::LoadTreeStream(reread, again, false);
    if (reread.totalCount() != store.totalCount())
        std::abort();
    return 0;
}
