/*
 * Turns bytes by XOR with kScrambleKey, so one call both scrambles and unscrambles. The whole-file
 * read and write wrap it around the atomic file calls. The streamed write puts a ScrambleBuffer
 * between the producer and the file writer, which turns each part as it passes and hands the
 * writer larger contiguous blocks.
 */
#include "platform/core/ScrambledFile.h"

#include "platform/core/AtomicFile.h"

#include <cstring>
#include <memory>

namespace platform {

namespace {

// in and out may be the same buffer, as scramble passes them; each word goes through a local copy
// first.
void scrambleInto(char* out, const char* in, qsizetype n)
{
    // Eight bytes at a time: the compiler does not widen the byte loop by itself at -O2.
    constexpr quint64 kWide = 0x0101010101010101ULL * kScrambleKey;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, in + i, 8);
        w ^= kWide;
        std::memcpy(out + i, &w, 8);
    }
    // The last n % 8 bytes go one by one: for n = 13, one word and then 5 bytes.
    for (; i < n; ++i)
        out[i] = char(uchar(in[i]) ^ kScrambleKey);
}

// Gathers parts that follow one another, scrambled, and puts them on as one when the buffer is full or a
// part goes elsewhere.
class ScrambleBuffer {
public:
    explicit ScrambleBuffer(const PutBytes& put) : m_put(put), m_buffer(new char[kSize]) {}

    bool put(qint64 offset, QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            // A block is sent on when it is full or when the next part does not start where the
            // gathered bytes end. An empty flush succeeds, so the first part only sets m_start.
            // Example: parts at 0 (3 bytes) and 3 (2 bytes) form one block of 5 at offset 0, sent
            // when a part at 100 arrives.
            if (m_filled == kSize || offset != m_start + m_filled) {
                if (!flush())
                    return false;
                m_start = offset;
            }
            const qsizetype n = qMin(kSize - m_filled, bytes.size());
            scrambleInto(m_buffer.get() + m_filled, bytes.data(), n);
            m_filled += n;
            offset += n;
            bytes = bytes.sliced(n);
        }
        return true;
    }

    bool flush()
    {
        const qsizetype n = m_filled;
        // m_filled is reset before putting, so after a failed put the gathered bytes are gone.
        m_filled = 0;
        return n == 0 || m_put(m_start, QByteArrayView(m_buffer.get(), n));
    }

private:
    static constexpr qsizetype kSize = 1 << 20;
    // Held by reference: the PutBytes given must outlive the buffer, as putFile does inside the
    // write lambda.
    const PutBytes& m_put;
    std::unique_ptr<char[]> m_buffer;
    qint64 m_start = 0;
    qsizetype m_filled = 0;
};

} // namespace

QByteArray scramble(QByteArray bytes)
{
    char* p = bytes.data();
    scrambleInto(p, p, bytes.size());
    return bytes;
}

FileReadStatus readScrambledFile(const QString& path, QByteArray& out, QString* error)
{
    QByteArray raw;
    switch (readWholeFile(path, raw, error)) {
    case ReadStatus::Missing:
        out.clear();
        return FileReadStatus::Missing;
    case ReadStatus::Unreadable:
        out.clear();
        return FileReadStatus::Unreadable;
    case ReadStatus::Ok:
        break;
    }
    out = scramble(std::move(raw));
    return FileReadStatus::Ok;
}

bool writeScrambledFile(const QString& path, const QByteArray& plain, QString* error)
{
    return writeFileAtomic(path, scramble(plain), error);
}

bool writeScrambledFileStreamed(const QString& path,
                                const std::function<bool(const PutBytes& put, QString* why)>& produce, QString* error,
                                const ReplaceGate& beforeReplace)
{
    return writeFileAtomicStreamed(
        path,
        [&produce](const PutBytes& putFile, QString* why) {
            ScrambleBuffer buffer(putFile);
            const PutBytes put = [&buffer](qint64 offset, QByteArrayView bytes) { return buffer.put(offset, bytes); };
            // The last partial block is put only when produce succeeds; otherwise false returns
            // without it.
            return produce(put, why) && buffer.flush();
        },
        error, Durability::Synced, beforeReplace);
}

} // namespace platform
