#pragma once

// Shared set-up of the application fuzz targets.

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

#include <cstdlib>
#include <cstdint>
#include <cstdio>

namespace vn::fuzz {

// Drops every Qt message so that runs stay fast and quiet.
inline void silenceQtLogging()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Points HOME and the XDG folders into a fresh temporary folder, so that code
// which asks for per-user folders never touches the real ones.
inline void usePrivateHome()
{
    char tmpl[] = "/tmp/vn_fuzz_home_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        std::perror("mkdtemp");
        std::abort();
    }
    static QByteArray home;
    home = QByteArray(dir);
    std::atexit([] { QDir(QString::fromLocal8Bit(home)).removeRecursively(); });
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Stops the run with a message when a property does not hold.
inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

}  // namespace vn::fuzz
