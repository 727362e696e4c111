// A fault shim for the tests, loaded with LD_PRELOAD: it makes chosen calls of
// the C library fail for paths that match a pattern, so that a test can show
// how the program handles a failure it cannot otherwise bring about (a folder
// that cannot be read while the test runs as root, a full disk, a rename that
// the file system refuses).
//
// The environment is read at every call, so a test can switch a fault on and
// off while it runs (qputenv, qunsetenv). For each call X of the list below:
//   QMR_FAULT_X        a fnmatch(3) pattern, without flags: "*" also matches
//                      "/". A call on a path that matches fails. Unset or
//                      empty: no fault.
//   QMR_FAULT_X_ERRNO  the errno of the failure as a decimal number; the
//                      call's own default when unset.
//   QMR_FAULT_X_AFTER  how much of the call still succeeds for matching paths
//                      before it fails: a number of calls, for write a number
//                      of bytes (a write that crosses the limit is cut short at
//                      it, as on a disk that fills up). 0 when unset.
// The calls:
//   OPENDIR  opendir                                 EACCES
//   OPEN     open, open64 and their fortified forms  EACCES
//   WRITE    write, on the path /proc/self/fd/N names ENOSPC
//   FSYNC    fsync and fdatasync, the same way        EIO
//   RENAME   rename, matching the old or the new path EACCES
//
// qmr_faultshim_loaded tells a test that the shim is in the process;
// qmr_faultshim_reset starts every count again from 0.

#include <atomic>
#include <initializer_list>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Fault
{
    const char *patternVariable;
    const char *errnoVariable;
    const char *afterVariable;
    int defaultErrno;
    // What has succeeded for matching paths since the last reset.
    std::atomic<long long> used{0};
};

Fault opendirFault{"QMR_FAULT_OPENDIR", "QMR_FAULT_OPENDIR_ERRNO", "QMR_FAULT_OPENDIR_AFTER", EACCES};
Fault openFault{"QMR_FAULT_OPEN", "QMR_FAULT_OPEN_ERRNO", "QMR_FAULT_OPEN_AFTER", EACCES};
Fault writeFault{"QMR_FAULT_WRITE", "QMR_FAULT_WRITE_ERRNO", "QMR_FAULT_WRITE_AFTER", ENOSPC};
Fault fsyncFault{"QMR_FAULT_FSYNC", "QMR_FAULT_FSYNC_ERRNO", "QMR_FAULT_FSYNC_AFTER", EIO};
Fault renameFault{"QMR_FAULT_RENAME", "QMR_FAULT_RENAME_ERRNO", "QMR_FAULT_RENAME_AFTER", EACCES};

long long numberOf(const char *variable, long long fallback)
{
    const char *text = std::getenv(variable);
    return text && *text ? std::atoll(text) : fallback;
}

bool matches(const Fault &fault, const char *path)
{
    const char *pattern = std::getenv(fault.patternVariable);
    return path && pattern && *pattern && fnmatch(pattern, path, 0) == 0;
}

// How much of the amount may still go through for a matching path: all of
// it, a part (then the next call fails), or nothing (this call fails, with
// the errno to give).
long long allowed(Fault &fault, long long amount, int *error)
{
    const long long limit = numberOf(fault.afterVariable, 0);
    const long long used = fault.used.load();
    const long long left = limit > used ? limit - used : 0;
    if (left == 0) {
        *error = int(numberOf(fault.errnoVariable, fault.defaultErrno));
        return 0;
    }
    const long long granted = amount < left ? amount : left;
    fault.used += granted;
    return granted;
}

// True, with the errno to give, when a call on the path fails now.
bool callFails(Fault &fault, const char *path, int *error)
{
    return matches(fault, path) && allowed(fault, 1, error) == 0;
}

// The path a file descriptor is open on; false when it cannot be told.
bool pathOfDescriptor(int fd, char *path, size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, size - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return true;
}

// Whether a pattern is set: only then is the path of a descriptor looked up.
bool isArmed(const Fault &fault)
{
    const char *pattern = std::getenv(fault.patternVariable);
    return pattern && *pattern;
}

template <typename Function>
Function nextDefinition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments)
{
    if (flags & (O_CREAT | O_TMPFILE))
        return mode_t(va_arg(arguments, int));
    return 0;
}

using Open = int (*)(const char *, int, ...);

int openThrough(Open next, const char *path, int flags, mode_t mode)
{
    int error = 0;
    if (callFails(openFault, path, &error)) {
        errno = error;
        return -1;
    }
    return next(path, flags, mode);
}

using Sync = int (*)(int);

int syncThrough(Sync next, int fd)
{
    if (fd >= 0 && isArmed(fsyncFault)) {
        char path[PATH_MAX];
        int error = 0;
        if (pathOfDescriptor(fd, path, sizeof path) && callFails(fsyncFault, path, &error)) {
            errno = error;
            return -1;
        }
    }
    return next(fd);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int qmr_faultshim_loaded()
{
    return 1;
}

__attribute__((visibility("default"))) void qmr_faultshim_reset()
{
    for (Fault *fault : {&opendirFault, &openFault, &writeFault, &fsyncFault, &renameFault})
        fault->used = 0;
}

__attribute__((visibility("default"))) DIR *opendir(const char *path)
{
    using Opendir = DIR *(*)(const char *);
    static const Opendir next = nextDefinition<Opendir>("opendir");
    int error = 0;
    if (callFails(opendirFault, path, &error)) {
        errno = error;
        return nullptr;
    }
    return next(path);
}

// open and open64 take the same arguments: one definition serves both.
#define QMR_OPEN_INTERPOSER(name)                                                  \
    __attribute__((visibility("default"))) int name(const char *path, int flags, ...) \
    {                                                                              \
        static const Open next = nextDefinition<Open>(#name);                      \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        const mode_t mode = modeArgument(flags, arguments);                        \
        va_end(arguments);                                                         \
        return openThrough(next, path, flags, mode);                               \
    }

QMR_OPEN_INTERPOSER(open)
QMR_OPEN_INTERPOSER(open64)

__attribute__((visibility("default"))) int __open_2(const char *path, int flags)
{
    static const Open next = nextDefinition<Open>("open");
    return openThrough(next, path, flags, 0);
}

__attribute__((visibility("default"))) int __open64_2(const char *path, int flags)
{
    static const Open next = nextDefinition<Open>("open64");
    return openThrough(next, path, flags, 0);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *data, size_t size)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write next = nextDefinition<Write>("write");
    if (fd >= 0 && size > 0 && isArmed(writeFault)) {
        char path[PATH_MAX];
        if (pathOfDescriptor(fd, path, sizeof path) && matches(writeFault, path)) {
            int error = 0;
            const long long granted = allowed(writeFault, (long long)size, &error);
            if (granted == 0) {
                errno = error;
                return -1;
            }
            size = size_t(granted);
        }
    }
    return next(fd, data, size);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const Sync next = nextDefinition<Sync>("fsync");
    return syncThrough(next, fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const Sync next = nextDefinition<Sync>("fdatasync");
    return syncThrough(next, fd);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename next = nextDefinition<Rename>("rename");
    if (matches(renameFault, from) || matches(renameFault, to)) {
        int error = 0;
        if (allowed(renameFault, 1, &error) == 0) {
            errno = error;
            return -1;
        }
    }
    return next(from, to);
}

} // extern "C"
