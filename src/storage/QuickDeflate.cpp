/*
 * Deflates each added entry once with a per-thread libdeflate compressor and hands the ZIP writer
 * the compressed bytes, the original size and the CRC-32. Entries that are empty or could not be
 * compressed go to the writer uncompressed. The compressed buffers are kept in m_deflated, because
 * the entries hold only views into them.
 */
#include "storage/QuickDeflate.h"

#include <libdeflate.h>

#include <memory>

namespace storage {

namespace {

// Empty when the bytes cannot be deflated here.
QByteArray deflated(const QByteArray& data)
{
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    // thread_local gives each thread its own compressor, allocated on first use and freed at
    // thread exit; a libdeflate compressor is not meant to be shared between threads.
    thread_local const std::unique_ptr<libdeflate_compressor, Free> compressor(
        libdeflate_alloc_compressor(platform::kDeflateLevel));
    if (!compressor || data.isEmpty())
        return {};
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor.get(), size_t(data.size()))), Qt::Uninitialized);
    const size_t n = libdeflate_deflate_compress(compressor.get(), data.constData(), size_t(data.size()), out.data(),
                                                 size_t(out.size()));
    // libdeflate returns 0 when the output did not fit, so the array becomes empty and add treats
    // the entry as not deflated.
    out.truncate(qsizetype(n));
    return out;
}

} // namespace

void QuickDeflate::add(const QString& name, const QByteArray& data)
{
    platform::ZipWriteEntry entry{name, data, std::nullopt};
    if (QByteArray bytes = deflated(data); !bytes.isEmpty()) {
        m_deflated.append(bytes);
        entry.deflated = platform::ZipDeflatedData{{QByteArrayView(m_deflated.last())}, data.size(),
                                                   quint32(libdeflate_crc32(0, data.constData(), size_t(data.size())))};
    }
    m_entries.append(entry);
}

} // namespace storage
