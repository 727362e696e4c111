// A fault shim for the tests, loaded with LD_PRELOAD: it makes chosen calls of
// the C library fail for paths that match a pattern, so that a test can show
// how the program handles a failure it cannot otherwise bring about (a folder
// that cannot be read while the test runs as root, for one).
//
// The environment is read at every call, so a test can switch a fault on and
// off while it runs (qputenv, qunsetenv):
//   QMR_FAULT_OPENDIR        a fnmatch(3) pattern, without flags: "*" also
//                            matches "/". opendir of a path that matches fails.
//                            Unset or empty: no fault.
//   QMR_FAULT_OPENDIR_ERRNO  the errno of the failure as a decimal number;
//                            EACCES when unset.
// Another call X gets the same pair, QMR_FAULT_X and QMR_FAULT_X_ERRNO. A call
// on a file descriptor (write, fsync) matches the path that /proc/self/fd/N
// names; such a call should also take a count after which it fails, so that a
// test can let a file be opened and fail its write.
//
// qmr_faultshim_loaded tells a test that the shim is in the process.

#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>

namespace {

struct Fault
{
    const char *patternVariable;
    const char *errnoVariable;
    int defaultErrno;
};

const Fault opendirFault{"QMR_FAULT_OPENDIR", "QMR_FAULT_OPENDIR_ERRNO", EACCES};

// True, with the errno to give, when the call should fail for the path.
bool failsFor(const Fault &fault, const char *path, int *error)
{
    const char *pattern = std::getenv(fault.patternVariable);
    if (!path || !pattern || !*pattern || fnmatch(pattern, path, 0) != 0)
        return false;
    const char *number = std::getenv(fault.errnoVariable);
    *error = number && *number ? std::atoi(number) : fault.defaultErrno;
    return true;
}

template <typename Function>
Function nextDefinition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int qmr_faultshim_loaded()
{
    return 1;
}

__attribute__((visibility("default"))) DIR *opendir(const char *path)
{
    using Opendir = DIR *(*)(const char *);
    static const Opendir next = nextDefinition<Opendir>("opendir");
    int error = 0;
    if (failsFor(opendirFault, path, &error)) {
        errno = error;
        return nullptr;
    }
    return next(path);
}

} // extern "C"
