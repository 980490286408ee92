// A preloaded library that fails one file-system call of a save, for the fault-injection test.
//
// Environment:
//   QY_FAULT_DIR   only calls on paths below this folder count (and descriptors opened there)
//   QY_FAULT_CALL  open | opendir | write | fdatasync | fsync | close | closedir | rename
//   QY_FAULT_NTH   the counted call of that kind that fails (from 1); 0 or unset fails none
//   QY_FAULT_LOG   file that receives "<kind> <count>" lines at exit
//   QY_FAULT_ERRNO the error the failing call sets (a number; EIO when unset), e.g. ENOSPC for a full disk
//   QY_FAULT_SHORT when 1, the failing write is short instead (half its bytes are written), and every
//                  later write on that descriptor fails with ENOSPC: a disk that fills up mid-write
//   QY_FAULT_THEN  kinds (comma-separated, e.g. "write" or "write,rename") of which every counted call
//                  after the failing one fails too: a disk that stays full, or one that turned read-only
//   QY_FAULT_NAME  only paths holding this text count (e.g. ".BUU": an archive and its temporary names)
//   QY_FAULT_STALL seconds: the chosen call does not fail but stalls that long, then goes through (a disk
//                  that does not answer); with QY_FAULT_MARK=<path>, "<path>.begun" is made when the stall
//                  begins and "<path>.over" when it ends
//   QY_FAULT_HEAL  a path outside QY_FAULT_DIR: once a file is there, no call fails any more (a disk
//                  made writable again)
// Counted: opens for writing and opens of folders, and write, fsync, fdatasync and close on descriptors
// so opened (close of a folder as closedir); rename by its target. A failing call sets EIO (close releases the descriptor first),
// or QY_FAULT_ERRNO.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { Open, OpenDir, Write, FDataSync, FSync, Close, CloseDir, Rename, KindCount };
const char* const kNames[KindCount] = {"open", "opendir", "write", "fdatasync", "fsync", "close", "closedir", "rename"};
enum Tracked : unsigned char { NotTracked, TrackedFile, TrackedFolder };
constexpr int kMaxFd = 4096;

struct State {
    const char* dir = nullptr;
    size_t dirLength = 0;
    int failKind = -1;
    long failNth = 0;
    std::array<long, KindCount> counts{};
    std::array<Tracked, kMaxFd> tracked{};
    bool fired = false;
    int error = EIO;
    bool shortWrite = false;
    unsigned lasting = 0; // bit per kind: fails from the fault on
    int fullFd = -1; // the descriptor of a short write: full from then on
    const char* name = nullptr;
    unsigned stallSeconds = 0;
    const char* mark = nullptr;
    const char* heal = nullptr;
};

State& state()
{
    static State s = [] {
        State init;
        init.dir = std::getenv("QY_FAULT_DIR");
        init.dirLength = init.dir ? std::strlen(init.dir) : 0;
        if (const char* call = std::getenv("QY_FAULT_CALL"))
            for (int k = 0; k < KindCount; ++k)
                if (std::strcmp(call, kNames[k]) == 0)
                    init.failKind = k;
        if (const char* nth = std::getenv("QY_FAULT_NTH"))
            init.failNth = std::strtol(nth, nullptr, 10);
        if (const char* err = std::getenv("QY_FAULT_ERRNO"))
            init.error = int(std::strtol(err, nullptr, 10));
        if (const char* shortWrite = std::getenv("QY_FAULT_SHORT"))
            init.shortWrite = std::strcmp(shortWrite, "1") == 0;
        init.name = std::getenv("QY_FAULT_NAME");
        if (const char* stall = std::getenv("QY_FAULT_STALL"))
            init.stallSeconds = unsigned(std::strtoul(stall, nullptr, 10));
        init.mark = std::getenv("QY_FAULT_MARK");
        init.heal = std::getenv("QY_FAULT_HEAL");
        if (const char* then = std::getenv("QY_FAULT_THEN")) {
            for (const char* at = then; *at;) {
                const size_t length = std::strcspn(at, ",");
                for (int k = 0; k < KindCount; ++k)
                    if (std::strlen(kNames[k]) == length && std::strncmp(at, kNames[k], length) == 0)
                        init.lasting |= 1u << k;
                at += length + (at[length] == ',' ? 1 : 0);
            }
        }
        return init;
    }();
    return s;
}

