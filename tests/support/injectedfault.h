#pragma once

// A fault of the preloaded fault shim (qmrfaultshim.cpp, preloaded with
// qmr_preload_fault_shim), switched on for the lifetime of an object: calls
// of one kind fail for the paths that match a pattern.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <dlfcn.h>

namespace QmrTest {

inline bool faultShimLoaded()
{
    return dlsym(RTLD_DEFAULT, "qmr_faultshim_loaded") != nullptr;
}

class InjectedFault
{
public:
    // call is the shim's name of the call: "OPEN", "WRITE", "FSYNC", "RENAME"
    // or "OPENDIR". after: what still succeeds first (calls; bytes for
    // "WRITE"). error: the errno, 0 for the call's default.
    InjectedFault(const QByteArray &call, const QString &pattern, qint64 after = 0, int error = 0)
        : m_prefix("QMR_FAULT_" + call)
    {
        resetCounts();
        qputenv(m_prefix.constData(), QFile::encodeName(pattern));
        qputenv((m_prefix + "_AFTER").constData(), QByteArray::number(after));
        if (error)
            qputenv((m_prefix + "_ERRNO").constData(), QByteArray::number(error));
        else
            qunsetenv((m_prefix + "_ERRNO").constData());
    }
    ~InjectedFault()
    {
        qunsetenv(m_prefix.constData());
        qunsetenv((m_prefix + "_AFTER").constData());
        qunsetenv((m_prefix + "_ERRNO").constData());
    }
    InjectedFault(const InjectedFault &) = delete;
    InjectedFault &operator=(const InjectedFault &) = delete;

    static void resetCounts()
    {
        using Reset = void (*)();
        if (auto reset = reinterpret_cast<Reset>(dlsym(RTLD_DEFAULT, "qmr_faultshim_reset")))
            reset();
    }

private:
    QByteArray m_prefix;
};

} // namespace QmrTest
