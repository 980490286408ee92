// A preloaded library for the updater's crash and fault tests: it counts the calls by which a program
// changes files below one folder, and kills the program at one of them or makes it fail.
//
// Environment:
//   QY_STEP_DIR    only calls on paths below this folder count (and descriptors opened there for writing)
//   QY_STEP_KINDS  the kinds that count, comma-separated (default all): open write fsync fdatasync close
//                  rename link unlink mkdir rmdir
//   QY_STEP_NTH    the counted call (from 1) to act on; 0 or unset acts on none
//   QY_STEP_ACT    "kill": SIGKILL just before that call; an errno number (28 for ENOSPC): the call fails
//                  with it (a failing close releases the descriptor first)
//   QY_STEP_LOG    file that receives "<n> <kind> <path>" for every counted call
// The library takes itself out of the environment, so programs started by the program run without it.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { Open, Write, FSync, FDataSync, Close, Rename, Link, Unlink, MkDir, RmDir, KindCount };
const char* const kNames[KindCount] = {"open", "write", "fsync", "fdatasync", "close",
                                       "rename", "link", "unlink", "mkdir", "rmdir"};
constexpr int kMaxFd = 4096;

struct State {
    char dir[4096] = {};
    size_t dirLength = 0;
    std::array<bool, KindCount> counted{};
    long nth = 0;
    bool kill = false;
    int err = 0;
    long count = 0;
    int log = -1;
    std::array<bool, kMaxFd> tracked{};
};

State& state()
{
    static State s = [] {
        State init;
        if (const char* dir = std::getenv("QY_STEP_DIR")) {
            std::snprintf(init.dir, sizeof init.dir, "%s", dir);
            init.dirLength = std::strlen(init.dir);
        }
        const char* kinds = std::getenv("QY_STEP_KINDS");
        for (int k = 0; k < KindCount; ++k)
            init.counted[k] = !kinds;
        for (const char* at = kinds; at && *at;) {
            const char* end = std::strchr(at, ',');
            const size_t length = end ? size_t(end - at) : std::strlen(at);
            for (int k = 0; k < KindCount; ++k) {
                if (std::strlen(kNames[k]) == length && std::strncmp(at, kNames[k], length) == 0)
                    init.counted[k] = true;
            }
            at = end ? end + 1 : nullptr;
        }
        if (const char* nth = std::getenv("QY_STEP_NTH"))
            init.nth = std::strtol(nth, nullptr, 10);
        if (const char* act = std::getenv("QY_STEP_ACT")) {
            init.kill = std::strcmp(act, "kill") == 0;
            init.err = init.kill ? 0 : int(std::strtol(act, nullptr, 10));
        }
        if (const char* log = std::getenv("QY_STEP_LOG"))
            init.log = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"))(
                log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ::unsetenv("LD_PRELOAD");
        return init;
    }();
    return s;
}

struct Init {
    Init() { state(); }
} g_init;

template <class F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool below(const char* path)
{
    const State& s = state();
    return s.dirLength > 0 && path && std::strncmp(path, s.dir, s.dirLength) == 0
           && (path[s.dirLength] == '/' || path[s.dirLength] == 0);
}

bool trackedFd(int fd) { return fd >= 0 && fd < kMaxFd && state().tracked[fd]; }

// Counts a call; kills the program at the chosen one, or returns the errno it must fail with (0: go on).
int step(Kind kind, const char* path)
{
    State& s = state();
    if (!s.counted[kind])
        return 0;
    const long n = ++s.count;
    if (s.log >= 0) {
        char line[4400];
        const int len = std::snprintf(line, sizeof line, "%ld %s %s\n", n, kNames[kind], path ? path : "-");
        if (len > 0)
            real<ssize_t (*)(int, const void*, size_t)>("write")(s.log, line, size_t(len) < sizeof line ? size_t(len) : sizeof line - 1);
    }
    if (n != s.nth)
        return 0;
    if (s.kill)
        ::raise(SIGKILL);
    return s.err;
}

mode_t modeArg(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

int openCommon(const char* name, int dirfd, const char* path, int flags, mode_t mode, bool at)
{
    using OpenFn = int (*)(const char*, int, ...);
    using OpenAtFn = int (*)(int, const char*, int, ...);
    const bool counted = below(path) && (flags & (O_WRONLY | O_RDWR));
    if (counted) {
        if (const int err = step(Open, path)) {
            errno = err;
            return -1;
        }
    }
    const int fd = at ? real<OpenAtFn>(name)(dirfd, path, flags, mode) : real<OpenFn>(name)(path, flags, mode);
    if (fd >= 0 && fd < kMaxFd)
        state().tracked[fd] = counted;
    return fd;
}

int pathCall(Kind kind, const char* path)
{
    if (!below(path))
        return 0;
    return step(kind, path);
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
    if (trackedFd(fd)) {
        if (const int err = step(Write, nullptr)) {
            errno = err;
            return -1;
        }
    }
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
}

int fsync(int fd)
{
    if (trackedFd(fd)) {
        if (const int err = step(FSync, nullptr)) {
            errno = err;
            return -1;
        }
    }
    return real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    if (trackedFd(fd)) {
        if (const int err = step(FDataSync, nullptr)) {
            errno = err;
            return -1;
        }
    }
    return real<int (*)(int)>("fdatasync")(fd);
}

int close(int fd)
{
    const bool counted = trackedFd(fd);
    if (counted)
        state().tracked[fd] = false;
    const int err = counted ? step(Close, nullptr) : 0;
    const int result = real<int (*)(int)>("close")(fd);
    if (err) {
        errno = err;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    if (const int err = pathCall(Rename, to)) {
        errno = err;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int link(const char* from, const char* to)
{
    if (const int err = pathCall(Link, to)) {
        errno = err;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("link")(from, to);
}

int unlink(const char* path)
{
    if (const int err = pathCall(Unlink, path)) {
        errno = err;
        return -1;
    }
    return real<int (*)(const char*)>("unlink")(path);
}

int mkdir(const char* path, mode_t mode)
{
    if (const int err = pathCall(MkDir, path)) {
        errno = err;
        return -1;
    }
    return real<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int rmdir(const char* path)
{
    if (const int err = pathCall(RmDir, path)) {
        errno = err;
        return -1;
    }
    return real<int (*)(const char*)>("rmdir")(path);
}

} // extern "C"