bool below(const char* path)
{
    const State& s = state();
    return s.dirLength > 0 && path && std::strncmp(path, s.dir, s.dirLength) == 0
           && (!s.name || std::strstr(path, s.name));
}

Tracked trackedAs(int fd) { return fd >= 0 && fd < kMaxFd ? state().tracked[fd] : NotTracked; }
bool trackedFd(int fd) { return trackedAs(fd) != NotTracked; }

void touchMark(const char* suffix)
{
    const State& s = state();
    if (!s.mark)
        return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s%s", s.mark, suffix);
    using OpenFn = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"))(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"))(fd);
}

// The chosen call of a stalling disk: it waits, then goes through.
void stall()
{
    touchMark(".begun");
    timespec left{time_t(state().stallSeconds), 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    touchMark(".over");
}

// Counts a call of kind; true when it is the one to fail.
bool strike(Kind kind)
{
    State& s = state();
    const long n = ++s.counts[kind];
    if (s.fired && s.heal && access(s.heal, F_OK) == 0)
        return false;
    if (s.fired && (s.lasting >> kind & 1u))
        return true;
    if (s.failKind == kind && s.failNth > 0 && n == s.failNth) {
        s.fired = true;
        if (s.stallSeconds > 0) {
            stall();
            return false;
        }
        return true;
    }
    return false;
}

template <class F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int openCommon(const char* name, int dirfd, const char* path, int flags, mode_t mode, bool at)
{
    using OpenFn = int (*)(const char*, int, ...);
    using OpenAtFn = int (*)(int, const char*, int, ...);
    const bool counted = below(path) && ((flags & (O_WRONLY | O_RDWR)) || (flags & O_DIRECTORY));
    if (counted && strike((flags & O_DIRECTORY) ? OpenDir : Open)) {
        errno = state().error;
        return -1;
    }
    const int fd = at ? real<OpenAtFn>(name)(dirfd, path, flags, mode) : real<OpenFn>(name)(path, flags, mode);
    if (fd >= 0 && fd < kMaxFd)
        state().tracked[fd] = !counted ? NotTracked : (flags & O_DIRECTORY) ? TrackedFolder : TrackedFile;
    return fd;
}

struct LogAtExit {
    ~LogAtExit()
    {
        const char* path = std::getenv("QY_FAULT_LOG");
        if (!path)
            return;
        if (FILE* f = std::fopen(path, "w")) {
            const State& s = state();
            for (int k = 0; k < KindCount; ++k)
                std::fprintf(f, "%s %ld\n", kNames[k], s.counts[k]);
            std::fprintf(f, "fired %d\n", s.fired ? 1 : 0);
            std::fclose(f);
        }
    }
} g_logAtExit;

mode_t modeArg(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArg(flags, args);
    va_end(args);
    return openCommon("open", AT_FDCWD, path, flags, mode, false);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArg(flags, args);
    va_end(args);
    return openCommon("open64", AT_FDCWD, path, flags, mode, false);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArg(flags, args);
    va_end(args);
    return openCommon("openat", dirfd, path, flags, mode, true);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArg(flags, args);
    va_end(args);
    return openCommon("openat64", dirfd, path, flags, mode, true);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    State& s = state();
    if (trackedFd(fd) && fd == s.fullFd) {
        errno = ENOSPC;
        return -1;
    }
    if (trackedFd(fd) && strike(Write)) {
        if (s.shortWrite && size > 1) {
            s.fullFd = fd;
            return real<WriteFn>("write")(fd, buffer, size / 2);
        }
        errno = s.error;
        return -1;
    }
    return real<WriteFn>("write")(fd, buffer, size);
}

int fdatasync(int fd)
{
    if (trackedFd(fd) && strike(FDataSync)) {
        errno = state().error;
        return -1;
    }
    return real<int (*)(int)>("fdatasync")(fd);
}

int fsync(int fd)
{
    if (trackedFd(fd) && strike(FSync)) {
        errno = state().error;
        return -1;
    }
    return real<int (*)(int)>("fsync")(fd);
}

int close(int fd)
{
    const Tracked as = trackedAs(fd);
    if (as != NotTracked)
        state().tracked[fd] = NotTracked;
    if (fd == state().fullFd)
        state().fullFd = -1;
    const int result = real<int (*)(int)>("close")(fd);
    if (as != NotTracked && strike(as == TrackedFolder ? CloseDir : Close)) {
        errno = state().error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    if (below(to) && strike(Rename)) {
        errno = state().error;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

} // extern "C"
