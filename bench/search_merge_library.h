#pragma once
// A generated library of note texts for the merge and archive benchmarks: realistic mixed Chinese and
// Latin text (about 2:1 under deflate), note sizes with a heavy tail (median about 5 KB, mean about 20 KB,
// a few pasted documents of megabytes). 10,000 notes make about 200 MB.
#include "bench/support/RealisticText.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"

#include <QString>
#include <zlib.h>

#include <chrono>
#include <map>
#include <random>

namespace benchlib {

inline QString noteId(int i) { return QStringLiteral("2%1").arg(i, 17, 10, QLatin1Char('0')); }

// Text bytes of note i: a log-normal size around 5 KB, scaled so that the mean is about 20 KB.
inline int noteBytes(std::mt19937_64& rng)
{
    std::lognormal_distribution<double> size(std::log(5000.0), 1.66);
    return int(std::clamp(size(rng), 200.0, 5.0e6));
}

// The library of `notes` notes, built once per size.
inline const search::TextArchive& library(int notes)
{
    static std::map<int, search::TextArchive> cache;
    auto it = cache.find(notes);
    if (it != cache.end())
        return it->second;
    search::TextArchive a;
    bench::RealisticText text(17);
    std::mt19937_64 rng(99);
    for (int i = 0; i < notes; ++i) {
        const QByteArray t = text.utf8(noteBytes(rng));
        a.indexLines.append(search::TextIndexLine::make(noteId(i), a.bundle.size() + 1, t.size()));
        a.bundle += t;
    }
    return cache.emplace(notes, std::move(a)).first->second;
}

inline double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Raw deflate of the bytes at a level, one stream (the baseline).
inline QByteArray deflateRaw(const QByteArray& in, int level)
{
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(in.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

inline QByteArray inflateRaw(const QByteArray& in, qsizetype size)
{
    z_stream s{};
    inflateInit2(&s, -15);
    QByteArray out(size, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return out;
}

// Seconds of one level-1 deflate of the library's texts, and of one inflate of the same bytes.
struct Baseline {
    double deflate1 = 0;
    double inflate = 0;
};
inline Baseline baseline(const QByteArray& texts)
{
    Baseline b;
    auto t = std::chrono::steady_clock::now();
    const QByteArray packed = deflateRaw(texts, 1);
    b.deflate1 = seconds(t);
    t = std::chrono::steady_clock::now();
    const QByteArray back = inflateRaw(packed, texts.size());
    b.inflate = seconds(t);
    return b;
}

} // namespace benchlib
