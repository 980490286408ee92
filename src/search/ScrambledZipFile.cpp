/*
 * Gives libzip a read-only, seekable source over a file descriptor, so the archive is read in
 * place rather than loaded whole. open() checks the file, hands Source::callback to libzip and
 * opens the archive from it. libzip then drives OPEN, STAT, SEEK, TELL and READ through the
 * callback, and each READ unscrambles its bytes unless readScrambled(true) was called. The Source
 * belongs to the ScrambledZipFile and must outlive the zip_t.
 */
#include "search/ScrambledZipFile.h"

#include "platform/core/ScrambledFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

namespace search {

struct ScrambledZipFile::Source {
    int fd = -1;
    zip_uint64_t size = 0;
    zip_uint64_t at = 0;
    bool scrambled = false; // hand bytes over as they are in the file
    zip_error_t error{};

    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
        zip_error_fini(&error);
    }

    zip_int64_t read(char* out, zip_uint64_t length)
    {
        // A read never runs past the end. At 90 in a 100-byte file, a request for 64 gives 10, and
        // at or past the end it gives 0, which libzip takes as end of file.
        const zip_uint64_t wanted = qMin(length, size - qMin(size, at));
        zip_uint64_t done = 0;
        while (done < wanted) {
            const ssize_t n = ::pread(fd, out + done, size_t(wanted - done), off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                zip_error_set(&error, ZIP_ER_READ, errno);
                return -1;
            }
            // The file ended before its stated size, so the read fails rather than return fewer
            // bytes.
            if (n == 0) {
                zip_error_set(&error, ZIP_ER_EOF, 0);
                return -1;
            }
            done += zip_uint64_t(n);
        }
        // Only the bytes actually read are unscrambled, each XORed with the platform key.
        if (!scrambled)
            for (zip_uint64_t i = 0; i < done; ++i)
                out[i] = char(uchar(out[i]) ^ platform::kScrambleKey);
        at += done;
        return zip_int64_t(done);
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        Source& s = *static_cast<Source*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            s.at = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return s.read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE;
            st->size = s.size;
            return sizeof(*st);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(s.at, s.size, data, length, &s.error);
            if (to < 0)
                return -1;
            s.at = zip_uint64_t(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(s.at);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s.error, data, length);
        // There is nothing to free here, because the ScrambledZipFile owns the Source.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

std::unique_ptr<ScrambledZipFile> ScrambledZipFile::open(const QString& path)
{
    std::unique_ptr<ScrambledZipFile> file(new ScrambledZipFile);
    file->m_source = std::make_unique<Source>();
    Source& source = *file->m_source;
    source.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // Returning here destroys file, and its Source closes the descriptor.
    if (source.fd < 0 || ::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return nullptr;
    source.size = zip_uint64_t(st.st_size);
    ::posix_fadvise(source.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* zs = zip_source_function_create(&Source::callback, &source, &error);
    if (zs)
        file->m_archive = zip_open_from_source(zs, ZIP_RDONLY, &error);
    // On success the archive takes over zs; when opening fails, zs is freed here.
    if (zs && !file->m_archive)
        zip_source_free(zs);
    zip_error_fini(&error);
    return file->m_archive ? std::move(file) : nullptr;
}

ScrambledZipFile::~ScrambledZipFile()
{
    // This runs before the members are destroyed, so the callbacks libzip makes while discarding
    // still find the Source with its descriptor open.
    if (m_archive)
        zip_discard(m_archive);
}

qint64 ScrambledZipFile::fileSize() const { return qint64(m_source->size); }

void ScrambledZipFile::readScrambled(bool scrambled) { m_source->scrambled = scrambled; }

} // namespace search
