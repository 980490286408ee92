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

// A call on a path: counted when the path lies below the folder, then passed on unless it is to fail.
template <class... Args>
int pathCall(Kind kind, const char* name, const char* path, Args... args)
{
    if (below(path)) {
        if (const int err = step(kind, path)) {
            errno = err;
            return -1;
        }
    }
    return real<int (*)(Args...)>(name)(args...);
}

// A sync of a descriptor: counted when it was opened for writing below the folder.
int syncCall(Kind kind, const char* name, int fd)
{
    if (trackedFd(fd)) {
        if (const int err = step(kind, nullptr)) {
            errno = err;
            return -1;
        }
    }
    return real<int (*)(int)>(name)(fd);
}

} // namespace

// The four open calls differ in their names and in whether they take a folder descriptor.
#define STEP_OPEN(fn)                                                                                          \
    int fn(const char* path, int flags, ...)                                                                   \
    {                                                                                                          \
        va_list args;                                                                                          \
        va_start(args, flags);                                                                                 \
        const mode_t mode = modeArg(flags, args);                                                              \
        va_end(args);                                                                                          \
        return openCommon(#fn, AT_FDCWD, path, flags, mode, false);                                            \
    }
#define STEP_OPENAT(fn)                                                                                        \
    int fn(int dirfd, const char* path, int flags, ...)                                                        \
    {                                                                                                          \
        va_list args;                                                                                          \
        va_start(args, flags);                                                                                 \
        const mode_t mode = modeArg(flags, args);                                                              \
        va_end(args);                                                                                          \
        return openCommon(#fn, dirfd, path, flags, mode, true);                                                \
    }

extern "C" {

STEP_OPEN(open)
STEP_OPEN(open64)
STEP_OPENAT(openat)
STEP_OPENAT(openat64)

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

int fsync(int fd) { return syncCall(FSync, "fsync", fd); }
int fdatasync(int fd) { return syncCall(FDataSync, "fdatasync", fd); }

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

int rename(const char* from, const char* to) { return pathCall(Rename, "rename", to, from, to); }
int link(const char* from, const char* to) { return pathCall(Link, "link", to, from, to); }
int unlink(const char* path) { return pathCall(Unlink, "unlink", path, path); }
int mkdir(const char* path, mode_t mode) { return pathCall(MkDir, "mkdir", path, path, mode); }
int rmdir(const char* path) { return pathCall(RmDir, "rmdir", path, path); }

} // extern "C"
